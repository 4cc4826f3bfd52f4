#pragma once
// The process-wide MIDI assignment manager of views built without a host controller.

#include "Midi/IMidiAssignmentManager.h"

#include <CSingleton.h>

namespace Korvane::JuceKorvaneLib
{
/// Answers the host operations without a host: no learn, no selection, no names. Views, tests
/// and benchmarks without a host controller derive from it.
class HostlessMidiAssignmentManager : public IMidiAssignmentManager
{
public:
    bool IsChannelPressureController(int32_t) const override { return false; }
    bool IsPitchBendController(int32_t) const override { return false; }
    bool CheckMidiAssignmentDimensions(int32_t, int32_t) const override { return true; }
    bool IsMidiAssignActive() const override { return false; }
    void SetMidiAssignMode(bool) override {}
    int32_t GetSelectedParamIdForAssignment() const override { return -1; }
    void SelectParamForAssignment(int32_t, bool) override {}
    int32_t GetMidiLearnParamId() const override { return -1; }
    int32_t GetAssignmentChangedParamId() const override { return -1; }
    std::string GetParamName(int32_t) const override { return {}; }
};

/// The process-wide one.
class BasicMidiAssignmentManager : public HostlessMidiAssignmentManager, public CSingleton<BasicMidiAssignmentManager>
{
};
} // namespace Korvane::JuceKorvaneLib
