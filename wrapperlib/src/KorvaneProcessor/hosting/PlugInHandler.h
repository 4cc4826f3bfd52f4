#pragma once
// The plug-in's side of the processor interface: owns one processor, maps its parameters, and
// drives its set-up and processing through the Rebufferizer.

#include "KorvaneProcessor/hosting/ProcessorParamView.h"
#include "KorvaneProcessor/hosting/Rebufferizer.h"

#include <AudioBlockRegion.h>
#include <CLog.h>
#include <Processor/IProcessor.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
class PrePlugInHandler;

/// The pair a library's exports give: {pre-processor factory (may be null), processor factory}.
struct ProcessorFactories
{
    std::unique_ptr<Processor::IProcessorFactory> mPreProcessor;
    std::unique_ptr<Processor::IProcessorFactory> mProcessor;
};

/// Hosts one processor. Processing and its callbacks run on the thread that processes the slot;
/// initialisation, set-up and termination on the controller's thread. Takes no locks: callers
/// keep these phases apart. Aligned so that what a block reads of it, its first lines and its
/// rebufferizer, lies in one page (AudioBlockCode.h).
/// Made in the region of the objects a block reads, beside them (AudioBlockRegion.h).
class alignas(Korvane::kAudioBlockObjectAlignment) PlugInHandler : public Processor::IProcessorHandler, public Korvane::AudioBlockObject
{
public:
    using ParameterMap = std::unordered_map<int32_t, Processor::ProcessorParamInfo>;
    using NameMap = std::unordered_map<std::string, int32_t>;
    using LinkMap = std::unordered_map<uint32_t, uint32_t>;
    static constexpr uint32_t kMaxBlockSize = 4096;

    PlugInHandler(std::string name, Processor::IProcessorFactory* factory);
    ~PlugInHandler() override;
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // IProcessorHandler
    void Log(const char* text, int32_t severity) override;
    void DumpData(const void* data, size_t size) override;

    virtual void Reset();
    /// Audio thread: the gain ramp of a slot switch ended; the playing instance is given the
    /// manager's set-up, the outgoing one null. Neither allocates nor blocks; nothing by default.
    virtual void OnRampEnded(const Processor::ProcessSetup* setup) { (void)setup; }
    virtual const ParameterMap& GetParameterMap(int32_t processorSelector) const;
    /// Audio thread: one host block of the processor (0 for a handler that runs no blocks of its
    /// own, or without an initialised processor). Not virtual, nor GetProcessorInfo: an idle
    /// block calls them, and a call through the table of functions meets its page.
    uint32_t Process(Processor::ProcessBlock& block);
    virtual uint32_t PreProcess(Processor::ProcessBlock& block) { return 0; }
    virtual bool SetUpProcessing(const Processor::ProcessSetup* setup);
    virtual bool SetFixedBlockSize(std::optional<uint32_t> size);
    virtual bool Initialize(bool basicInfoOnly);
    virtual bool Terminate();
    virtual bool SetParameterValue(const ProcessorParamView& descriptor, float value);
    virtual bool GetParameterValue(uint32_t id, float* value);
    virtual bool SetParameterData(uint32_t id, const void* data, uint32_t* size);
    virtual bool GetParameterData(uint32_t id, void* destination, uint32_t* size);
    const Processor::Info_V5& GetProcessorInfo() const { return mInfo; }
    virtual bool SetParameterFromPacket(const Processor::ParameterPacket& packet);
    virtual std::optional<uint32_t> FindPreParameterId(const std::string& name) const { return std::nullopt; }
    virtual void LinkParameterIds(uint32_t id, uint32_t linkedId) { mLinkMap[id] = linkedId; }
    virtual bool HasPreProcessor() const { return false; }
    virtual uint32_t GetPreParameterValueCount(uint32_t id) const { return 0; }
    virtual void SetPreHandler(PrePlugInHandler* preHandler) {}
    virtual LinkMap& GetParameterLinkMap() { return mLinkMap; }

    /// Loads a processor library into `library` (closing what it held) and answers its
    /// factories, both null on failure. `Library` offers LoadLib(path, isBundle),
    /// GetFunction(name, callBundleEntry), GetLastError() and IsLoaded().
    template <typename Library>
    static ProcessorFactories LoadFactory(Library& library, const std::string& path);

    /// The handler for a library's factories: a plain handler without a pre-processor factory,
    /// else a multi handler sharing `sharedPreHandler` (created here when null; the caller owns it).
    static std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& name, ProcessorFactories& factories,
                                                              std::unique_ptr<PrePlugInHandler>& sharedPreHandler);

    /// Reads the processor's description and parameters; maps ids (index + offset) and names.
    /// Throws CException after reading everything when two parameters share a name.
    bool Init(Processor::IProcessor& processor, Rebufferizer& rebufferizer, uint32_t idOffset, bool basicInfoOnly,
              ParameterMap& parameterMap, NameMap& nameMap);

    /// Builds the packet for a plug-in value: the descriptor's processor id and the scaled value.
    bool CreateParameterPacket(const ProcessorParamView& descriptor, Processor::ParameterPacket& packet,
                               float value) const;

    /// Plug-in value (0..1) → processor value; discrete values go through the item list, then
    /// every value through the processor's encoding of the parameter (scale and offset).
    static bool ScaleParamValueToIProcessor(const ProcessorParamView& descriptor, uint32_t processorValueCount,
                                            float* out, float value);
    /// Processor value → plug-in value (0..1): back from the processor's encoding (clamped to
    /// 0..1), then through the item list.
    static float ScaleIProcessorValueToParam(const ProcessorParamView& descriptor, uint32_t processorValueCount,
                                             float processorValue);

    const std::string& GetName() const { return mName; }
    bool IsInitialised() const { return mInitialised; }
    bool HasProcessor() const { return mProcessor != nullptr; }
    Processor::IProcessor* GetProcessor() const { return mProcessor.get(); }
    const NameMap& GetNameMap() const { return mNameMap; }
    bool AreAllParametersContinuous() const { return mAllContinuous; }
    float** GetFeedbackBuffers() { return mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data(); }
    uint32_t GetIdOffset() const { return mRebufferizer.GetIdOffset(); }
    /// Processor blocks run during the last Process call.
    uint32_t GetLastBlockCount() const { return mRebufferizer.GetBlockCounter(); }
    Rebufferizer& GetRebufferizer() { return mRebufferizer; }
    /// Ids 0 to n - 1 (the processor's own parameters) whose value changes the processor marks;
    /// 0 when it marks none, and every value must be read to know it.
    uint32_t GetMarkedParameterCount() const;
    /// Sets bit id of `words` for every id below GetMarkedParameterCount whose value may have
    /// changed since the previous call; false (nothing set) when the processor marks nothing.
    /// Called where the processor may be called (its slot's lock word held).
    bool TakeChangedParameters(uint64_t* words, uint32_t wordCount);
    /// A number no other initialisation of a handler had: the values a processor marked
    /// belong to one initialisation.
    uint64_t GetInitSerial() const { return mInitSerial; }
    /// IProcessor_V7::ReservedQueryC of the processor (false below version 7); not asked when the
    /// processor's block state word says it answers false.
    bool AskReservedQueryC() const
    {
        if (!mProcessor || Version() < 7)
            return false;
        if (mBlockState != nullptr && (*mBlockState & Processor::IProcessor_V9::kQueryCAnswersTrue) == 0)
            return false;
        return static_cast<Processor::IProcessor_V7*>(mProcessor.get())->ReservedQueryC();
    }
    /// IProcessor_V7::ReservedHookC, for a processor of version 7 or more.
    void CallReservedHookC() { static_cast<Processor::IProcessor_V7*>(mProcessor.get())->ReservedHookC(); }
    /// Whether the processor takes runs of internal blocks without changes or MIDI in one call.
    bool TakesIdleBlockRuns() const { return mSteps != nullptr; }
    /// The processor library's block code [begin, end), or both null.
    std::pair<const void*, const void*> GetProcessorBlockCode() const { return mBlockCode; }
    /// Audio thread: asks for the lines of the block code of every processor library a handler
    /// of the module initialised (the last few libraries), as the block asks for its own.
    static void PrefetchProcessorBlockCode();
    /// Where the list of processor libraries' block code that the prefetch reads lies.
    static const void* GetBlockCodeList();

protected:
    uint32_t Version() const { return mInfo.mInterfaceVersion; }
    uint32_t ProcessWith(Processor::IProcessor& processor, Processor::ProcessBlock& block);
    /// The processor's output lists of the block, as far as `pending` (its block state) says
    /// they hold entries; ids shifted by `offset`.
    void TakeOutputLists(Processor::IProcessor& processor, Processor::ProcessBlock& block, uint32_t pending,
                         uint32_t offset);
    /// The block's data messages to the processor (their ids shifted by `offset`): a block that
    /// carries some (ProcessWith's part).
    void PassDataMessages(Processor::IProcessor& processor, const Processor::ProcessBlock& block, uint32_t offset);
    /// A block that cannot be processed (its size against the fixed one, a missing output):
    /// counted in the hosting's audio-side counts, answers 0.
    uint32_t RefuseBlock(const Processor::ProcessBlock& block);
    bool TerminateHandler();

    // What every block reads first, in the object's first two lines.
    std::unique_ptr<Processor::IProcessor> mProcessor;
    Processor::Info_V5 mInfo;
    bool mAllContinuous = true;
    bool mInitialised = false;
    /// False for a handler whose processor runs only before another's (PrePlugInHandler).
    bool mRunsBlocks = true;
    std::optional<uint32_t> mFixedBlockSize;
    /// The processor, when it says what its per-call steps find and takes runs of idle blocks.
    Processor::IProcessor_V9* mSteps = nullptr;
    const uint32_t* mBlockState = nullptr; ///< its block state word
    /// Its idle run as a plain function and that function's context, when it gives one.
    Processor::IProcessor_V10::IdleBlocksFunction mIdleRun = nullptr;
    void* mIdleContext = nullptr;
    std::string mName;
    ParameterMap mParameterMap;
    NameMap mNameMap;
    Rebufferizer mRebufferizer;
    std::vector<std::unique_ptr<float[]>> mFeedbackBuffers;
    std::vector<float*> mFeedbackPointers;
    LinkMap mLinkMap;
    uint64_t mInitSerial = 0;
    Processor::IProcessor_V8* mMarking = nullptr; ///< the processor, when it marks its changes
    /// Its take of the changes as a plain function and that function's context, when it gives one.
    Processor::IProcessor_V12::TakeChangesFunction mTake = nullptr;
    void* mTakeContext = nullptr;
    uint32_t mMarkedCount = 0;
    std::pair<const void*, const void*> mBlockCode {nullptr, nullptr};

private:
    /// The item list's part of ScaleParamValueToIProcessor: *out stays the value for a
    /// continuous parameter.
    static bool ScaleItemToIProcessor(const ProcessorParamView& descriptor, uint32_t processorValueCount, float* out,
                                      float value);
    static bool IsReadableFile(const std::string& path);
    static uint32_t ProcessBlockV3(void* context, Processor::ProcessBlock& block);
    static uint32_t ProcessBlockV4(void* context, Processor::ProcessBlock& block);
    static uint32_t ProcessBlockV6(void* context, Processor::ProcessBlock& block);
    static uint32_t ProcessIdleBlocksV9(void* context, Processor::ProcessBlock& block, uint32_t count);
    /// One block of a call (`context` the call's handler and floating-point scope).
    static uint32_t RunCallBlock(void* context, Processor::ProcessBlock& block, int version);
    uint32_t RunBlock(Processor::ProcessBlock& block, int version);
};

template <typename Library>
ProcessorFactories PlugInHandler::LoadFactory(Library& library, const std::string& path)
{
    ProcessorFactories result;
    KLOG("process", kLogNotice, "Loading PlugIn ", path, "...");
    if (!IsReadableFile(path))
    {
        KLOG("process", kLogError, "Library not found - Path = ", path);
        return result;
    }
    if (!library.LoadLib(path.c_str(), false))
    {
        KLOG("process", kLogError, "Library not loaded - Path = ", path, " Error : ", library.GetLastError());
        return result;
    }
    KLOG("process", kLogInfo, "Loaded.");
    auto getProcessor = reinterpret_cast<Processor::GetProcessorFactoryFunction>(
        library.GetFunction(Processor::kGetProcessorFactoryName, false));
    const std::string processorError = library.GetLastError();
    auto getPreProcessor = reinterpret_cast<Processor::GetProcessorFactoryFunction>(
        library.GetFunction(Processor::kGetPreProcessorFactoryName, false));
    if (getProcessor == nullptr)
    {
        KLOG("process", kLogError, "Factory Create Error : ", processorError);
        return result;
    }
    KLOG("process", kLogInfo, "Factory Create Ptr found.");
    if (getPreProcessor != nullptr)
        result.mPreProcessor.reset(getPreProcessor());
    result.mProcessor.reset(getProcessor());
    if (!result.mProcessor)
    {
        KLOG("process", kLogError, "ERROR : Factory could not be created");
        result.mPreProcessor.reset();
        return result;
    }
    KLOG("process", kLogInfo, "Factory loaded");
    KLOG("process", kLogInfo, " -- Version : ", result.mProcessor->mVersionText);
    KLOG("process", kLogInfo, " -- Vendor  : ", result.mProcessor->mVendorText);
    KLOG("process", kLogInfo, " -- Name    : ", result.mProcessor->mProductNameText);
    return result;
}
} // namespace Korvane::WrapperLib
