#pragma once
// One preset in memory: parameter values and text values by name, its identity and, for a multi
// preset, the identities of its parts.

#include "Preset/PresetDataId.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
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

    /// Migrates slot `slot` of the record (0: the preset itself, n: child n-1) from the version
    /// it was saved with: renamed, rescaled and renumbered parameters of older releases and the
    /// fixed repairs of factory content. Version strings stay as they are, so a record migrated
    /// again is changed again. Throws std::out_of_range for a slot past the children, before any
    /// change. Always true otherwise.
    bool UpgradeFromVersion(int32_t slot);
    /// The taxonomy of the id, slot 0's migration, the taxonomy of every child, then each child
    /// slot's migration. Always true.
    bool UpgradeWithChildren();
    /// The fixed repairs of factory content for a slot of instrument `slotInstrument`; nothing
    /// unless the preset is a factory preset.
    void RepairFactoryContent(int32_t slotInstrument);
    /// Erases the listed float and text parameters (absent ones are skipped); true when anything
    /// was erased.
    bool EraseParameters(const std::vector<std::string>& floatNames, const std::vector<std::string>& textNames);

    std::map<std::string, float> mValues;
    std::map<std::string, std::string> mTextValues;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mChildGroups;
};

/// The parameter-name prefix and display name of child `index` of a preset of `instrumentId`:
/// "_Slot<i>_" / "Part <i>" for the preset-player multis (1, 50, 60; nothing for index 0),
/// "Patch<i>_" / "Patch <i+1>" for 4, "PROG<i>_" / "Upper" or "Lower" for 7, "Voice<i>_" /
/// "Voice <i+1>" for 13 and 26, nothing for any other instrument.
std::pair<std::string, std::string> GetChildPrefixAndName(uint32_t index, int32_t instrumentId);
} // namespace Korvane::JuceKorvaneLib
