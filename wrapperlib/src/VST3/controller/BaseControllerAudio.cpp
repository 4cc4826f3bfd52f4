// The audio side of BaseController: activation, set-up and the block (its end, the preview and
// the limiter, is ControllerAudioOutput's).

#include "VST3/controller/BaseController.h"
#include "AudioBlockCode.h"
#include "AudioBlockRegion.h"

#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Params/ParamListenerRegistry.h"
#include "VST3/host/ControllerProcessors.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "VST3/host/EngineValueStreams.h"
#include "VST3/slots/SlotSwitchOver.h"
#include "CException.h"
#include "CLog.h"

#include <emmintrin.h>
#include <x86intrin.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Steinberg;

// The bounds of the module's block code (AudioBlockCode.h), set by the linker.
extern "C" const char __start_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));
extern "C" const char __stop_qnx_audio_block_code[] __attribute__((weak, visibility("hidden")));

namespace Korvane::WrapperLib
{
namespace
{
/// Asks for every line of the block code at once: the loads of the lines overlap, where the
/// block met them one after the other as it ran.
inline void PrefetchAudioBlockCode()
{
    // A few hundred lines.
    PrefetchCodeLines(reinterpret_cast<std::uintptr_t>(__start_qnx_audio_block_code),
                      reinterpret_cast<std::uintptr_t>(__stop_qnx_audio_block_code));
}

/// A block that starts within this many time-stamp counts of the one before (blocks played back
/// to back, as in an offline render) finds the block code in the caches still, and asking for its
/// few hundred lines again would only cost the requests: about 0.1 ms at this machine's 2.45 GHz
/// (60 us at 4 GHz, 0.25 ms at 1 GHz). Blocks a host paces are a block's length apart (11.6 ms at
/// 512 frames and 44.1 kHz, 0.33 ms at 32 frames and 96 kHz), time in which the machine's other
/// work takes the caches: those ask. The counter is read by one instruction: a call to the
/// system's clock would meet its code and data pages, out of the caches, before the requests go.
constexpr uint64_t kWarmBlockGapCounts = 250000;

using namespace Steinberg::Vst;

std::string Located(int line, const char* operation)
{
    return std::string("BaseControllerAudio.cpp:") + std::to_string(line) + " [" + operation + "] ";
}

void ReportProcessFailure(int line)
{
    CLog* log = CLog::GetInstance();
    log->LogFormat("internal", 8, kLogError, "assert fail  => ", "false", "\n", "at file : ",
                   Korvane::FileNameFromPath(__FILE__, "/", 1), ":", line, "\n",
                   "Unknown error in BaseController process");
    log->RaiseAssert("internal", 8, "false", 5);
}

/// After a block that threw: what it left in the outputs is not sound, and the failure goes to
/// the log (a failure to log it is dropped: nothing reaches the host).
QNX_AUDIO_BLOCK_REST
void AfterFailedBlock(ProcessData& data, int line)
{
    ControllerAudioOutput::ClearOutputs(data);
    try
    {
        ReportProcessFailure(line);
    }
    catch (...)
    {
    }
}

/// The host's hand-overs of a block that carries parameter changes, noted in the link's records
/// of what the host handed the processor. An idle block carries none and passes by: the loops
/// lie out of the lines every block asks for.
QNX_AUDIO_BLOCK_REST
void NoteHostHandOvers(ControllerHostLink& link, IParameterChanges* changes)
{
    link.Outputs().NoteHandOvers(changes);
    link.Echoes().NoteHandOvers(changes);
}
} // namespace

bool ControllerProcessors::IsProcessingActive() const
{
    return mPlugInsManager != nullptr && mPlugInsManager->IsLoaded() && mState.mIsProcessing.load();
}

// ----- Processing -----

tresult PLUGIN_API BaseController::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts)
{
    return ControllerBuses::AcceptsBusArrangements(inputs, numIns, outputs, numOuts) ? kResultOk : kResultFalse;
}

// The latency of slot 0's processor: its own report from interface version 4 on, else its
// rebuffer block size; 0 without one.
uint32 PLUGIN_API BaseController::getLatencySamples()
{
    PlugInHandler* handler = mProcessors.Manager() != nullptr ? mProcessors.Manager()->GetHandler(0) : nullptr;
    if (handler == nullptr)
        return 0;
    const Processor::Info_V5& info = handler->GetProcessorInfo();
    if (info.mInterfaceVersion >= 4)
        if (auto* v4 = dynamic_cast<Processor::IProcessor_V4*>(handler->GetProcessor()))
            return v4->GetLatencySamples();
    return info.mBlockSize;
}

tresult PLUGIN_API BaseController::setupProcessing(ProcessSetup& setup)
{
    KLOG("init", kLogNotice, Located(__LINE__, "setupProcessing"));
    EndHostSetUp();
    tresult result = kResultOk;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    {
        KLOG("init", kLogError, Located(__LINE__, "setupProcessing"), "AudioEffect::setupProcessing failed ");
        result = kResultFalse; // the rest of the set-up still follows the offered rate
    }
    else
        processSetup = setup;

    // Rates above the engine's limit are run at the limit, and the user is told once.
    double rate = setup.sampleRate;
    if (!(rate <= ControllerProcessors::kMaxSampleRate))
    {
        // Told once per change from a supported rate, not at every set-up at the same rate.
        if (mProcessors.State().mSupportedSampleRate.exchange(false) && mMessages.Listener() != nullptr)
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [this] { ShowSampleRateWarning(); });
        rate = ControllerProcessors::kMaxSampleRate;
    }
    else
    {
        mProcessors.State().mSupportedSampleRate = true;
    }
    if (!(rate > 0.0))
        rate = 44100.0; // a host that offers no rate: keep the fades and streams finite
    mProcessors.State().mWorkingSampleRate = rate;

    if (mProcessors.Mixer() != nullptr)
    {
        const bool fixedBlock = mHostKind == "Standalone Korvane" && setup.maxSamplesPerBlock >= 1
            && setup.maxSamplesPerBlock <= 4095;
        mProcessors.Mixer()->SetSampleRate(fixedBlock ? static_cast<uint32_t>(setup.maxSamplesPerBlock) : 0, fixedBlock,
                              static_cast<float>(rate));
    }
    else
        KLOG("init", kLogError, Located(__LINE__, "setupProcessing"), "No plugin mixer at this stage ");

    BindAllEngineValueStreams(*this);

    mAudioOutput.SetUp(setup.maxSamplesPerBlock, rate, UsesPresetPreviewPlayer());
    mProcessors.RunState().mFadeStep = {static_cast<float>(200.0 / rate), static_cast<float>(0.5 / rate)};
    return result;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    if (state != 0)
        EndHostSetUp();
    if (mProcessors.Mixer() != nullptr)
        mProcessors.Mixer()->SetSlotThreadRunning(state != 0);
    if (state == 0)
    {
        // An interrupted switch counts as done: the next request or timer tick releases what it
        // left; no fade survives. Without processing no audio thread serves switches any more.
        mSlotSwitches->Records().Deactivate(mProcessors.RunState());
        mProcessors.State().mIsProcessing = false;
    }
    if (state != 0 && IsAAXWrapper())
        if (auto panic = FindParamId("Panic"))
        {
            SetParamValue(kOriginController, *panic, 1.0f);
            SetParamValue(kOriginController, *panic, 0.0f);
        }
    SingleComponentEffect::setActive(state);
    return kResultOk;
}

tresult PLUGIN_API BaseController::setProcessing(TBool state)
{
    if (state != 0)
        EndHostSetUp();
    mProcessors.State().mIsProcessing = state != 0;
    return kResultOk;
}

QNX_AUDIO_BLOCK_CODE
tresult PLUGIN_API BaseController::process(ProcessData& data)
{
    const uint64_t start = __rdtsc();
    uint64_t& lastStart = mProcessors.State().mLastBlockStartCount;
    if (start - lastStart >= kWarmBlockGapCounts) // a counter that went back wraps: it asks too
    {
        PrefetchAudioBlockCode();
        PlugInHandler::PrefetchProcessorBlockCode();
    }
    lastStart = start;
    // Nothing the audio thread reads next depends on the message thread seeing these first.
    SetFromAudio(mProcessors.State().mProcessFlag);
    // Only a block with audio runs the switch-over's audio side; a parameter flush of a stopped
    // host (no samples) must not make the message thread wait for blocks that do not come.
    if (data.numSamples > 0 && data.numOutputs > 0 && data.outputs != nullptr)
        SetFromAudio(mProcessors.State().mIsProcessing);
    // The host's words on its parameters in this block, which it may tell the controller later.
    if (IParameterChanges* changes = data.inputParameterChanges; changes != nullptr && changes->getParameterCount() > 0)
        NoteHostHandOvers(mHostLink, changes);
    tresult answer = kResultOk;
    mProcessors.State().mBlocksInMixer.Enter();
    try
    {
        mProcessors.RunBlock(data, mLifecycle.IsInitialized());
    }
    catch (...)
    {
        answer = kResultFalse;
        AfterFailedBlock(data, __LINE__);
    }
    mProcessors.State().mBlocksInMixer.Leave();
    // What the plug-in changed on its own reaches the host by its own road: the block's output
    // changes (a host that runs no loop for the plug-in never reads the values again otherwise).
    // The waiting words lie among this block's lines: an idle block reads no line of the changes.
    if (mHostOutputsWaiting.Any())
        mHostLink.Outputs().Write(data.outputParameterChanges);
    mAudioOutput.Finish(data);
    return answer;
}
// ----- The processor hosting -----

/// Forwards the hosting's calls to the controller while it is open. Close stops them: a call
/// that finds it closed answers nothing (no value, no slot, no instrument), and Close waits,
/// bounded, for the calls already under way. A call counts itself before it reads the target and
/// Close clears the target before it reads the count (both sequentially consistent): either the
/// call sees no target, or Close sees the call.
/// Made in the region of the objects a block reads (AudioBlockRegion.h): a block's read-back
/// asks it whether a slot's second list is read, and its lines lie in a page the block meets.
class ControllerProcessors::HostGate final : public IProcessingHost, public Korvane::AudioBlockObject
{
public:
    HostGate(IProcessingHost& target, const HostOutputChanges* outputs)
        : mTarget(&target), mTargetQuestion(target.GetSecondListQuestion()), mOutputs(outputs)
    {
    }
    IProcessingHost* Target() const { return mTarget.load(); }
    /// Message side, as the controller goes: no call reaches it after this returns true; false,
    /// logged, when a call under way has not ended at the bound.
    bool Close(std::chrono::milliseconds bound)
    {
        mTarget.store(nullptr);
        const auto end = std::chrono::steady_clock::now() + bound;
        while (mCalls.load() != 0)
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                KLOG("process", kLogError, "A call of the processors into the controller did not end within ",
                     bound.count(), " ms of the controller going");
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    uint32_t GetSlotCount() const override
    {
        return Call(0u, [](IProcessingHost& h) { return h.GetSlotCount(); });
    }
    uint32_t GetPlayingSlotInstrument(uint32_t slot) const override
    {
        return Call(0u, [slot](IProcessingHost& h) { return h.GetPlayingSlotInstrument(slot); });
    }
    bool IsAudioProcessing() const override
    {
        return Call(false, [](IProcessingHost& h) { return h.IsAudioProcessing(); });
    }
    bool MixerRunsSlots() const override
    {
        return Call(false, [](IProcessingHost& h) { return h.MixerRunsSlots(); });
    }
    void SetParamValueFromProcessor(uint32_t paramId, const ParamValue& value) override
    {
        Call(false, [&](IProcessingHost& h) {
            h.SetParamValueFromProcessor(paramId, value);
            return true;
        });
    }
    void BeforeProcessorReport(uint32_t paramId) override
    {
        Call(false, [paramId](IProcessingHost& h) {
            h.BeforeProcessorReport(paramId);
            return true;
        });
    }
    bool ReportPredatesSourceEdit(uint32_t paramId, const ParamValue& value) override
    {
        return Call(false, [&](IProcessingHost& h) { return h.ReportPredatesSourceEdit(paramId, value); });
    }
    bool FindParamFloatValue(uint32_t paramId, float& value) const override
    {
        return Call(false, [&](IProcessingHost& h) { return h.FindParamFloatValue(paramId, value); });
    }
    bool GetParamValue(uint32_t paramId, ParamValue& value) const override
    {
        return Call(false, [&](IProcessingHost& h) { return h.GetParamValue(paramId, value); });
    }
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override
    {
        return Call(std::optional<uint32_t>(), [&](IProcessingHost& h) { return h.GetReservedParamId(slot, name); });
    }
    void DeliverEngineValues() override
    {
        Call(false, [](IProcessingHost& h) {
            h.DeliverEngineValues();
            return true;
        });
    }
    bool KeepsOutputTick() const override
    {
        return Call(false, [](IProcessingHost& h) { return h.KeepsOutputTick(); });
    }
    bool ReadsSecondEngineValueList(uint32_t slot) const override
    {
        return Call(false, [slot](IProcessingHost& h) { return h.ReadsSecondEngineValueList(slot); });
    }
    // Asked by a block's read-back: AskSecondList lies in the block code section, defined below
    // (a function defined in its class is inline, and GCC takes no inline function into a section
    // beside others).
    SecondListQuestion GetSecondListQuestion() const override { return {&AskSecondList, this}; }
    bool IsParamHandledByController(uint32_t paramId) const override
    {
        return Call(false, [paramId](IProcessingHost& h) { return h.IsParamHandledByController(paramId); });
    }
    bool RedirectParamChange(uint32_t paramId, float value, uint32_t& targetId, float& targetValue) override
    {
        return Call(false, [&](IProcessingHost& h) { return h.RedirectParamChange(paramId, value, targetId, targetValue); });
    }
    bool IsHostCopyOfOwnValue(uint32_t paramId, float value) const override
    {
        // The controller's record, read while the controller is there (as every call).
        return Call(false, [&](IProcessingHost&) {
            return mOutputs != nullptr && mOutputs->IsPluginsOwnValue(paramId, value);
        });
    }
    JuceKorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() const override
    {
        return Call(static_cast<JuceKorvaneLib::IMidiAssignmentManager*>(nullptr),
                    [](IProcessingHost& h) { return h.GetMidiAssignmentManager(); });
    }

private:
    /// `call` on the target while the gate is open, `closed` otherwise. Allocates nothing, never blocks.
    template <typename Result, typename Function>
    Result Call(Result closed, Function&& call) const
    {
        ++mCalls;
        IProcessingHost* target = mTarget.load();
        Result result = target != nullptr ? call(*target) : closed;
        mCalls.fetch_sub(1, std::memory_order_release);
        return result;
    }

    /// The target's question as a plain function, asked through the gate as every call is.
    static bool AskSecondList(const void* gate, uint32_t slot);

    std::atomic<IProcessingHost*> mTarget;
    mutable std::atomic<int32_t> mCalls {0};
    const SecondListQuestion mTargetQuestion; ///< the target's, taken as the gate is made
    const HostOutputChanges* const mOutputs;  ///< the target's record of its own values
};

QNX_AUDIO_BLOCK_CODE
bool ControllerProcessors::HostGate::AskSecondList(const void* gate, uint32_t slot)
{
    const HostGate& self = *static_cast<const HostGate*>(gate);
    return self.Call(false, [&self, slot](IProcessingHost&) { return self.mTargetQuestion(slot); });
}

IProcessingHost& ControllerProcessors::HostFor(IProcessingHost& controller)
{
    if (mHostGate == nullptr || mHostGate->Target() != &controller)
        mHostGate = std::shared_ptr<HostGate>(new HostGate(controller, mHostOutputs)); // the class's allocation, in the region
    return *mHostGate;
}

ControllerProcessors::ControllerProcessors(ControllerSlotSwitch& switches, ParamListenerRegistry& listeners)
    : mSwitches(switches), mListeners(listeners)
{
}

ControllerProcessors::~ControllerProcessors()
{
    // The switches outlive this object: they no longer raise the note of its run state.
    mSwitches.Records().SetWorkNote(nullptr);
}

void ControllerProcessors::SetManager(std::unique_ptr<PlugInsManager> manager)
{
    mPlugInsManager = std::move(manager);
}

void ControllerProcessors::Build(IProcessingHost& host, ProcessingMidiOutput* output, ParamMappingMgr* mappings,
                                 IMixerStatisticsListener* statistics, float sampleRate)
{
    mProcessDataManager = std::make_unique<ProcessDataManager>(ProcessDataManager::TimerMode::kToolkit);
    mProcessDataManager->SetUp(&HostFor(host), mPlugInsManager.get(), output, mappings);
    mMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);
    mMixer->SetStatisticsListener(statistics);
    mMixer->SetSampleRate(0, false, sampleRate);
}

void ControllerProcessors::Run(uint32_t instrumentId)
{
    mPlugInsManager->SendSlotParametersToEngine(0, instrumentId, true);
    // Before the mixer opens (no block reads them yet): slot 0's value mirrors start from the
    // controller's values, as its processor does. Without them an assigned controller's pick-up
    // and relative steps started from 0 whatever the parameter held.
    if (mProcessDataManager != nullptr)
        mProcessDataManager->ResetSlot(0);
    mListeners.mValueSetArgument = mPlugInsManager.get();
    mListeners.mValueSetOtherwise = [](void* manager, uint32_t id) {
        static_cast<PlugInsManager*>(manager)->RequestEngineValue(id);
    };
    mState.mProcessorsRunning = true;
    mSwitches.SetUp();
    mState.mMixerOpen.store(true);
}

bool ControllerProcessors::Stop()
{
    // Order matters: the audio side and the mixer's worker go before the data they use. A block
    // that does not leave the mixer in time keeps the processors (logged): freed under it, they
    // would be used after free.
    mState.mProcessorsRunning = false;
    mState.mMixerOpen.store(false);
    if (!mState.mBlocksInMixer.WaitUntilNone())
    {
        // Kept, but nothing of it reaches the controller any more: its ticks stop, and it no
        // longer holds the message thread, which the module must be able to end.
        if (mProcessDataManager != nullptr)
            mProcessDataManager->LeaveMessageThread();
        return false;
    }
    mSwitches.TearDown();
    if (mMixer != nullptr)
        mMixer->SetSlotThreadRunning(false);
    mMixer.reset();
    mProcessDataManager.reset();
    mListeners.mValueSetOtherwise = nullptr;
    mPlugInsManager.reset();
    return true;
}

bool ControllerProcessors::StopBeforeProductGoes(const std::function<std::shared_ptr<void>()>& keep)
{
    if (Stop())
        return true;
    Abandon(keep ? keep() : nullptr);
    return false;
}

void ControllerProcessors::Abandon(std::shared_ptr<void> alsoUsed)
{
    mListeners.mValueSetOtherwise = nullptr;
    if (mMixer != nullptr && !mMixer->StopWorkerOnly(MixerBlockCount::kLeaveWait))
        KLOG("process", kLogError, "The slot worker did not end: it is left with the processors");
    KLOG("process", kLogError, "A block is still inside the mixer as the instance goes: its processors are left "
                               "allocated, not freed under it");
    // The block, when it goes on, and the processors' later calls answer nothing into the
    // controller that goes.
    if (mHostGate != nullptr)
        mHostGate->Close(MixerBlockCount::kLeaveWait);
    // Deliberately never freed: the block still inside uses them.
    static std::mutex keptLock;
    static auto* kept = new std::vector<std::tuple<std::unique_ptr<PlugInsMixer>, std::unique_ptr<ProcessDataManager>,
                                                   std::unique_ptr<PlugInsManager>, std::shared_ptr<void>,
                                                   std::shared_ptr<HostGate>>>();
    const std::lock_guard<std::mutex> lock(keptLock);
    kept->emplace_back(std::move(mMixer), std::move(mProcessDataManager), std::move(mPlugInsManager), std::move(alsoUsed),
                       std::move(mHostGate));
}

QNX_AUDIO_BLOCK_CODE
void ControllerProcessors::RunBlock(ProcessData& data, bool initialized)
{
    if (data.numSamples <= 0 || data.numOutputs <= 0 || data.outputs == nullptr)
    {
        // No audio to render, but the host's parameter changes still reach the processors.
        if (data.inputParameterChanges != nullptr && mState.mMixerOpen.load() && mMixer != nullptr)
            mMixer->ProcessParametersOnly(data.inputParameterChanges);
        return;
    }
    bool processed = false;
    if (mState.mMixerOpen.load() && mMixer != nullptr && mPlugInsManager != nullptr && !mState.mPresetStateLoading.load())
    {
        mSwitches.ServeSlotSwitches(*mPlugInsManager, mRunState);
        processed = mMixer->Process(data, mRunState);
        mSwitches.AdvanceSlotRamps(*mPlugInsManager, mRunState, data.numSamples);
    }
    if (!processed || !initialized)
        ControllerAudioOutput::ClearOutputs(data);
}
} // namespace Korvane::WrapperLib
