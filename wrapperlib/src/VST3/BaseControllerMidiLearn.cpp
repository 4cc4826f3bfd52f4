// BaseController: MIDI learn, forwarded to its ControllerMidiLearn.

#include "VST3/BaseController.h"

#include "Params/ParamDescriptor.h"
#include "VST3/ControllerMidiLearn.h"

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
    int32_t id = -1;
    float min = 0.0f;
    float max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    GetCCAssignment(number, channel, false, id, min, max, relative, takeover);
    return id;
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
} // namespace Korvane::WrapperLib
