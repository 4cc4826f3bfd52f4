#pragma once
// What the reserved reactions set of the MIDI input and the host: learn, the input channel, MPE,
// the pick-up mode, the controller configuration, the host's restart and the standalone host.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class MidiAssignmentConfig;
}

namespace Korvane::WrapperLib
{
struct MpeSettings;

/// The MIDI input's and the host's settings as the reserved reactions change them (the
/// controller's side answers; tests give a fake). Message thread.
class MidiHostSettings
{
public:
    virtual ~MidiHostSettings() = default;

    /// Whether MIDI learn is on ("MIDI Assign" holds a value above 0).
    virtual bool IsMidiAssignActive() const = 0;
    virtual void SetMidiInputChannel(int32_t setting) = 0;
    /// The MPE settings, read and replaced whole (the host's thread reads them too).
    virtual MpeSettings GetMpeSettings() const = 0;
    virtual void SetMpeSettings(const MpeSettings& settings) = 0;
    /// Asks the host to restart with `flags` (Steinberg::Vst::RestartFlags).
    virtual void RestartHost(int32_t flags) = 0;
    virtual void SetGlobalTakeoverMode(int32_t mode) = 0;
    virtual const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const = 0;
    virtual void SelectControllerConfig(const std::string& name) = 0;
    virtual void SendTextToStandaloneHost(const std::string& text) = 0;
    virtual void StoreAccessibilityFlag(bool enabled) = 0;
};
} // namespace Korvane::WrapperLib
