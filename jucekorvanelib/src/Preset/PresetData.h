#pragma once
// One preset in memory: parameter values and text values by name, its identity and, for a multi
// preset, the identities of its parts.

#include "Preset/PresetDataId.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// A preset record. Plain value type; the archive form is in PresetArchive.h.
class PresetData
{
public:
    /// Resolves an instrument id to its display name for debug texts (set by the instrument table).
    using InstrumentNameResolver = std::function<std::string(int32_t instrumentId)>;
    static void SetInstrumentNameResolver(InstrumentNameResolver resolver);

    /// One log line describing an identity: "p : name sd : designer pk : pack i : ...".
    static std::string ToDebugString(const PresetDataId& id);
    /// The debug text of the id followed by "\n Single - " and the debug text of each child.
    static std::string ToDebugStringWithChildren(const PresetData& preset);

    /// Sets every NaN or infinite value to 0 (done before the values are archived).
    void ZeroNonFiniteValues();

    std::map<std::string, float> mValues;
    std::map<std::string, std::string> mTextValues;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mChildGroups;
};
} // namespace Korvane::JuceKorvaneLib
