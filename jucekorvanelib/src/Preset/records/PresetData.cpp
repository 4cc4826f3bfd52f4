#include "Preset/records/PresetData.h"

#include <cmath>
#include <mutex>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::mutex gResolverMutex;
PresetData::InstrumentNameResolver gResolver;

std::string InstrumentName(int32_t id)
{
    if (id < 0 || id > 101)
        return {};
    std::lock_guard<std::mutex> lock(gResolverMutex);
    return gResolver ? gResolver(id) : std::string();
}
} // namespace

void PresetData::SetInstrumentNameResolver(InstrumentNameResolver resolver)
{
    std::lock_guard<std::mutex> lock(gResolverMutex);
    gResolver = std::move(resolver);
}

std::string PresetData::ToDebugString(const PresetDataId& id)
{
    std::string text = "p : " + id.mName + " sd : " + id.mSoundDesigner + " pk : " + id.mPackName + " i : "
        + InstrumentName(id.mInstrumentId) + " " + std::to_string(id.mVariationIdx) + " t : " + id.mType
        + " st : " + id.mSubtype + " m : " + (id.mMode == 0 ? "Single" : "Multi") + " c : [";
    for (const auto& [type, values] : id.mCharacteristics)
    {
        text += " [" + type + ", ";
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                text += ", ";
            text += values[i];
        }
        text += "] ";
    }
    text += "] (";
    text += id.mIsFactory ? "Factory" : "User";
    text += ")";
    return text;
}

std::string PresetData::ToDebugStringWithChildren(const PresetData& preset)
{
    std::string text = ToDebugString(preset.mId);
    for (const PresetDataId& child : preset.mChildren)
        text += "\n Single - " + ToDebugString(child);
    return text;
}

void PresetData::ZeroNonFiniteValues()
{
    for (auto& entry : mValues)
        if (!std::isfinite(entry.second))
            entry.second = 0.0f;
}
} // namespace Korvane::JuceKorvaneLib
