#pragma once
// The audio side of the processor hosting: runs the slots' processor instances once per host
// block, combines their renderings, measures the load and owns the slot worker thread.

#include <AudioBlockClock.h>
#include <AudioBlockCode.h>
#include <AudioBlockRegion.h>
#include <PerfLogger.h>
#include <Processor/IProcessor.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

#include <semaphore.h>

namespace Steinberg::Vst
{
struct ProcessData;
class IParameterChanges;
class IEventList;
} // namespace Steinberg::Vst

namespace Korvane::WrapperLib
{
class IProcessingHost;
class PlugInHandler;
class PlugInsManager;
class ProcessDataManager;

/// One block's statistics for the performance manager (28 bytes).
#pragma pack(push, 4)
struct MixerStatistics
{
    float mTotalMs = 0.0f;                      ///< the block's processing time
    std::array<float, 4> mTimePerSampleUs {};   ///< records 0 to 3, 0 when inactive
    uint16_t mFrameCount = 0;
    uint16_t mInputBusCount = 0;
    float mSampleRate = 0.0f;
};
#pragma pack(pop)
static_assert(sizeof(MixerStatistics) == 28, "the statistics record is 28 bytes");

/// Receives the mixer's statistics on the audio thread; both calls must not block.
class IMixerStatisticsListener
{
public:
    virtual ~IMixerStatisticsListener() = default;
    virtual bool IsListening() const = 0;
    /// A flag that holds IsListening's answer at every moment and outlives the listener's use by
    /// the mixer, or null (then the mixer asks IsListening). Asked once, when the listener is set.
    virtual const std::atomic<bool>* GetListeningFlag() const { return nullptr; }
    /// False when its queue is full (the record is dropped).
    virtual bool PushStatistics(const MixerStatistics& record) = 0;
    /// PushStatistics as a plain function and its context, valid as long as the listener is
    /// set, or null (then the mixer calls PushStatistics). Asked once, when the listener is set.
    using PushFunction = bool (*)(void* context, const MixerStatistics& record);
    virtual PushFunction GetPushFunction(void** context) const
    {
        *context = nullptr;
        return nullptr;
    }
};

/// The slot run state the controller owns and hands to every Process call.
struct SlotRunState
{
    int32_t mSwitchMode = 0;
    std::array<int32_t, 3> mRunState {};  ///< 0 main only, 1 second only, 2 both
    std::array<float, 3> mFadeGain {1.0f, 1.0f, 1.0f};
    std::array<int32_t, 3> mFadeState {};
    std::array<float, 2> mFadeStep {0.01f, 0.01f};
    bool mParallelAllowed = true;
    bool mPromote = false;
    bool mGate = false;
    std::array<bool, 3> mSlotReady {};
    std::array<bool, 3> mV7Answer {};
    /// Copies taken at every block start: the controller's slot-active flag 3 and the manager's
    /// layering flag.
    uint8_t mSlotActive3 = 0;
    uint8_t mLayeringFlag = 0;
    /// Set while a slot has work in flight; the controller folds them into its switching flag.
    std::array<uint8_t, 3> mBusy {};
    /// The slot switches' part of a block (ControllerSlotSwitch), in the lines a block reads
    /// anyway: raised by the message side with every change a block start serves, after the
    /// change's own note; lowered by the block start that takes it. While it is lowered and the
    /// switches rest, an idle block reads nothing of the switch object.
    std::atomic<bool> mSwitchNote {true};
    /// Audio side: the switches' last ramp step left them at rest; this block's start did its
    /// work; the switching flag as the block last set it.
    bool mSwitchesAtRest = false;
    bool mServedThisBlock = false;
    bool mSwitchingShown = false;
    /// The layering settings, copied in when a switch makes the switch mode 2.
    std::array<uint8_t, 16> mLayeringSettings {};
    int32_t mLayeringValue = 0;
};

/// Per host block: slots 1 and 2 render first into the mixer's buffers (record 2 on the worker
/// when both run), slot 0's main processor renders into the host's output bus. Process runs on
/// the host's audio thread, allocates nothing and never waits for the controller: a slot whose
/// lock word it cannot take is skipped for the block. The worker starts on record 2 before the
/// audio thread runs record 1; the audio thread waits for it until the block's real-time length
/// has passed since the block began. A worker not done by then (descheduled, a processor that
/// takes too long) leaves record 2 silent for the block, counted (AudioSideCounts): its record
/// and slot stay the worker's until a later block finds it done.
/// Aligned so that it lies in one page (AudioBlockCode.h); the members every block reads fill its
/// first two cache lines.
/// Made in the region of the objects a block reads, beside them (AudioBlockRegion.h).
class alignas(Korvane::kAudioBlockObjectAlignment) PlugInsMixer : public Korvane::AudioBlockObject
{
public:
    static constexpr uint32_t kMaxFrames = 4096;
    static constexpr uint32_t kRecordCount = 4;

    PlugInsMixer(PlugInsManager& manager, ProcessDataManager& data);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    /// One host block; true when a slot-0 instance ran.
    bool Process(Steinberg::Vst::ProcessData& data, SlotRunState& state);
    /// A block without samples or outputs: only its parameter changes are applied.
    void ProcessParametersOnly(Steinberg::Vst::IParameterChanges* changes);
    /// Controller thread: new sample rate and fixed host block size.
    void SetSampleRate(uint32_t fixedBlockSize, bool fixedBlockSizeGiven, float sampleRate);
    /// How long starting the slot worker waits for it to be ready, by default.
    static constexpr std::chrono::milliseconds kWorkerStartWait {2000};
    /// Controller thread: starts or stops the slot worker (only with more than one slot). A
    /// worker not ready within `startBound` is logged and left to start: until it is, blocks find
    /// it late and leave its record silent.
    void SetSlotThreadRunning(bool run, std::chrono::milliseconds startBound = kWorkerStartWait);
    /// Controller thread, while a block may still be inside Process: asks the worker to end and
    /// joins it once it has, waiting at most `bound`; the records and slots stay as they are (a
    /// block handing the worker its record then finds it not done). False when the worker had not
    /// ended by then (inside a processor that does not return): it is left running.
    bool StopWorkerOnly(std::chrono::milliseconds bound);

    void SetCpuParamId(int32_t id) { mCpuParamId = id; }
    void SetStatisticsListener(IMixerStatisticsListener* listener)
    {
        mStatisticsListener = listener;
        mListeningFlag = listener != nullptr ? listener->GetListeningFlag() : nullptr;
        mPushContext = nullptr;
        mPush = listener != nullptr ? listener->GetPushFunction(&mPushContext) : nullptr;
    }
    /// Whether a full statistics queue has been logged: once per process, by any mixer.
    static bool HasWarnedStatisticsFull();
    float GetSmoothedLoad() const { return mSmoothedLoad; }
    uint32_t GetReadBackPeriod() const { return mReadBackPeriod; }
    /// The bound of the last block's wait for the delivery of its output.
    std::chrono::nanoseconds GetDeliveryBound() const { return std::chrono::nanoseconds(mDeliveryBoundNanos); }
    bool IsSlotThreadRunning() const { return mSlotThreadRunning; }
    /// True when the worker was given real-time scheduling.
    bool HasRealtimeWorker() const { return mRealtimeWorker.load(); }
    /// Called on the worker before each record it renders (a test holds the worker there). Set
    /// only while the worker is stopped.
    void SetWorkerHook(std::function<void()> hook) { mWorkerHook = std::move(hook); }
    /// For tests: what the next worker runs as it starts, before it is ready.
    void SetWorkerStartHook(std::function<void()> hook) { mWorkerStartHook = std::move(hook); }

private:
    /// What a record's buses are set up from. The host may hand other channel buffers with any
    /// block; a slot switch, a new sample rate (feedback streams) or a new layout changes the rest.
    struct BusLayout
    {
        PlugInHandler* mHandler = nullptr;
        uint32_t mSlot = 0;
        uint32_t mOutputNumber = 0;
        uint32_t mInputNumber = 0;
        uint32_t mFeedbackNumber = 0;
        float** mFeedback = nullptr;
        uint32_t mSlotCount = 0;
        int32_t mHostOutputChannels = -1;
        int32_t mHostInputChannels = -1;
        std::array<float*, 2> mHostOutputs {};
        std::array<float*, 2> mHostInputs {};
        auto Tie() const
        {
            return std::tie(mHandler, mSlot, mOutputNumber, mInputNumber, mFeedbackNumber, mFeedback, mSlotCount,
                            mHostOutputChannels, mHostInputChannels, mHostOutputs[0], mHostOutputs[1],
                            mHostInputs[0], mHostInputs[1]);
        }
        /// Field by field: the arrays' comparison called the library's memcmp, a page of its own.
        bool operator==(const BusLayout& other) const { return Tie() == other.Tie(); }
    };

    struct Record
    {
        uint32_t mSlot = 0;
        bool mFromSecond = false;
        bool mActive = false;
        bool mTaken = false;
        PlugInHandler* mHandler = nullptr;
        Processor::ProcessBlock mBlock;
        std::array<float*, 2> mOutputs {};
        std::array<float*, 4> mInputs {};
        BusLayout mLayout;            ///< what mBlock's buses were last set up from
        int64_t mTimePerSample = 0;
        float mLoad = 0.0f;
    };

    bool Take(Record& record, uint32_t slot, bool second, SlotRunState& state);
    void Release(Record& record);
    /// Fills the record's block for this host block: audio, transport, parameters and MIDI.
    void SetUpKorvaneProcessData(Record& record, Steinberg::Vst::ProcessData& data, uint32_t recordIndex,
                                 SlotRunState& state);
    /// The record's buses (outputs, inputs, feedback) from the host's and the slot's layout.
    void SetUpBuses(Record& record, const Steinberg::Vst::ProcessData& data, uint32_t recordIndex);
    /// Points the record's block at the buses of its new layout (`record.mLayout`).
    void ApplyBusLayout(Record& record, const Steinberg::Vst::ProcessData& data, uint32_t recordIndex);
    /// A record's new bus layout kept and applied (SetUpBuses' part, when the layout changed).
    void ChangeBusLayout(Record& record, const BusLayout& layout, const Steinberg::Vst::ProcessData& data,
                         uint32_t recordIndex);
    /// Runs the record's processor; `timed` also measures it (its time per sample and load),
    /// which only the statistics, the performance logger and the worker's hand-over read.
    void Run(Record& record, bool timed);
    void RunV7Gate(uint32_t slot, SlotRunState& state);
    /// The takeover of MIDI controllers starts afresh when playback starts or processing goes
    /// offline: the manager is told only in a block whose transport differs from its reset flag.
    void ResetTakeoverOnTransport(const Steinberg::Vst::ProcessData& data);
    /// The manager's reset itself, in a block whose transport differs from the flag.
    void ResetTakeover(IProcessingHost& host, bool playingOrOffline);
    /// The performance logger's measures at a block's start (and its budgets when the size changed).
    void StartPerfMeasures(uint32_t frames);
    /// Runs slots 1 and 2 of a block in which one of their records is active (Process's part).
    void RunOtherSlots(Steinberg::Vst::ProcessData& data, SlotRunState& state, bool timed, int64_t callStart,
                       uint32_t slots);
    /// The MIDI code of a second-list record of `slot` while a switch-over mode is set: whether
    /// its notes are deferred or released (SetUpKorvaneProcessData's part).
    static int SwitchOverMidiCode(uint32_t slot, const SlotRunState& state);
    /// Takes and sets up slot 0's second instance (record 3) in a block of its switch-over, or
    /// starts its fade when it cannot be taken (Process's part).
    void PrepareSecondInstance(Steinberg::Vst::ProcessData& data, SlotRunState& state);
    /// The performance logger's measure of a column, begun and ended (while it is on).
    void StartPerfMeasure(uint32_t column);
    void StopPerfMeasure(uint32_t column);
    /// Runs slot 0's second instance (record 3) in a block of its switch-over (Process's part).
    void RunSecondInstance(Steinberg::Vst::ProcessData& data, SlotRunState& state, bool timed);
    /// Process's parts a block seldom or never needs: a frame count beyond the buffers refused and
    /// counted; the slots' mix buffers cleared where two or more slots run; second instances
    /// promoted; the load shown every half second.
    bool RefuseFrameCount();
    void ClearSlotBuffers(uint32_t frames);
    static void Promote(SlotRunState& state);
    void ShowLoad();
    /// Logs, once for the process, that a block's statistics found their queue full.
    static void WarnStatisticsFull();
    /// Takes and sets up the records of slots 1 and 2 (main and second instances) for the block.
    void PrepareOtherSlots(Steinberg::Vst::ProcessData& data, SlotRunState& state, uint32_t slots);
    /// False while the worker still renders record 2 of an earlier block: nothing of the record
    /// may be touched then.
    bool Usable(const Record& record) const { return !mWorkerLate || &record != &mRecords[2]; }
    uint8_t Bit(const Record& record) const { return static_cast<uint8_t>(1u << (&record - mRecords.data())); }
    bool IsActive(const Record& record) const { return (mActiveRecords & Bit(record)) != 0; }
    bool IsTaken(const Record& record) const { return (mTakenRecords & Bit(record)) != 0; }
    void SetActive(Record& record, bool active)
    {
        record.mActive = active;
        mActiveRecords = static_cast<uint8_t>(active ? mActiveRecords | Bit(record) : mActiveRecords & ~Bit(record));
    }
    void SetTaken(Record& record, bool taken)
    {
        record.mTaken = taken;
        mTakenRecords = static_cast<uint8_t>(taken ? mTakenRecords | Bit(record) : mTakenRecords & ~Bit(record));
    }
    /// The worker's record of an earlier block, when the worker has ended it: its output is
    /// handled (not heard) and its slot given back.
    void CollectLateWorker(Steinberg::Vst::IEventList* outputEvents);
    /// The delivery bound for blocks of `frames` at the current rate (a block whose length
    /// changed, or the set-up of a new rate).
    void SetDeliveryBound(uint32_t frames);
    /// Waits for the worker's record until `deadline` (mClock's nanoseconds).
    bool WaitForWorker(int64_t deadline) const;
    /// Slot 0's records take silence for record 2's rendering in this block (the worker still
    /// writes it); their next block sets their inputs up again.
    void SilenceWorkerInputs();
    /// Gives back the words of the records an earlier block left taken (it threw); the worker's
    /// record of a late worker stays its own.
    void ReleaseLeftRecords();
    void WorkerLoop();

    PlugInsManager& mManager;
    ProcessDataManager& mData;
    /// Measure columns: "process", "slot0".."slot2'", "audio wait", "callback", and four worker columns.
    std::unique_ptr<Korvane::PerfLogger::Client> mPerf;
    /// The performance logger measures (its settings enable it): a disabled one is not called per block.
    bool mPerfOn = false;
    uint32_t mLastFrameCount = 0;
    /// Beside the members above, which every block reads first: one line for all of them.
    IMixerStatisticsListener* mStatisticsListener = nullptr;
    const std::atomic<bool>* mListeningFlag = nullptr; ///< the listener's, when it keeps one
    IMixerStatisticsListener::PushFunction mPush = nullptr; ///< the listener's direct push, if any
    void* mPushContext = nullptr;
    float mSampleRate = 44100.0f;
    float mSmoothedLoad = 0.0f;
    float mBlockSlotLoad = 0.0f;
    uint32_t mStatisticsSamples = 0;
    int32_t mCpuParamId = -1;
    uint32_t mReadBackPeriod = 1320;
    uint32_t mReadBackCounter = 0;
    std::array<bool, 3> mReadBackDue {};
    bool mSlotThreadRunning = false;
    /// The records taken and active (one bit per record, as their flags say), beside the members
    /// every block reads: a block that runs slot 0 alone reads no line of the other records.
    uint8_t mTakenRecords = 0;
    uint8_t mActiveRecords = 0;
    /// Audio side: the worker had not ended record 2 when its block ended.
    bool mWorkerLate = false;
    /// The bound of the block's wait for the delivery of its output (ProcessDataManager's
    /// DeliveryBoundOf) for blocks of mFactors.mDeliveryBoundFrames at mSampleRate: worked out
    /// when the length or the rate changes (SetDeliveryBound), not from the library's constants
    /// in every block (a page of their own). At most 4 ms: 32 bits, in the free bytes here.
    uint32_t mDeliveryBoundNanos = 0;
    /// The takeover reset flag of the host's MIDI assignment manager, and the host it is of.
    const std::atomic<bool>* mTakeoverFlag = nullptr;
    const IProcessingHost* mTakeoverHost = nullptr;
    /// The factors of the load and the statistics, beside the members every block reads (the
    /// object's first two lines): each literal they stand for was a line of the library's
    /// constant pool of its own, which the block met out of the caches.
    struct BlockFactors
    {
        double mSecondsPerNano = 1e-9;
        double mLoadWeight = 0.1; ///< of a block's load in the smoothed load
        double mKeptWeight = 0.9; ///< of the smoothed load so far
        float mNanosPerMicro = 1000.0f;
        float mNanosPerMilli = 1e6f;
        uint32_t mCpuValuePeriod = 22050; ///< frames between two CPU values: half a second
        uint32_t mDeliveryBoundFrames = 0; ///< the block length mDeliveryBoundNanos is of
    };
    BlockFactors mFactors;
    /// The steady clock of the block's load, the worker's deadline and the records' times (the
    /// worker times its record on it too): the module's calibration of the time-stamp counter,
    /// copied as the mixer is made, beside the factors above. Read-only after that.
    Korvane::AudioBlockClock mClock;
    /// Records 1..3 (two channels each), then a channel slot 0's main record may write when the
    /// host has one channel, then silence (never written).
    std::array<std::unique_ptr<float[]>, 8> mBuffers;
    std::array<Record, kRecordCount> mRecords;
    std::atomic<bool> mStop {false};
    std::atomic<int32_t> mIdle {1};
    std::function<void()> mWorkerHook;
    std::function<void()> mWorkerStartHook;
    std::atomic<bool> mRealtimeWorker {false};
    std::atomic<bool> mWorkerEnded {false};
    sem_t mWork;
    std::thread mWorker;
};
} // namespace Korvane::WrapperLib
