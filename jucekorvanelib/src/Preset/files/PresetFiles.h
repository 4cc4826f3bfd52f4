#pragma once
// Preset files in the library: one archived preset per file, at
// <root>/<instrument folder>/<"Factory" or "User">/<pack>/<preset name>, and the side files
// that keep the liked flag of factory presets.

#include "Preset/records/PresetData.h"

#include <filesystem>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Flags of the preset file readers.
enum PresetReadFlags : int
{
    /// The stored name and pack follow the file's name and folder.
    kCheckAgainstFileSystem = 1,
    /// The preset is migrated (ReadPresetFile) or its type completed (ReadPresetId).
    kUpgradeOnRead = 2
};

/// Reads a preset file. False (logged) when the file is missing or does not read; `out` may
/// then be partly filled.
bool ReadPresetFile(const std::string& path, PresetData& out, int flags);
/// Whether a newer release of the plug-in wrote the preset these bytes archive: in a newer form
/// of the archive or of its records, or for a newer version of its instrument or of one of its
/// parts. Such a preset cannot be read whole here, nor written back without losing what this
/// version does not know of it. False for bytes that are no preset at all.
bool IsPresetFromNewerRelease(const std::string& bytes);
/// Whether a newer release wrote the preset read with that highest record version (what
/// ReadPresetDataFromString answers): in a newer form of its records (whose additions reading
/// drops) or for a newer version of its instrument or of one of its parts. Such a preset is never
/// written back: what this version does not know of it would be lost.
bool IsFromNewerRelease(const PresetData& preset, unsigned int recordVersion);
/// Reads only the identity of a preset file.
bool ReadPresetId(const std::string& path, PresetDataId& out, int flags);
/// Writes the preset's archive to `path` (its folders made as needed) through a temporary file
/// renamed into place, then reads it back: true when the file holds the same preset. Saving
/// refreshes the record as archiving does (non-finite values become 0).
bool WritePresetFile(const std::filesystem::path& path, PresetData& preset);
/// Writes the preset below `root` where its pack and name say; false (logged) when either is
/// empty or is no plain name (see IsPresetPathComponent).
bool SaveToFile(PresetData& preset, const std::string& root);
/// Writes the preset to `path`; false (logged) when the preset has no name or pack, or the
/// path is empty.
bool SaveToFileFromFullPath(PresetData& preset, const std::string& path);
/// Whether the file at `path` is a preset of the user's library: it lies in a pack folder of
/// "User" and the id is no playlist preset. Such a file is the user's, also when it was copied
/// there from a factory file and carries the factory mark.
bool IsUserLibraryFile(const std::string& path, const PresetDataId& id);
/// Makes the id's name the file's name and its pack the folder's name (a playlist preset keeps
/// its pack). The file is rewritten to match, through a temporary file; a file that cannot be
/// rewritten (a read-only factory file) or that a newer release wrote (a newer form of the
/// records, a newer version of the instrument) keeps its content, and the read goes on.
void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id);
/// The side file of a factory preset file:
/// <root>/FactoryEdit/<instrument>/<factory folder>/<pack>/<name>.info ("Vintage Factory"
/// packs use "Factory").
std::filesystem::path GetFactoryModifiedPath(const std::filesystem::path& presetPath);
/// Takes the liked flag from the preset's side file when there is one.
void ReadFactoryModified(const std::string& path, PresetDataId& id);
/// Writes the liked flag into the preset's side file. Filesystem errors are raised.
bool WriteFactoryModified(const std::string& path, const PresetDataId& id);
/// Whether a pack or preset name can be one component of a path: not empty, no separator,
/// not "." or "..".
bool IsPresetPathComponent(const std::string& name);
/// Whether `path` lies below the folder `root` (both made absolute and normal first).
bool IsPathBelow(const std::filesystem::path& path, const std::filesystem::path& root);
} // namespace Korvane::JuceKorvaneLib
