#pragma once
// Preset files in the library: one archived preset per file, at
// <root>/<"Factory" or "User">/<pack>/<preset name>.

#include "Preset/PresetData.h"

#include <filesystem>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Writes the preset's archive to `path` (its folders made as needed) through a temporary file
/// renamed into place, then reads it back: true when the file holds the same preset. Saving
/// refreshes the record as archiving does (non-finite values become 0).
bool WritePresetFile(const std::filesystem::path& path, PresetData& preset);
/// Writes the preset below `root` where its pack and name say; false (logged) when either is
/// empty.
bool SaveToFile(PresetData& preset, const std::string& root);
} // namespace Korvane::JuceKorvaneLib
