#pragma once
// The calling contract between the plug-in and a processor library loaded at run time.
// Compiled into both sides from this one header: the order of the virtual operations and of the
// declared data members must never change; new versions only append.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Korvane::Processor
{
/// Description of a processor, unversioned part.
struct Info
{
    uint32_t mParameterNumber = 0; ///< processor parameters, indices 0 .. n-1
    uint32_t mOutputNumber = 0;    ///< audio output channels
    uint32_t mInputNumber = 0;     ///< audio input channels
};

struct Info_V2 : Info
{
    uint32_t mFeedbackNumber = 0;   ///< feedback channels; the host supplies exactly this many
    uint32_t mBlockSize = 0;        ///< processing block size in samples (below 4096)
    uint32_t mInterfaceVersion = 0; ///< interface version 0 to 7
};

struct Info_V3 : Info_V2
{
};

struct Info_V4 : Info_V3
{
    uint32_t mAuxInputNumber = 0; ///< side-chain input channels
};

/// The "info data": the version-4 fields and the block-event-output flag.
struct InfoData : Info_V4
{
    bool mBlockEventOutput = false;
};

/// First description record with a table of operations; its Info_V4 part follows the table
/// pointer, the flag directly follows the Info_V4 fields, the event list count follows the flag.
struct Info_V5 : Info_V4
{
    Info_V5() = default;
    Info_V5(const Info_V5&) = default;
    Info_V5& operator=(const Info_V5&) = default;
    virtual ~Info_V5() = default;

    bool mBlockEventOutput = false; ///< the host does not fetch the third output list
    uint32_t mEventListNumber = 0;  ///< event lists of ProcessBlock

    /// Copies the info data (Info_V4 fields and the flag) from a record.
    void SetInfoData(const InfoData& data)
    {
        static_cast<Info_V4&>(*this) = static_cast<const Info_V4&>(data);
        mBlockEventOutput = data.mBlockEventOutput;
    }
    InfoData GetInfoData() const
    {
        InfoData data;
        static_cast<Info_V4&>(data) = static_cast<const Info_V4&>(*this);
        data.mBlockEventOutput = mBlockEventOutput;
        return data;
    }
};

/// Set-up of processing. A processor reads only the sample rate.
struct ProcessSetup
{
    float mSampleRate = 44100.0f;
    uint32_t mFixedBlockSize = 0;
    bool mFixedBlockSizeGiven = false;
};

/// One parameter value on its way to or from a processor (12 bytes).
struct ParameterPacket
{
    int32_t mId = -1;         ///< processor parameter index or id; -1 = none
    int32_t mSampleOffset = 0; ///< offset inside the block
    float mValue = 0.0f;
};
static_assert(sizeof(ParameterPacket) == 12, "ParameterPacket is 12 bytes");

/// A data-parameter value (24 bytes).
struct DataMessage
{
    uint32_t mId = static_cast<uint32_t>(-1);
    uint8_t mArena = 0; ///< host bookkeeping: 1 when the data lies in an output arena
    uint8_t mFiller[3] = {0, 0, 0};
    uint64_t mSize = 0;
    void* mData = nullptr;
};
static_assert(sizeof(DataMessage) == 24, "DataMessage is 24 bytes");

/// A MIDI event (16 bytes): status | data1 << 8 | data2 << 16.
struct EngineMidiEvent
{
    uint32_t mMidiWord = 0;
    int32_t mSampleOffset = 0;
    uint32_t mLength = 3;
    uint32_t mReserved = 0;

    uint8_t Status() const { return static_cast<uint8_t>(mMidiWord & 0xFF); }
    uint8_t Data1() const { return static_cast<uint8_t>((mMidiWord >> 8) & 0xFF); }
    uint8_t Data2() const { return static_cast<uint8_t>((mMidiWord >> 16) & 0xFF); }
    static uint32_t MakeWord(uint8_t status, uint8_t data1, uint8_t data2)
    {
        return static_cast<uint32_t>(status) | (static_cast<uint32_t>(data1) << 8) | (static_cast<uint32_t>(data2) << 16);
    }
};
static_assert(sizeof(EngineMidiEvent) == 16, "EngineMidiEvent is 16 bytes");

/// Per-parameter description reported by a processor.
struct ProcessorParamInfo
{
    char mName[256] = {};
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    uint32_t mValueCount = 0; ///< discrete values, 0 = continuous
    uint32_t mReservedA = 0;
    int32_t mReservedB = 1;
    uint8_t mReservedC[4] = {};
    uint64_t mReservedD = 0;

    /// The host's preset before a query.
    void Preset()
    {
        std::memset(mName, 0, sizeof(mName));
        mMinimum = 0.0f;
        mMaximum = 1.0f;
        mValueCount = 0;
        mReservedA = 0;
        mReservedB = 1;
        mReservedD = 0;
    }
};

/// Transport of a processing call (version 3 and later).
struct ProcessTransport
{
    uint32_t mOffline = 0;
    float mSampleRate = 44100.0f;
    float mTempo = 120.0f;
    bool mPlaying = false;
    float mPositionInBeats = 0.0f;
};

/// One output event list: count and events.
struct EventList
{
    uint32_t mCount = 0;
    EngineMidiEvent* mEvents = nullptr;
};

/// One processing call.
struct ProcessBlock
{
    // Legacy transport (versions 0 to 2); same layout as the first 13 bytes of mTransport.
    uint32_t mOffline = 0;
    float mSampleRate = 44100.0f;
    float mTempo = 120.0f;
    bool mPlaying = false;

    float** mOutputs = nullptr; ///< one pointer per output channel, all non-null
    float** mInputs = nullptr;
    uint32_t mInputCount = 0;
    uint32_t mOutputCount = 0;
    uint32_t mFrameCount = 0;

    uint32_t mMidiCount = 0;
    EngineMidiEvent* mMidiEvents = nullptr;
    uint32_t mChangeCount = 0;
    ParameterPacket* mChanges = nullptr;
    uint32_t mDataCount = 0;
    DataMessage* mData = nullptr;

    uint32_t mOutputEventCount = 0; ///< first output list: parameter events
    ParameterPacket* mOutputEvents = nullptr;
    uint32_t mOutputDataCount = 0; ///< second output list
    DataMessage* mOutputData = nullptr;
    uint32_t mOutputMidiCount = 0; ///< third output list: events
    EngineMidiEvent* mOutputMidi = nullptr;

    float** mFeedback = nullptr;
    uint32_t mFeedbackCount = 0;

    ProcessTransport mTransport; ///< version 3 and later

    float** mAuxInputs = nullptr; ///< version 4 and later
    uint32_t mAuxCount = 0;

    EventList** mEventLists = nullptr; ///< version 6 and later
    uint32_t mEventListCount = 0;

    /// Copies the first 13 bytes of the transport record into the legacy fields.
    void CopyTransportToLegacy()
    {
        mOffline = mTransport.mOffline;
        mSampleRate = mTransport.mSampleRate;
        mTempo = mTransport.mTempo;
        mPlaying = mTransport.mPlaying;
    }
};

/// The host's side, handed to a processor by Initialize.
class IProcessorHandler
{
public:
    /// One line in the host's log; severity 0 notice, 1 warning, 2 error.
    virtual void Log(const char* text, int32_t severity) = 0;
    /// Raw bytes into a dump file of the host.
    virtual void DumpData(const void* data, size_t size) = 0;
    virtual ~IProcessorHandler() = default;
};

/// The versioned processor interface. One table of virtual operations that only grows; the
/// defaults below are those of version 6. Nothing is thrown across it: failures answer false or 0.
class IProcessor
{
public:
    IProcessor() = default;
    IProcessor(const IProcessor&) = delete;
    IProcessor& operator=(const IProcessor&) = delete;

    // slot 0
    virtual const Info* GetInfo() const { return mInfoV5.get(); }
    // slot 1
    virtual uint32_t ProcessV1(ProcessBlock* block) { return 0; }
    // slot 2
    virtual bool SetUpProcessing(const ProcessSetup* setup) = 0;
    // slot 3
    virtual bool Initialize(IProcessorHandler* handler)
    {
        const uint32_t count = GetNumParameters();
        mBaseInfo.mParameterNumber = count;
        mInfoV4.mParameterNumber = count;
        mInfoV5Data.mParameterNumber = count;
        if (mInfoV5)
            mInfoV5->mParameterNumber = count;
        mHandler = handler;
        return OnInitialize();
    }
    // slot 4
    virtual bool Terminate() { return OnTerminate(); }
    // slots 5, 6
    virtual bool ReservedCheckA() { return true; }
    virtual bool ReservedCheckB() { return true; }
    // slot 7
    virtual bool GetParameterValue(uint32_t index, float* value) = 0;
    // slot 8
    virtual bool SetParameterValue(uint32_t index, float value) = 0;
    // slot 9: size is the capacity in, the bytes written out
    virtual bool GetParameterData(uint32_t index, void* destination, uint32_t* size) { return false; }
    // slot 10
    virtual bool SetParameterData(uint32_t index, const void* data, uint32_t* size) { return false; }
    // slot 11: name buffer of 256 chars
    virtual bool GetParameterName(uint32_t index, char* name) = 0;
    // slot 12
    virtual bool GetParameterIdAndName(uint32_t index, int32_t* id, ProcessorParamInfo* info)
    {
        if (id == nullptr || info == nullptr || !GetParameterName(index, info->mName))
            return false;
        *id = static_cast<int32_t>(index);
        return true;
    }
    // slots 13, 14
    virtual ~IProcessor() = default;
    // slot 15
    virtual uint32_t GetInterfaceVersion() { return mInfoV5 ? mInfoV5->mInterfaceVersion : 0; }
    // slot 16
    virtual uint32_t GetNumParameters() = 0;
    // slot 17
    virtual uint32_t ReservedQueryA() { return 0; }
    // slot 18
    virtual bool ProcessMidiEvent(const EngineMidiEvent* event) { return true; }
    // slots 19, 20
    virtual bool OnInitialize() { return true; }
    virtual bool OnTerminate() { return true; }
    // slot 21
    virtual uint32_t ReservedQueryB() { return 0; }
    // slots 22, 23
    virtual bool BeginBlock() { return true; }
    virtual bool BeginMidiEvents() { return true; }
    // slots 24 to 26: the arrays stay valid until the next call into the processor
    virtual bool GetOutputParamEvents(ParameterPacket** events, uint32_t* count)
    {
        *events = nullptr;
        *count = 0;
        return true;
    }
    virtual bool GetOutputQueue2(DataMessage** messages, uint32_t* count)
    {
        *messages = nullptr;
        *count = 0;
        return true;
    }
    virtual bool GetOutputQueue3(EngineMidiEvent** events, uint32_t* count)
    {
        *events = nullptr;
        *count = 0;
        return true;
    }
    // slot 27
    virtual uint32_t GetBlockSize(float sampleRate) { return mBaseInfo.mBlockSize; }
    // slots 28, 29
    virtual uint32_t ProcessV3(ProcessBlock* block) { return 0; }
    virtual uint32_t ProcessV4(ProcessBlock* block) { return 0; }
    // slots 30, 31
    virtual uint32_t GetLatencySamples()
    {
        const Info* info = GetInfo();
        const uint32_t blockSize = info != nullptr ? static_cast<const Info_V2*>(info)->mBlockSize : 0;
        return blockSize + GetExtraLatency();
    }
    virtual uint32_t GetExtraLatency() { return 0; }
    // slot 32
    virtual uint32_t Process(ProcessBlock* block) = 0;
    // slots 33, 34: parked in the engine cache / taken out of it into a slot
    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    // slot 35
    virtual Info_V5* GetInfoV5() { return mInfoV5.get(); }

    // Declared data, written in part by the host.
    Info_V2 mBaseInfo;                  ///< base info
    IProcessorHandler* mHandler = nullptr; ///< set by Initialize; not owned
    Info_V4 mInfoV4;                    ///< version-4 info
    InfoData mInfoV5Data;               ///< version-5 info
    std::unique_ptr<Info_V5> mInfoV5;   ///< heap description; its version is the real one

protected:
    /// Reports a failed inline check through the handler with severity 2.
    void ReportError(const char* text)
    {
        if (mHandler != nullptr)
            mHandler->Log(text, 2);
    }
};

/// Version tags: the host knows a processor's level by its run-time type.
class IProcessor_V2 : public IProcessor
{
};
class IProcessor_V3 : public IProcessor_V2
{
};
class IProcessor_V4 : public IProcessor_V3
{
};
class IProcessor_V5 : public IProcessor_V4
{
};
class IProcessor_V6 : public IProcessor_V5
{
};

class IProcessor_V7 : public IProcessor_V6
{
public:
    // slot 36: asked in each block for a slot's main instance
    virtual bool ReservedQueryC() = 0;
    // slot 37: called in the same block after slot 36 answered true
    virtual void ReservedHookC() = 0;
};

/// A processor that marks the parameters whose values it changed, so that a host reading its
/// values back reads only those. Known by its run-time type; its info keeps version 7.
class IProcessor_V8 : public IProcessor_V7
{
public:
    // slot 38: sets bit i of words[i / 64] for every parameter i whose value (as
    // GetParameterValue or GetParameterData answers it) may have changed since the previous
    // call, and forgets those marks. Parameters beyond wordCount x 64 keep their marks. A new
    // instance marks every parameter. Answers false when the processor does not mark its
    // changes (every value must then be read).
    virtual bool TakeChangedParameters(uint64_t* words, uint32_t wordCount) = 0;
};

/// A processor that says, through a word of its own, which of the host's per-call steps have
/// anything to find, and that takes a run of internal blocks without parameter changes or MIDI
/// events in one call. Known by its run-time type; its info keeps version 7.
class IProcessor_V9 : public IProcessor_V8
{
public:
    /// The bits of the block state word.
    enum BlockState : uint32_t
    {
        kOutputEventsPending = 1u << 0, ///< GetOutputParamEvents would hand out events
        kOutputDataPending = 1u << 1,   ///< GetOutputQueue2 would hand out messages
        kOutputMidiPending = 1u << 2,   ///< GetOutputQueue3 would hand out events
        kQueryCAnswersTrue = 1u << 3,   ///< ReservedQueryC would answer true
    };
    // slot 39: a word of the processor's, valid for its whole life, that holds the bits above at
    // every moment between two calls into the processor. The host reads it on the thread that
    // calls the processor and leaves out a call whose bit is clear: such a call would answer true
    // with an empty list (or, for ReservedQueryC, false).
    virtual const uint32_t* GetBlockStateWord() const = 0;
    // slot 40: the work of `count` consecutive internal blocks of the processor's block size that
    // carry no parameter changes and no MIDI events, as BeginBlock, BeginMidiEvents and Process
    // would do it for each; answers what the last Process would. The block is the last of them.
    // A processor implements it only when its blocks read and write none of their audio,
    // feedback, output MIDI or event lists.
    virtual uint32_t ProcessIdleBlocks(ProcessBlock* block, uint32_t count) = 0;
    // slot 41: the library's code that every block runs, [begin, end), for the host to ask for
    // together with its own at the start of a block; both null when it keeps none apart.
    virtual void GetBlockCode(const void** begin, const void** end) const = 0;
};

/// A processor whose idle runs the host may call as a plain function, not through the table of
/// virtual functions: an idle block then meets neither that table's line nor its page. Known by
/// its run-time type; its info keeps version 7.
class IProcessor_V10 : public IProcessor_V9
{
public:
    /// Does what ProcessIdleBlocks does, for the processor that `context` names.
    using IdleBlocksFunction = uint32_t (*)(void* context, ProcessBlock* block, uint32_t count);
    // slot 42: the function and its context, both valid for the processor's whole life; a
    // null function when the host is to call ProcessIdleBlocks.
    virtual IdleBlocksFunction GetIdleBlocksFunction(void** context) = 0;
};

/// A processor whose windows of time (a hold-off that also ends while no block comes) are
/// measured on a clock the host hands it. Known by its run-time type; its info keeps version 7.
class IProcessor_V11 : public IProcessor_V10
{
public:
    /// Monotonic time in nanoseconds, for the clock that `context` names. Called on the thread
    /// that calls the processor, in blocks too: it neither blocks nor allocates.
    using ClockFunction = int64_t (*)(void* context);
    // slot 43: from here the processor reads time on `clock` (the steady clock when null); the
    // context stays valid while the processor lives. Every instance of one library shares one
    // time base: a host hands each instance the same clock, before its first call that reads
    // time (a value set).
    virtual void SetClock(ClockFunction clock, void* context) = 0;
};

/// A processor whose take of its changes the host may call as a plain function, not through the
/// table of virtual functions: a block's read-back then meets neither that table's line nor its
/// page. Known by its run-time type; its info keeps version 7.
class IProcessor_V12 : public IProcessor_V11
{
public:
    /// Does what TakeChangedParameters does, for the processor that `context` names.
    using TakeChangesFunction = bool (*)(void* context, uint64_t* words, uint32_t wordCount);
    // slot 44: the function and its context, both valid for the processor's whole life; a null
    // function when the host is to call TakeChangedParameters.
    virtual TakeChangesFunction GetTakeChangesFunction(void** context) = 0;
};

/// The factory that a library's export answers; owned by the caller.
class IProcessorFactory
{
public:
    virtual uint32_t GetInterfaceVersion() = 0;
    /// A new processor, owned by the caller (destroyed through its virtual destructor).
    virtual IProcessor* CreateProcessor() = 0;
    virtual ~IProcessorFactory() = default;

    char mVersionText[256] = {};
    char mVendorText[256] = {};
    char mProductNameText[256] = {};
};

/// Signature of the library exports GetProcessorFactory and GetPreProcessorFactory.
using GetProcessorFactoryFunction = IProcessorFactory* (*)();

constexpr const char kGetProcessorFactoryName[] = "GetProcessorFactory";
constexpr const char kGetPreProcessorFactoryName[] = "GetPreProcessorFactory";
} // namespace Korvane::Processor
