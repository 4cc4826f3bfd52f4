#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/datamanager/AudioSideCounts.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/hosting/MultiPlugInHandler.h"
#include "KorvaneProcessor/hosting/PrePlugInHandler.h"
#include "Params/ParamSteps.h"

#include <CException.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <xmmintrin.h>

namespace Korvane::WrapperLib
{
using Processor::IProcessor;
using Processor::ParameterPacket;
using Processor::ProcessBlock;

namespace
{
constexpr const char kSourceFileName[] = "PlugInHandler.cpp";

/// The floating-point environment of a thread as a processor block can change it: the SSE control
/// and status register and, on x86, the x87 control and status words.
struct FloatState
{
    unsigned int mCsr = 0;
    uint16_t mX87Control = 0;
    uint16_t mX87Status = 0;

    static FloatState Read()
    {
        FloatState state;
        state.mCsr = _mm_getcsr();
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(state.mX87Control));
        __asm__ volatile("fnstsw %0" : "=m"(state.mX87Status));
#endif
        return state;
    }
    bool SameX87(const FloatState& other) const
    {
        return mX87Control == other.mX87Control && mX87Status == other.mX87Status;
    }
};

/// The x87 environment as fnstenv stores it (protected mode, 32-bit form): the control word, then
/// the status word, each in a 32-bit field, then the tag word and the last instruction's pointers.
struct X87Environment
{
    uint32_t mControl;
    uint32_t mStatus;
    uint32_t mRest[5];
};
static_assert(sizeof(X87Environment) == 28, "fnstenv stores 28 bytes");

/// The environment as it is now (the register tags of a block that left the x87 stack empty, as
/// the calling convention wants), with the x87 control and status words given. Only a block that
/// changed them comes here.
QNX_AUDIO_BLOCK_REST
void WriteBackX87Words(uint16_t control, uint16_t status)
{
#if defined(__x86_64__) || defined(__i386__)
    X87Environment environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    environment.mControl = (environment.mControl & 0xFFFF0000u) | control;
    environment.mStatus = (environment.mStatus & 0xFFFF0000u) | status;
    __asm__ volatile("fldenv %0" : : "m"(environment));
#else
    (void)control;
    (void)status;
#endif
}

/// Flushes denormals to zero for the scope of one call's processor blocks, then gives the thread
/// back the floating-point environment it had. Each block starts as the first did: after a block
/// the state is read, and only what the block changed is written back (the SSE register's
/// controls, the x87 control and status words). Writing the SSE register costs more than reading
/// it, and a full save and restore of the environment (fegetenv, fesetenv) per block of 44
/// samples would cost more than the block's own work.
class ScopedDenormalFlush
{
public:
    // Flush to zero (0x8000) and denormals are zero (0x0040).
    ScopedDenormalFlush() : mSaved(FloatState::Read()), mFlushedCsr(mSaved.mCsr | 0x8040)
    {
        _mm_setcsr(mFlushedCsr);
    }
    ~ScopedDenormalFlush()
    {
        _mm_setcsr(mSaved.mCsr);
        RestoreX87IfChanged(FloatState::Read());
    }
    /// After a block: the next one starts flushed, with the caller's rounding and x87 words. The
    /// SSE exception flags a block raised stay until the end of the call.
    void Renew() const
    {
        const FloatState now = FloatState::Read();
        if ((now.mCsr & ~kCsrFlags) != (mFlushedCsr & ~kCsrFlags))
            _mm_setcsr(mFlushedCsr | (now.mCsr & kCsrFlags));
        RestoreX87IfChanged(now);
    }
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
    static constexpr unsigned int kCsrFlags = 0x3F;

    void RestoreX87IfChanged(const FloatState& now) const
    {
#if defined(__x86_64__) || defined(__i386__)
        if (!now.SameX87(mSaved))
            WriteBackX87Words(mSaved.mX87Control, mSaved.mX87Status);
#else
        (void)now;
#endif
    }

    FloatState mSaved;
    unsigned int mFlushedCsr;
};

/// What the rebufferizer hands each processor block of one call.
struct BlockCall
{
    PlugInHandler* mHandler;
    const ScopedDenormalFlush* mFlush;
};

/// The block code of the processor libraries that handlers initialised (AudioBlockStatics): written on the
/// controller's thread, read by the audio thread only to ask for lines (a stale or torn entry
/// asks for lines in vain; prefetching never faults).
constexpr std::size_t kBlockCodeRanges = AudioBlockStatics::kBlockCodeRanges;
constexpr std::uintptr_t kLongestBlockCode = 64 * 1024;
std::atomic<std::size_t> gNextBlockCodeRange {0};

void RegisterBlockCode(const void* begin, const void* end)
{
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    if (first == 0 || last <= first || last - first > kLongestBlockCode)
        return;
    for (std::size_t i = 0; i < kBlockCodeRanges; ++i)
        if (gAudioBlockStatics.mCodeBegin[i].load(std::memory_order_relaxed) == first)
            return;
    const std::size_t slot = gNextBlockCodeRange.fetch_add(1) % kBlockCodeRanges;
    gAudioBlockStatics.mCodeBegin[slot].store(0, std::memory_order_relaxed);
    gAudioBlockStatics.mCodeEnd[slot].store(last, std::memory_order_relaxed);
    gAudioBlockStatics.mCodeBegin[slot].store(first, std::memory_order_release);
}

std::string TracePrefix(int line, const char* function)
{
    return std::string(kSourceFileName) + ":" + std::to_string(line) + " [" + function + "] ";
}
} // namespace

PlugInHandler::PlugInHandler(std::string name, Processor::IProcessorFactory* factory) : mName(std::move(name))
{
    mParameterMap.max_load_factor(1.0f);
    mNameMap.max_load_factor(1.0f);
    mLinkMap.max_load_factor(1.0f);
    if (factory != nullptr)
        mProcessor.reset(factory->CreateProcessor());
}

PlugInHandler::~PlugInHandler()
{
    if (mInitialised)
    {
        TerminateHandler();
        KLOG("process", kLogInfo, "Dtor (call terminate) for plugins ", mName, "...");
    }
    mProcessor.reset();
}

bool PlugInHandler::IsReadableFile(const std::string& path)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    return file.good();
}

void PlugInHandler::Log(const char* text, int32_t severity)
{
    const int32_t level = severity == 1 ? kLogWarning : (severity == 2 ? kLogError : kLogNotice);
    KLOG("external", level, text != nullptr ? text : "");
}

void PlugInHandler::DumpData(const void* data, size_t size)
{
    const std::time_t now = std::time(nullptr);
    std::string name = std::ctime(&now);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\n'; }), name.end());
    name += ".dumplog";
    KLOG("external", kLogNotice, "Dump data in file ", name);
    std::ofstream file(name, std::ios::out | std::ios::binary);
    if (!file)
    {
        KLOG("external", kLogError, "File failed to open", name);
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t length = 0;
    while (bytes != nullptr && length < size && bytes[length] != '\0')
        ++length;
    file.write(bytes, static_cast<std::streamsize>(length));
}

void PlugInHandler::Reset()
{
    mRebufferizer.ResetBuffers();
    for (auto& buffer : mFeedbackBuffers)
        std::memset(buffer.get(), 0, sizeof(float) * kMaxBlockSize);
}

const PlugInHandler::ParameterMap& PlugInHandler::GetParameterMap(int32_t) const
{
    return mParameterMap;
}

bool PlugInHandler::Initialize(bool basicInfoOnly)
{
    if (!mProcessor)
    {
        KLOG("process", kLogError, "Processor has not been initialized");
        return false;
    }
    return Init(*mProcessor, mRebufferizer, 0, basicInfoOnly, mParameterMap, mNameMap);
}

bool PlugInHandler::Init(IProcessor& processor, Rebufferizer& rebufferizer, uint32_t idOffset, bool basicInfoOnly,
                         ParameterMap& parameterMap, NameMap& nameMap)
{
    if (!processor.Initialize(this))
    {
        KLOG("process", kLogError, "Processor init failed");
        return false;
    }
    const Processor::Info* info = processor.GetInfo();
    const uint32_t count = info != nullptr ? info->mParameterNumber : 0;
    parameterMap.clear();
    nameMap.clear();
    parameterMap.reserve(count);
    nameMap.reserve(count);

    mAllContinuous = true;
    bool duplicateName = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        Processor::ProcessorParamInfo record;
        record.Preset();
        int32_t id = -1;
        if (!processor.GetParameterIdAndName(i, &id, &record))
        {
            KLOG("process", kLogError, "ERROR : Processor Parameters info can not be accessed for idx ", i);
            return false;
        }
        record.mName[sizeof(record.mName) - 1] = '\0';
        if (record.mValueCount != 0)
            mAllContinuous = false;
        const int32_t key = id + static_cast<int32_t>(idOffset);
        const std::string name(record.mName);
        auto named = nameMap.find(name);
        if (named != nameMap.end())
        {
            named->second = key;
            KLOG("process", kLogError, "Duplicate param name: ", name, ", idx: ", i, ", paramId:", key);
            duplicateName = true;
        }
        else
        {
            nameMap.emplace(name, key);
        }
        auto known = parameterMap.find(key);
        if (known != parameterMap.end())
        {
            known->second = record;
            KLOG("process", kLogError, "Duplicate param id: ", key, " for param: ", name, ", idx: ", i);
        }
        else
        {
            parameterMap.emplace(key, record);
        }
    }
    if (duplicateName)
        throw CException("[PluginHandler] Duplicate param name found in processor during initialisation", "Init", 178);
    if (count == 0)
    {
        KLOG("process", kLogError, "assert fail  => ", "inProcessor.GetInfo().mParameterNumber != 0", "\n",
             "at file : ", kSourceFileName, " +", __LINE__, "\n", "ERROR : inProcessor.GetInfo().mParameterNumber empty !");
    }

    mInfo = Processor::Info_V5 {};
    const auto* v2 = dynamic_cast<Processor::IProcessor_V2*>(&processor);
    const uint32_t version =
        info != nullptr && v2 != nullptr ? static_cast<const Processor::Info_V2*>(info)->mInterfaceVersion : 0;
    if (info != nullptr)
    {
        if (basicInfoOnly || v2 == nullptr || version < 2)
            static_cast<Processor::Info&>(mInfo) = *info;
        else if (version <= 3)
            static_cast<Processor::Info_V2&>(mInfo) = *static_cast<const Processor::Info_V2*>(info);
        else if (version == 4)
            static_cast<Processor::Info_V4&>(mInfo) = *static_cast<const Processor::Info_V4*>(info);
        else if (version == 5)
            mInfo.SetInfoData(processor.mInfoV5Data);
        else if (const Processor::Info_V5* v5 = processor.GetInfoV5())
        {
            mInfo.SetInfoData(v5->GetInfoData());
            mInfo.mEventListNumber = v5->mEventListNumber;
        }
    }

    mFeedbackBuffers.clear();
    mFeedbackPointers.clear();
    for (uint32_t i = 0; i < mInfo.mFeedbackNumber; ++i)
    {
        mFeedbackBuffers.emplace_back(new float[kMaxBlockSize]());
        mFeedbackPointers.push_back(mFeedbackBuffers.back().get());
    }
    if (mInfo.mInterfaceVersion >= 2 && !rebufferizer.Init(mInfo, idOffset))
    {
        KLOG("process", kLogError, "Rebufferizer init failed");
        return false;
    }
    static std::atomic<uint64_t> initSerials {0};
    mInitSerial = ++initSerials;
    // Looked up once: the read-back asks for the marks from the audio thread.
    if (&processor == mProcessor.get())
    {
        mMarking = dynamic_cast<Processor::IProcessor_V8*>(&processor);
        mMarkedCount = mMarking != nullptr ? processor.GetNumParameters() : 0;
        mTake = nullptr;
        mTakeContext = nullptr;
        if (auto* direct = dynamic_cast<Processor::IProcessor_V12*>(mMarking))
            mTake = direct->GetTakeChangesFunction(&mTakeContext);
        mSteps = mInfo.mInterfaceVersion >= 6 ? dynamic_cast<Processor::IProcessor_V9*>(&processor) : nullptr;
        mBlockState = mSteps != nullptr ? mSteps->GetBlockStateWord() : nullptr;
        mIdleRun = nullptr;
        mIdleContext = nullptr;
        if (auto* direct = dynamic_cast<Processor::IProcessor_V10*>(mSteps))
            mIdleRun = direct->GetIdleBlocksFunction(&mIdleContext);
        mBlockCode = {nullptr, nullptr};
        if (mSteps != nullptr)
            mSteps->GetBlockCode(&mBlockCode.first, &mBlockCode.second);
        RegisterBlockCode(mBlockCode.first, mBlockCode.second);
    }
    mInitialised = true;
    return true;
}

QNX_AUDIO_BLOCK_CODE
uint32_t PlugInHandler::GetMarkedParameterCount() const
{
    return mInitialised && mMarking != nullptr ? mMarkedCount : 0;
}

QNX_AUDIO_BLOCK_CODE
bool PlugInHandler::TakeChangedParameters(uint64_t* words, uint32_t wordCount)
{
    if (!mInitialised || mMarking == nullptr)
        return false;
    return mTake != nullptr ? mTake(mTakeContext, words, wordCount) : mMarking->TakeChangedParameters(words, wordCount);
}

bool PlugInHandler::SetUpProcessing(const Processor::ProcessSetup* setup)
{
    if (!mInitialised || !mProcessor || setup == nullptr)
    {
        KLOG("init", kLogError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    if (Version() >= 2)
    {
        uint32_t n = mProcessor->GetBlockSize(setup->mSampleRate);
        if (Version() >= 4)
        {
            mInfo.mBlockSize = n;
            n = mInfo.mBlockSize;
            if (Version() == 4)
                static_cast<Processor::Info_V4&>(mProcessor->mInfoV4) = static_cast<const Processor::Info_V4&>(mInfo);
            else if (Version() == 5)
                mProcessor->mInfoV5Data = mInfo.GetInfoData();
            else if (Processor::Info_V5* v5 = mProcessor->GetInfoV5())
            {
                v5->SetInfoData(mInfo.GetInfoData());
                v5->mEventListNumber = mInfo.mEventListNumber;
            }
        }
        if (n >= kMaxBlockSize)
        {
            KLOG("process", kLogError, "New buffer size (", n, ") is bigger than max allowed (", kMaxBlockSize, ")");
            return false;
        }
        mInfo.mBlockSize = n;
        mRebufferizer.SetBlockSize(n);
        mRebufferizer.ResetBlockPosition();
        mRebufferizer.ResetTransport();
        KLOG("process", kLogNotice, "Changed rebufferized buffer size to ", n, " samples");
    }
    KLOG("process", kLogNotice, "SetUpProcessing to audio engine, samplerate=", setup->mSampleRate);
    return mProcessor->SetUpProcessing(setup);
}

bool PlugInHandler::SetFixedBlockSize(std::optional<uint32_t> size)
{
    if (size && *size >= kMaxBlockSize)
    {
        mFixedBlockSize.reset();
        mRebufferizer.SetFixedBlockSize(0, false);
        return false;
    }
    mFixedBlockSize = size;
    mRebufferizer.SetFixedBlockSize(size.value_or(0), size.has_value());
    if (size)
        mRebufferizer.ResetBlockPosition();
    return true;
}

bool PlugInHandler::Terminate()
{
    return TerminateHandler();
}

bool PlugInHandler::TerminateHandler()
{
    if (!mInitialised)
    {
        KLOG("process", kLogError, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    if (Version() >= 2 && !mRebufferizer.Terminate())
        KLOG("process", kLogError, "Rebufferizer Terminate failed");
    if (mProcessor && !mProcessor->Terminate())
        return false;
    mNameMap.clear();
    mParameterMap.clear();
    mInitialised = false;
    return true;
}

bool PlugInHandler::SetParameterValue(const ProcessorParamView& descriptor, float value)
{
    if (!mInitialised || !mProcessor)
        return false;
    return mProcessor->SetParameterValue(static_cast<uint32_t>(descriptor.mProcessorParamId), value);
}

QNX_AUDIO_BLOCK_CODE
bool PlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    if (!mInitialised || !mProcessor)
        return false;
    return mProcessor->GetParameterValue(id, value);
}

bool PlugInHandler::SetParameterData(uint32_t id, const void* data, uint32_t* size)
{
    if (!mInitialised || !mProcessor)
        return false;
    return mProcessor->SetParameterData(id, data, size);
}

bool PlugInHandler::GetParameterData(uint32_t id, void* destination, uint32_t* size)
{
    if (!mInitialised || !mProcessor)
        return false;
    return mProcessor->GetParameterData(id, destination, size);
}

bool PlugInHandler::SetParameterFromPacket(const ParameterPacket& packet)
{
    if (!mInitialised || !mProcessor)
        return false;
    return mProcessor->SetParameterValue(static_cast<uint32_t>(packet.mId), packet.mValue);
}

const void* PlugInHandler::GetBlockCodeList()
{
    return &gAudioBlockStatics.mCodeBegin;
}

QNX_AUDIO_BLOCK_CODE
void PlugInHandler::PrefetchProcessorBlockCode()
{
    for (std::size_t i = 0; i < kBlockCodeRanges; ++i)
    {
        const std::uintptr_t first = gAudioBlockStatics.mCodeBegin[i].load(std::memory_order_acquire) & ~std::uintptr_t {63};
        const std::uintptr_t end = gAudioBlockStatics.mCodeEnd[i].load(std::memory_order_relaxed);
        if (first == 0 || end <= first || end - first > kLongestBlockCode)
            continue;
        PrefetchCodeLines(first, end);
    }
}

QNX_AUDIO_BLOCK_CODE
uint32_t PlugInHandler::Process(ProcessBlock& block)
{
    if (!mRunsBlocks || !mInitialised || !mProcessor)
        return 0;
    return ProcessWith(*mProcessor, block);
}

QNX_AUDIO_BLOCK_REST
void PlugInHandler::PassDataMessages(IProcessor& processor, const ProcessBlock& block, uint32_t offset)
{
    for (uint32_t i = 0; i < block.mDataCount; ++i)
    {
        const Processor::DataMessage& message = block.mData[i];
        if (message.mId >= offset)
        {
            uint32_t size = static_cast<uint32_t>(message.mSize);
            processor.SetParameterData(message.mId - offset, message.mData, &size);
        }
    }
}

uint32_t PlugInHandler::RefuseBlock(const ProcessBlock&)
{
    // A block of another size than the fixed one, or without its output channels: refused on
    // the audio thread without a word there, counted for the message thread to say.
    if (AudioSideCounts* counts = mRebufferizer.GetAudioSideCounts())
        counts->Add(AudioSideCounts::kRefusedCall);
    return 0;
}

QNX_AUDIO_BLOCK_CODE
uint32_t PlugInHandler::ProcessWith(IProcessor& processor, ProcessBlock& block)
{
    if (Version() <= 2)
        return processor.ProcessV1(&block);

    const uint32_t offset = mRebufferizer.GetIdOffset();
    bool fits = !(mFixedBlockSize && block.mFrameCount != *mFixedBlockSize) && block.mOutputs != nullptr;
    for (uint32_t i = 0; fits && i < block.mOutputCount; ++i)
        fits = block.mOutputs[i] != nullptr;
    if (!fits)
        return RefuseBlock(block);
    if (block.mDataCount != 0 && block.mData != nullptr)
        PassDataMessages(processor, block, offset);

    mRebufferizer.SetJustInitialised(false);
    Rebufferizer::BlockFunction callback = Version() == 3 ? &ProcessBlockV3
                                                          : (Version() <= 5 ? &ProcessBlockV4 : &ProcessBlockV6);
    bool result = false;
    {
        const ScopedDenormalFlush flush;
        BlockCall call {this, &flush};
        result = mRebufferizer.Process(block, callback, &call, mSteps != nullptr ? &ProcessIdleBlocksV9 : nullptr);
    }

    // The output lists a processor's block state says are empty are not asked for.
    const uint32_t pending = mBlockState != nullptr ? *mBlockState : ~0u;
    constexpr uint32_t kAnyOutput = Processor::IProcessor_V9::kOutputEventsPending |
                                    Processor::IProcessor_V9::kOutputDataPending |
                                    Processor::IProcessor_V9::kOutputMidiPending;
    if ((pending & kAnyOutput) != 0)
        TakeOutputLists(processor, block, pending, offset);
    else
    {
        block.mOutputEvents = nullptr;
        block.mOutputEventCount = 0;
        block.mOutputData = nullptr;
        block.mOutputDataCount = 0;
        if (!mRebufferizer.GetInfo().mBlockEventOutput)
        {
            block.mOutputMidi = nullptr;
            block.mOutputMidiCount = 0;
        }
    }
    return result ? 1u : 0u;
}

// The block's output lists of a processor whose block state says some hold entries (or that
// keeps no block state); those it says are empty are not asked for.
QNX_AUDIO_BLOCK_REST
void PlugInHandler::TakeOutputLists(IProcessor& processor, ProcessBlock& block, uint32_t pending, uint32_t offset)
{
    Processor::ParameterPacket* events = nullptr;
    uint32_t eventCount = 0;
    if ((pending & Processor::IProcessor_V9::kOutputEventsPending) == 0)
    {
        block.mOutputEvents = nullptr;
        block.mOutputEventCount = 0;
    }
    else if (processor.GetOutputParamEvents(&events, &eventCount))
    {
        block.mOutputEvents = events;
        block.mOutputEventCount = eventCount;
        if (offset != 0)
            for (uint32_t i = 0; i < eventCount; ++i)
                events[i].mId += static_cast<int32_t>(offset);
    }
    Processor::DataMessage* messages = nullptr;
    uint32_t messageCount = 0;
    if ((pending & Processor::IProcessor_V9::kOutputDataPending) == 0)
    {
        block.mOutputData = nullptr;
        block.mOutputDataCount = 0;
    }
    else if (processor.GetOutputQueue2(&messages, &messageCount))
    {
        block.mOutputData = messages;
        block.mOutputDataCount = messageCount;
        if (offset != 0)
            for (uint32_t i = 0; i < messageCount; ++i)
                messages[i].mId += offset;
    }
    if (!mRebufferizer.GetInfo().mBlockEventOutput)
    {
        Processor::EngineMidiEvent* midi = nullptr;
        uint32_t midiCount = 0;
        if ((pending & Processor::IProcessor_V9::kOutputMidiPending) == 0)
        {
            block.mOutputMidi = nullptr;
            block.mOutputMidiCount = 0;
        }
        else if (processor.GetOutputQueue3(&midi, &midiCount))
        {
            block.mOutputMidi = midi;
            block.mOutputMidiCount = midiCount;
        }
    }
}

uint32_t PlugInHandler::ProcessBlockV3(void* context, ProcessBlock& block)
{
    return RunCallBlock(context, block, 3);
}
uint32_t PlugInHandler::ProcessBlockV4(void* context, ProcessBlock& block)
{
    return RunCallBlock(context, block, 4);
}
QNX_AUDIO_BLOCK_REST
uint32_t PlugInHandler::ProcessBlockV6(void* context, ProcessBlock& block)
{
    return RunCallBlock(context, block, 6);
}

QNX_AUDIO_BLOCK_CODE
uint32_t PlugInHandler::ProcessIdleBlocksV9(void* context, ProcessBlock& block, uint32_t count)
{
    const BlockCall& call = *static_cast<const BlockCall*>(context);
    const PlugInHandler& handler = *call.mHandler;
    // Called straight where the processor gives its function: its table's line and page stay out.
    const uint32_t answer = handler.mIdleRun != nullptr ? handler.mIdleRun(handler.mIdleContext, &block, count)
                                                        : handler.mSteps->ProcessIdleBlocks(&block, count);
    call.mFlush->Renew();
    return answer;
}

QNX_AUDIO_BLOCK_REST
uint32_t PlugInHandler::RunCallBlock(void* context, ProcessBlock& block, int version)
{
    const BlockCall& call = *static_cast<const BlockCall*>(context);
    const uint32_t answer = call.mHandler->RunBlock(block, version);
    call.mFlush->Renew();
    return answer;
}

QNX_AUDIO_BLOCK_REST
uint32_t PlugInHandler::RunBlock(ProcessBlock& block, int version)
{
    IProcessor& processor = *mProcessor;
    const int32_t offset = static_cast<int32_t>(mRebufferizer.GetIdOffset());
    processor.BeginBlock();
    for (uint32_t i = 0; i < block.mChangeCount; ++i)
    {
        const ParameterPacket& packet = block.mChanges[i];
        if (packet.mId == -1)
        {
            if (AudioSideCounts* counts = mRebufferizer.GetAudioSideCounts())
                counts->Add(AudioSideCounts::kUnboundParam);
        }
        else if (packet.mId >= offset)
            processor.SetParameterValue(static_cast<uint32_t>(packet.mId - offset), packet.mValue);
    }
    processor.BeginMidiEvents();
    for (uint32_t i = 0; i < block.mMidiCount; ++i)
        processor.ProcessMidiEvent(&block.mMidiEvents[i]);
    if (version == 3)
        return processor.ProcessV3(&block);
    if (version == 4)
        return processor.ProcessV4(&block);
    return processor.Process(&block);
}

bool PlugInHandler::CreateParameterPacket(const ProcessorParamView& descriptor, ParameterPacket& packet,
                                          float value) const
{
    packet.mId = descriptor.mProcessorParamId;
    packet.mSampleOffset = 0;
    packet.mValue = value;
    if (!mInitialised)
    {
        KLOG("internal", kLogError, " The Pluginhandler is not initialized ", TracePrefix(__LINE__, "CreateParameterPacket"));
        return false;
    }
    const ParameterMap& map = GetParameterMap(descriptor.mProcessorSelector);
    auto found = map.find(descriptor.mProcessorParamId);
    if (found == map.end())
    {
        KLOG("internal", kLogError, TracePrefix(__LINE__, "CreateParameterPacket"), "processor param id ",
             descriptor.mProcessorParamId, " (", descriptor.mName, ") not found on audio engine");
        return false;
    }
    if (found->second.mName[0] == '\0')
    {
        KLOG("process", kLogError, TracePrefix(__LINE__, "CreateParameterPacket"), "error paramid unknown");
        return false;
    }
    float out = value;
    if (!ScaleParamValueToIProcessor(descriptor, found->second.mValueCount, &out, value))
        KLOG("parameters", kLogError, TracePrefix(__LINE__, "CreateParameterPacket"), "couldnot map");
    packet.mValue = out;
    return true;
}

bool PlugInHandler::ScaleParamValueToIProcessor(const ProcessorParamView& d, uint32_t processorValueCount, float* out,
                                                float value)
{
    *out = value;
    if (!ScaleItemToIProcessor(d, processorValueCount, out, value))
        return false;
    *out = *out * d.mProcessorScale + d.mProcessorOffset;
    return true;
}

bool PlugInHandler::ScaleItemToIProcessor(const ProcessorParamView& d, uint32_t processorValueCount, float* out,
                                          float value)
{
    if (!d.mIsDiscrete)
        return true;
    const int64_t n = d.mHasItemList ? d.mLabelCount : 0;
    int64_t i = StepIndex(value, n); // the item the controller answers too
    int64_t c;
    if (!d.mHasItemList || d.mValuesFollowIndex)
    {
        c = processorValueCount != 0 ? processorValueCount : n;
    }
    else
    {
        const int64_t s = d.mProcessorValueCount;
        if (i >= s)
        {
            KLOG("parameters", kLogError, "wrong value to map", "\n[LOG] ## desc_value_mapped = ", i,
                 "\n[LOG] ## processor_values_size = ", s);
            return false;
        }
        i = d.mProcessorValues[i];
        c = processorValueCount != 0 ? processorValueCount : n;
    }
    if (i < 0 || i >= c)
    {
        KLOG("parameters", kLogError, TracePrefix(__LINE__, "ScaleParamValueToIProcessor"), "wrong value to map",
             "\n[LOG] ## desc.mName = ", d.mName, "\n[LOG] ## desc_value_mapped = ", i,
             "\n[LOG] ## inProcessorValueNb = ", c);
        return false;
    }
    *out = c == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(c - 1);
    return true;
}

float PlugInHandler::ScaleIProcessorValueToParam(const ProcessorParamView& d, uint32_t processorValueCount,
                                                 float processorValue)
{
    if (d.mProcessorScale != 1.0f || d.mProcessorOffset != 0.0f)
    {
        // Back from the processor's encoding; what lies beyond the parameter's range stops at its end.
        const float decoded = (processorValue - d.mProcessorOffset) / d.mProcessorScale;
        processorValue = std::isnan(decoded) ? 0.0f : std::clamp(decoded, 0.0f, 1.0f);
    }
    if (!d.mIsDiscrete)
        return processorValue;
    const int64_t labels = d.mHasItemList ? d.mLabelCount : 0;
    const int64_t c = processorValueCount != 0 ? processorValueCount : labels;
    const int64_t j = StepIndex(processorValue, c);
    for (uint32_t p = 0; p < d.mProcessorValueCount; ++p)
        if (d.mProcessorValues[p] == j)
            return labels <= 1 ? 0.0f : static_cast<float>(p) / static_cast<float>(labels - 1);
    KLOG("parameters", kLogError, TracePrefix(__LINE__, "ScaleIProcessorValueToParam"), "wrong value to map",
         "\n[LOG] ## inDesc.mName = ", d.mName, "\n[LOG] ## processor_values_size = ", d.mProcessorValueCount,
         "\n[LOG] ## processor_int = ", j, "\n[LOG] ## inProcessorValueNb = ", processorValueCount);
    return 0.0f;
}

std::unique_ptr<PlugInHandler> PlugInHandler::CreatePlugInHandler(const std::string& name, ProcessorFactories& factories,
                                                                  std::unique_ptr<PrePlugInHandler>& sharedPreHandler)
{
    if (!factories.mPreProcessor)
        return std::make_unique<PlugInHandler>(name, factories.mProcessor.get());
    auto multi = std::make_unique<MultiPlugInHandler>(name, factories.mProcessor.get());
    if (!sharedPreHandler)
    {
        sharedPreHandler = std::make_unique<PrePlugInHandler>(name, factories.mPreProcessor.get());
        multi->SetPreHandler(sharedPreHandler.get());
    }
    return multi;
}
} // namespace Korvane::WrapperLib
