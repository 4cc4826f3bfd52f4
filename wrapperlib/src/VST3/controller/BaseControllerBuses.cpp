// The buses a controller shows the host. Output and MIDI input always; the audio input, the
// side-chain and the MIDI output as the main processor's description asks.

#include "VST3/host/ControllerBuses.h"

#include "Processor/IProcessor.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::WrapperLib
{
ControllerBuses::ControllerBuses(SingleComponentEffect& component, const std::string& hostKind,
                                 std::function<bool()> isAaxWrapper)
    : mComponent(component), mHostKind(hostKind), mIsAaxWrapper(std::move(isAaxWrapper))
{
}

void ControllerBuses::AddMainBuses()
{
    mComponent.addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    mComponent.addEventInput(STR16("Midi In"), 16);
}

void ControllerBuses::AddProcessorBuses(const Processor::Info_V5& info)
{
    if (info.mInputNumber != 0)
        mComponent.addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
    if (info.mAuxInputNumber != 0)
    {
        const bool mainSideChain =
            mHostKind == "VST2 Wrapper" || (mHostKind == "Standalone Korvane" && info.mInputNumber == 0);
        mComponent.addAudioInput(STR16("Sidechain"), mIsAaxWrapper() ? SpeakerArr::kMono : SpeakerArr::kStereo,
                                 mainSideChain ? kMain : kAux);
    }
    if (info.mBlockEventOutput)
        mComponent.addEventOutput(STR16("Midi Out"), 0);
}

bool ControllerBuses::AcceptsBusArrangements(const SpeakerArrangement* inputs, int32 numIns,
                                             const SpeakerArrangement* outputs, int32 numOuts)
{
    // Only the first arrangement of each side counts; the counts only say whether there is one.
    const auto stereoOrAbsent = [](const SpeakerArrangement* list, int32 count) {
        return count <= 0 || list == nullptr || SpeakerArr::getChannelCount(list[0]) == 2;
    };
    return stereoOrAbsent(inputs, numIns) && stereoOrAbsent(outputs, numOuts);
}
} // namespace Korvane::WrapperLib
