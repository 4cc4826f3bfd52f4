// The audio side of BaseController: activation, set-up and the block (its end, the preview and
// the limiter, is ControllerAudioOutput's).

#include "VST3/BaseController.h"
#include "AudioBlockCode.h"

#include "KorvaneProcessor/PlugInHandler.h"
#include "KorvaneProcessor/PlugInsManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerSlotSwitch.h"
#include "VST3/SlotSwitchOver.h"
#include "CException.h"
#include "CLog.h"

#include <emmintrin.h>
#include <cstdint>
#include <string>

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

using namespace Steinberg::Vst;

std::string Located(int line, const char* operation)
{
    return std::string("BaseControllerAudio.cpp:") + std::to_string(line) + " [" + operation + "] ";
}

} // namespace

// ----- Processing -----

bool BaseController::AcceptsBusArrangements(const SpeakerArrangement* inputs, int32 numIns,
                                            const SpeakerArrangement* outputs, int32 numOuts)
{
    // Only the first arrangement of each side counts; the counts only say whether there is one.
    const auto stereoOrAbsent = [](const SpeakerArrangement* list, int32 count) {
        return count <= 0 || list == nullptr || SpeakerArr::getChannelCount(list[0]) == 2;
    };
    return stereoOrAbsent(inputs, numIns) && stereoOrAbsent(outputs, numOuts);
}

tresult PLUGIN_API BaseController::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts)
{
    return AcceptsBusArrangements(inputs, numIns, outputs, numOuts) ? kResultOk : kResultFalse;
}

// The latency of slot 0's processor: its own report from interface version 4 on, else its
// rebuffer block size; 0 without one.
uint32 PLUGIN_API BaseController::getLatencySamples()
{
    PlugInHandler* handler = mPlugInsManager != nullptr ? mPlugInsManager->GetHandler(0) : nullptr;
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
    if (!(rate <= kMaxSampleRate))
    {
        // Told once per change from a supported rate, not at every set-up at the same rate.
        if (mProcessing.mSupportedSampleRate.exchange(false) && mMessages.Listener() != nullptr)
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [this] { ShowSampleRateWarning(); });
        rate = kMaxSampleRate;
    }
    else
    {
        mProcessing.mSupportedSampleRate = true;
    }
    if (!(rate > 0.0))
        rate = 44100.0; // a host that offers no rate: keep the fades and streams finite
    mProcessing.mWorkingSampleRate = rate;

    if (mMixer != nullptr)
    {
        const bool fixedBlock = mHostKind == "Standalone Korvane" && setup.maxSamplesPerBlock >= 1
            && setup.maxSamplesPerBlock <= 4095;
        mMixer->SetSampleRate(fixedBlock ? static_cast<uint32_t>(setup.maxSamplesPerBlock) : 0, fixedBlock,
                              static_cast<float>(rate));
    }
    else
        KLOG("init", kLogError, Located(__LINE__, "setupProcessing"), "No plugin mixer at this stage ");

    BindAllEngineValueStreams();

    mAudioOutput.SetUp(setup.maxSamplesPerBlock, rate, UsesPresetPreviewPlayer());
    mRunState.mFadeStep = {static_cast<float>(200.0 / rate), static_cast<float>(0.5 / rate)};
    return result;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    if (mMixer != nullptr)
        mMixer->SetSlotThreadRunning(state != 0);
    if (state == 0)
    {
        // An interrupted switch counts as done: the next request or timer tick releases what it
        // left; no fade survives. Without processing no audio thread serves switches any more.
        mSlotSwitches->Records().Deactivate(mRunState);
        mProcessing.mIsProcessing = false;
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
    mProcessing.mIsProcessing = state != 0;
    return kResultOk;
}

QNX_AUDIO_BLOCK_CODE
void BaseController::RunBlock(ProcessData& data)
{
    if (data.numSamples <= 0 || data.numOutputs <= 0 || data.outputs == nullptr)
    {
        // No audio to render, but the host's parameter changes still reach the processors.
        if (data.inputParameterChanges != nullptr && mProcessing.mMixerOpen.load() && mMixer != nullptr)
            mMixer->ProcessParametersOnly(data.inputParameterChanges);
        return;
    }
    bool processed = false;
    if (mProcessing.mMixerOpen.load() && mMixer != nullptr && mPlugInsManager != nullptr && !mProcessing.mPresetStateLoading.load())
    {
        mSlotSwitches->ServeSlotSwitches(*mPlugInsManager, mRunState);
        processed = mMixer->Process(data, mRunState);
        mSlotSwitches->AdvanceSlotRamps(*mPlugInsManager, mRunState, data.numSamples);
    }
    if (!processed || !mInitialized)
        ControllerAudioOutput::ClearOutputs(data);
}

void BaseController::ReportProcessFailure(int line)
{
    CLog* log = CLog::GetInstance();
    log->LogFormat("internal", 8, kLogError, "assert fail  => ", "false", "\n", "at file : ",
                   Korvane::FileNameFromPath(__FILE__, "/", 1), ":", line, "\n",
                   "Unknown error in BaseController process");
    log->RaiseAssert("internal", 8, "false", 5);
}

QNX_AUDIO_BLOCK_CODE
tresult PLUGIN_API BaseController::process(ProcessData& data)
{
    PrefetchAudioBlockCode();
    PlugInHandler::PrefetchProcessorBlockCode();
    // Nothing the audio thread reads next depends on the message thread seeing these first.
    SetFromAudio(mProcessing.mProcessFlag);
    // Only a block with audio runs the switch-over's audio side; a parameter flush of a stopped
    // host (no samples) must not make the message thread wait for blocks that do not come.
    if (data.numSamples > 0 && data.numOutputs > 0 && data.outputs != nullptr)
        SetFromAudio(mProcessing.mIsProcessing);
    tresult answer = kResultOk;
    mProcessing.mBlocksInMixer.Enter();
    try
    {
        RunBlock(data);
    }
    catch (...)
    {
        answer = kResultFalse;
        ControllerAudioOutput::ClearOutputs(data); // what a failed block left in the outputs is not sound
        try
        {
            ReportProcessFailure(__LINE__);
        }
        catch (...)
        {
        }
    }
    mProcessing.mBlocksInMixer.Leave();
    mAudioOutput.Finish(data);
    return answer;
}
} // namespace Korvane::WrapperLib
