#include "Macros/MappingTypes.h"

#include <algorithm>
#include <cctype>

namespace Korvane::WrapperLib
{
std::size_t MappingEnvelope::CountX() const
{
    const int64_t points = std::max<int64_t>(0, std::min<int64_t>(filled - 1, nbPoints));
    return static_cast<std::size_t>(std::min<int64_t>(points, static_cast<int64_t>(kMaxPoints)));
}

std::size_t MappingEnvelope::CountY() const
{
    const int64_t points = std::max<int64_t>(0, std::min<int64_t>(filled - 1 - nbPoints, nbPoints));
    return static_cast<std::size_t>(std::min<int64_t>(points, static_cast<int64_t>(kMaxPoints)));
}

const MappingFamilyState* ParamMappingConfig::FindMacroFamilyState(int32_t macroIndex) const
{
    if (macroIndex < 0)
        return nullptr;
    const auto found = familyStates.find(MacroFamilyName(macroIndex));
    return found != familyStates.end() ? &found->second : nullptr;
}

bool ParamMappingConfig::FindMacroGroup(int32_t macroIndex, MappedParamGroup& group) const
{
    const MappingFamilyState* state = FindMacroFamilyState(macroIndex);
    if (state == nullptr)
        return false;
    group = {};
    for (uint32_t id : state->mappingParamIds)
        group.mappingParams.push_back(static_cast<int32_t>(id));
    for (uint32_t id : state->sourceIds)
        group.destinationParams.push_back(static_cast<int32_t>(id));
    group.minValueParams = state->minValueParamIds;
    group.maxValueParams = state->maxValueParamIds;
    for (const MappingEnvelope& envelope : state->envelopes)
    {
        MappedEnvelopeParams params;
        params.mFirstParam = envelope.stepsParamId;
        params.mXCount = static_cast<uint32_t>(envelope.CountX());
        for (std::size_t i = 0; i < params.mXCount; ++i)
            params.mXParams[i] = static_cast<int32_t>(envelope.xParamIds[i]);
        for (std::size_t i = 0; i < envelope.CountY(); ++i)
            params.mYParams[i] = static_cast<int32_t>(envelope.yParamIds[i]);
        group.envelopes.push_back(params);
    }
    return true;
}

bool ParamMappingConfig::FindMappableParam(const std::string& name, uint32_t& sourceId, int32_t forSlot,
                                           int32_t defaultSlot) const
{
    // The table is a hash map: take the smallest matching id so that the answer does not
    // depend on the hash order.
    bool found = false;
    for (const auto& [id, info] : mappableParams)
    {
        const int32_t entrySlot = info.slot < 0 ? defaultSlot : info.slot;
        if (info.name == name && entrySlot == forSlot && (!found || id < sourceId))
        {
            sourceId = id;
            found = true;
        }
    }
    return found;
}

void ParamMappingConfig::Clear()
{
    familyStates.clear();
    macroParamIds.clear();
    macroNameParamIds.clear();
    macroNames.clear();
    mappableParams.clear();
    mappingViews.clear();
    listenedIds.clear();
    mappingParams.clear();
    slotButtonHeld = false;
}

std::string MacroFamilyName(int32_t macroIndex)
{
    // The key holds at most 15 characters: a macro number of four digits or more cuts the suffix.
    constexpr std::size_t kKeyLength = 15;
    return ("Macro" + std::to_string(static_cast<int64_t>(macroIndex) + 1) + "_Mapped").substr(0, kKeyLength);
}

std::string StripTrailingDigits(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])) != 0)
        --end;
    return name.substr(0, end);
}
} // namespace Korvane::WrapperLib
