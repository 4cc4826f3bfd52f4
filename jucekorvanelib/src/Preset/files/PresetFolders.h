#pragma once
// The folders of the user's presets.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Name of the preset database file inside the presets root.
constexpr const char* kPresetDatabaseFileName = "db.db3";

/// The presets root: a "preset" folder beside the resources folder when there is one (a
/// portable installation), else the maker's "Presets" folder in the user's data folder
/// ($XDG_DATA_HOME/Korvane/Presets, else ~/.local/share/Korvane/Presets), created with its
/// missing parents when it does not exist. Logs "[CONF] Presets located on " and the folder on
/// every call; empty (and logged) when it cannot be created. Any thread.
std::string GetPresetsRootFolder();
/// Why the last GetPresetsRootFolder of the process could not make the user's presets root:
/// the folder and the system's reason ("Read-only file system"); both empty after one that
/// could.
struct PresetsRootFailure
{
    std::string folder;
    std::string reason;
};
PresetsRootFailure GetPresetsRootFailure();

/// The file of the user's default preset: beside the resources folder, "tmp/defaultpreset",
/// `suffix` (only when this product is an effect with variations) and ".pref". Neither tested
/// nor created.
std::string GetDefaultPresetPrefPath(const std::string& suffix);

/// The preset player's version text that its presets are stamped with.
constexpr const char* kPresetPlayerVersionText = "3.1.1.1188";
struct PresetDataId;
/// For the preset player (60) only: a factory preset without a first version gets this
/// version's text there, and with `setLast` the last version gets it too.
void StampPresetPlayerVersion(int32_t instrumentId, PresetDataId& id, bool setLast);

} // namespace Korvane::JuceKorvaneLib
