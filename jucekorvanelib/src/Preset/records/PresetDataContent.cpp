// Whole-record operations on presets: the skeleton a save starts from, content comparison, the
// usage-event description of an identity, and the clean-ups of macro parameters.
#include "Preset/records/PresetData.h"

#include "Preset/vocabulary/InstrumentNames.h"

#include <CLog.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace
{
#define PD_CONTENT_LOG(level, operation, ...) \
    KLOG("preset", level, "PresetData:", __LINE__, " [", operation, "] ", __VA_ARGS__)

constexpr int kMacroCount = 4;
constexpr int kMappingsPerMacro = 36;
constexpr int kEnvelopePoints = 32;
constexpr int kMappingManagerEntries = 20;
constexpr std::array<const char*, kMacroCount> kDefaultMacroNames {"Brightness", "Timbre", "Time", "Movement"};

/// The target a mapping text names: its 4 bytes as a little-endian signed integer; -1 (no
/// target) for a text of any other length.
int32_t MappingTarget(const std::string& text)
{
    if (text.size() != 4)
        return -1;
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    int32_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// Appends the floats and the text of mapping `j` of a macro whose names begin with `macro`
/// (the child prefix, "Macro" and the macro number).
void ListMapping(const std::string& macro, int j, std::vector<std::string>& floats, std::vector<std::string>& texts)
{
    const std::string index = std::to_string(j);
    texts.push_back(macro + "_Mapped" + index);
    for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
        floats.push_back(macro + field + index);
    const std::string envelope = macro + "_Env" + index;
    floats.push_back(envelope + "_LastActivePointIndex");
    for (int k = 1; k <= kEnvelopePoints; ++k)
    {
        floats.push_back(envelope + "_PointX" + std::to_string(k));
        floats.push_back(envelope + "_PointY" + std::to_string(k));
    }
}

/// Whether a float is absent or holds exactly `expected`.
bool AbsentOrEqual(const std::map<std::string, float>& values, const std::string& name, float expected)
{
    const auto it = values.find(name);
    return it == values.end() || it->second == expected;
}
} // namespace

PresetData PresetData::CopyWithIdInSlot(const PresetDataId& id, const PresetData& source, unsigned slot,
                                        unsigned instrumentId)
{
    PresetData result;
    result.mId = source.mId;
    result.mChildren = source.mChildren;
    result.mChildGroups = source.mChildGroups;
    if (slot != 0)
    {
        if (source.mId.mMode == 0)
        {
            result.mId = id;
            result.mId.mInstrumentId = 60;
            result.mId.mMode = 0;
        }
        result.mChildren.at(slot - 1) = id;
    }
    else
    {
        result.mId = id;
        const auto instrument = static_cast<int32_t>(instrumentId);
        result.mId.mInstrumentId = instrument;
        std::size_t count = 0;
        if (instrumentId <= 60)
        {
            if (instrument == 1 || instrument == 7 || instrument == 50 || instrument == 60)
                count = 2;
            else if (instrument == 13)
                count = 12;
            else if (instrument == 26)
            {
                result.mId.mMode = 1;
                count = 10;
            }
        }
        if (count != 0 && result.mId.mMode == 1)
        {
            result.mChildren.resize(count);
            if (instrument != 60)
                for (PresetDataId& child : result.mChildren)
                {
                    child.mMode = 0;
                    child.mInstrumentId = instrument;
                }
        }
    }
    result.mId.mRuntimeFlag1 = false;
    result.mId.mRuntimeFlag2 = false;
    return result;
}

bool PresetData::IsSameContent(const PresetData& a, const PresetData& b)
{
    if (a.mId != b.mId || a.mValues.size() != b.mValues.size())
        return false;
    for (auto x = a.mValues.begin(), y = b.mValues.begin(); x != a.mValues.end(); ++x, ++y)
    {
        if (x->first != y->first
            || !(std::fabs(static_cast<double>(x->second) - static_cast<double>(y->second)) < 0.00001))
        {
            KLOG("preset", kLogInfo, "Preset are different ", x->first, " : ", x->second, " =/= ", y->first, " : ",
                 y->second);
            return false;
        }
    }
    if (a.mTextValues != b.mTextValues || a.mChildren != b.mChildren)
        return false;
    return a.mChildGroups == b.mChildGroups;
}

nlohmann::json PresetDataId::ToEventJson(const PresetDataId& id, bool modified)
{
    nlohmann::json event = nlohmann::json::object();
    event["path"] = GetPresetFolderPath(id);
    if (!id.mIsFactory)
    {
        event["preset_name"] = id.mName;
        event["type_name"] = id.mType;
        event["instrument_name"] = GetInstrumentBaseName(static_cast<uint32_t>(id.mInstrumentId));
    }
    if (modified)
        event["preset_modified"] = "1";
    return event;
}

bool PresetData::RemoveMacrosParameters(uint32_t child, bool onlyUnmapped, uint32_t macroIndex, bool singleMacro)
{
    const std::string prefix = child == 0 ? std::string() : GetChildPrefixAndName(child, mId.mInstrumentId).first;
    if (singleMacro && macroIndex > 3)
    {
        PD_CONTENT_LOG(kLogError, "RemoveMacrosParameters", "Cannot remove macro at index ", macroIndex);
        return false;
    }
    std::vector<std::string> floats;
    std::vector<std::string> texts;
    const int first = singleMacro ? static_cast<int>(macroIndex) + 1 : 1;
    const int last = singleMacro ? first : kMacroCount;
    for (int n = first; n <= last; ++n)
    {
        const std::string number = std::to_string(n);
        if (!onlyUnmapped)
        {
            floats.push_back(prefix + "__Macro" + number);
            texts.push_back(prefix + "__Macro" + number + "_Name");
        }
        const std::string macro = prefix + "Macro" + number;
        for (int j = 1; j <= kMappingsPerMacro; ++j)
        {
            if (onlyUnmapped)
            {
                const auto mapped = mTextValues.find(macro + "_Mapped" + std::to_string(j));
                if (mapped != mTextValues.end() && MappingTarget(mapped->second) != -1)
                    continue;
            }
            ListMapping(macro, j, floats, texts);
        }
    }
    if (!onlyUnmapped && !singleMacro)
        for (int i = 0; i < kMappingManagerEntries; ++i)
        {
            texts.push_back(prefix + "__HW_Mapped__" + std::to_string(i));
            texts.push_back(prefix + "__Mapped__" + std::to_string(i));
        }
    return EraseParameters(floats, texts);
}

bool PresetData::SetDefaultMacroNames(uint32_t macroIndex, bool singleMacro)
{
    for (uint32_t m = 0; m < kDefaultMacroNames.size(); ++m)
        if (!singleMacro || m == macroIndex)
            mTextValues["__Macro" + std::to_string(m + 1) + "_Name"] = kDefaultMacroNames[m];
    return true;
}

bool PresetData::NormalizeMacroRanges()
{
    bool changed = NormalizeChildMacroRanges(0);
    if (mId.mInstrumentId == 60)
    {
        changed = NormalizeChildMacroRanges(1) || changed;
        changed = NormalizeChildMacroRanges(2) || changed;
    }
    return changed;
}

bool PresetData::NormalizeChildMacroRanges(uint32_t child)
{
    const std::string prefix = child == 0 ? std::string() : GetChildPrefixAndName(child, 60).first;
    bool changed = false;
    for (int n = 1; n <= kMacroCount; ++n)
    {
        const std::string macro = prefix + "Macro" + std::to_string(n);
        int mappings = 0;
        int lastMapping = 1;
        for (int j = 1; j <= kMappingsPerMacro; ++j)
            if (mTextValues.count(macro + "_Mapped" + std::to_string(j)) != 0)
            {
                ++mappings;
                lastMapping = j;
            }
        if (mappings > 1)
            continue;
        const std::string index = std::to_string(lastMapping);
        const std::string envelope = macro + "_Env" + index;
        if (!AbsentOrEqual(mValues, envelope + "_PointX1", 0.0f) || !AbsentOrEqual(mValues, envelope + "_PointX2", 1.0f)
            || !AbsentOrEqual(mValues, envelope + "_PointY1", 0.0f) || !AbsentOrEqual(mValues, envelope + "_PointY2", 1.0f))
            continue;
        // The macro's value is the parameter the mapping manager reads ("__Macro<n>").
        const std::string valueName = prefix + "__Macro" + std::to_string(n);
        const auto valueIt = mValues.find(valueName);
        const float v = valueIt != mValues.end() ? valueIt->second : 0.5f;
        const auto minIt = mValues.find(macro + "_MinValue" + index);
        const auto maxIt = mValues.find(macro + "_MaxValue" + index);
        const float lo = minIt != mValues.end() ? minIt->second : 0.0f;
        const float hi = maxIt != mValues.end() ? maxIt->second : 1.0f;
        if (!(lo < 0.0f || std::isnan(lo) || hi > 1.0f))
            continue;
        if (minIt != mValues.end())
            minIt->second = 0.0f;
        if (maxIt != mValues.end())
            maxIt->second = 1.0f;
        // A range that starts at NaN is taken from 0: the macro never gets a NaN value.
        const float from = std::isnan(lo) ? 0.0f : lo;
        mValues[valueName] = (hi - from) * v + from;
        changed = true;
    }
    return changed;
}
} // namespace Korvane::JuceKorvaneLib
