// The preset player's multis and the plug-in's singles: moving a preset's parameters between the
// slot, patch, program and voice positions of its children.
#include "Preset/records/PresetSlotConversions.h"

#include "Preset/vocabulary/InstrumentTable.h"

#include <CLog.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
#define PD_LOCATED(level, operation, ...) KLOG("preset", level, "PresetData:", __LINE__, " [", operation, "] ", __VA_ARGS__)

/// The parameter prefix of a slot of the preset player's multis ("_Slot<n>_").
std::string SlotPrefix(uint32_t slot)
{
    return GetChildPrefixAndName(slot, static_cast<int32_t>(kPresetPlayerInstrumentId)).first;
}

/// The version text a multi made here carries: the preset player's version number.
std::string PresetPlayerVersionText()
{
    return std::to_string(GetInstrumentInfo(kPresetPlayerInstrumentId).mVersion);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// A mapping text moved by `offset`, when it is a hardware mapping other than -1; else as it is.
std::string ShiftHardwareMapping(const std::string& name, const std::string& value, int32_t offset)
{
    int32_t number = 0;
    if (offset == 0 || !StartsWith(name, kHardwareMappedPrefix) || !ReadHardwareMappingNumber(value, number) ||
        number == -1)
        return value;
    return WriteHardwareMappingNumber(number + offset);
}

/// Empties both parameter maps and refills them, in name order, with what `rename` keeps: it
/// answers whether a parameter stays and sets its new name.
template <typename Rename>
void RenameParameters(PresetData& preset, Rename rename, int32_t mappingOffset)
{
    std::map<std::string, float> values;
    std::map<std::string, std::string> texts;
    values.swap(preset.mValues);
    texts.swap(preset.mTextValues);
    std::string renamed;
    for (const auto& [name, value] : values)
        if (rename(name, renamed))
            preset.mValues.emplace(renamed, value);
    for (const auto& [name, text] : texts)
        if (rename(name, renamed))
        {
            // The mapping family is recognised by the parameter's own name, without a slot prefix.
            const std::string& own = renamed.size() < name.size() ? renamed : name;
            preset.mTextValues.emplace(renamed, ShiftHardwareMapping(own, text, mappingOffset));
        }
}

/// Keeps the parameters that start with `from`, renamed to `to` + the rest of their name.
void MoveParameters(PresetData& preset, const std::string& from, const std::string& to, int32_t mappingOffset)
{
    RenameParameters(
        preset,
        [&](const std::string& name, std::string& renamed) {
            if (!StartsWith(name, from))
                return false;
            renamed = to + name.substr(from.size());
            return true;
        },
        mappingOffset);
}

/// The slot's part instrument and part variation fields.
void SetPartFields(PresetDataId& id, uint32_t slot, int32_t instrument, int32_t variation)
{
    if (slot == 1)
    {
        id.mInstrumentPart1 = instrument;
        id.mInstrumentPart1VariationIdx = variation;
    }
    else
    {
        id.mInstrumentPart2 = instrument;
        id.mInstrumentPart2VariationIdx = variation;
    }
}

/// The default effects of the maker's instruments, by display name. None of this system's
/// instruments has an entry of its own, so every one takes the defaults.
const std::map<std::string, std::pair<int32_t, int32_t>>& DefaultFxTable()
{
    static const std::map<std::string, std::pair<int32_t, int32_t>> table;
    return table;
}

constexpr std::pair<int32_t, int32_t> kDefaultFxSelection {5, 7};
constexpr float kFxSelectorStep = 1.0f / 12.0f;
} // namespace

bool ReadHardwareMappingNumber(const std::string& text, int32_t& number)
{
    if (text.size() != 4)
        return false;
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(text[static_cast<std::size_t>(i)]);
    std::memcpy(&number, &bits, sizeof(number));
    return true;
}

std::string WriteHardwareMappingNumber(int32_t number)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &number, sizeof(bits));
    std::string text(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return text;
}

bool ConvertPresetToTesserineSlot(PresetData& preset, uint32_t slot, int32_t mode)
{
    if (slot == 0)
    {
        KLOG("preset", kLogInfo, "Cannot load a preset on slot 0 ", PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (slot > 2)
    {
        PD_LOCATED(kLogError, "ConvertPresetToTesserineSlot", "Cannot convert on slot bigger than 2 (tesserine slots nb)",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    const PresetDataId single = preset.mId;
    std::vector<PresetDataId> children;
    children.swap(preset.mChildren);
    preset.mChildGroups.clear();
    preset.mChildren.resize(2);
    preset.mChildGroups.resize(2);
    preset.mChildren.at(slot - 1) = single;
    preset.mChildGroups.at(slot - 1) = std::move(children);
    SetPartFields(preset.mId, slot, single.mInstrumentId, single.mVariationIdx);
    preset.mId.mInstrumentId = static_cast<int32_t>(kPresetPlayerInstrumentId);
    preset.mId.mMode = mode;
    PD_LOCATED(kLogError, "ConvertPresetToTesserineSlot", "VERSION_STRING not defined !");
    preset.mId.mInstrumentVersion = PresetPlayerVersionText();
    const std::string prefix = SlotPrefix(slot);
    RenameParameters(
        preset,
        [&](const std::string& name, std::string& renamed) {
            renamed = prefix + name;
            return true;
        },
        slot == 2 ? kHardwareMappingSlotOffset : 0);
    return true;
}

bool ConvertTesserineSlotToPluginSingle(PresetData& preset, uint32_t slot, bool keepName)
{
    const PresetDataId& id = preset.mId;
    if (slot == 0)
    {
        KLOG("preset", kLogInfo, "Cannot convert slot 0 (Not supported) - ", PresetData::ToDebugString(id));
        return false;
    }
    if (!IsTwoPartInstrument(id.mInstrumentId))
    {
        PD_LOCATED(kLogError, "ConvertTesserineSlotToPluginSingle", "Can convert ONLY tesserine - ",
                   PresetData::ToDebugString(id));
        return false;
    }
    if (id.mMode == 0 && slot != 1)
    {
        PD_LOCATED(kLogError, "ConvertTesserineSlotToPluginSingle", "Cannot convert slot ", slot,
                   " as the current slot is a Single - ", PresetData::ToDebugString(id));
        return false;
    }
    if (preset.mChildren.size() < slot)
    {
        PD_LOCATED(kLogError, "ConvertTesserineSlotToPluginSingle", "Trying to extract slot ", slot,
                   " to single when preset only has ", preset.mChildren.size(), " children - ",
                   PresetData::ToDebugString(id));
        return false;
    }
    const bool completeMulti = id.mMode == 1 && (id.mInstrumentId == 1 || id.mInstrumentId == 60) &&
                               id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0;
    const std::string keptName = keepName && !completeMulti ? id.mName : std::string();

    PresetDataId single = preset.mChildren.at(slot - 1);
    std::vector<PresetDataId> children =
        slot - 1 < preset.mChildGroups.size() ? preset.mChildGroups.at(slot - 1) : std::vector<PresetDataId>();
    preset.mId = std::move(single);
    preset.mChildren = std::move(children);
    preset.mChildGroups.resize(preset.mChildren.size());
    if (!keptName.empty())
        preset.mId.mName = keptName;
    MoveParameters(preset, SlotPrefix(slot), std::string(), slot == 2 ? -kHardwareMappingSlotOffset : 0);
    return true;
}

bool ReplaceTesserineSlotWithPluginSingle(PresetData& preset, const PresetData& source, uint32_t slot)
{
    if (slot == 0)
    {
        KLOG("preset", kLogInfo, "Cannot load a preset on slot 0 ", PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (slot > 2)
    {
        PD_LOCATED(kLogError, "ReplaceTesserineSlotWithPluginSingle",
                   "Cannot convert on slot bigger than 2 (tesserine slots nb)", PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (preset.mId.mInstrumentId != static_cast<int32_t>(kPresetPlayerInstrumentId))
    {
        PD_LOCATED(kLogError, "ReplaceTesserineSlotWithPluginSingle",
                   "Cannot replace a slot in a preset that is not an tesserine preset.",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (source.mId.mInstrumentId == static_cast<int32_t>(kPresetPlayerInstrumentId))
    {
        PD_LOCATED(kLogError, "ReplaceTesserineSlotWithPluginSingle",
                   "Must replace an tesserine slot with a single instrument preset data source.",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (preset.mId.mMode != 1)
    {
        PD_LOCATED(kLogError, "ReplaceTesserineSlotWithPluginSingle", "Tesserine presets must have eMode_Multi.",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (preset.mChildren.size() < 2)
        preset.mChildren.resize(2);
    if (preset.mChildGroups.size() < 2)
        preset.mChildGroups.resize(2);
    preset.mChildren.at(slot - 1) = source.mId;
    preset.mChildGroups.at(slot - 1) = source.mChildren;
    SetPartFields(preset.mId, slot, source.mId.mInstrumentId, source.mId.mVariationIdx);
    PD_LOCATED(kLogError, "ReplaceTesserineSlotWithPluginSingle", "VERSION_STRING not defined !");
    preset.mId.mInstrumentVersion = PresetPlayerVersionText();

    const std::string prefix = SlotPrefix(slot);
    std::vector<std::string> floatNames;
    std::vector<std::string> textNames;
    for (const auto& entry : preset.mValues)
        if (StartsWith(entry.first, prefix))
            floatNames.push_back(entry.first);
    for (const auto& entry : preset.mTextValues)
        if (StartsWith(entry.first, prefix))
            textNames.push_back(entry.first);
    preset.EraseParameters(floatNames, textNames);
    for (const auto& [name, value] : source.mValues)
        preset.mValues[prefix + name] = value;
    for (const auto& [name, text] : source.mTextValues)
        preset.mTextValues[prefix + name] = text;
    return true;
}

bool RemoveSlot(PresetData& preset, uint32_t slot)
{
    if (slot == 0)
    {
        PD_LOCATED(kLogError, "RemoveSlot", "This preset is a Single - cannot remove slot - ",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (!IsTwoPartInstrument(preset.mId.mInstrumentId))
    {
        PD_LOCATED(kLogError, "RemoveSlot", "Can remove slot ONLY on tesserine - ", PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (preset.mChildren.size() < slot)
    {
        PD_LOCATED(kLogError, "RemoveSlot", "Trying to remove slot ", slot, " when preset only has ",
                   preset.mChildren.size(), " children - ", PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (slot <= 2)
        SetPartFields(preset.mId, slot, 0, -1);
    preset.mChildren.at(slot - 1) = PresetDataId();
    if (slot - 1 < preset.mChildGroups.size())
        preset.mChildGroups.at(slot - 1).clear();
    const std::string prefix = SlotPrefix(slot);
    RenameParameters(
        preset,
        [&](const std::string& name, std::string& renamed) {
            renamed = name;
            return !StartsWith(name, prefix);
        },
        0);
    return true;
}

bool ConvertPresetChildXToChildY(PresetData& preset, int32_t from, int32_t to)
{
    if (from == to)
    {
        KLOG("preset", kLogInfo, "Do not convert when src and dest are identical");
        return false;
    }
    const int32_t instrument = preset.mId.mInstrumentId;
    if (GetChildPrefixAndName(0, instrument).first.empty() || from < -1 || to < -1)
    {
        PD_LOCATED(kLogError, "ConvertPresetChildXToChildY", "Cannot convert slot when no instrument specified - ",
                   PresetData::ToDebugString(preset.mId));
        return false;
    }
    MoveParameters(preset, GetChildPrefixAndName(static_cast<uint32_t>(from) + 1, instrument).first,
                   GetChildPrefixAndName(static_cast<uint32_t>(to) + 1, instrument).first, 0);
    return true;
}

std::pair<int32_t, int32_t> GetDefaultFxSelection(int32_t instrumentId)
{
    if (instrumentId == 0)
        return {0, 0};
    const std::string name = instrumentId > 0 ? GetInstrumentInfo(static_cast<uint32_t>(instrumentId)).mName : std::string();
    const auto& table = DefaultFxTable();
    const auto entry = table.find(name);
    return entry != table.end() ? entry->second : kDefaultFxSelection;
}

bool SetFxSelectorsFromChildren(PresetData& preset)
{
    if (preset.mId.mInstrumentId != static_cast<int32_t>(kPresetPlayerInstrumentId) || preset.mChildren.empty())
        return false;
    const auto [fx1, fx2] = GetDefaultFxSelection(preset.mChildren.front().mInstrumentId);
    preset.mValues[kFx1SelectorName] = static_cast<float>(fx1) * kFxSelectorStep;
    preset.mValues[kFx2SelectorName] = static_cast<float>(fx2) * kFxSelectorStep;
    return true;
}

int32_t GetSlotInstrumentId(const PresetData& preset, uint32_t slot)
{
    if (slot == 0)
        return preset.mId.mInstrumentId;
    if (slot <= preset.mChildren.size())
        return preset.mChildren[slot - 1].mInstrumentId;
    KLOG("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ", preset.mChildren.size(),
         " slots availables");
    return 0;
}

bool UpdateInstrumentPartsFromChildren(PresetData& preset)
{
    if (!IsTwoPartInstrument(preset.mId.mInstrumentId))
        return false;
    const auto variation = [&preset](uint32_t slot) {
        if (slot > preset.mChildren.size())
        {
            KLOG("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ", preset.mChildren.size(),
                 " slots availables");
            return -1;
        }
        return std::max(0, preset.mChildren[slot - 1].mVariationIdx);
    };
    PresetDataId& id = preset.mId;
    id.mInstrumentPart1 = GetSlotInstrumentId(preset, 1);
    id.mInstrumentPart2 = GetSlotInstrumentId(preset, 2);
    id.mInstrumentPart1VariationIdx = variation(1);
    id.mInstrumentPart2VariationIdx = variation(2);
    return true;
}
} // namespace Korvane::JuceKorvaneLib
