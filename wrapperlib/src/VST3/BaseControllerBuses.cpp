// BaseController: the buses the host sees. Output and MIDI input always; the audio input, the
// side-chain and the MIDI output as the main processor's description asks.

#include "VST3/BaseController.h"

#include "KorvaneProcessor/PlugInHandler.h"
#include "KorvaneProcessor/PlugInsManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::WrapperLib
{
void BaseController::AddMainBuses()
{
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    addEventInput(STR16("Midi In"), 16);
}

void BaseController::AddProcessorBuses(const Processor::Info_V5& info)
{
    if (info.mInputNumber != 0)
        addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
    if (info.mAuxInputNumber != 0)
    {
        const bool mainSideChain =
            mHostKind == "VST2 Wrapper" || (mHostKind == "Standalone Korvane" && info.mInputNumber == 0);
        addAudioInput(STR16("Sidechain"), IsAAXWrapper() ? SpeakerArr::kMono : SpeakerArr::kStereo,
                      mainSideChain ? kMain : kAux);
    }
    if (info.mBlockEventOutput)
        addEventOutput(STR16("Midi Out"), 0);
}

void BaseController::AddProcessorBuses()
{
    if (mProcessors.Manager() == nullptr)
        return;
    if (PlugInHandler* handler = mProcessors.Manager()->GetHandler(0))
        AddProcessorBuses(handler->GetProcessorInfo());
}
} // namespace Korvane::WrapperLib
