#include "VST3/collaborators/ControllerMidiLearn.h"

#include "Params/BaseParameter.h"
#include "Params/ParamDescriptor.h"
#include "Midi/MidiAssignmentConfig.h"
#include "VST3/host/ParamChangeOrigin.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr const char* kSelectedTarget = "CurrentParamIdSelectedForMidiCCAssignment";
constexpr const char* kMapAssignModeOn = "MapAssignModeOn";

/// The assign mode: a clicked parameter becomes a target of the selected macro, or of the pending
/// source, which then ends the mode.
void AssignClickedParam(MidiLearnHost& controller, uint32_t id)
{
    const int32_t source = controller.GetMappingSourceId();
    const bool toMacro = source == -1 || controller.GetParamDescriptor(static_cast<uint32_t>(source)).mNbMapping > 1
                         || controller.IsMappedToMacro(static_cast<uint32_t>(source));
    if (toMacro)
        controller.AssignToSelectedMacro(id);
    else
        controller.AssignPendingSource(id);
}
} // namespace

bool ControllerMidiLearn::IsActive() const
{
    try
    {
        const BaseParameter* parameter = mHost.FindParamInterface(mHost.GetMidiAssignParamId());
        return parameter != nullptr && parameter->GetValue().GetFloat() > 0.0f;
    }
    catch (...)
    {
        return false;
    }
}

void ControllerMidiLearn::SetActive(bool on)
{
    const uint32_t id = mHost.GetMidiAssignParamId();
    if (id != kNoParamId)
        mHost.SetParamValue(kOriginController, id, on ? 1.0f : 0.0f);
}

uint32_t ControllerMidiLearn::Target() const
{
    const auto id = mHost.GetReservedParamId(0, kSelectedTarget);
    const BaseParameter* parameter = id ? mHost.FindParamInterface(*id) : nullptr;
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
    if (mTarget != kNoParamId && selected == static_cast<float>(mTarget))
        return mTarget;
    return selected < 0.0f ? kNoParamId : static_cast<uint32_t>(selected);
}

bool ControllerMidiLearn::IsLearnStateParam(uint32_t id) const
{
    return id != kNoParamId && (id == mHost.GetMidiAssignParamId() || mHost.GetReservedParamId(0, kSelectedTarget) == id);
}

void ControllerMidiLearn::SelectTarget(uint32_t id, bool flag)
{
    mTarget = id;
    if (const auto target = mHost.GetReservedParamId(0, kSelectedTarget))
        mHost.SetParamValue(kOriginController, *target, id == kNoParamId ? -1.0f : static_cast<float>(id));
    mHost.NotifyParamSelected(id, flag);
}

void ControllerMidiLearn::SelectClicked(uint32_t id, bool remove, bool toggle)
{
    MidiLearnHost& c = mHost;
    if (id == c.GetMidiAssignParamId() && IsActive())
    {
        c.ClearMidiAssignTarget();
        return;
    }
    const ParamDescriptor& descriptor = c.GetParamDescriptor(id);
    if (c.IsMappingInProgress())
    {
        // The assign mode: a clicked automatable parameter (not a macro) becomes a mapping target.
        if (c.GetReservedParamId(0, kMapAssignModeOn) == id)
            return;
        if (!IsInternalParam(id) && (descriptor.mVstFlags & kVstCanAutomate) != 0 && descriptor.mNbMapping < 2)
            AssignClickedParam(c, id);
    }
    c.SelectForMidiLearn(id, remove, toggle, false);
}

void ControllerMidiLearn::SelectForLearn(uint32_t id, bool remove, bool toggle, bool internalToo)
{
    MidiLearnHost& c = mHost;
    if (id == c.GetMidiAssignParamId() && IsActive())
    {
        c.ClearMidiAssignTarget();
        return;
    }
    const ParamDescriptor& descriptor = c.GetParamDescriptor(id);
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
        const bool active = IsActive();
        if (!remove && !active)
            SetActive(true);
        else if (remove && active)
            SetActive(false);
    }
    if (!IsActive())
        return;
    if (remove)
        c.SetMIDICCAssigned(static_cast<int32_t>(id), -1, -1, false, true);
    else
        SelectTarget(id, false);
}

void ControllerMidiLearn::Learn(int32_t number, int32_t channel)
{
    MidiLearnHost& c = mHost;
    const uint32_t target = Target();
    if (target == kNoParamId || !IsActive() || !c.IsControllerLearnable(number, channel))
        return;
    const auto current = c.GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(target), false);
    if (current.size() == 1 && current.front() == std::make_pair(number, channel))
        return;
    const int32_t previous = c.GetAssignedParamId(number, channel);
    if (previous != -1 && previous != static_cast<int32_t>(target))
        c.SetMIDICCAssigned(previous, -1, -1, false, false);
    c.SetMIDICCAssigned(static_cast<int32_t>(target), number, channel, false, true);
}

bool ControllerMidiLearn::Assign(int32_t paramId, int32_t number, int32_t channel, bool layout, bool notify)
{
    MidiLearnHost& c = mHost;
    c.MarkModified(layout);
    if (!c.StoreCCAssignment(paramId, number, channel, layout))
        return false;
    Record record;
    record.layout = layout ? 1 : 0;
    if (number == -1)
        record.paramId = paramId;
    else
        FillRecord(record, number, channel, layout);
    Publish(record, notify);
    return true;
}

bool ControllerMidiLearn::Unassign(int32_t controller, int32_t channel, bool layout)
{
    MidiLearnHost& c = mHost;
    int32_t paramId = -1, takeover = 0;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    c.GetCurrentMIDIConfig(layout).FindCCAssignment(controller, channel, paramId, min, max, relative, takeover);
    if (!c.StoreCCRemoval(controller, channel, layout))
        return false;
    if (paramId != -1)
    {
        Record record;
        record.layout = layout ? 1 : 0;
        record.paramId = paramId;
        const auto remaining = c.GetCurrentMIDIConfig(layout).GetCCAssignmentsOfParam(paramId, false);
        if (!remaining.empty())
            FillRecord(record, remaining.front().first, remaining.front().second, layout);
        Publish(record, false);
    }
    c.RestartHostMidiAssignments();
    return true;
}

void ControllerMidiLearn::FillRecord(Record& record, int32_t number, int32_t channel, bool layout) const
{
    int32_t takeover = 0;
    bool relative = false;
    mHost.GetCurrentMIDIConfig(layout).FindCCAssignment(number, channel, record.paramId, record.min, record.max,
                                                              relative, takeover);
    record.controller = number;
    record.channel = channel;
    record.relative = relative ? 1 : 0;
}

void ControllerMidiLearn::Publish(const Record& record, bool notifyHost)
{
    if (const auto id = static_cast<uint32_t>(mHost.GetAssignmentChangedParamId()); id != kNoParamId)
    {
        ParamValue value(&record, sizeof record);
        mHost.SetParamValue(kOriginController, id, value);
    }
    if (notifyHost)
        mHost.RestartHostMidiAssignments();
}
} // namespace Korvane::WrapperLib
