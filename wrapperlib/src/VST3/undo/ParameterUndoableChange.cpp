#include "VST3/undo/ParameterUndoableChange.h"

#include "Params/IMidiControllerParamListener.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"
#include "VST3/undo/ControllerPresetUndo.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
ParameterUndoableChange::ParameterUndoableChange(uint32_t id, const ParamValue& oldValue, const ParamValue& newValue,
                                                 BaseController* controller)
    : mId(id), mOldValue(oldValue), mNewValue(newValue), mController(controller)
{
    // Taken before the edit marks the preset: the flag of the sound the undo gives back. The
    // edit leaves it set unless the parameter never marks the preset.
    if (const auto* presets = mController->GetPresetManager())
        mModifiedBefore = presets->IsModified();
    mModifiedAfter = mModifiedBefore || (mController->GetParamDescriptor(mId).mFlags & kNotSetModified) == 0;
    BuildDescription();
}

bool ParameterUndoableChange::Apply(const ParamValue& value, bool modified)
{
    KLOG("undo", kLogDebug, "Step \"", description, "\" sets ", value.IsFloat() ? std::to_string(value.GetFloat()) : "data",
         ", modified ", modified);
    mController->GetPresetUndo().ApplyUndoStep(mId, value);
    if (auto* presets = mController->GetPresetManager())
        presets->SetCurrentPresetModified(modified);
    return true;
}

bool ParameterUndoableChange::Redo()
{
    return Apply(mNewValue, mModifiedAfter);
}

bool ParameterUndoableChange::Undo()
{
    return Apply(mOldValue, mModifiedBefore);
}

bool ParameterUndoableChange::MergeWith(const UndoableChange* next)
{
    const auto* other = dynamic_cast<const ParameterUndoableChange*>(next);
    if (other == nullptr || other->mId != mId)
        return false;
    mNewValue = other->mNewValue;
    mNamed = mNamed || other->mNamed;
    BuildDescription();
    return true;
}

bool ParameterUndoableChange::GetStepValue(bool undo, uint32_t& id, ParamValue& value) const
{
    id = mId;
    value = undo ? mOldValue : mNewValue;
    return true;
}

std::string ParameterUndoableChange::ValueText(const ParamValue& value) const
{
    // As the readout shows the value: the item, or the mapped number with its unit ("50 %").
    return ShownParamValueText(mController->GetParamDescriptor(mId), value.IsFloat() ? value.GetFloat() : 0.0f, true);
}

void ParameterUndoableChange::NameByItsEdit()
{
    mNamed = false;
    BuildDescription();
}

void ParameterUndoableChange::BuildDescription()
{
    if (!mNamed)
    {
        description.clear();
        return;
    }
    // In the readout's format ("VCO 1 Pulse Width: 50 % > 75 %"): the control's own name, as its
    // menu and the readout show it (the parameter's name, for an internal one "Steiner_Slope_A",
    // only when the descriptor has none), then the values as the readout shows them.
    const std::string& displayName = mController->GetParamDescriptor(mId).mDisplayName;
    const BaseParameter* parameter = mController->FindParamInterface(mId);
    const std::string name = !displayName.empty() ? displayName
        : parameter != nullptr                  ? parameter->GetName()
                                                : std::to_string(mId);
    if (mOldValue.IsData())
        description = name + " modified";
    else
        description = name + ": " + ValueText(mOldValue) + " > " + ValueText(mNewValue);
}
} // namespace Korvane::WrapperLib
