#pragma once
// Names of instruments as preset folders, menus and the preset database show them, built from the
// instrument table.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The instrument's folder and menu name: empty for id 0 and ids without a row; otherwise the
/// row's name and suffix, followed, when `withVersion` is set and the row's version is 2 or more,
/// by the version in decimal. The ids whose names never carry a version (this synthesizer and
/// the preset player among them) never get one.
std::string GetInstrumentName(uint32_t instrumentId, bool withVersion);

struct InstrumentInfo;
/// The rule of GetInstrumentName applied to a given row of the id.
std::string ComposeInstrumentName(const InstrumentInfo& row, uint32_t instrumentId, bool withVersion);

/// The row's display name alone; empty for ids without a row.
std::string GetInstrumentBaseName(uint32_t instrumentId);

struct PresetDataId;
/// Where a preset lies below `root`: root, "Factory" (with `factory`) or "User", the pack name,
/// the preset name, joined with one "/" between them (an empty root gives a relative path).
std::string GetPresetPackPath(const PresetDataId& id, const std::string& root, bool factory);
/// The preset's path below the presets root: its instrument's folder name (with the version)
/// followed by GetPresetPackPath with the id's own factory flag.
std::string GetPresetFolderPath(const PresetDataId& id);

} // namespace Korvane::JuceKorvaneLib
