// BaseController: MIDI learn, forwarded to its ControllerMidiLearn.

#include "VST3/controller/BaseController.h"
#include "AudioBlockCode.h"

#include "Macros/ParamMappingMgr.h"
#include "Params/ParamDescriptor.h"
#include "VST3/collaborators/ControllerMidiLearn.h"
#include "VST3/links/ControllerMidiLearnLink.h"

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kMidiAssign = "MIDI Assign";
constexpr const char* kAssignmentChanged = "ParamIdMidiAssignmentChanged";
} // namespace

uint32_t BaseController::GetMidiAssignParamId() const
{
    return GetReservedParamId(0, kMidiAssign).value_or(kNoParamId);
}

int32_t BaseController::GetAssignmentChangedParamId() const
{
    return static_cast<int32_t>(GetReservedParamId(0, kAssignmentChanged).value_or(kNoParamId));
}

bool BaseController::IsMidiAssignActive() const
{
    return mMidiLearn->IsActive();
}

void BaseController::SetMidiAssignMode(bool on)
{
    mMidiLearn->SetActive(on);
}

uint32_t BaseController::GetMidiAssignTargetParamId() const
{
    return mMidiLearn->Target();
}

void BaseController::ClearMidiAssignTarget()
{
    mMidiLearn->SelectTarget(kNoParamId, false);
}

void BaseController::SelectParamForAssignment(int32_t paramId, bool layout)
{
    mMidiLearn->SelectTarget(static_cast<uint32_t>(paramId), layout);
}

std::string BaseController::GetParamName(int32_t paramId) const
{
    return GetParamDescriptor(static_cast<uint32_t>(paramId)).mName;
}

int32_t BaseController::GetAssignedParamId(int32_t number, int32_t channel) const
{
    return FindCCAssignment(number, channel, false).paramId;
}

void BaseController::SetLastSelectedParameterId(uint32_t id, bool remove, bool toggle)
{
    mMidiLearn->SelectClicked(id, remove, toggle);
}

void BaseController::SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo)
{
    mMidiLearn->SelectForLearn(id, remove, toggle, internalToo);
}

void BaseController::LearnMidiController(int32_t number, int32_t channel)
{
    mMidiLearn->Learn(number, channel);
}

void BaseController::PublishMidiLearnTarget()
{
    const uint32_t target = mMidiLearn->WaitingTarget();
    PublishLearnTarget(target == kNoParamId ? -1 : static_cast<int32_t>(target));
}

bool BaseController::SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify)
{
    return mMidiLearn->Assign(paramId, number, channel, layout, notify);
}

bool BaseController::UnassignMIDICC(int32_t controller, int32_t channel, bool layout)
{
    return mMidiLearn->Unassign(controller, channel, layout);
}

void BaseController::DeleteMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key)
{
    ClearMidiAssignTarget();
    MidiConfigManager::DeleteMIDIConfig(key);
}

// ----- What MIDI learn reaches -----------------------------------------------------------------

BaseParameter* BaseController::Links::MidiLearnLink::FindParamInterface(uint32_t id) const
{
    return mController.FindParamInterface(id);
}

const ParamDescriptor& BaseController::Links::MidiLearnLink::GetParamDescriptor(uint32_t id) const
{
    return mController.GetParamDescriptor(id);
}

std::optional<uint32_t> BaseController::Links::MidiLearnLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

bool BaseController::Links::MidiLearnLink::SetParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    return mController.SetParamValue(origin, id, value);
}

uint32_t BaseController::Links::MidiLearnLink::GetMidiAssignParamId() const
{
    return mController.GetMidiAssignParamId();
}

int32_t BaseController::Links::MidiLearnLink::GetAssignmentChangedParamId() const
{
    return mController.GetAssignmentChangedParamId();
}

bool BaseController::Links::MidiLearnLink::IsMappingInProgress() const
{
    return mController.GetParamMappingMgr().IsMappingInProgress();
}

int32_t BaseController::Links::MidiLearnLink::GetMappingSourceId() const
{
    return mController.GetParamMappingMgr().GetAssignSourceId();
}

bool BaseController::Links::MidiLearnLink::IsMappedToMacro(uint32_t id) const
{
    return mController.GetParamMappingMgr().IsMappedToMacro(id);
}

void BaseController::Links::MidiLearnLink::AssignToSelectedMacro(uint32_t id)
{
    mController.GetParamMappingMgr().AssignToSelectedMacro(id);
}

void BaseController::Links::MidiLearnLink::AssignPendingSource(uint32_t id)
{
    ParamMappingMgr& mapping = mController.GetParamMappingMgr();
    mapping.AssignPendingSource(static_cast<int32_t>(id));
    mapping.SetMappingInProgress(false);
}

void BaseController::Links::MidiLearnLink::ClearMidiAssignTarget()
{
    mController.ClearMidiAssignTarget();
}

void BaseController::Links::MidiLearnLink::SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo)
{
    mController.SelectForMidiLearn(id, remove, toggle, internalToo);
}

bool BaseController::Links::MidiLearnLink::IsControllerLearnable(int32_t number, int32_t channel) const
{
    return mController.IsControllerLearnable(number, channel);
}

int32_t BaseController::Links::MidiLearnLink::GetAssignedParamId(int32_t number, int32_t channel) const
{
    return mController.GetAssignedParamId(number, channel);
}

bool BaseController::Links::MidiLearnLink::SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify)
{
    return mController.SetMIDICCAssigned(paramId, number, channel, layout, notify);
}

const JuceKorvaneLib::MidiAssignmentConfig& BaseController::Links::MidiLearnLink::GetCurrentMIDIConfig(bool layout) const
{
    return mController.GetCurrentMIDIConfig(layout);
}

void BaseController::Links::MidiLearnLink::NotifyParamSelected(uint32_t id, bool flag)
{
    const auto selected = mController.listeners; // a listener may leave while it is told
    for (JuceKorvaneLib::MidiConfigManager::IListener* listener : selected)
        listener->OnParamSelectedForAssignment(static_cast<int32_t>(id), flag);
}

void BaseController::Links::MidiLearnLink::MarkModified(bool layout)
{
    mController.MarkModified(layout);
}

bool BaseController::Links::MidiLearnLink::StoreCCAssignment(int32_t paramId, int32_t number, int32_t channel, bool layout)
{
    return mController.MidiConfigManager::SetMIDICCAssigned(paramId, number, channel, layout, true);
}

bool BaseController::Links::MidiLearnLink::StoreCCRemoval(int32_t controller, int32_t channel, bool layout)
{
    return mController.MidiConfigManager::UnassignMIDICC(controller, channel, layout);
}

void BaseController::Links::MidiLearnLink::RestartHostMidiAssignments()
{
    mController.GetHostLink().Restart(Steinberg::Vst::kMidiCCAssignmentChanged);
}

bool BaseController::IsControllerLearnable(int32_t, int32_t) const
{
    return true;
}

bool BaseController::CheckMidiAssignmentDimensions(int32_t channels, int32_t controllersPerChannel) const
{
    return channels == 16 && controllersPerChannel == 130;
}

int32_t BaseController::GetSelectedParamIdForAssignment() const
{
    return static_cast<int32_t>(GetMidiAssignTargetParamId());
}

// Asked by every audio block (the takeover reset): with the block's code.
QNX_AUDIO_BLOCK_REST
JuceKorvaneLib::IMidiAssignmentManager* BaseController::GetMidiAssignmentManager() const
{
    return const_cast<BaseController*>(this);
}
} // namespace Korvane::WrapperLib
