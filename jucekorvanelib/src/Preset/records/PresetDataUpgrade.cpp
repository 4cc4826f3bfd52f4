// Migration of preset contents saved by older releases of an instrument.

#include "Preset/records/PresetData.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
constexpr uint32_t kInternalBit = 0x80000000u;

/// Versions compare as byte strings, like the releases always named them.
bool AtMost(const std::string& version, const char* threshold) { return version.compare(threshold) <= 0; }
bool Below(const std::string& version, const char* threshold) { return version.compare(threshold) < 0; }

/// A mapping target is the little-endian 32-bit id in the first 4 bytes of a text.
bool ReadTarget(const std::string& text, uint32_t& target)
{
    if (text.size() < 4) // not a mapping target: left alone
        return false;
    target = 0;
    for (int i = 3; i >= 0; --i)
        target = (target << 8) | static_cast<uint8_t>(text[static_cast<std::size_t>(i)]);
    return true;
}

std::string TargetText(uint32_t target)
{
    std::string text(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>((target >> (8 * i)) & 0xFF);
    return text;
}

/// The record with the slot prefix that the macro-target operations work on.
struct MacroContext
{
    PresetData& mPreset;
    const std::string& mPrefix;
    std::string EntryName(const char* macro, int i) const
    {
        return mPrefix + macro + "_Mapped" + std::to_string(i);
    }
};

void RemapMacroTargets(const MacroContext& context, const char* macro, const std::vector<uint32_t>& ids, uint32_t base)
{
    for (int i = 1; i <= 36; ++i)
    {
        const auto entry = context.mPreset.mTextValues.find(context.EntryName(macro, i));
        uint32_t target = 0;
        if (entry == context.mPreset.mTextValues.end() || !ReadTarget(entry->second, target) || target == kNoTarget)
            continue;
        for (uint32_t id : ids)
            if (target == (id | kInternalBit))
            {
                entry->second = TargetText((base + id - ids.front()) | kInternalBit);
                break;
            }
    }
}

void ShiftMacroTargets(const MacroContext& context, const char* macro, const std::vector<uint32_t>& thresholds,
                       const std::vector<uint32_t>& increments)
{
    if (thresholds.size() != increments.size())
        return;
    for (int i = 1; i <= 36; ++i)
    {
        const auto entry = context.mPreset.mTextValues.find(context.EntryName(macro, i));
        uint32_t target = 0;
        if (entry == context.mPreset.mTextValues.end() || !ReadTarget(entry->second, target) || target == kNoTarget)
            continue;
        uint32_t shifted = target;
        for (std::size_t j = 0; j < thresholds.size(); ++j)
            if (shifted >= thresholds[j])
                shifted += increments[j];
        if (shifted != target)
            entry->second = TargetText(shifted);
    }
}

float DepthCurve(float v)
{
    const float b = v <= 0.5f ? std::exp(7.0f * v - 3.5f) * 0.51556885f - 0.015568852f
                              : -std::exp(3.5f - 7.0f * v) * 0.51556885f + 1.0155689f;
    return std::log(1.0f + 664.14166f * b) * 0.15384616f;
}

bool IsWhole(float v) { return std::isfinite(v) && std::floor(v) == v; }

struct TargetConversion
{
    int32_t mInstrument;
    const char* mThreshold;
    uint32_t mLow;
    uint32_t mHigh;
};
} // namespace

std::pair<std::string, std::string> GetChildPrefixAndName(uint32_t index, int32_t instrumentId)
{
    const std::string i = std::to_string(index);
    switch (instrumentId)
    {
    case 1:
    case 50:
    case 60:
        return index == 0 ? std::make_pair(std::string(), std::string())
                          : std::make_pair("_Slot" + i + "_", "Part " + i);
    case 4:
        return {"Patch" + i + "_", "Patch " + std::to_string(index + 1)};
    case 7:
        return {"PROG" + i + "_", index == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + i + "_", "Voice " + std::to_string(index + 1)};
    default:
        return {};
    }
}

bool PresetData::EraseParameters(const std::vector<std::string>& floatNames, const std::vector<std::string>& textNames)
{
    bool erased = false;
    for (const std::string& name : floatNames)
        erased = mValues.erase(name) != 0 || erased;
    for (const std::string& name : textNames)
        erased = mTextValues.erase(name) != 0 || erased;
    return erased;
}

bool PresetData::UpgradeWithChildren()
{
    mId.FillTypeAndSubtypeV2();
    UpgradeFromVersion(0);
    for (PresetDataId& child : mChildren)
        child.FillTypeAndSubtypeV2();
    for (std::size_t i = 1; i <= mChildren.size(); ++i)
        UpgradeFromVersion(static_cast<int32_t>(i));
    return true;
}

bool PresetData::UpgradeFromVersion(int32_t slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) > mChildren.size())
        throw std::out_of_range("PresetData::UpgradeFromVersion: no child slot " + std::to_string(slot));
    const int32_t instrument = slot == 0 ? mId.mInstrumentId : mChildren[static_cast<std::size_t>(slot) - 1].mInstrumentId;
    const std::string slotVersion =
        slot == 0 ? mId.mInstrumentVersion : mChildren[static_cast<std::size_t>(slot) - 1].mInstrumentVersion;
    const std::string prefix = slot == 0 ? std::string() : GetChildPrefixAndName(static_cast<uint32_t>(slot), 60).first;
    const std::string& version = mId.mInstrumentVersion;
    const int32_t ownInstrument = mId.mInstrumentId;

    if (instrument == 25)
    {
        // Algorithms went from a 32-step to a 31-step scale.
        float& value = mValues[prefix + "Algorithm"];
        const float x = value;
        constexpr float kStep = 0.032258064f;
        // A whole step count is its own integer part.
        if (IsWhole(32.0f * x))
            value = (32.0f * x) * kStep;
        if (IsWhole(31.0f * x))
            value = (31.0f * x) * kStep;
    }
    else if (instrument == 51)
    {
        if (AtMost(version, "0.90.1.B"))
            for (const char* name : {"FX1_Compressor_InputGain", "FX2_Compressor_InputGain", "FX3_Compressor_InputGain"})
            {
                float& v = mValues[name];
                v = std::min(std::max(2.0f * v - 0.5f, 0.0f), 1.0f);
            }
        if (AtMost(version, "0.90.5.B"))
        {
            float& depth = mValues["Vibrato_Depth"];
            depth = DepthCurve(depth);
        }
    }

    if ((ownInstrument == 60 || ownInstrument == 1) && Below(version, "4.90.0"))
        for (int m = 1; m <= 4; ++m)
        {
            const std::string macro = "Macro" + std::to_string(m);
            if (const auto it = mValues.find(macro); it != mValues.end())
            {
                const float value = it->second;
                mValues.erase(it);
                mValues["__" + macro] = value;
            }
            if (const auto it = mTextValues.find(macro + "_Name"); it != mTextValues.end())
            {
                std::string text = std::move(it->second);
                mTextValues.erase(it);
                mTextValues["__" + macro + "_Name"] = std::move(text);
            }
        }

    if (slot == 0 && ownInstrument == 60 && mId.mMode == 1 && (mId.mInstrumentPart1 == 0 || mId.mInstrumentPart2 == 0))
    {
        KLOG("common", kLogNotice, "Remove macros on slot 0 on tesserine single preset");
        std::vector<std::string> names;
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 36; ++j)
                names.push_back("Macro" + std::to_string(i) + "_Mapped" + std::to_string(j));
        EraseParameters({}, names);
    }

    RepairFactoryContent(instrument);

    static const TargetConversion kConversions[] = {
        {38, "2.1.1.B", 369, 386},
        {4, "3.5.1.B", 1004, 1009},
        {11, "2.5.1.B", 108, 132},
        {27, "1.5.1.B", 254, 256},
    };
    if (!mId.mIsFactory)
        for (const TargetConversion& row : kConversions)
        {
            if (row.mInstrument != ownInstrument || !AtMost(version, row.mThreshold))
                continue;
            for (auto& [name, text] : mTextValues)
            {
                uint32_t target = 0;
                if (name.size() < 10 || name.compare(0, 10, "__Mapped__") != 0 || !ReadTarget(text, target))
                    continue;
                if (target != kNoTarget && target >= row.mLow && target <= row.mHigh)
                    text = TargetText((target - row.mLow) | kInternalBit);
            }
        }

    const MacroContext context {*this, prefix};
    if (instrument == 25 && AtMost(slotVersion, "1.8.0.B"))
        RemapMacroTargets(context, "Macro1", {11390}, 0);
    else if (instrument == 36 && AtMost(slotVersion, "1.4.0.B"))
        RemapMacroTargets(context, "Macro4", {11030, 11031, 11032, 11033}, 20);
    else if (instrument == 15 && AtMost(slotVersion, "2.8.0.B"))
        RemapMacroTargets(context, "Macro3", {10514}, 0);
    else if (instrument == 35 && AtMost(slotVersion, "1.4.0.B"))
    {
        std::vector<uint32_t> ids;
        for (uint32_t k = 0; k < 24; ++k)
            ids.push_back(10448 + 18 * k);
        RemapMacroTargets(context, "Macro3", ids, 6);
    }
    else if (instrument == 52 && AtMost(slotVersion, "1.1.1.B"))
    {
        RemapMacroTargets(context, "Macro1", {10566, 10567, 10579}, 0);
        std::vector<uint32_t> ids;
        for (uint32_t g = 0; g < 12; ++g)
            for (uint32_t d = 0; d < 3; ++d)
                ids.push_back(10444 + 9 * g + d);
        RemapMacroTargets(context, "Macro4", ids, 22);
    }
    else if (instrument == 75 && AtMost(slotVersion, "0.90.1.2234"))
    {
        for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
            ShiftMacroTargets(context, macro, {91}, {5});
    }
    else if (instrument == 68 && AtMost(slotVersion, "0.90.0.B"))
    {
        for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
            ShiftMacroTargets(context, macro, {92, 136, 269, 402}, {2, 1, 1, 1});
    }

    if (ownInstrument == 60 && mId.mMode == 1 && !Below(slotVersion, "5.4.1.B") && AtMost(slotVersion, "5.4.3.B"))
        for (const auto& [selectorName, dryWetName] :
             {std::make_pair("FX1_SELECTOR", "FX1_Dry_Wet"), std::make_pair("FX2_SELECTOR", "FX2_Dry_Wet")})
        {
            const auto selector = mValues.find(selectorName);
            const auto dryWet = mValues.find(dryWetName);
            if (selector == mValues.end() || dryWet == mValues.end())
                continue;
            const float scaled = selector->second * 13.0f;
            if (!std::isfinite(scaled))
                continue;
            const int32_t index = static_cast<int32_t>(std::clamp(scaled, 0.0f, 12.0f));
            if (index == 9)
                dryWet->second = std::min(2.0f * dryWet->second, 1.0f);
        }
    return true;
}
} // namespace Korvane::JuceKorvaneLib
