#pragma once
// The process-wide MIDI assignment manager of views built without a host controller.

#include "Midi/IMidiAssignmentManager.h"

#include <CSingleton.h>

namespace Korvane::JuceKorvaneLib
{
/// Answers the host operations without a host: no learn, no selection, no names.
class BasicMidiAssignmentManager : public IMidiAssignmentManager, public CSingleton<BasicMidiAssignmentManager>
{
public:
    bool IsChannelPressureController(int32_t) const override { return false; }
    bool IsPitchBendController(int32_t) const override { return false; }
    bool CheckMidiAssignmentDimensions(int32_t, int32_t) const override { return true; }
    bool IsMidiLearnOn() const override { return false; }
    void SetMidiLearnOn(bool) override {}
    int32_t GetSelectedParamIdForAssignment() const override { return -1; }
    void SelectParamForAssignment(int32_t, bool) override {}
    int32_t GetMidiLearnParamId() const override { return -1; }
    int32_t GetAssignmentChangedParamId() const override { return -1; }
    std::string GetParamName(int32_t) const override { return {}; }
};
} // namespace Korvane::JuceKorvaneLib
