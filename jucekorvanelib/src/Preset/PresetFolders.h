#pragma once
// The folders of the user's presets.

#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Name of the preset database file inside the presets root.
constexpr const char* kPresetDatabaseFileName = "db.db3";

/// The presets root: the maker's "Presets" folder in the user's data folder
/// ($XDG_DATA_HOME/Korvane/Presets, else ~/.local/share/Korvane/Presets), created with its missing
/// parents when it does not exist. Logs "[CONF] Presets located on " and the folder on every
/// call; empty (and logged) when it cannot be created. Any thread.
std::string GetPresetsRootFolder();

} // namespace Korvane::JuceKorvaneLib
