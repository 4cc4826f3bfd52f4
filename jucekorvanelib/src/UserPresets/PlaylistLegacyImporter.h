#pragma once
// The preset player's concert files: a concert (Playlist/plugin.concert.xml) lists playlists, each
// with its preset files in a folder of the playlist's name beside the concert file. Each legacy
// playlist becomes a song of one playlist of this library, each preset an entry of that song with
// its own copy. Names and paths read from a concert stay inside their folders.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// One "preset" element.
struct LegacyPlaylistPreset
{
    int32_t index = 0;
    std::string path;  ///< the "path" attribute; once planned, the full path of its copy
    std::string name;  ///< the "name" attribute, else the last component of the path
    std::string uuid;  ///< drawn while parsing
};

/// One "Playlist" element.
struct LegacyPlaylist
{
    int32_t index = 0;
    std::string name;
    std::string notes;
    std::vector<LegacyPlaylistPreset> presets;
};

/// One planned copy.
struct PresetToMove
{
    std::string source;
    std::string destinationFolder;
    std::string destinationFile;
};

namespace ImportLegacyTSV
{
/// Reads a concert file; false (logged) when it is missing, not XML, without "rootnode", or a
/// "Playlist" lacks "name" or a "preset" lacks "path". The list may be empty.
bool ParseFromFile(const std::string& file, std::vector<LegacyPlaylist>& playlists);
/// Plans the copy of every readable preset into <playlistFolder>/<legacy playlist>/<uuid>/<name>
/// and points its path at the copy. A preset that cannot be read, or whose names or path would
/// leave their folders, is skipped (logged). False when nothing could be planned.
bool UpdatePathPresetToMove(const std::string& concertFolder, const std::string& playlistFolder,
                            std::vector<LegacyPlaylist>& playlists, std::vector<PresetToMove>& moves);
/// Copies the planned files (folders made as needed); false (logged) at the first failure or when
/// a copy is missing afterwards.
bool CopyPlaylists(const std::vector<PresetToMove>& moves);
/// True when the folder exists; else a notice line.
bool CheckPathExists(const std::string& folder);
/// Deletes a folder tree; failures are logged, never thrown.
void ClearPath(const std::string& folder);
} // namespace ImportLegacyTSV
} // namespace Korvane::JuceKorvaneLib
