// Restoring a state: the preset, then the MIDI configuration or the saved controller model.

#include "VST3/BaseController.h"

#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"

#include <CLog.h>

#include <cstring>
#include <exception>

namespace Korvane::WrapperLib
{
std::string NormaliseSavedControllerModel(const std::string& name)
{
    struct Rename
    {
        const char* from;
        const char* to;
    };
    static constexpr Rename kRenames[] = {
        {"Clavix 3", "Clavix mk3"},       {"Clavix mk3", "Clavix mk3"},  {"Clavix 25", "Clavix"},
        {"Clavix 49", "Clavix"},          {"Clavix 61", "Clavix"},       {"Clavix 88", "Clavix"},
        {"Clavix mkII 88", "Clavix mkII"}, {"Pellorn mkII", "Pellorn mkII"}, {"Pellorn MKII", "Pellorn mkII"},
        {"Pellorn", "Pellorn"},           {"Pellorn 3", "Pellorn 3"},
        // The maker's other capitalisation of the product word.
        {"PELLORN mkII", "Pellorn mkII"}, {"PELLORN MKII", "Pellorn mkII"}, {"PELLORN", "Pellorn"},
        {"PELLORN 3", "Pellorn 3"}};
    for (const Rename& rename : kRenames)
        if (name == rename.from)
            return rename.to;
    return name;
}

bool BaseController::RestoreAfterState(const JuceKorvaneLib::PresetData& state)
{
    mParamMappingMgr->SetRestoring(true);
    bool applied = false;
    try
    {
        JuceKorvaneLib::PresetData copy = state;
        applied = setStateFromPresetData(copy, true) != 0;
        if (applied)
            RestoreMidiConfigFromState(state);
    }
    catch (...)
    {
        mParamMappingMgr->SetRestoring(false);
        throw;
    }
    mParamMappingMgr->SetRestoring(false);
    mParamMappingMgr->UpdateCurrentSlot(0, {});
    return applied;
}

void BaseController::RestoreMidiConfigFromState(const JuceKorvaneLib::PresetData& preset)
{
    const auto it = preset.mTextValues.find(kStateMidiConfig);
    if (it == preset.mTextValues.end())
    {
        // The standalone program keeps its own MIDI set-up.
        if (mHostKind != "Standalone Korvane")
            RestoreSavedControllerModel();
        return;
    }
    // The preset of the state is applied already: a damaged configuration only keeps the
    // current one.
    bool restored = false;
    try
    {
        restored = SetCurrentMIDIConfigFromXml(it->second);
    }
    catch (const std::exception& e)
    {
        KLOG("state", kLogWarning, "setState: ", e.what());
    }
    if (!restored)
        KLOG("state", kLogWarning, "setState: the MIDI configuration of the state is not readable");
}

void BaseController::RestoreSavedControllerModel()
{
    const std::string currentName = GetCurrentMIDIConfigName();
    if (!currentName.empty())
        SelectMIDIConfig({currentName, GetCurrentMIDIConfig(false).factory});

    std::string saved;
    if (const auto id = GetReservedParamId(0, "MidiControllerName"))
        if (const BaseParameter* parameter = FindParamInterface(*id))
        {
            const ParamValue& value = parameter->GetValue();
            if (value.IsData() && value.GetData() != nullptr)
            {
                const auto* bytes = reinterpret_cast<const char*>(value.GetData());
                saved.assign(bytes, strnlen(bytes, value.GetSize()));
            }
        }
    KLOG("state", kLogNotice, "Midi controller saved in state ", saved);
    const std::string model = NormaliseSavedControllerModel(saved);
    SelectControllerConfig(model);
    if (OutputMidiManager* output = KeyboardOutput())
        output->SelectController(model);
    KLOG("state", kLogNotice, "Reset the midi controller config to ", model, " for state except for standalone");

    const auto choiceId = GetReservedParamId(0, "MIDI Controller");
    if (!choiceId)
        return;
    const BaseParameter* choice = FindParamInterface(*choiceId);
    if (choice == nullptr)
        return;
    const std::vector<std::string>& items = choice->GetItems();
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k] == model)
        {
            const float value = items.size() == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(items.size() - 1);
            SetParamValue(kOriginController, *choiceId, value);
            return;
        }
}
} // namespace Korvane::WrapperLib
