// BaseController: MIDI learn on top of the store of MIDI configurations.

#include "VST3/BaseController.h"

#include "Macros/ParamMappingMgr.h"
#include "Params/ParamDescriptor.h"

#include <CLog.h>

#include <cstring>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr const char* kMidiAssign = "MIDI Assign";
constexpr const char* kSelectedTarget = "CurrentParamIdSelectedForMidiCCAssignment";
constexpr const char* kAssignmentChanged = "ParamIdMidiAssignmentChanged";
constexpr const char* kMapAssignModeOn = "MapAssignModeOn";

/// The assign mode: a clicked parameter becomes a target of the selected macro, or of the pending
/// source, which then ends the mode.
void AssignClickedParam(BaseController& controller, ParamMappingMgr& mapping, uint32_t id)
{
    const int32_t source = mapping.GetAssignSourceId();
    const bool toMacro = source == -1 || controller.GetParamDescriptor(static_cast<uint32_t>(source)).mNbMapping > 1
                         || mapping.IsMappedToMacro(static_cast<uint32_t>(source));
    if (toMacro)
        mapping.AssignToSelectedMacro(id);
    else
    {
        mapping.AssignPendingSource(static_cast<int32_t>(id));
        mapping.SetMappingInProgress(false);
    }
}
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
    try
    {
        const BaseParameter* parameter = FindParamInterface(GetMidiAssignParamId());
        return parameter != nullptr && parameter->GetValue().GetFloat() > 0.0f;
    }
    catch (...)
    {
        return false;
    }
}

void BaseController::SetMidiAssignMode(bool on)
{
    const uint32_t id = GetMidiAssignParamId();
    if (id != kNoParamId)
        SetParamValue(kOriginController, id, on ? 1.0f : 0.0f);
}

uint32_t BaseController::MIDICCAssignmentParamChanged() const
{
    const auto id = GetReservedParamId(0, kSelectedTarget);
    const BaseParameter* parameter = id ? FindParamInterface(*id) : nullptr;
    if (parameter == nullptr)
        return kNoParamId;
    const ParamValue& value = parameter->GetValue();
    if (value.IsData() && value.GetSize() != sizeof(float))
    {
        KLOG("midi", kLogDebug, "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
        return kNoParamId;
    }
    const float selected = value.GetFloat(); // a 4-byte data value: logged, reads as 0
    if (selected == -1.0f)
        return kNoParamId;
    // The float stands for the id selected here as long as nobody wrote another value since.
    if (mMidiAssignTarget != kNoParamId && selected == static_cast<float>(mMidiAssignTarget))
        return mMidiAssignTarget;
    return selected < 0.0f ? kNoParamId : static_cast<uint32_t>(selected);
}

void BaseController::SelectMidiAssignTarget(uint32_t id, bool flag)
{
    mMidiAssignTarget = id;
    if (const auto target = GetReservedParamId(0, kSelectedTarget))
        SetParamValue(kOriginController, *target, id == kNoParamId ? -1.0f : static_cast<float>(id));
    const auto selected = listeners; // a listener may leave while it is told
    for (JuceKorvaneLib::MidiConfigManager::IListener* listener : selected)
        listener->OnParamSelectedForAssignment(static_cast<int32_t>(id), flag);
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
    if (id == GetMidiAssignParamId() && IsMidiAssignActive())
    {
        ClearMidiAssignTarget();
        return;
    }
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    if (mParamMappingMgr->IsMappingInProgress())
    {
        // The assign mode: a clicked automatable parameter (not a macro) becomes a mapping target.
        if (GetReservedParamId(0, kMapAssignModeOn) == id)
            return;
        if (!IsInternalParam(id) && (descriptor.mVstFlags & kVstCanAutomate) != 0 && descriptor.mNbMapping < 2)
            AssignClickedParam(*this, *mParamMappingMgr, id);
    }
    SelectForMidiLearn(id, remove, toggle, false);
}

void BaseController::SelectForMidiLearn(uint32_t id, bool remove, bool toggle, bool internalToo)
{
    if (id == GetMidiAssignParamId() && IsMidiAssignActive())
    {
        ClearMidiAssignTarget();
        return;
    }
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    if ((descriptor.mFlags & kMidiAssignable) == 0)
        return;
    if (IsInternalParam(id) && !internalToo)
    {
        KLOG("midi", kLogError,
             "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment on a internal parameter ",
             descriptor.mName);
        return;
    }
    if (toggle)
    {
        const bool active = IsMidiAssignActive();
        if (!remove && !active)
            SetMidiAssignMode(true);
        else if (remove && active)
            SetMidiAssignMode(false);
    }
    if (!IsMidiAssignActive())
        return;
    if (remove)
        SetMIDICCAssigned(static_cast<int32_t>(id), -1, -1, false, true);
    else
        SelectMidiAssignTarget(id, false);
}

void BaseController::LearnMidiController(int32_t number, int32_t channel)
{
    const uint32_t target = MIDICCAssignmentParamChanged();
    if (target == kNoParamId || !IsMidiAssignActive() || !IsControllerLearnable(number, channel))
        return;
    const auto current = GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(target), false);
    if (current.size() == 1 && current.front() == std::make_pair(number, channel))
        return;
    const int32_t previous = GetAssignedParamId(number, channel);
    if (previous != -1 && previous != static_cast<int32_t>(target))
        SetMIDICCAssigned(previous, -1, -1, false, false);
    SetMIDICCAssigned(static_cast<int32_t>(target), number, channel, false, true);
}

bool BaseController::SetMIDICCAssigned(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify)
{
    MarkModified(layout);
    if (!MidiConfigManager::SetMIDICCAssigned(paramId, number, channel, layout, true))
        return false;
    MidiAssignmentRecord record;
    record.layout = layout ? 1 : 0;
    if (number == -1)
        record.paramId = paramId;
    else
        FillAssignmentRecord(record, number, channel, layout);
    PublishAssignment(record, notify);
    return true;
}

bool BaseController::UnassignMIDICC(int32_t controller, int32_t channel, bool layout)
{
    int32_t paramId = -1, takeover = 0;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    GetCurrentMIDIConfig(layout).FindCCAssignment(controller, channel, paramId, min, max, relative, takeover);
    if (!MidiConfigManager::UnassignMIDICC(controller, channel, layout))
        return false;
    if (paramId != -1)
    {
        MidiAssignmentRecord record;
        record.layout = layout ? 1 : 0;
        record.paramId = paramId;
        const auto remaining = GetCurrentMIDIConfig(layout).GetCCAssignmentsOfParam(paramId, false);
        if (!remaining.empty())
            FillAssignmentRecord(record, remaining.front().first, remaining.front().second, layout);
        PublishAssignment(record, false);
    }
    mHostLink.Restart(Steinberg::Vst::kMidiCCAssignmentChanged);
    return true;
}

void BaseController::FillAssignmentRecord(MidiAssignmentRecord& record, int32_t number, int32_t channel, bool layout)
{
    int32_t takeover = 0;
    bool relative = false;
    GetCurrentMIDIConfig(layout).FindCCAssignment(number, channel, record.paramId, record.min, record.max, relative,
                                                  takeover);
    record.controller = number;
    record.channel = channel;
    record.relative = relative ? 1 : 0;
}

void BaseController::PublishAssignment(const MidiAssignmentRecord& record, bool notifyHost)
{
    if (const auto id = static_cast<uint32_t>(GetAssignmentChangedParamId()); id != kNoParamId)
    {
        ParamValue value(&record, sizeof record);
        SetParamValue(kOriginController, id, value);
    }
    if (notifyHost)
        mHostLink.Restart(Steinberg::Vst::kMidiCCAssignmentChanged);
}

void BaseController::DeleteMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key)
{
    ClearMidiAssignTarget();
    MidiConfigManager::DeleteMIDIConfig(key);
}

BaseController::MidiAssignmentRecord BaseController::GetLastAssignmentRecord() const
{
    MidiAssignmentRecord record;
    const BaseParameter* parameter = FindParamInterface(static_cast<uint32_t>(GetAssignmentChangedParamId()));
    if (parameter != nullptr && parameter->GetValue().IsData() && parameter->GetValue().GetSize() >= sizeof record)
        std::memcpy(&record, parameter->GetValue().GetData(), sizeof record);
    return record;
}
} // namespace Korvane::WrapperLib
