#include "Preset/manager/IPresetParamWrapper.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetSlotConversions.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The preset reduced to one part as a single of this product's synthesizer.
void MakePartSingle(PresetData& data, uint32_t part)
{
    data.mId.mInstrumentId = 48;
    data.mChildren.clear();
    data.mChildGroups.clear();
    ConvertTesserineSlotToPluginSingle(data, part, false);
}
} // namespace

bool IPresetParamWrapper::LoadPreset(const PresetData& preset, uint32_t part, uint32_t valueSet)
{
    const bool wholeSingle = IsTwoPartInstrument(preset.mId.mInstrumentId) && preset.mId.mMode == 0;
    const std::vector<uint32_t> ids = GetParamIds(wholeSingle ? 0 : part, valueSet);
    PresetData prepared = preset;
    PrepareParams(*this, ids, prepared, part, valueSet);
    for (uint32_t id : ids)
        WriteParamValue(prepared, id, valueSet);
    return true;
}

std::vector<uint32_t> GetParamIdsOfSlot(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part,
                                        uint32_t valueSet)
{
    std::vector<uint32_t> ids = wrapper.GetParamIds(part, valueSet);
    std::vector<uint32_t> ofSlot;
    for (uint32_t id : ids)
        if (wrapper.GetParamSlot(id) == slot)
            ofSlot.push_back(id);
    return ofSlot;
}

void StampPresetVersions(IPresetParamWrapper& wrapper, PresetData& preset)
{
    const auto stamp = [&](PresetDataId& id) { id.mInstrumentVersion = wrapper.GetVersionText(id.mInstrumentId); };
    stamp(preset.mId);
    for (PresetDataId& child : preset.mChildren)
        stamp(child);
    for (std::vector<PresetDataId>& group : preset.mChildGroups)
        for (PresetDataId& entry : group)
            stamp(entry);
}

void PrepareParams(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids, PresetData& preset,
                   uint32_t part, uint32_t valueSet)
{
    if (part != 0 && part - 1 < preset.mChildren.size())
    {
        const PresetDataId& child = preset.mChildren[part - 1];
        if (child.mName.empty() || child.mPackName.empty())
            return;
    }
    for (uint32_t id : ids)
        wrapper.PrepareParamValue(preset, id, valueSet);
    wrapper.PreparePart(preset, part, valueSet);
    StampPresetVersions(wrapper, preset);
}

PresetData GetCurrentPresetData(IPresetParamWrapper& wrapper, uint32_t part, uint32_t valueSet)
{
    IPresetManager* manager = wrapper.GetPresetManager();
    PresetData copy = manager != nullptr ? manager->GetCurrentPreset() : PresetData();
    wrapper.ReadPartExtras(copy, part, valueSet);
    for (uint32_t id : wrapper.GetParamIds(part, valueSet))
        wrapper.ReadParamValue(copy, id, valueSet);
    return copy;
}

PresetData ReadPresetData(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part)
{
    PresetData data;
    for (uint32_t id : GetParamIdsOfSlot(wrapper, slot, part, 0))
        wrapper.ReadParamValue(data, id, 0);
    return data;
}

bool ResetSlotParameters(IPresetParamWrapper& wrapper, int32_t slot, uint32_t part)
{
    const PresetData empty;
    for (uint32_t id : GetParamIdsOfSlot(wrapper, slot, part, 0))
        wrapper.WriteParamValue(empty, id, 0);
    return true;
}

bool CopyChildParameters(IPresetParamWrapper& wrapper, int32_t fromChild, int32_t toChild, uint32_t part,
                         uint32_t valueSet)
{
    PresetData data = ReadPresetData(wrapper, fromChild, part);
    if (part != 0)
        MakePartSingle(data, part);
    if (IPresetManager* manager = wrapper.GetPresetManager())
    {
        const PresetData& current = manager->GetCurrentPreset();
        const int p = manager->GetCurrentPart();
        if (IsTwoPartInstrument(current.mId.mInstrumentId) && p >= 1
            && static_cast<std::size_t>(p) <= current.mChildren.size())
            data.mId = current.mChildren[static_cast<std::size_t>(p - 1)];
        else
            data.mId = current.mId;
    }
    ConvertPresetChildXToChildY(data, fromChild, toChild);
    ConvertPresetToTesserineSlot(data, part, 2);
    const std::vector<uint32_t> ids = GetParamIdsOfSlot(wrapper, toChild, part, valueSet);
    PrepareParams(wrapper, ids, data, part, valueSet);
    for (uint32_t id : ids)
        wrapper.WriteParamValue(data, id, valueSet);
    return true;
}

PresetData ExtractChildPreset(IPresetManager& manager, const PresetDataId& id, int32_t child)
{
    manager.CheckPresetParamWrapper();
    const int part = manager.GetCurrentPart();
    PresetData data = ReadPresetData(*manager.GetPresetParamWrapper(), child, static_cast<uint32_t>(part));
    if (part != 0)
        MakePartSingle(data, static_cast<uint32_t>(part));
    data.mId = id;
    ConvertPresetChildXToChildY(data, child, 0);
    data.mId.mMode = 0;
    data.mChildren.clear();
    data.mChildGroups.clear();
    return data;
}

void IPresetParamWrapper::FillVersionFields(PresetData& preset) { StampPresetVersions(*this, preset); }

bool IPresetParamWrapper::ResetChildParameters(int32_t child, uint32_t part)
{
    return ResetSlotParameters(*this, child, part);
}

PresetData IPresetManager::BuildChildPresetData(const PresetDataId& id, int32_t child)
{
    return ExtractChildPreset(*this, id, child);
}
} // namespace Korvane::JuceKorvaneLib
