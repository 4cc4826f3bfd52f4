#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"
#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/IMidiAssignmentManager.h"

#include <CLog.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <pthread.h>
#include <sstream>
#include <xmmintrin.h>

namespace Korvane::WrapperLib
{
using SlotList = PlugInsManager::SlotList;

namespace
{
/// A full statistics queue is logged once per process lifetime, whichever mixer meets it.
std::atomic<bool> gStatisticsFullWarned {false};

void AddInto(float* target, const float* source, uint32_t frames)
{
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        target[i] += source[i];
        target[i + 1] += source[i + 1];
        target[i + 2] += source[i + 2];
        target[i + 3] += source[i + 3];
    }
    for (; i < frames; ++i)
        target[i] += source[i];
}

void ApplyFadeRamp(Processor::ProcessBlock& block, uint32_t slot, SlotRunState& state)
{
    const float e = state.mFadeGain[slot];
    const float o = state.mFadeStep[state.mFadeState[slot] == 1 ? 0 : 1];
    for (uint32_t c = 0; c < block.mOutputCount; ++c)
    {
        float* samples = block.mOutputs[c];
        if (e <= 0.0f)
        {
            std::memset(samples, 0, sizeof(float) * block.mFrameCount);
            continue;
        }
        float gain = e;
        for (uint32_t i = 0; i < block.mFrameCount; ++i)
        {
            const float g = gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
            samples[i] *= g;
            gain -= o;
        }
    }
}

/// Marks a process call of the mixer for the message thread's hand-over of queued edits, and
/// has it wait, within its own share of the block's length, for the delivery of its output.
class BlockMark
{
public:
    BlockMark(ProcessDataManager& data, std::chrono::nanoseconds bound) : mData(data), mBound(bound)
    {
        mData.NoteBlockStart(mBound);
    }
    ~BlockMark() { mData.NoteBlockEnd(mBound); }
    BlockMark(const BlockMark&) = delete;
    BlockMark& operator=(const BlockMark&) = delete;

private:
    ProcessDataManager& mData;
    std::chrono::nanoseconds mBound;
};

/// Most blocks have no fade: they do not reach the ramp's code.
inline void ApplyFade(Processor::ProcessBlock& block, uint32_t slot, SlotRunState& state)
{
    if (slot < 3 && state.mFadeState[slot] != 0)
        ApplyFadeRamp(block, slot, state);
}
} // namespace

PlugInsMixer::PlugInsMixer(PlugInsManager& manager, ProcessDataManager& data)
    : mManager(manager), mData(data), mClock(Korvane::AudioBlockClock::OfModule())
{
    std::vector<std::string> columns = {"process",    "slot0",      "slot1",      "slot2",      "slot0'",
                                        "slot1'",     "slot2'",     "audio wait", "callback",   "slot1 wait",
                                        "slot2 wait", "slot1 sleep", "slot2 sleep"};
    mPerf = Korvane::PerfLogger::CreateClient(columns, 1);
    mPerfOn = mPerf != nullptr && mPerf->IsEnabled();
    for (auto& buffer : mBuffers)
        buffer.reset(new float[kMaxFrames]());
    sem_init(&mWork, 0, 0);
}

bool PlugInsMixer::HasWarnedStatisticsFull()
{
    return gStatisticsFullWarned.load();
}

PlugInsMixer::~PlugInsMixer()
{
    SetSlotThreadRunning(false);
    sem_destroy(&mWork);
}

void PlugInsMixer::SetSampleRate(uint32_t fixedBlockSize, bool fixedBlockSizeGiven, float sampleRate)
{
    std::ostringstream rate;
    rate << std::fixed << std::setprecision(6) << sampleRate;
    KLOG("init", kLogNotice, "PlugInsMixer : set sample rate to ", rate.str());
    mSampleRate = sampleRate;
    mFactors.mCpuValuePeriod = static_cast<uint32_t>(sampleRate * 0.5f);
    Processor::ProcessSetup setup;
    setup.mSampleRate = sampleRate;
    setup.mFixedBlockSize = fixedBlockSize;
    setup.mFixedBlockSizeGiven = fixedBlockSizeGiven;
    mManager.SetUpProcessing(setup);
    if (mPerf)
        Korvane::PerfLogger::GetInstance()->SetName("process@" + std::to_string(static_cast<int64_t>(sampleRate)));
    // No block runs during set-up: the feedback streams follow the slots' processors and the rate.
    for (uint32_t slot = 0; slot < mManager.GetSlotCount() && slot < 4; ++slot)
    {
        const ProcessorSlot& element = mManager.GetSlot(SlotList::kMain, slot);
        const std::size_t streams = element.mHandler ? element.mHandler->GetProcessorInfo().mFeedbackNumber : 0;
        mData.SetUpFeedbackStreams(slot, streams, sampleRate);
    }
    mReadBackPeriod = static_cast<uint32_t>(sampleRate * 0.030000001f);
    mReadBackCounter = 0;
    SetDeliveryBound(mFactors.mDeliveryBoundFrames);
}

void PlugInsMixer::SetDeliveryBound(uint32_t frames)
{
    mFactors.mDeliveryBoundFrames = frames;
    mDeliveryBoundNanos = static_cast<uint32_t>(ProcessDataManager::DeliveryBoundOf(frames, mSampleRate).count());
}

QNX_AUDIO_BLOCK_CODE
bool PlugInsMixer::Take(Record& record, uint32_t slot, bool second, SlotRunState& state)
{
    SetActive(record, false);
    SetTaken(record, false);
    record.mHandler = nullptr;
    if (slot >= mManager.GetSlotCount())
    {
        mManager.GetAudioSideCounts().Add(AudioSideCounts::kBadSlot);
        return false;
    }
    SlotLockWord& word = mManager.GetLockWord(second ? SlotList::kSecond : SlotList::kMain, slot);
    if (!word.TryTakeForAudio())
    {
        if (!second)
            state.mSlotReady[slot] = false;
        return false;
    }
    SetTaken(record, true);
    record.mSlot = slot;
    record.mFromSecond = second;
    ProcessorSlot& element = mManager.GetSlot(second ? SlotList::kSecond : SlotList::kMain, slot);
    SetActive(record, element.IsRunnable());
    record.mHandler = element.mHandler.get();
    if (!second)
    {
        state.mV7Answer[slot] = record.mActive && record.mHandler->AskReservedQueryC();
        state.mSlotReady[slot] = true;
    }
    if (!record.mActive)
        Release(record);
    return record.mActive;
}

QNX_AUDIO_BLOCK_CODE
void PlugInsMixer::Release(Record& record)
{
    if (record.mTaken)
        mManager.GetLockWord(record.mFromSecond ? SlotList::kSecond : SlotList::kMain, record.mSlot).ReleaseFromAudio();
    SetTaken(record, false);
    SetActive(record, false);
}

void PlugInsMixer::RunV7Gate(uint32_t slot, SlotRunState& state)
{
    if (slot >= mManager.GetSlotCount())
    {
        mManager.GetAudioSideCounts().Add(AudioSideCounts::kBadSlot);
        return;
    }
    SlotLockWord& word = mManager.GetLockWord(SlotList::kMain, slot);
    if (!word.TryTakeForAudio())
    {
        state.mV7Answer[slot] = false;
        state.mSlotReady[slot] = false;
        return;
    }
    ProcessorSlot& element = mManager.GetSlot(SlotList::kMain, slot);
    if (element.IsRunnable() && element.mHandler->AskReservedQueryC())
    {
        element.mHandler->CallReservedHookC();
        state.mV7Answer[slot] = true;
        state.mSlotReady[slot] = !state.mGate;
    }
    else
    {
        state.mV7Answer[slot] = false;
        state.mSlotReady[slot] = true;
    }
    word.ReleaseFromAudio();
}

QNX_AUDIO_BLOCK_CODE
void PlugInsMixer::SetUpBuses(Record& record, const Steinberg::Vst::ProcessData& data, uint32_t recordIndex)
{
    const Processor::Info_V5& info = record.mHandler->GetProcessorInfo();
    BusLayout layout;
    layout.mHandler = record.mHandler;
    layout.mSlot = record.mSlot;
    layout.mOutputNumber = info.mOutputNumber;
    layout.mInputNumber = info.mInputNumber;
    layout.mFeedbackNumber = info.mFeedbackNumber;
    layout.mFeedback = record.mHandler->GetFeedbackBuffers();
    layout.mSlotCount = mManager.GetSlotCount();
    if (data.numOutputs > 0 && data.outputs != nullptr)
    {
        layout.mHostOutputChannels = data.outputs[0].numChannels;
        for (int32_t c = 0; c < 2 && c < data.outputs[0].numChannels; ++c)
            layout.mHostOutputs[c] = data.outputs[0].channelBuffers32[c];
    }
    if (data.numInputs > 0 && data.inputs != nullptr)
    {
        layout.mHostInputChannels = data.inputs[0].numChannels;
        for (int32_t c = 0; c < 2 && c < data.inputs[0].numChannels; ++c)
            layout.mHostInputs[c] = data.inputs[0].channelBuffers32[c];
    }
    if (!(layout == record.mLayout))
        ChangeBusLayout(record, layout, data, recordIndex);
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::ChangeBusLayout(Record& record, const BusLayout& layout, const Steinberg::Vst::ProcessData& data,
                                   uint32_t recordIndex)
{
    record.mLayout = layout;
    ApplyBusLayout(record, data, recordIndex);
}

void PlugInsMixer::ApplyBusLayout(Record& record, const Steinberg::Vst::ProcessData& data, uint32_t recordIndex)
{
    const Processor::Info_V5& info = record.mHandler->GetProcessorInfo();
    Processor::ProcessBlock& block = record.mBlock;
    // Outputs: slot 0's main instance into the host's bus, the others into the mixer's buffers.
    if (recordIndex == 0 && data.numOutputs > 0 && data.outputs != nullptr)
    {
        const uint32_t channels = std::min<uint32_t>(static_cast<uint32_t>(data.outputs[0].numChannels), 2);
        for (uint32_t c = 0; c < 2; ++c)
            record.mOutputs[c] = c < channels ? data.outputs[0].channelBuffers32[c] : mBuffers[6].get();
        block.mOutputCount = std::min<uint32_t>(channels, info.mOutputNumber);
    }
    else
    {
        const uint32_t first = 2 * (recordIndex - 1);
        record.mOutputs[0] = mBuffers[first].get();
        record.mOutputs[1] = mBuffers[first + 1].get();
        block.mOutputCount = std::min<uint32_t>(2, info.mOutputNumber);
    }
    block.mOutputs = record.mOutputs.data();

    // Inputs: slot 0's processor takes the renderings of the other slots.
    block.mInputCount = 0;
    block.mInputs = record.mInputs.data();
    if (record.mSlot == 0 && mManager.GetSlotCount() >= 2)
    {
        for (uint32_t j = 1; j < mManager.GetSlotCount() && j <= 2; ++j)
        {
            record.mInputs[2 * (j - 1)] = mBuffers[2 * (j - 1)].get();
            record.mInputs[2 * (j - 1) + 1] = mBuffers[2 * (j - 1) + 1].get();
        }
        block.mInputCount = std::min<uint32_t>(2 * (mManager.GetSlotCount() - 1), info.mInputNumber);
    }
    else if (data.numInputs > 0 && data.inputs != nullptr && info.mInputNumber > 0)
    {
        const uint32_t channels = std::min<uint32_t>(static_cast<uint32_t>(data.inputs[0].numChannels), 2);
        for (uint32_t c = 0; c < channels; ++c)
            record.mInputs[c] = data.inputs[0].channelBuffers32[c];
        block.mInputCount = std::min(channels, info.mInputNumber);
    }
    block.mFeedbackCount = info.mFeedbackNumber;
    block.mFeedback = record.mHandler->GetFeedbackBuffers();
    block.mAuxCount = 0;
}

QNX_AUDIO_BLOCK_CODE
void PlugInsMixer::SetUpKorvaneProcessData(Record& record, Steinberg::Vst::ProcessData& data, uint32_t recordIndex,
                                           SlotRunState& state)
{
    Processor::ProcessBlock& block = record.mBlock;
    const Processor::Info_V5& info = record.mHandler->GetProcessorInfo();
    block.mFrameCount = static_cast<uint32_t>(data.numSamples);
    SetUpBuses(record, data, recordIndex);

    // Transport.
    Processor::ProcessTransport& t = block.mTransport;
    t.mOffline = data.processMode == Steinberg::Vst::kOffline ? 1 : 0;
    t.mSampleRate = mSampleRate;
    t.mTempo = 120.0f;
    t.mPlaying = false;
    if (const Steinberg::Vst::ProcessContext* context = data.processContext)
    {
        using Steinberg::Vst::ProcessContext;
        t.mSampleRate = static_cast<float>(context->sampleRate);
        if ((context->state & ProcessContext::kTempoValid) != 0)
            t.mTempo = static_cast<float>(context->tempo);
        t.mPlaying = (context->state & ProcessContext::kPlaying) != 0;
        const bool musical = (context->state & ProcessContext::kTempoValid) != 0 &&
                             (context->state & ProcessContext::kProjectTimeMusicValid) != 0;
        t.mPositionInBeats = (!t.mPlaying || musical)
                                 ? static_cast<float>(context->projectTimeMusic)
                                 : static_cast<float>(context->projectTimeSamples * t.mTempo / (60.0 * t.mSampleRate));
    }
    block.CopyTransportToLegacy();

    // The MIDI code of the record: whether its notes are deferred or released while its slot
    // switches processors.
    const uint32_t n = record.mSlot;
    int code = record.mFromSecond && state.mSwitchMode != 0 ? SwitchOverMidiCode(n, state) : 0;
    mData.PrepareBlockLists(block, n, info.mInterfaceVersion >= 5 ? info.mEventListNumber : 0);
    const bool secondInstance = record.mFromSecond && state.mRunState[n] == 2;
    // A slot under a parameter hold takes no values in this block; its queued ones wait.
    if (!secondInstance && !mManager.IsParamHeld(n))
        mData.SetUpParams(record.mFromSecond ? nullptr : data.inputParameterChanges, block, n);
    mData.SetUpMidi(data.inputEvents, block, n, code, &state, secondInstance);
}

QNX_AUDIO_BLOCK_CODE
void PlugInsMixer::Run(Record& record, bool timed)
{
    if (!timed)
    {
        record.mHandler->Process(record.mBlock);
        return;
    }
    const uint32_t column = record.mSlot + 3 * (record.mFromSecond ? 1 : 0) + 1;
    if (mPerfOn)
        StartPerfMeasure(column);
    const int64_t start = mClock.Now();
    record.mHandler->Process(record.mBlock);
    const int64_t elapsed = mClock.Now() - start;
    if (mPerfOn)
        StopPerfMeasure(column);
    const uint64_t processed =
        static_cast<uint64_t>(record.mHandler->GetProcessorInfo().mBlockSize) * record.mHandler->GetLastBlockCount();
    record.mTimePerSample = processed != 0 ? elapsed / static_cast<int64_t>(processed) : 0;
    if (record.mBlock.mFrameCount != 0)
        record.mLoad = static_cast<float>(static_cast<double>(elapsed) * mFactors.mSecondsPerNano * mSampleRate /
                                          static_cast<double>(record.mBlock.mFrameCount));
}

QNX_AUDIO_BLOCK_CODE
void PlugInsMixer::ResetTakeoverOnTransport(const Steinberg::Vst::ProcessData& data)
{
    IProcessingHost* host = mData.GetHost();
    if (data.processContext == nullptr || host == nullptr)
        return;
    // The manager's flag is found once per host: a block then reads the flag alone, not the
    // host's and the manager's tables of virtual functions on the way to it.
    if (host != mTakeoverHost)
    {
        const JuceKorvaneLib::IMidiAssignmentManager* found = host->GetMidiAssignmentManager();
        mTakeoverFlag = found != nullptr ? &found->GetTakeoverResetFlag() : nullptr;
        mTakeoverHost = host;
    }
    if (mTakeoverFlag == nullptr)
        return;
    const bool playingOrOffline = (data.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0 ||
                                  data.processMode == Steinberg::Vst::kOffline;
    // Either way the reset changes nothing while its flag already says what the transport does.
    if (mTakeoverFlag->load(std::memory_order_relaxed) != playingOrOffline)
        ResetTakeover(*host, playingOrOffline);
}

void PlugInsMixer::ResetTakeover(IProcessingHost& host, bool playingOrOffline)
{
    if (JuceKorvaneLib::IMidiAssignmentManager* midi = host.GetMidiAssignmentManager())
        midi->ResetTakeoverOnTransport(playingOrOffline);
}

void PlugInsMixer::StartPerfMeasures(uint32_t frames)
{
    if (frames != mLastFrameCount && mSampleRate > 0.0f)
    {
        // The budget of each column is the block's real-time duration.
        const int64_t budget = static_cast<int64_t>(frames * 1000000.0 / mSampleRate) * 1000;
        for (uint32_t c = 0; c < 8; ++c)
            mPerf->SetBudget(c, budget);
        mLastFrameCount = frames;
    }
    if (mPerfOn)
    {
        mPerf->StopMeasure(8);
        mPerf->StartMeasure(8);
        mPerf->StartMeasure(0);
    }
}

void PlugInsMixer::PrepareOtherSlots(Steinberg::Vst::ProcessData& data, SlotRunState& state, uint32_t slots)
{
    Record& r1 = mRecords[1];
    Record& r2 = mRecords[2];
    for (uint32_t s = 1; s < slots; ++s)
        state.mSlotReady[s] = true;
    auto prepareRecord = [&](Record& r, uint32_t index, uint32_t slot, bool second) {
        if (!Usable(r))
        {
            state.mSlotReady[slot] = false; // the worker still renders it: silent this block
            return;
        }
        if (second && state.mRunState[slot] == 1)
            RunV7Gate(slot, state);
        if (Take(r, slot, second, state))
            SetUpKorvaneProcessData(r, data, index, state);
        else if (!second && !state.mSlotReady[slot])
            mData.KeepSkippedHostChanges(data.inputParameterChanges, slot); // the word was held
        else if (second)
        {
            state.mFadeState[slot] = 1;
            state.mFadeGain[slot] = 0.0f;
        }
    };
    if (state.mRunState[1] == 2)
    {
        prepareRecord(r2, 2, 1, false);
        prepareRecord(r1, 1, 1, true);
    }
    else if (slots > 2 && state.mRunState[2] == 2)
    {
        prepareRecord(r1, 1, 2, false);
        prepareRecord(r2, 2, 2, true);
    }
    else
    {
        prepareRecord(r1, 1, 1, state.mRunState[1] != 0);
        if (slots > 2)
            prepareRecord(r2, 2, 2, state.mRunState[2] != 0);
    }
    bool all = true;
    for (uint32_t s = 0; s < slots; ++s)
        all = all && state.mSlotReady[s];
    state.mSlotReady[0] = all;
}

QNX_AUDIO_BLOCK_CODE
bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& data, SlotRunState& state)
{
    const uint32_t samples = data.numSamples > 0 ? static_cast<uint32_t>(data.numSamples) : 0u;
    if (samples != mFactors.mDeliveryBoundFrames)
        SetDeliveryBound(samples);
    const BlockMark mark(mData, std::chrono::nanoseconds(mDeliveryBoundNanos));
    const int64_t callStart = mClock.Now();
    const uint32_t frames = static_cast<uint32_t>(data.numSamples);
    // The clock is read twice per block for the load; each record's run only when its time is read.
    const bool listening =
        mStatisticsListener != nullptr &&
        (mListeningFlag != nullptr ? mListeningFlag->load(std::memory_order_acquire) : mStatisticsListener->IsListening());
    const bool timed = listening || mPerfOn;
    if (mPerf != nullptr && (mPerfOn || frames != mLastFrameCount))
        StartPerfMeasures(frames);
    if (frames > kMaxFrames)
        return RefuseFrameCount();
    ResetTakeoverOnTransport(data);
    if (data.processMode != Steinberg::Vst::kOffline)
    {
        mReadBackCounter += frames;
        if (mReadBackCounter > mReadBackPeriod && mReadBackPeriod != 0)
        {
            mReadBackDue.fill(true);
            while (mReadBackCounter > mReadBackPeriod)
                mReadBackCounter -= mReadBackPeriod;
        }
    }
    mBlockSlotLoad = 0.0f;
    const uint32_t slots = mManager.GetSlotCount();
    if (mWorkerLate)
        CollectLateWorker(data.outputEvents);
    // A block that threw left the records it had taken: their words go back before any is
    // taken again, or the slots would stay held by no block.
    if (mTakenRecords != 0)
        ReleaseLeftRecords();
    if (slots >= 2)
        ClearSlotBuffers(frames);

    Record& r0 = mRecords[0];
    Record& r1 = mRecords[1];
    Record& r2 = mRecords[2];
    Record& r3 = mRecords[3];
    bool answer = false;

    if (state.mRunState[0] == 1)
        RunV7Gate(0, state);
    else if (Take(r0, 0, false, state))
        SetUpKorvaneProcessData(r0, data, 0, state);
    else if (!state.mSlotReady[0])
        mData.KeepSkippedHostChanges(data.inputParameterChanges, 0); // the word was held
    if (state.mRunState[0] != 0)
        PrepareSecondInstance(data, state);

    if (IsActive(r0) || IsActive(r3))
    {
        if (slots >= 2)
            PrepareOtherSlots(data, state, slots);
        // Slots 1 and 2 run only where one of them holds an active record.
        if (IsActive(r1) || (Usable(r2) && IsActive(r2)))
            RunOtherSlots(data, state, timed, callStart, slots);
        if (mWorkerLate)
            SilenceWorkerInputs(); // the worker still writes record 2's buffers
        if (IsActive(r0))
        {
            Run(r0, timed);
            mData.TearDownKorvaneProcessData(r0.mBlock, 0, false, data.outputEvents);
            if (state.mSwitchMode == 0)
                ApplyFade(r0.mBlock, 0, state);
        }
        if (IsActive(r3))
            RunSecondInstance(data, state, timed);
        // A host controller's value the block took is read back at its end: the controller's
        // side takes a relative controller's steps from that read-back alone, and the host may
        // run no block after the controller's last message.
        for (uint32_t slot = 0; slot < mReadBackDue.size(); ++slot)
        {
            if (mData.TakeControllerValueRead(slot))
                mReadBackDue[slot] = true;
            // Output the slot's full queue could not take: the processor's values in its place.
            if (mData.TakeDroppedOutput(slot))
                mReadBackDue[slot] = true;
        }
        for (Record* r : {&r0, &r1, &r2, &r3})
            if (Usable(*r) && IsActive(*r) && !r->mFromSecond && r->mSlot < 3 && mReadBackDue[r->mSlot] &&
                mManager.ReadBackSlotValues(r->mSlot))
                mReadBackDue[r->mSlot] = false;
        if (state.mPromote)
            Promote(state);
        answer = true;
    }
    MixerStatistics statistics;
    if (listening)
        for (uint32_t i = 0; i < kRecordCount; ++i)
            statistics.mTimePerSampleUs[i] = Usable(mRecords[i]) && IsActive(mRecords[i]) ? static_cast<float>(mRecords[i].mTimePerSample) / mFactors.mNanosPerMicro : 0.0f;
    // Only records a block took (this one, or a thrown one before it) hold a lock word.
    for (Record* r : {&r1, &r2, &r3, &r0})
        if (Usable(*r) && IsTaken(*r))
            Release(*r);

    if (mPerfOn)
        StopPerfMeasure(0);
    const int64_t callNanos = mClock.Now() - callStart;
    if (frames != 0)
    {
        double load = static_cast<double>(callNanos) * mFactors.mSecondsPerNano * mSampleRate / frames;
        load = std::max(load, static_cast<double>(mBlockSlotLoad));
        mSmoothedLoad = static_cast<float>(load * mFactors.mLoadWeight + mSmoothedLoad * mFactors.mKeptWeight);
        mStatisticsSamples += frames;
        if (mStatisticsSamples >= mFactors.mCpuValuePeriod)
            ShowLoad();
    }
    if (listening)
    {
        statistics.mTotalMs = static_cast<float>(callNanos) / mFactors.mNanosPerMilli;
        statistics.mFrameCount = static_cast<uint16_t>(frames);
        statistics.mInputBusCount = static_cast<uint16_t>(data.numInputs);
        statistics.mSampleRate = mSampleRate;
        const bool pushed =
            mPush != nullptr ? mPush(mPushContext, statistics) : mStatisticsListener->PushStatistics(statistics);
        if (!pushed && !gStatisticsFullWarned.load(std::memory_order_relaxed))
            WarnStatisticsFull();
    }
    return answer;
}

QNX_AUDIO_BLOCK_REST
bool PlugInsMixer::RefuseFrameCount()
{
    mManager.GetAudioSideCounts().Add(AudioSideCounts::kBadFrameCount);
    return false;
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::ClearSlotBuffers(uint32_t frames)
{
    for (uint32_t b = 0; b < (mWorkerLate ? 2u : 4u); ++b)
        std::memset(mBuffers[b].get(), 0, sizeof(float) * frames);
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::Promote(SlotRunState& state)
{
    for (int32_t& s : state.mRunState)
        if (s == 1)
            s = 2;
    state.mPromote = false;
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::ShowLoad()
{
    mStatisticsSamples = 0;
    // Shown every half second: the tick hands it on, the block waits for nobody.
    if (mCpuParamId != -1) // internal ids carry bit 31: negative as int32
        mData.PushDisplayOutput(0, Processor::ParameterPacket {mCpuParamId, 0, mSmoothedLoad});
}

QNX_AUDIO_BLOCK_REST
int PlugInsMixer::SwitchOverMidiCode(uint32_t slot, const SlotRunState& state)
{
    if (state.mRunState[slot] == 1 && (!state.mSlotReady[0] || !state.mSlotReady[slot]))
        return 0;
    if (state.mSwitchMode == 1)
        return (state.mFadeState[0] != 0 || state.mFadeState[slot] != 0) ? 2 : 1;
    return state.mRunState[slot] == 1 ? 1 : 3;
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::PrepareSecondInstance(Steinberg::Vst::ProcessData& data, SlotRunState& state)
{
    Record& r3 = mRecords[3];
    if (Take(r3, 0, true, state))
        SetUpKorvaneProcessData(r3, data, 3, state);
    else if (state.mFadeState[0] == 2)
        state.mFadeState[0] = 1;
    else if (state.mFadeState[0] == 0)
    {
        state.mFadeState[0] = 1;
        state.mFadeGain[0] = 1.0f;
    }
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::StartPerfMeasure(uint32_t column)
{
    mPerf->StartMeasure(column);
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::StopPerfMeasure(uint32_t column)
{
    mPerf->StopMeasure(column);
}

// Slots 1 and 2 of a block in which one of them is active: each runs (record 2 on the worker
// when both are and the block has a deadline), hands its output on, and the two mix as the
// switch-over says.
// Slot 0's second instance, which runs only while the slot switches over: it fades in beside the
// first, and once it plays its output is added to the host's.
QNX_AUDIO_BLOCK_REST
void PlugInsMixer::RunSecondInstance(Steinberg::Vst::ProcessData& data, SlotRunState& state, bool timed)
{
    Record& r3 = mRecords[3];
    Run(r3, timed);
    mData.TearDownKorvaneProcessData(r3.mBlock, 0, true, data.outputEvents);
    ApplyFade(r3.mBlock, 0, state);
    if (state.mRunState[0] == 2 && data.numOutputs > 0 && data.outputs != nullptr)
        for (int32_t c = 0; c < data.outputs[0].numChannels && c < 2; ++c)
            AddInto(data.outputs[0].channelBuffers32[c], r3.mOutputs[c], static_cast<uint32_t>(data.numSamples));
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::RunOtherSlots(Steinberg::Vst::ProcessData& data, SlotRunState& state, bool timed, int64_t callStart,
                                 uint32_t slots)
{
    const uint32_t frames = static_cast<uint32_t>(data.numSamples);
    Record& r1 = mRecords[1];
    Record& r2 = mRecords[2];
    // The worker takes record 2 only while a block holds it; offline (no deadline, every
    // sample counts) the audio thread renders it itself.
    bool active2 = Usable(r2) && IsActive(r2);
    const bool active1 = IsActive(r1);
    const bool parallel = state.mParallelAllowed && active1 && active2 && mSlotThreadRunning &&
                          data.processMode != Steinberg::Vst::kOffline;
    if (parallel)
    {
        mIdle.store(0, std::memory_order_release);
        sem_post(&mWork);
    }
    if (active1)
    {
        Run(r1, timed);
        mData.TearDownKorvaneProcessData(r1.mBlock, r1.mSlot, r1.mFromSecond, data.outputEvents);
        if (state.mSwitchMode == 0 || r1.mFromSecond)
            ApplyFade(r1.mBlock, r1.mSlot, state);
    }
    if (active2)
    {
        if (parallel)
        {
            if (mPerfOn)
                mPerf->StartMeasure(7);
            // The block's real-time length (at 44.1 kHz until a rate is set).
            const double rate = mSampleRate > 0.0f ? static_cast<double>(mSampleRate) : 44100.0;
            const int64_t deadline = callStart + static_cast<int64_t>(static_cast<double>(frames) * 1e9 / rate);
            const bool done = WaitForWorker(deadline);
            if (mPerfOn)
                mPerf->StopMeasure(7);
            if (done)
                mBlockSlotLoad = std::max(mBlockSlotLoad, r2.mLoad);
            else
            {
                // Record 2 stays the worker's: silence for it in this block.
                mWorkerLate = true;
                active2 = false;
                mManager.GetAudioSideCounts().Add(AudioSideCounts::kLateSlotWorker);
            }
        }
        else
        {
            Run(r2, timed);
        }
        if (active2)
        {
            mData.TearDownKorvaneProcessData(r2.mBlock, r2.mSlot, r2.mFromSecond, data.outputEvents);
            if (state.mSwitchMode == 0 || r2.mFromSecond)
                ApplyFade(r2.mBlock, r2.mSlot, state);
        }
    }
    if (state.mRunState[0] != 2)
    {
        if (state.mRunState[1] == 2 && active1 && active2)
            for (uint32_t c = 0; c < 2; ++c)
                AddInto(r1.mOutputs[c], r2.mOutputs[c], frames);
        else if (slots > 2 && state.mRunState[2] == 2 && active1 && active2)
            for (uint32_t c = 0; c < 2; ++c)
                AddInto(r2.mOutputs[c], r1.mOutputs[c], frames);
    }
}

// Once for the process: the statistics' worker fell behind the blocks.
QNX_AUDIO_BLOCK_REST
void PlugInsMixer::WarnStatisticsFull()
{
    if (!gStatisticsFullWarned.exchange(true))
        KLOG("process", kLogWarning, "PlugInsMixer: Statistics queue is full.");
}

void PlugInsMixer::ProcessParametersOnly(Steinberg::Vst::IParameterChanges* changes)
{
    const BlockMark mark(mData, std::chrono::nanoseconds {0}); // no samples: no deadline of its own to wait within
    CollectLateWorker(nullptr);
    for (uint32_t s = 0; s < mManager.GetSlotCount(); ++s)
    {
        if (!Usable(mRecords[s]))
            continue; // its block is the worker's still
        SlotLockWord& word = mManager.GetLockWord(SlotList::kMain, s);
        if (mManager.IsParamHeld(s))
            continue;
        if (!word.TryTakeForAudio())
        {
            mData.KeepSkippedHostChanges(changes, s); // the message thread holds the slot
            continue;
        }
        ProcessorSlot& element = mManager.GetSlot(SlotList::kMain, s);
        if (element.IsRunnable())
        {
            Processor::ProcessBlock& block = mRecords[s].mBlock;
            mData.PrepareBlockLists(block, s, 0);
            mData.SetUpParams(changes, block, s);
            for (uint32_t i = 0; i < block.mChangeCount; ++i)
                element.mHandler->SetParameterFromPacket(block.mChanges[i]);
            for (uint32_t i = 0; i < block.mDataCount; ++i)
            {
                uint32_t size = static_cast<uint32_t>(block.mData[i].mSize);
                element.mHandler->SetParameterData(block.mData[i].mId, block.mData[i].mData, &size);
            }
            // The values these changes derive go back like a block's output.
            Processor::ParameterPacket* events = nullptr;
            uint32_t count = 0;
            if (element.mHandler->GetProcessor()->GetOutputParamEvents(&events, &count))
            {
                block.mOutputEvents = events;
                block.mOutputEventCount = count;
            }
            mData.TearDownKorvaneProcessData(block, s, false);
            block.mChangeCount = 0;
        }
        word.ReleaseFromAudio();
    }
}

QNX_AUDIO_BLOCK_REST
bool PlugInsMixer::WaitForWorker(int64_t deadline) const
{
    // The clock is read once every few hundred pauses: a few microseconds late at most.
    for (;;)
    {
        for (int i = 0; i < 256; ++i)
        {
            if (mIdle.load(std::memory_order_acquire) != 0)
                return true;
            _mm_pause();
        }
        if (mClock.Now() >= deadline)
            return mIdle.load(std::memory_order_acquire) != 0;
    }
}

void PlugInsMixer::ReleaseLeftRecords()
{
    for (Record& record : mRecords)
        if (Usable(record) && IsTaken(record))
            Release(record);
}

void PlugInsMixer::SilenceWorkerInputs()
{
    for (Record* r : {&mRecords[0], &mRecords[3]})
    {
        if (!r->mActive)
            continue;
        for (uint32_t c = 0; c < r->mInputs.size(); ++c)
            if (r->mInputs[c] == mBuffers[2].get() || r->mInputs[c] == mBuffers[3].get())
                r->mInputs[c] = mBuffers[7].get();
        r->mLayout = BusLayout(); // set up again by the next block
    }
}

QNX_AUDIO_BLOCK_REST
void PlugInsMixer::CollectLateWorker(Steinberg::Vst::IEventList* outputEvents)
{
    if (!mWorkerLate || mIdle.load(std::memory_order_acquire) == 0)
        return;
    mWorkerLate = false;
    Record& r2 = mRecords[2];
    if (r2.mActive)
        mData.TearDownKorvaneProcessData(r2.mBlock, r2.mSlot, r2.mFromSecond, outputEvents);
    Release(r2);
}

void PlugInsMixer::WorkerLoop()
{
    sched_param param {};
    int policy = 0;
    if (pthread_getschedparam(pthread_self(), &policy, &param) == 0)
    {
        const int low = sched_get_priority_min(SCHED_RR);
        const int high = sched_get_priority_max(SCHED_RR);
        param.sched_priority = low + (high - low) * 9 / 10;
        const int error = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
        mRealtimeWorker.store(error == 0);
        if (error != 0)
            KLOG("process", kLogWarning, "Slot B: real-time scheduling refused by the system (error ", error,
                 "), running at normal priority");
    }
    pthread_setname_np(pthread_self(), "Slot B");
    if (mWorkerStartHook)
        mWorkerStartHook();
    mIdle.store(1, std::memory_order_release);
    while (!mStop.load(std::memory_order_acquire))
    {
        while (sem_wait(&mWork) != 0)
        {
        }
        if (mStop.load(std::memory_order_acquire))
            break;
        if (mWorkerHook)
            mWorkerHook();
        Record& record = mRecords[2];
        if (record.mActive)
            Run(record, true);
        mIdle.store(1, std::memory_order_release);
    }
    // Stopped: a block that handed the worker its record meanwhile (one the controller gave up
    // waiting for) finds it not done, and leaves it silent.
    mWorkerEnded.store(true, std::memory_order_release);
}

bool PlugInsMixer::StopWorkerOnly(std::chrono::milliseconds bound)
{
    if (!mWorker.joinable())
        return true;
    mStop.store(true);
    sem_post(&mWork);
    if (!WaitForAudioSide([this] { return mWorkerEnded.load(std::memory_order_acquire); }, bound))
        return false;
    mWorker.join();
    return true;
}

void PlugInsMixer::SetSlotThreadRunning(bool run, std::chrono::milliseconds startBound)
{
    if (mManager.GetSlotCount() >= 2)
    {
        if (run && !mWorker.joinable())
        {
            mStop.store(false);
            mWorkerEnded.store(false);
            mIdle.store(0);
            mWorker = std::thread([this] { WorkerLoop(); });
            if (!WaitForAudioSide([this] { return mIdle.load(std::memory_order_acquire) != 0; }, startBound))
                KLOG("process", kLogError, "Slot B: the slot worker was not ready ", startBound.count(),
                     " ms after it started: its slot stays silent until it is");
        }
        else if (!run && mWorker.joinable())
        {
            mStop.store(true);
            sem_post(&mWork);
            mWorker.join();
            mWorkerLate = false;
            mIdle.store(1);
            for (Record& r : mRecords)
                Release(r);
        }
    }
    if (!run && mSlotThreadRunning)
        Release(mRecords[0]);
    mSlotThreadRunning = run;
}
} // namespace Korvane::WrapperLib
