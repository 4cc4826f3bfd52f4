#pragma once
// Fixed names of the preset library: the separators of metadata list values, the folder names
// below the library root, the two preset roots, the factory pack names and the factory packs of
// each instrument. (The metadata keys are PresetMetadataKeys, PresetDataId.h.) Process-wide
// constants, readable from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace PresetMetadataSeparators
{
inline constexpr const char* kList = ";";
inline constexpr const char* kItem = ",";
inline constexpr const char* kPair = "|";
} // namespace PresetMetadataSeparators

namespace PresetFolderNames
{
/// Root of the factory presets: library root / "Factory" or "User" / pack / preset.
inline constexpr const char* kFactory = "Factory";
inline constexpr const char* kUser = "User";
/// The side files of edited factory presets, mirroring the factory pack paths.
inline constexpr const char* kFactoryEdit = "FactoryEdit";
/// The shared folder; the tag files lie in its sub-folder "Tags".
inline constexpr const char* kShared = "Shared";
inline constexpr const char* kTags = "Tags";
/// The playlist folders of an instrument.
inline constexpr const char* kPlaylists = "Playlists";
/// The temporary folder of imports.
inline constexpr const char* kTmp = "tmp";
} // namespace PresetFolderNames

/// "Factory", "User": the two roots in the order the multi-column browser shows them.
const std::vector<std::string>& PresetRootFolders();

/// The factory pack of every instrument, and the older factory pack.
namespace PresetPackNames
{
inline constexpr const char* kFactory = "Factory";
inline constexpr const char* kVintageFactory = "Vintage Factory";
} // namespace PresetPackNames

/// The factory packs of an instrument, by its id: this synthesizer's banks for 48, the lists of
/// 22, 66 and the preset player (60), the effects' variation packs for the other audio effects,
/// and "Factory", "Vintage Factory" for every other id (102 and above included).
const std::vector<std::string>& FactoryPackLists(int32_t instrumentId);

/// Whether a bank name is the factory's ("Factory" or one of the instrument's factory packs),
/// whatever its case: a user bank of that name would be listed as the factory bank, and on a
/// file system that ignores case its folder would be the factory's.
bool IsReservedPackName(const std::string& name, int32_t instrumentId);

/// Whether two preset or bank names are one name for the library: equal but for the case of
/// their ASCII letters (a file system that ignores case gives both one file).
bool IsSameLibraryName(const std::string& a, const std::string& b);
} // namespace Korvane::JuceKorvaneLib
