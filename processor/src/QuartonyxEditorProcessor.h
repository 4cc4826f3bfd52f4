#pragma once
// The editor's processor: A, B, morphed and current values of the panel parameters, the morph
// position, performance controls with their automation counterparts; produces no audio.

#include <AudioBlockClock.h>
#include <AudioBlockCode.h>
#include <Processor/IProcessor.h>
#include <Processor/QuartonyxEditorParameterNames.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace Korvane::Processor
{
/// One panel parameter: its layers, the morph of them, the current value and the ticks of the
/// last layer sets.
struct PanelRecord
{
    std::string mName;
    float mA = 0.0f;
    float mB = 0.0f;
    float mMorphed = 0.0f;
    float mCurrent = 0.0f;
    float mPrevious = 0.0f;
    uint64_t mTickA = 0;
    uint64_t mTickB = 0;
};

/// One performance control and its automation counterpart.
struct ControlRecord
{
    std::string mControlName;
    std::string mAutomationName;
    float mControl = 0.0f;
    float mAutomation = 0.0f;
    uint64_t mTick = 0;
};

/// One processor instance. All calls into one instance come from one thread at a time; it takes
/// no locks and allocates nothing after construction. The panel and control tables and the tick
/// time base are process-wide: only an active instance writes them.
/// Aligned so that its first lines, which a block and a read-back's take of the changes read (the
/// table of functions' pointer, the activity flag, the block state word, the change marks), lie in
/// one page (AudioBlockCode.h).
class alignas(Korvane::kAudioBlockObjectAlignment) QuartonyxEditorProcessor : public IProcessor_V12
{
public:
    QuartonyxEditorProcessor();
    ~QuartonyxEditorProcessor() override;

    bool SetUpProcessing(const ProcessSetup* setup) override;
    bool GetParameterValue(uint32_t index, float* value) override;
    bool SetParameterValue(uint32_t index, float value) override;
    bool GetParameterName(uint32_t index, char* name) override;
    uint32_t GetNumParameters() override { return QuartonyxEditor::kParameterCount; }
    // What the host calls in every block (the defaults of the interface where nothing else is
    // said), with the library's other block code: between two blocks the machine's other work
    // takes the caches, and the block then meets these few lines together.
    bool BeginBlock() override;
    bool BeginMidiEvents() override;
    bool GetOutputParamEvents(ParameterPacket** events, uint32_t* count) override;
    bool GetOutputQueue2(DataMessage** messages, uint32_t* count) override;
    bool GetOutputQueue3(EngineMidiEvent** events, uint32_t* count) override;
    uint32_t Process(ProcessBlock* block) override;
    uint32_t GetLatencySamples() override { return 0; }
    bool ReservedQueryC() override;
    void ReservedHookC() override {}
    bool TakeChangedParameters(uint64_t* words, uint32_t wordCount) override;
    const uint32_t* GetBlockStateWord() const override { return &mBlockState; }
    uint32_t ProcessIdleBlocks(ProcessBlock* block, uint32_t count) override;
    void GetBlockCode(const void** begin, const void** end) const override;
    IdleBlocksFunction GetIdleBlocksFunction(void** context) override;
    void SetClock(ClockFunction clock, void* context) override;
    TakeChangesFunction GetTakeChangesFunction(void** context) override;

    /// Ticks that must pass after an A or B set before a current change moves A and B.
    uint64_t GetHoldOff() const { return mHoldOff; }
    /// The change marks and the count of the shared tables' writes they follow, where they lie
    /// (for the tests of the instance's layout).
    const void* GetChangeMarks() const { return mChanged.data(); }
    const void* GetSharedWriteCounts() const { return &mOwnSharedWrites; }

    /// The morph of one panel record: clamp((2B - 2A) * m + (2A - 0.5)) in single precision.
    static float Morph(float a, float b, float m);

private:
    struct NamedValue
    {
        std::string mName;
        float mValue = 0.0f;
        float mCopy = 0.0f;
        uint64_t mTick = 0;
    };

    void Emit(uint32_t index, float value);
    /// The value `index` holds in the records this instance works on (its own while inactive).
    float StoredValue(uint32_t index);
    /// The value of `index` changed; a change of the shared tables is counted for every instance.
    void Mark(uint32_t index);
    void MarkAll();
    void DeriveRecord(uint32_t k);
    /// The records this instance works on: the shared tables while it is active, its own while
    /// it is inactive.
    PanelRecord& Panel(uint32_t k);
    ControlRecord& Control(uint32_t j);
    /// Inactive to active: the instance's own values go into the shared tables and every record
    /// is derived again; active to inactive: the instance takes its values out of the tables.
    void Activate();
    void Deactivate();
    uint64_t CurrentTick();
    /// The same at the given time in nanoseconds (of Now's clock).
    uint64_t CurrentTick(int64_t now);
    /// The time in nanoseconds on the clock handed in, else on the steady clock (mSteadyClock).
    int64_t Now() const;
    bool PresetLoading() const { return mNamed[1].mValue == 0.0f ? false : true; }

    uint32_t mBlockSize = 44;
    float mSampleRate = 44100.0f;
    uint64_t mHoldOff = 54;
    /// The clock handed in (SetClock); null: the steady clock.
    ClockFunction mClock = nullptr;
    void* mClockContext = nullptr;
    /// The steady clock: the library's one calibration, which every instance (and every thread)
    /// reads alike, so that the stamps of the shared tables compare.
    Korvane::AudioBlockClock mSteadyClock = Korvane::AudioBlockClock::OfModule();
    std::array<NamedValue, 4> mNamed;
    bool mActive = false;
    /// The host's block state word: output events pending while mPendingCount is not 0; no data
    /// or MIDI output, ReservedQueryC always false.
    uint32_t mBlockState = 0;

    // The parameters whose values changed since the last TakeChangedParameters, one bit each.
    // The shared tables' writes are counted: when another active instance wrote them since the
    // last take, every value this instance reads from them may have changed. Beside the block
    // state word: a read-back's take meets no other page of the instance.
    static constexpr uint32_t kChangeWords = (QuartonyxEditor::kParameterCount + 63) / 64;
    std::array<uint64_t, kChangeWords> mChanged {};
    uint64_t mSharedWritesSeen = 0;
    uint64_t mOwnSharedWrites = 0;

    // The instance's own records while it is inactive: the shared tables belong to the active
    // instance, yet the values the host sends meanwhile (the whole state at start-up, before the
    // instance is activated, or a session opened without the synthesizer) are kept, and morphed
    // into current values, as an active instance does.
    std::array<PanelRecord, QuartonyxEditor::kPanelCount> mOwnPanel {};
    std::array<ControlRecord, QuartonyxEditor::kControlCount> mOwnControls {};

    // Pending output: each index at most once, in the order of its first emission, so no derived
    // value is ever dropped (640 indices fit). It is handed out with the value the index holds
    // then (see GetOutputParamEvents).
    std::array<ParameterPacket, QuartonyxEditor::kParameterCount> mOutput {};
    std::array<int16_t, QuartonyxEditor::kParameterCount> mPendingPosition {};
    uint32_t mPendingCount = 0;
};
} // namespace Korvane::Processor
