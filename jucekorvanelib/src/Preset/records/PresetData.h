#pragma once
// One preset in memory: parameter values and text values by name, its identity and, for a multi
// preset, the identities of its parts.

#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"
#include "Preset/records/PresetDataId.h"

#include <filesystem>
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

    // ----- Export and import bundles (ZIP files carrying presets, their additional files and
    // the image of their pack to another installation) -----

    /// Success and, on failure, the reason.
    using ExportResult = std::pair<bool, std::string>;
    /// Adds the files that travel with a preset being exported.
    using CollectFilesCallback = std::function<void(PresetData&, std::vector<FileToExport>&)>;
    /// Rewrites the paths of an imported preset's files to where they are to be written
    /// (absolute), and the preset to name them there.
    using PlaceFilesCallback = std::function<void(PresetData&, std::vector<FileToImport>&)>;

    /// Writes an export bundle: one entry per preset, "<instrument>/User/<pack>/<name>", holding
    /// its archive and its files, then the image of the first preset's pack when there is one.
    /// Factory presets travel as user presets that remember their origin; the first preset of a
    /// duplicate entry name wins. The file replaces any file at `path` only once it is complete.
    /// Exceptions of the archive writer and of `collect` pass to the caller.
    static ExportResult Export(const std::filesystem::path& path, std::vector<PresetData> presets,
                               const CollectFilesCallback& collect = {});
    /// Reads an export bundle: the presets it carries are appended to `presets` (in entry name
    /// order), those whose files could not be written go to `refused`, and the pack image is
    /// left as "__Bank_Image" in the pack image folder. A file is written only where `place`
    /// put it (an absolute path without ".."), never where the bundle alone names it. A pack or
    /// preset name that is not a plain name drops its preset. False when the path is no regular
    /// file or an entry did not read. A file that is not a ZIP archive, or a damaged one, throws
    /// CException before anything is written.
    static bool Import(const std::filesystem::path& path, std::vector<PresetData>& presets,
                       std::vector<PresetDataId>& refused, const PlaceFilesCallback& place = {});

    /// The record a save starts from: the source's id, children and groups without values,
    /// with `id` placed on the record (slot 0, as a preset of `instrumentId`, its children made
    /// to the instrument's count when multi) or on child slot-1 (a single source becomes a
    /// preset-player preset). std::out_of_range for a slot past the children.
    static PresetData CopyWithIdInSlot(const PresetDataId& id, const PresetData& source, unsigned slot,
                                       unsigned instrumentId);
    /// Whether two records hold the same preset: equal ids, values within 0.00001 (the first
    /// difference logged at info level), equal texts, children and groups.
    static bool IsSameContent(const PresetData& a, const PresetData& b);

    // ----- Macro clean-ups of the sound-design tools -----
    /// Erases the macro parameters of a child (0: the preset's own): all four macros, or only
    /// `macroIndex` (0..3) with `singleMacro`; with `onlyUnmapped` the macro values, names and
    /// mappings that name a target stay. Without either flag the mapping manager's entries go
    /// too. True when anything was erased; false (logged) for a single macro index above 3.
    bool RemoveMacrosParameters(uint32_t child, bool onlyUnmapped, uint32_t macroIndex, bool singleMacro);
    /// Names the macros "Brightness", "Timbre", "Time", "Movement" (all, or `macroIndex`).
    /// Always true.
    bool SetDefaultMacroNames(uint32_t macroIndex, bool singleMacro);
    /// NormalizeChildMacroRanges of the preset, and of both parts for the preset player (60).
    bool NormalizeMacroRanges();
    /// A macro with at most one mapping, a default envelope and a range leaving 0..1 gets the
    /// range 0..1 and the value that keeps its mapped result. True when any macro changed.
    bool NormalizeChildMacroRanges(uint32_t child);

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

/// Whether the instrument is one of the preset player's two-part multis (1, 50, 60).
constexpr bool IsTwoPartInstrument(int32_t instrumentId)
{
    return instrumentId == 1 || instrumentId == 50 || instrumentId == 60;
}

/// The parameter-name prefix and display name of child `index` of a preset of `instrumentId`:
/// "_Slot<i>_" / "Part <i>" for the preset-player multis (1, 50, 60; nothing for index 0),
/// "Patch<i>_" / "Patch <i+1>" for 4, "PROG<i>_" / "Upper" or "Lower" for 7, "Voice<i>_" /
/// "Voice <i+1>" for 13 and 26, nothing for any other instrument.
std::pair<std::string, std::string> GetChildPrefixAndName(uint32_t index, int32_t instrumentId);
} // namespace Korvane::JuceKorvaneLib
