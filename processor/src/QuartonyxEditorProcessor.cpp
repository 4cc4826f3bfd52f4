#include "QuartonyxEditorProcessor.h"
#include "AudioBlockCode.h"

#include <Processor/QuartonyxEditorMorph.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

// The bounds of the library's block code (AudioBlockCode.h), set by the linker.
extern "C" const char __start_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));
extern "C" const char __stop_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));

namespace Korvane::Processor
{
using namespace QuartonyxEditor;

namespace
{
bool Same(float stored, float value)
{
    return std::isnan(value) || std::isnan(stored) || stored == value;
}

/// Tables shared by every instance of the process, built when the library is loaded.
struct SharedTables
{
    SharedTables()
    {
        for (uint32_t k = 0; k < kPanelCount; ++k)
            mPanel[k].mName = PanelBaseName(k);
        for (uint32_t j = 0; j < kControlCount; ++j)
        {
            mControls[j].mControlName = kControlNames[j];
            mControls[j].mAutomationName = kAutomationNames[j];
        }
    }
    std::array<PanelRecord, kPanelCount> mPanel;
    std::array<ControlRecord, kControlCount> mControls;

    // One time base for every stamp in the tables, so stamps of one instance compare with the
    // counter of another. Advanced by the active instance's blocks, and by the clock while no
    // block has come for a while (the host is not processing).
    std::atomic<uint64_t> mTick {0};
    /// The time of the last block; 0 until the time base is first read, which starts it (on the
    /// clock the reading instance was handed).
    std::atomic<int64_t> mLastBlockNanos {0};
    /// Value changes written into the tables by active instances, all together.
    std::atomic<uint64_t> mWrites {0};
};

SharedTables gTables;

constexpr int64_t kIdleThresholdNanos = 200'000'000; // no block for 200 ms: the host is idle

/// Ticks from a stamp to now; never wraps when a stamp lies ahead.
uint64_t Elapsed(uint64_t now, uint64_t stamp)
{
    return now > stamp ? now - stamp : 0;
}

} // namespace

QuartonyxEditorProcessor::QuartonyxEditorProcessor()
{
    // The stamps only need to tell an idle host (no block for 200 ms) from a playing one: without
    // an invariant time-stamp counter, the coarse monotonic clock (a few milliseconds fine) is read
    // where the precise one costs about 150 ns on a virtual machine.
    mSteadyClock.mFallback = CLOCK_MONOTONIC_COARSE;
    mInfoV5 = std::make_unique<Info_V5>();
    mInfoV5->mInterfaceVersion = 7;
    mInfoV5->mOutputNumber = 2;
    mInfoV5->mBlockSize = 44;

    mBaseInfo.mOutputNumber = 2;
    mBaseInfo.mBlockSize = 44;
    mBaseInfo.mInterfaceVersion = 3;
    static_cast<Info_V2&>(mInfoV4) = mBaseInfo;
    mInfoV4.mInterfaceVersion = 4;
    static_cast<Info_V4&>(mInfoV5Data) = mInfoV4;
    mInfoV5Data.mInterfaceVersion = 5;
    mInfoV5Data.mBlockEventOutput = false;

    for (std::size_t i = 0; i < mNamed.size(); ++i)
        mNamed[i].mName = kNamedValueNames[i];
    for (ParameterPacket& packet : mOutput)
        packet = ParameterPacket {-1, 0, 0.0f};
    mPendingPosition.fill(-1);
    MarkAll(); // nobody has read this instance's values yet
    mSharedWritesSeen = gTables.mWrites.load(std::memory_order_relaxed);
}

QuartonyxEditorProcessor::~QuartonyxEditorProcessor() = default;

float QuartonyxEditorProcessor::Morph(float a, float b, float m)
{
    return QuartonyxEditor::Morph(a, b, m);
}

bool QuartonyxEditorProcessor::SetUpProcessing(const ProcessSetup* setup)
{
    if (setup != nullptr)
        mSampleRate = setup->mSampleRate;
    mHoldOff = static_cast<uint64_t>(static_cast<double>(mSampleRate / static_cast<float>(mBlockSize)) * 0.05);
    return true;
}

QNX_AUDIO_BLOCK_CODE
int64_t QuartonyxEditorProcessor::Now() const
{
    return mClock != nullptr ? mClock(mClockContext) : mSteadyClock.Now();
}

void QuartonyxEditorProcessor::SetClock(ClockFunction clock, void* context)
{
    mClock = clock;
    mClockContext = clock != nullptr ? context : nullptr;
}

uint64_t QuartonyxEditorProcessor::CurrentTick()
{
    return CurrentTick(Now());
}

QNX_AUDIO_BLOCK_CODE
uint64_t QuartonyxEditorProcessor::CurrentTick(int64_t now)
{
    // While blocks come, the tick is the block count. When none came for the idle threshold,
    // time beyond the threshold counts in blocks of the processor's size.
    const uint64_t tick = gTables.mTick.load(std::memory_order_relaxed);
    int64_t last = gTables.mLastBlockNanos.load(std::memory_order_relaxed);
    if (last == 0)
    {
        // The first reading starts the time base: no idle time before it.
        gTables.mLastBlockNanos.compare_exchange_strong(last, now, std::memory_order_relaxed);
        return tick;
    }
    const int64_t idle = now - last - kIdleThresholdNanos;
    if (idle <= 0 || mSampleRate <= 0.0f)
        return tick;
    const double blockNanos = static_cast<double>(mBlockSize) * 1e9 / static_cast<double>(mSampleRate);
    return tick + static_cast<uint64_t>(static_cast<double>(idle) / blockNanos);
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::BeginBlock()
{
    return true;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::BeginMidiEvents()
{
    return true;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::ReservedQueryC()
{
    return false;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::GetOutputQueue2(DataMessage** messages, uint32_t* count)
{
    *messages = nullptr;
    *count = 0;
    return true;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::GetOutputQueue3(EngineMidiEvent** events, uint32_t* count)
{
    *events = nullptr;
    *count = 0;
    return true;
}

QNX_AUDIO_BLOCK_CODE
uint32_t QuartonyxEditorProcessor::Process(ProcessBlock* block)
{
    return ProcessIdleBlocks(block, 1);
}

QNX_AUDIO_BLOCK_CODE
uint32_t QuartonyxEditorProcessor::ProcessIdleBlocks(ProcessBlock*, uint32_t count)
{
    // A block is a tick; it reads nothing of the block and begins nothing, so a run of blocks is
    // one step of as many ticks. The second of two blocks in a row finds no idle time since the
    // first: its tick is the first's plus one.
    if (mActive && count != 0)
    {
        // One clock read per call: it runs in every host call.
        const int64_t now = Now();
        const uint64_t next = CurrentTick(now) + count;
        gTables.mTick.store(next, std::memory_order_relaxed);
        gTables.mLastBlockNanos.store(now, std::memory_order_relaxed);
    }
    return 1;
}

namespace
{
/// The idle run called straight (the class's own, not through its table of virtual functions).
QNX_AUDIO_BLOCK_CODE
uint32_t RunIdleBlocks(void* context, ProcessBlock* block, uint32_t count)
{
    return static_cast<QuartonyxEditorProcessor*>(context)->QuartonyxEditorProcessor::ProcessIdleBlocks(block, count);
}
} // namespace

IProcessor_V10::IdleBlocksFunction QuartonyxEditorProcessor::GetIdleBlocksFunction(void** context)
{
    *context = this;
    return &RunIdleBlocks;
}

namespace
{
/// The take of the changes called straight (the class's own, not through its table of functions).
QNX_AUDIO_BLOCK_CODE
bool TakeChanges(void* context, uint64_t* words, uint32_t wordCount)
{
    return static_cast<QuartonyxEditorProcessor*>(context)->QuartonyxEditorProcessor::TakeChangedParameters(words, wordCount);
}
} // namespace

IProcessor_V12::TakeChangesFunction QuartonyxEditorProcessor::GetTakeChangesFunction(void** context)
{
    *context = this;
    return &TakeChanges;
}

void QuartonyxEditorProcessor::GetBlockCode(const void** begin, const void** end) const
{
    *begin = __start_qnx_audio_block_code != nullptr ? static_cast<const void*>(__start_qnx_audio_block_code) : nullptr;
    *end = __start_qnx_audio_block_code != nullptr ? static_cast<const void*>(__stop_qnx_audio_block_code) : nullptr;
}

void QuartonyxEditorProcessor::Emit(uint32_t index, float value)
{
    const int16_t position = mPendingPosition[index];
    if (position >= 0)
    {
        mOutput[static_cast<uint32_t>(position)].mValue = value;
        return;
    }
    mPendingPosition[index] = static_cast<int16_t>(mPendingCount);
    mOutput[mPendingCount++] = ParameterPacket {static_cast<int32_t>(index), 0, value};
    mBlockState |= kOutputEventsPending;
}

void QuartonyxEditorProcessor::Mark(uint32_t index)
{
    mChanged[index / 64] |= uint64_t {1} << (index % 64);
    if (mActive && index < kMorphIndex)
    {
        gTables.mWrites.fetch_add(1, std::memory_order_relaxed);
        ++mOwnSharedWrites;
    }
}

void QuartonyxEditorProcessor::MarkAll()
{
    mChanged.fill(~uint64_t {0});
    mChanged.back() = kParameterCount % 64 == 0 ? ~uint64_t {0} : (uint64_t {1} << (kParameterCount % 64)) - 1;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::TakeChangedParameters(uint64_t* words, uint32_t wordCount)
{
    if (words == nullptr)
        return true;
    // Only an active instance reads the shared tables. An inactive one leaves the count as it is
    // (and meets no page of the tables for it): its activation marks every value, which the first
    // take after it hands out whatever the count says, and which sets the count afresh.
    if (mActive)
    {
        const uint64_t writes = gTables.mWrites.load(std::memory_order_relaxed);
        if (writes - mSharedWritesSeen != mOwnSharedWrites)
            for (uint32_t index = 0; index < kMorphIndex; ++index)
                mChanged[index / 64] |= uint64_t {1} << (index % 64);
        mSharedWritesSeen = writes;
        mOwnSharedWrites = 0;
    }
    for (uint32_t w = 0; w < kChangeWords && w < wordCount; ++w)
    {
        words[w] |= mChanged[w];
        mChanged[w] = 0;
    }
    return true;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::GetOutputParamEvents(ParameterPacket** events, uint32_t* count)
{
    if (events == nullptr || count == nullptr)
        return false;
    // An index emitted, then set again without an emission (a layer the host writes after the
    // inverse morph of a current change moved it, a morphed value set directly), would otherwise
    // go out with the value it no longer holds. The host reads each value back as produced after
    // every edit it handed in before the list, so an older value would undo the newer edit.
    for (uint32_t i = 0; i < mPendingCount; ++i)
    {
        const uint32_t index = static_cast<uint32_t>(mOutput[i].mId);
        mOutput[i].mValue = StoredValue(index);
        mPendingPosition[index] = -1;
    }
    *events = mPendingCount != 0 ? mOutput.data() : nullptr;
    *count = mPendingCount;
    mPendingCount = 0;
    mBlockState &= ~kOutputEventsPending;
    return true;
}

bool QuartonyxEditorProcessor::GetParameterName(uint32_t index, char* name)
{
    if (index >= kParameterCount || name == nullptr)
        return false;
    const std::string text = ParameterName(index);
    const std::size_t length = text.size() < 255 ? text.size() : 255;
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return true;
}

QNX_AUDIO_BLOCK_CODE
bool QuartonyxEditorProcessor::GetParameterValue(uint32_t index, float* value)
{
    if (index >= kParameterCount || value == nullptr)
        return false;
    // The shared tables belong to the active instance: an inactive one has no values of its own
    // to report there, so a read-back of it cannot overwrite another instance's parameters.
    if (!mActive && index < kMorphIndex)
        return false;
    *value = StoredValue(index);
    return true;
}

QNX_AUDIO_BLOCK_CODE
float QuartonyxEditorProcessor::StoredValue(uint32_t index)
{
    if (index < kFirstB)
        return Panel(index).mA;
    if (index < kFirstMorphed)
        return Panel(index - kFirstB).mB;
    if (index < kFirstCurrent)
        return Panel(index - kFirstMorphed).mMorphed;
    if (index < kFirstControl)
        return Panel(index - kFirstCurrent).mCurrent;
    if (index < kFirstAutomation)
        return Control(index - kFirstControl).mControl;
    if (index < kMorphIndex)
        return Control(index - kFirstAutomation).mAutomation;
    return mNamed[index - kMorphIndex].mValue;
}

void QuartonyxEditorProcessor::DeriveRecord(uint32_t k)
{
    PanelRecord& r = Panel(k);
    r.mPrevious = r.mMorphed;
    // The morphed value may have been set directly while the current one kept an older value:
    // a change of either is reported.
    const float previousCurrent = r.mCurrent;
    r.mMorphed = Morph(r.mA, r.mB, mNamed[0].mValue);
    r.mCurrent = r.mMorphed;
    if (r.mMorphed != r.mPrevious)
        Mark(kFirstMorphed + k);
    if (r.mCurrent != previousCurrent)
        Mark(kFirstCurrent + k);
    if ((!Same(r.mPrevious, r.mMorphed) || !Same(previousCurrent, r.mCurrent)) && !PresetLoading())
    {
        Emit(kFirstMorphed + k, r.mMorphed);
        Emit(kFirstCurrent + k, r.mCurrent);
    }
}

PanelRecord& QuartonyxEditorProcessor::Panel(uint32_t k)
{
    return mActive ? gTables.mPanel[k] : mOwnPanel[k];
}

ControlRecord& QuartonyxEditorProcessor::Control(uint32_t j)
{
    return mActive ? gTables.mControls[j] : mOwnControls[j];
}

void QuartonyxEditorProcessor::Activate()
{
    mActive = true;
    MarkAll(); // the shared tables' values are this instance's now
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        gTables.mPanel[k].mA = mOwnPanel[k].mA;
        gTables.mPanel[k].mB = mOwnPanel[k].mB;
        DeriveRecord(k);
    }
    for (uint32_t j = 0; j < kControlCount; ++j)
    {
        gTables.mControls[j].mControl = mOwnControls[j].mControl;
        gTables.mControls[j].mAutomation = mOwnControls[j].mAutomation;
    }
}

void QuartonyxEditorProcessor::Deactivate()
{
    mActive = false;
    MarkAll(); // an inactive instance answers none of the shared tables' values
    // Field by field: the names stay in the shared tables (no copy, no allocation).
    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        const PanelRecord& shared = gTables.mPanel[k];
        PanelRecord& own = mOwnPanel[k];
        own.mA = shared.mA;
        own.mB = shared.mB;
        own.mMorphed = shared.mMorphed;
        own.mCurrent = shared.mCurrent;
        own.mPrevious = shared.mPrevious;
        own.mTickA = shared.mTickA;
        own.mTickB = shared.mTickB;
    }
    for (uint32_t j = 0; j < kControlCount; ++j)
    {
        mOwnControls[j].mControl = gTables.mControls[j].mControl;
        mOwnControls[j].mAutomation = gTables.mControls[j].mAutomation;
        mOwnControls[j].mTick = gTables.mControls[j].mTick;
    }
}

bool QuartonyxEditorProcessor::SetParameterValue(uint32_t index, float value)
{
    if (index == kInstanceStateIndex)
    {
        // The stored value is the one last given, so that reading it back tells the host the
        // state it set, not an activation long gone.
        if (mNamed[2].mValue != value)
            Mark(kInstanceStateIndex);
        mNamed[2].mValue = value;
        const bool active = (value == 1.0f);
        if (active && !mActive)
            Activate();
        else if (!active && mActive)
            Deactivate();
        return true;
    }
    if (!mActive && index >= kParameterCount)
        return true;
    const float morph = mNamed[0].mValue;
    if (index < kFirstB || (index >= kFirstB && index < kFirstMorphed))
    {
        const bool isA = index < kFirstB;
        const uint32_t k = isA ? index : index - kFirstB;
        PanelRecord& r = Panel(k);
        (isA ? r.mTickA : r.mTickB) = CurrentTick();
        float& stored = isA ? r.mA : r.mB;
        if (Same(stored, value))
            return true;
        stored = value;
        Mark(index);
        DeriveRecord(k);
        return true;
    }
    if (index < kFirstCurrent)
    {
        PanelRecord& r = Panel(index - kFirstMorphed);
        if (!Same(r.mMorphed, value))
        {
            r.mMorphed = value;
            Mark(index);
        }
        return true;
    }
    if (index < kFirstControl)
    {
        const uint32_t k = index - kFirstCurrent;
        PanelRecord& r = Panel(k);
        r.mPrevious = r.mCurrent;
        if (Same(r.mCurrent, value))
            return true;
        r.mCurrent = value;
        r.mMorphed = value;
        Mark(index);
        Mark(kFirstMorphed + k);
        if (!PresetLoading())
            Emit(kFirstMorphed + k, value);
        const uint64_t tick = CurrentTick();
        if (Elapsed(tick, r.mTickA) > mHoldOff && Elapsed(tick, r.mTickB) > mHoldOff)
        {
            const float d = value - r.mPrevious;
            const float denominator = ((morph + morph) * morph) + (1.0f - (morph + morph));
            const float inverse = 1.0f / denominator;
            const float newA = (((r.mA + r.mA) - 0.5f) + (d * (1.0f - morph)) * inverse) * 0.5f + 0.25f;
            const float newB = (((r.mB + r.mB) - 0.5f) + (d * morph) * inverse) * 0.5f + 0.25f;
            r.mA = newA;
            r.mB = newB;
            Mark(kFirstA + k);
            Mark(kFirstB + k);
            if (!PresetLoading())
            {
                if (morph != 1.0f)
                    Emit(kFirstA + k, newA);
                if (morph != 0.0f)
                    Emit(kFirstB + k, newB);
            }
        }
        return true;
    }
    if (index < kFirstAutomation)
    {
        const uint32_t j = index - kFirstControl;
        ControlRecord& c = Control(j);
        if (Same(c.mControl, value))
            return true;
        c.mControl = value;
        c.mAutomation = value;
        Mark(index);
        Mark(kFirstAutomation + j);
        c.mTick = CurrentTick();
        Emit(kFirstAutomation + j, value);
        return true;
    }
    if (index < kMorphIndex)
    {
        const uint32_t j = index - kFirstAutomation;
        ControlRecord& c = Control(j);
        if (Same(c.mAutomation, value))
            return true;
        c.mAutomation = value;
        c.mControl = value;
        Mark(index);
        Mark(kFirstControl + j);
        if (Elapsed(CurrentTick(), c.mTick) > mHoldOff && !PresetLoading())
            Emit(kFirstControl + j, value);
        return true;
    }
    if (index == kMorphIndex)
    {
        NamedValue& m = mNamed[0];
        if (!Same(m.mValue, value))
        {
            m.mValue = value;
            m.mCopy = value;
            Mark(kMorphIndex);
            m.mTick = CurrentTick();
            Emit(kMorphIndex, value);
        }
        for (uint32_t k = 0; k < kPanelCount; ++k)
            DeriveRecord(k);
        return true;
    }
    if (index == kPresetLoadingIndex || index == kPanicIndex)
    {
        if (mNamed[index - kMorphIndex].mValue != value)
            Mark(index);
        mNamed[index - kMorphIndex].mValue = value;
        return true;
    }
    return false;
}
} // namespace Korvane::Processor
