#include "KorvaneProcessor/hosting/Rebufferizer.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/datamanager/AudioSideCounts.h"


#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace Korvane::WrapperLib
{
using Processor::DataMessage;
using Processor::EngineMidiEvent;
using Processor::EventList;
using Processor::ParameterPacket;
using Processor::ProcessBlock;

namespace
{
bool WideStoresAvailable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

// Zeroing a channel here rather than through the library's memset, whose code and call-table
// entry an idle block met out of the caches: 32 samples a turn, in 256-bit stores where the
// processor has them.
QNX_AUDIO_BLOCK_CODE __attribute__((target("avx")))
void ZeroSamplesWide(float* samples, uint32_t count)
{
    const __m256 zero = _mm256_setzero_ps();
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        _mm256_storeu_ps(samples + i, zero);
        _mm256_storeu_ps(samples + i + 8, zero);
        _mm256_storeu_ps(samples + i + 16, zero);
        _mm256_storeu_ps(samples + i + 24, zero);
    }
    for (; i < count; ++i)
        samples[i] = 0.0f;
}

// The pass of a processor without 256-bit stores.
QNX_AUDIO_BLOCK_REST
void ZeroSamplesNarrow(float* samples, uint32_t count)
{
    const __m128 zero = _mm_setzero_ps();
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        _mm_storeu_ps(samples + i, zero);
        _mm_storeu_ps(samples + i + 4, zero);
        _mm_storeu_ps(samples + i + 8, zero);
        _mm_storeu_ps(samples + i + 12, zero);
    }
    for (; i < count; ++i)
        samples[i] = 0.0f;
}

QNX_AUDIO_BLOCK_CODE
void ZeroSamples(float* samples, uint32_t count, bool wide)
{
    if (wide)
        ZeroSamplesWide(samples, count);
    else
        ZeroSamplesNarrow(samples, count);
}

void PresetBlock(ProcessBlock& block)
{
    block.mOffline = 0;
    block.mSampleRate = 44100.0f;
    block.mTempo = 120.0f;
    block.mTransport.mSampleRate = 44100.0f;
    block.mTransport.mTempo = 120.0f;
}
} // namespace

Rebufferizer::Rebufferizer() : mWideStores(WideStoresAvailable())
{
    PresetBlock(mFirst);
    PresetBlock(mSecond);
}

Rebufferizer::~Rebufferizer() = default;

void Rebufferizer::MakeBuffers(std::vector<Buffer>& buffers, std::vector<float*>& pointers, uint32_t count)
{
    buffers.clear();
    pointers.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        buffers.emplace_back(new float[kMaxBlockSize]());
        pointers.push_back(buffers.back().get());
    }
}

bool Rebufferizer::Init(const Processor::Info_V5& info, uint32_t idOffset)
{
    mInfo.SetInfoData(info.GetInfoData());
    mInfo.mEventListNumber = info.mEventListNumber;

    MakeBuffers(mOutputBuffers, mOutputPointers, mInfo.mOutputNumber);
    MakeBuffers(mInputBuffers, mInputPointers, mInfo.mInputNumber);
    MakeBuffers(mAuxBuffers, mAuxPointers, mInfo.mAuxInputNumber);
    MakeBuffers(mFeedbackBuffers, mFeedbackPointers, mInfo.mFeedbackNumber);

    mFirst.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
    mFirst.mFeedback = mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
    mSecond.mInputs = mInputPointers.empty() ? nullptr : mInputPointers.data();
    mSecond.mAuxInputs = mAuxPointers.empty() ? nullptr : mAuxPointers.data();
    mSecond.mOutputs = nullptr;
    mSecond.mFeedback = nullptr;

    mPackets.assign(kListCapacity, ParameterPacket {});
    mMidi.assign(kListCapacity, EngineMidiEvent {});
    std::memset(static_cast<void*>(mMidi.data()), 0, sizeof(EngineMidiEvent) * kListCapacity);
    mData.assign(kListCapacity, DataMessage {});
    mDroppedChanges = 0;
    mEventLists.assign(mInfo.mEventListNumber, EventList {});
    mEventListPointers.clear();
    for (EventList& list : mEventLists)
        mEventListPointers.push_back(&list);

    mSecond.mChanges = mPackets.data();
    mSecond.mMidiEvents = mMidi.data();
    mSecond.mData = mData.data();
    mSecond.mEventLists = mEventListPointers.empty() ? nullptr : mEventListPointers.data();

    ResetBuffers();
    mIdOffset = idOffset;
    ResetTransport();
    mJustInitialised = true;
    return true;
}

bool Rebufferizer::Terminate()
{
    mPackets = {};
    mMidi = {};
    mData = {};
    mEventLists.clear();
    mEventListPointers.clear();
    mSecond.mChanges = nullptr;
    mSecond.mMidiEvents = nullptr;
    mSecond.mData = nullptr;
    mSecond.mEventLists = nullptr;
    return true;
}

void Rebufferizer::ResetBuffers()
{
    for (Buffer& b : mOutputBuffers)
        std::memset(b.get(), 0, sizeof(float) * kMaxBlockSize);
    for (Buffer& b : mFeedbackBuffers)
        std::memset(b.get(), 0, sizeof(float) * kMaxBlockSize);
    mSilentSamples = kMaxBlockSize;
    mBlockPosition = 0;
}

void Rebufferizer::NoteSilentOutputs(uint32_t blockSize)
{
    // The blocks wrote [0, blockSize) of each buffer; what lies beyond is as it was. Bits, not
    // values: a negative zero is handed out as it is.
    for (const Buffer& b : mOutputBuffers)
    {
        const float* samples = b.get();
        for (uint32_t i = 0; i < blockSize; ++i)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, samples + i, sizeof(bits));
            if (bits != 0)
            {
                mSilentSamples = 0;
                return;
            }
        }
    }
    mSilentSamples = std::max(mSilentSamples, blockSize);
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::MoveChanges(const ProcessBlock& call, uint32_t hostOffset, uint32_t stretch)
{
    if (call.mChanges == nullptr)
        return;
    const int64_t from = hostOffset;
    const int64_t to = hostOffset + stretch;
    const bool atStart = hostOffset == 0;
    const bool reachesEnd = to >= static_cast<int64_t>(call.mFrameCount);
    for (uint32_t i = 0; i < call.mChangeCount; ++i)
    {
        const ParameterPacket& change = call.mChanges[i];
        int64_t offset = change.mSampleOffset;
        if (offset < from)
        {
            if (!atStart)
                continue;
            offset = from;
        }
        else if (offset >= to)
        {
            if (!reachesEnd)
                continue;
            offset = to > from ? to - 1 : from;
        }
        if (mSecond.mChangeCount >= kListCapacity)
        {
            ++mCallDroppedChanges;
            continue;
        }
        mPackets[mSecond.mChangeCount++] =
            ParameterPacket {change.mId, static_cast<int32_t>(mBlockPosition + (offset - from)), change.mValue};
    }
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::MoveMidi(const ProcessBlock& call, uint32_t hostOffset, uint32_t stretch)
{
    if (call.mMidiEvents == nullptr || stretch == 0)
        return;
    const int64_t from = hostOffset;
    const int64_t to = hostOffset + stretch;
    const bool reachesEnd = to >= static_cast<int64_t>(call.mFrameCount);
    for (uint32_t i = 0; i < call.mMidiCount; ++i)
    {
        const EngineMidiEvent& event = call.mMidiEvents[i];
        int64_t offset = event.mSampleOffset;
        if (offset >= from && offset < to)
            offset = mBlockPosition + (offset - from);
        else if (reachesEnd && offset >= static_cast<int64_t>(call.mFrameCount))
            offset = mBlockPosition + stretch - 1;
        else
            continue;
        if (mSecond.mMidiCount >= kListCapacity)
        {
            ++mCallDroppedMidi;
            continue;
        }
        EngineMidiEvent moved = event;
        moved.mSampleOffset = static_cast<int32_t>(offset);
        mMidi[mSecond.mMidiCount++] = moved;
    }
}

bool Rebufferizer::RefuseCounts(const ProcessBlock&) const
{
    if (mCounts != nullptr)
        mCounts->Add(AudioSideCounts::kRefusedCall);
    return false;
}

QNX_AUDIO_BLOCK_CODE
bool Rebufferizer::Process(ProcessBlock& call, BlockFunction processBlock, void* blockContext, IdleRunFunction idleRun)
{
    if (call.mInputCount > mInfo.mInputNumber || call.mOutputCount > mInfo.mOutputNumber ||
        call.mFeedbackCount != mInfo.mFeedbackNumber)
        return RefuseCounts(call);
    const uint32_t n = mInfo.mBlockSize;
    if (n == 0 || n >= kMaxBlockSize || mPackets.empty())
        return false;
    const uint32_t version = mInfo.mInterfaceVersion;
    const bool aligned = mFixedBlockSizeEngaged && mFixedBlockSize == call.mFrameCount && call.mFrameCount % n == 0;

    for (ProcessBlock* block : {&mFirst, &mSecond})
    {
        block->mOffline = call.mOffline;
        block->mSampleRate = call.mSampleRate;
        block->mTempo = call.mTempo;
        block->mPlaying = call.mPlaying;
        block->mInputCount = call.mInputCount;
        block->mOutputCount = call.mOutputCount;
        block->mFeedbackCount = call.mFeedbackCount;
        block->mFrameCount = n;
        block->mAuxCount = version >= 4 ? std::min(call.mAuxCount, mInfo.mAuxInputNumber) : 0;
        block->mEventListCount = version >= 6 ? mInfo.mEventListNumber : 0;
        if (version >= 3)
            block->mTransport = call.mTransport;
    }
    mBlockCounter = 0;
    mCallDroppedChanges = 0;
    mCallDroppedMidi = 0;
    // A call without frames: its points go with the block being filled.
    if (call.mFrameCount == 0)
        MoveChanges(call, 0, 0);

    // The blocks of a call that brings no changes and no MIDI, after none left for them by an
    // earlier call, go to the processor in one run when it takes them so.
    const bool idle = idleRun != nullptr && processBlock != nullptr && mSecond.mChangeCount == 0 &&
                      mSecond.mMidiCount == 0 && (call.mChanges == nullptr || call.mChangeCount == 0) &&
                      (call.mMidiEvents == nullptr || call.mMidiCount == 0);
    if (idle)
        ProcessIdleCall(call, idleRun, blockContext, aligned, TransportBaseOf(call));
    else
        ProcessWholeCall(call, processBlock, blockContext, aligned);
    return true;
}

__attribute__((always_inline)) inline Rebufferizer::TransportBase
Rebufferizer::TransportBaseOf(const ProcessBlock& call) const
{
    if (mInfo.mInterfaceVersion < 3)
        return TransportBase {call.mTempo, false, 0.0, 0.0};
    const float tempo = call.mTransport.mTempo;
    const bool valid = call.mTransport.mPlaying || call.mTransport.mTempo > 0.0f;
    const double rate = call.mTransport.mSampleRate > 0.0f ? call.mTransport.mSampleRate : 44100.0;
    return TransportBase {tempo, valid, tempo / (rate * mSecondsPerMinute), call.mTransport.mPositionInBeats};
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::ProcessWholeCall(ProcessBlock& call, BlockFunction processBlock, void* blockContext, bool aligned)
{
    ProcessCall(call, processBlock, blockContext, aligned, TransportBaseOf(call));
}

// The walk over a call with changes or MIDI (or a processor without idle runs): each block the
// call completes goes to the processor with the changes and events of its samples.
// `frames` of the call's inputs and aux inputs from its frame `from` into the buffers at `to`.
__attribute__((always_inline)) inline void Rebufferizer::CopyInputs(const ProcessBlock& call, uint32_t from,
                                                                     uint32_t to, uint32_t frames)
{
    for (uint32_t c = 0; c < call.mInputCount && c < mInputBuffers.size(); ++c)
        if (call.mInputs != nullptr && call.mInputs[c] != nullptr)
            std::memcpy(mInputBuffers[c].get() + to, call.mInputs[c] + from, sizeof(float) * frames);
    for (uint32_t c = 0; c < mSecond.mAuxCount && c < mAuxBuffers.size(); ++c)
        if (call.mAuxInputs != nullptr && call.mAuxInputs[c] != nullptr)
            std::memcpy(mAuxBuffers[c].get() + to, call.mAuxInputs[c] + from, sizeof(float) * frames);
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::ProcessCall(ProcessBlock& call, BlockFunction processBlock, void* blockContext, bool aligned,
                               const TransportBase& base)
{
    const uint32_t n = mInfo.mBlockSize;
    const uint32_t version = mInfo.mInterfaceVersion;
    const float tempo = base.mTempo;
    const bool valid = base.mValid;
    const double beatsPerSample = base.mBeatsPerSample;
    const double startPosition = base.mStartPosition;
    uint32_t m = 0;
    uint32_t left = call.mFrameCount;
    while (left > 0)
    {
        if (mBlockPosition == 0)
        {
            mTransportTempo = tempo;
            mTransportPosition = valid ? static_cast<float>(m * beatsPerSample + startPosition) : 0.0f;
            mTransportValid = valid;
        }
        const uint32_t room = n - mBlockPosition;
        const uint32_t stretch = std::min(left, room);
        CopyInputs(call, m, mBlockPosition, stretch);

        if (left < room)
        {
            // After the changes an earlier call left for this block: the later values win.
            MoveChanges(call, m, stretch);
            MoveMidi(call, m, stretch);
            for (uint32_t c = 0; c < call.mOutputCount; ++c)
                std::memcpy(call.mOutputs[c] + m, mOutputBuffers[c].get() + mBlockPosition, sizeof(float) * stretch);
            for (uint32_t c = 0; c < call.mFeedbackCount; ++c)
                if (call.mFeedback != nullptr && call.mFeedback[c] != nullptr)
                    std::memcpy(call.mFeedback[c] + m, mFeedbackBuffers[c].get() + mBlockPosition,
                                sizeof(float) * stretch);
            mBlockPosition += stretch;
            break;
        }

        MoveChanges(call, m, stretch);
        MoveMidi(call, m, stretch);
        if (!aligned)
        {
            for (uint32_t c = 0; c < call.mOutputCount; ++c)
                std::memcpy(call.mOutputs[c] + m, mOutputBuffers[c].get() + mBlockPosition, sizeof(float) * room);
            for (uint32_t c = 0; c < call.mFeedbackCount; ++c)
                if (call.mFeedback != nullptr && call.mFeedback[c] != nullptr)
                    std::memcpy(call.mFeedback[c] + m, mFeedbackBuffers[c].get() + mBlockPosition,
                                sizeof(float) * room);
        }
        mSecond.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
        mSecond.mFeedback = mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
        if (version >= 3)
        {
            mSecond.mTransport.mTempo = mTransportTempo;
            mSecond.mTransport.mPositionInBeats = mTransportPosition;
            mSecond.mTransport.mPlaying = call.mTransport.mPlaying;
        }
        mSecond.mTempo = mTransportTempo;
        mSecond.mOutputMidiCount = 0;
        mSecond.mOutputMidi = nullptr;
        for (EventList& list : mEventLists)
            list.mCount = 0;

        if (processBlock != nullptr)
            processBlock(blockContext, mSecond);
        ++mBlockCounter;
        mSecond.mChangeCount = 0;
        mSecond.mMidiCount = 0;

        if (aligned)
        {
            for (uint32_t c = 0; c < call.mOutputCount; ++c)
                std::memcpy(call.mOutputs[c] + m, mOutputBuffers[c].get(), sizeof(float) * room);
            for (uint32_t c = 0; c < call.mFeedbackCount; ++c)
                if (call.mFeedback != nullptr && call.mFeedback[c] != nullptr)
                    std::memcpy(call.mFeedback[c] + m, mFeedbackBuffers[c].get(), sizeof(float) * room);
        }
        AppendBlockEvents(call, m);
        mBlockPosition = 0;
        m += room;
        left -= room;
    }
    if (processBlock != nullptr && mBlockCounter > 0)
        NoteSilentOutputs(n);

    if (mCallDroppedChanges != 0 || mCallDroppedMidi != 0)
        CountDropped();
}

// The stretches of a call that brings no changes and no MIDI, for a processor that takes its
// idle blocks in one run: its blocks read and write none of their audio or events, so a
// stretch only gathers the inputs and hands out what the output buffers hold, as the walk
// above does; the block handed over once, after the walk, is the last block completed, with
// that block's transport. The counts and lists of the block are those the walk leaves.
// The walk's stretches are a first one from the block position, whole blocks, and a last part
// one: each output channel takes its samples of them in turn, from local pointers.
QNX_AUDIO_BLOCK_CODE
void Rebufferizer::ProcessIdleCall(ProcessBlock& call, IdleRunFunction idleRun, void* blockContext, bool aligned,
                                   const TransportBase& base)
{
    const uint32_t n = mInfo.mBlockSize;
    const uint32_t frames = call.mFrameCount;
    const uint32_t start = mBlockPosition;
    const uint32_t room = n - start;
    const bool ends = frames < room; // the call ends inside the block being filled
    const uint32_t first = ends ? frames : room;
    const uint32_t whole = ends ? 0 : (frames - room) / n;
    const uint32_t rest = ends ? 0 : (frames - room) % n;
    // The first stretch hands out the previous block's samples at the block position, or in
    // aligned mode the block's own from its start (the same samples: the run writes none).
    const uint32_t from = ends || !aligned ? start : 0;
    // Only a call whose outputs are not known silent, or that has feedback channels, hands out.
    const bool silent = mSilentSamples >= n;
    if (silent)
        for (uint32_t c = 0; c < call.mOutputCount; ++c)
            ZeroSamples(call.mOutputs[c], frames, mWideStores);
    if (!silent || (call.mFeedback != nullptr && call.mFeedbackCount != 0))
        HandOutIdle(call, IdleStretches {from, first, whole, rest}, !silent);

    if (frames != 0 && (call.mInputCount != 0 || mSecond.mAuxCount != 0))
        GatherIdleInputs(call, start);

    // The transport of a block is fixed where it starts at position 0.
    const auto startBlock = [&](uint32_t m) {
        mTransportTempo = base.mTempo;
        mTransportPosition = base.mValid ? static_cast<float>(m * base.mBeatsPerSample + base.mStartPosition) : 0.0f;
        mTransportValid = base.mValid;
    };
    if (start == 0 && frames != 0)
        startBlock(0);
    if (ends)
    {
        mBlockPosition = start + frames;
        mBlockCounter = 0;
        return;
    }
    const uint32_t completed = 1 + whole;
    const uint32_t lastBlockOffset = whole == 0 ? 0 : room + (whole - 1) * n;
    if (whole != 0)
        startBlock(lastBlockOffset);
    const float lastTempo = mTransportTempo;
    const float lastPosition = mTransportPosition;
    if (rest != 0)
        startBlock(room + whole * n);
    mBlockPosition = rest;
    mBlockCounter = completed;

    mSecond.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
    mSecond.mFeedback = mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
    if (mInfo.mInterfaceVersion >= 3)
    {
        mSecond.mTransport.mTempo = lastTempo;
        mSecond.mTransport.mPositionInBeats = lastPosition;
        mSecond.mTransport.mPlaying = call.mTransport.mPlaying;
    }
    mSecond.mTempo = lastTempo;
    mSecond.mOutputMidiCount = 0;
    mSecond.mOutputMidi = nullptr;
    for (EventList& list : mEventLists)
        list.mCount = 0;
    idleRun(blockContext, mSecond, completed);
    AppendBlockEvents(call, lastBlockOffset);
}

// The idle call's stretches of the output buffers (where `outputs`: the outputs are not known
// silent) and of the feedback buffers to the call's channels.
QNX_AUDIO_BLOCK_REST
void Rebufferizer::HandOutIdle(ProcessBlock& call, const IdleStretches& stretches, bool outputs)
{
    const uint32_t n = mInfo.mBlockSize;
    const auto handOut = [&](float* to, const float* buffer) {
        std::memcpy(to, buffer + stretches.mFrom, sizeof(float) * stretches.mFirst);
        float* next = to + stretches.mFirst;
        for (uint32_t b = 0; b < stretches.mWhole; ++b, next += n)
            std::memcpy(next, buffer, sizeof(float) * n);
        if (stretches.mRest != 0)
            std::memcpy(next, buffer, sizeof(float) * stretches.mRest);
    };
    if (outputs)
        for (uint32_t c = 0; c < call.mOutputCount; ++c)
            handOut(call.mOutputs[c], mOutputBuffers[c].get());
    if (call.mFeedback != nullptr)
        for (uint32_t c = 0; c < call.mFeedbackCount; ++c)
            if (call.mFeedback[c] != nullptr)
                handOut(call.mFeedback[c], mFeedbackBuffers[c].get());
}

// Inputs are gathered stretch by stretch, each from the block position it meets (a call with
// input or aux channels and buffers for them).
QNX_AUDIO_BLOCK_REST
void Rebufferizer::GatherIdleInputs(const ProcessBlock& call, uint32_t start)
{
    const bool gathers = (call.mInputCount != 0 && call.mInputs != nullptr && !mInputBuffers.empty()) ||
                         (mSecond.mAuxCount != 0 && call.mAuxInputs != nullptr && !mAuxBuffers.empty());
    if (!gathers)
        return;
    const uint32_t n = mInfo.mBlockSize;
    for (uint32_t m = 0, position = start, left = call.mFrameCount; left > 0;)
    {
        const uint32_t stretch = std::min(left, n - position);
        CopyInputs(call, m, position, stretch);
        position = 0;
        m += stretch;
        left -= stretch;
    }
}

QNX_AUDIO_BLOCK_CODE
void Rebufferizer::AppendBlockEvents(ProcessBlock& call, uint32_t hostOffset)
{
    if (call.mOutputMidi != nullptr && mSecond.mOutputMidi != nullptr && mSecond.mOutputMidiCount != 0)
        AppendEvents(call.mOutputMidi, call.mOutputMidiCount, mCallOutputMidiCapacity, mSecond.mOutputMidi,
                     mSecond.mOutputMidiCount, hostOffset);
    if (mInfo.mInterfaceVersion >= 6 && call.mEventLists != nullptr && call.mEventListCount != 0 &&
        !mEventLists.empty())
        AppendEventLists(call, hostOffset);
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::AppendEventLists(ProcessBlock& call, uint32_t hostOffset)
{
    for (uint32_t l = 0; l < mEventLists.size() && l < call.mEventListCount; ++l)
    {
        EventList* out = call.mEventLists[l];
        const EventList& in = mEventLists[l];
        if (out == nullptr || out->mEvents == nullptr || in.mEvents == nullptr || in.mCount == 0)
            continue;
        AppendEvents(out->mEvents, out->mCount, mCallEventListCapacity, in.mEvents, in.mCount, hostOffset);
    }
}

QNX_AUDIO_BLOCK_REST
void Rebufferizer::AppendEvents(EngineMidiEvent* to, uint32_t& toCount, uint32_t capacity, const EngineMidiEvent* from,
                                uint32_t count, uint32_t hostOffset)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (toCount >= capacity)
        {
            mCallDroppedMidi += count - i;
            break;
        }
        EngineMidiEvent event = from[i];
        event.mSampleOffset += static_cast<int32_t>(hostOffset);
        to[toCount++] = event;
    }
}

void Rebufferizer::CountDropped()
{
    mDroppedChanges += mCallDroppedChanges;
    mDroppedMidi += mCallDroppedMidi;
    if (mCounts != nullptr)
    {
        mCounts->Add(AudioSideCounts::kDroppedChange, mCallDroppedChanges);
        mCounts->Add(AudioSideCounts::kDroppedMidiEvent, mCallDroppedMidi);
    }
}
} // namespace Korvane::WrapperLib
