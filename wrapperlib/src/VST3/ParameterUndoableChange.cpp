#include "VST3/ParameterUndoableChange.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
/// A UTF-16 text of the host's as 8-bit characters ("?" beyond ASCII).
std::string Narrow(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}
} // namespace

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
    mController->ApplyUndoStep(mId, value);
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
    const float v = value.IsFloat() ? value.GetFloat() : 0.0f;
    const ParamDescriptor& descriptor = mController->GetParamDescriptor(mId);
    const auto& items = descriptor.GetItems();
    if (!items.empty())
    {
        const auto count = static_cast<int64_t>(items.size());
        const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(std::floor(v * static_cast<float>(count))), 0, count - 1);
        return items[static_cast<std::size_t>(index)];
    }
    if (IsInternalParam(mId))
    {
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
        std::string s = text;
        return s.size() > 3 ? s.substr(0, s.size() - 3) : s;
    }
    if (auto* parameter = dynamic_cast<VstParam*>(mController->FindParamInterface(mId)))
    {
        Steinberg::Vst::String128 text {};
        parameter->toString(v, text);
        std::string out = Narrow(text);
        const std::string unit = Narrow(parameter->getInfo().units);
        if (!unit.empty())
            out += " " + unit;
        return out;
    }
    return std::to_string(v);
}

void ParameterUndoableChange::BuildDescription()
{
    // The control's own name, as its menu and the readout show it; the parameter's name (an
    // internal one reads "Steiner_Slope_A") only when the descriptor has none.
    const std::string& displayName = mController->GetParamDescriptor(mId).mDisplayName;
    const BaseParameter* parameter = mController->FindParamInterface(mId);
    const std::string name = !displayName.empty() ? displayName
        : parameter != nullptr                  ? parameter->GetName()
                                                : std::to_string(mId);
    if (mOldValue.IsData())
        description = name + " modified";
    else
        description = name + " : " + ValueText(mOldValue) + " > " + ValueText(mNewValue);
}
} // namespace Korvane::WrapperLib
