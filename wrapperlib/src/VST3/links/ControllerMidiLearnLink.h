#pragma once
// The controller's side of its MIDI learn: what MidiLearnHost asks. Private to the controller's
// sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/collaborators/ControllerMidiLearn.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::MidiLearnLink final : public MidiLearnHost
{
public:
    explicit MidiLearnLink(BaseController& controller) : mController(controller) {}

    BaseParameter* FindParamInterface(uint32_t id) const override;
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    using MidiLearnHost::SetParamValue;
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override;
    uint32_t GetMidiAssignParamId() const override;
    int32_t GetAssignmentChangedParamId() const override;
    bool IsMappingInProgress() const override;
    int32_t GetMappingSourceId() const override;
    bool IsMappedToMacro(uint32_t id) const override;
    void AssignToSelectedMacro(uint32_t id) override;
    void AssignPendingSource(uint32_t id) override;

    void ClearMidiAssignTarget() override;
    void SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo) override;
    bool IsControllerLearnable(int32_t number, int32_t channel) const override;
    int32_t GetAssignedParamId(int32_t number, int32_t channel) const override;
    bool SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify) override;

    const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const override;
    void NotifyParamSelected(uint32_t id, bool flag) override;
    void MarkModified(bool layout) override;
    bool StoreCCAssignment(int32_t paramId, int32_t number, int32_t channel, bool layout) override;
    bool StoreCCRemoval(int32_t controller, int32_t channel, bool layout) override;
    void RestartHostMidiAssignments() override;

private:
    BaseController& mController;
};
} // namespace Korvane::WrapperLib
