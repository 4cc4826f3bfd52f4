#pragma once
// The buses a controller shows the host: output and MIDI input always; the audio input, the
// side-chain and the MIDI output as the main processor's description asks.

#include "vst3/SingleComponentEffect.h"

#include <functional>
#include <string>

namespace Korvane::Processor
{
struct Info_V5;
}

namespace Korvane::WrapperLib
{
/// Adds the buses of one controller (its component) and says which arrangements it takes.
/// Handed the controller's host kind (read at each call, it is known from initialise on) and
/// whether the AAX wrapper hosts it.
class ControllerBuses
{
public:
    ControllerBuses(Steinberg::Vst::SingleComponentEffect& component, const std::string& hostKind,
                    std::function<bool()> isAaxWrapper);

    /// The buses of every instance: "Stereo Out" and "Midi In" (16 channels).
    void AddMainBuses();
    /// The buses a processor's description asks for: "Stereo In" for audio inputs, "Sidechain"
    /// for side-chain inputs (mono under the AAX wrapper; a main bus under the VST2 wrapper and in
    /// the standalone program without audio inputs, else auxiliary), "Midi Out" for the
    /// block-event-output flag.
    void AddProcessorBuses(const Processor::Info_V5& info);
    /// No bus or a stereo first arrangement on each side.
    static bool AcceptsBusArrangements(const Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                       const Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts);

private:
    Steinberg::Vst::SingleComponentEffect& mComponent;
    const std::string& mHostKind;
    std::function<bool()> mIsAaxWrapper;
};
} // namespace Korvane::WrapperLib
