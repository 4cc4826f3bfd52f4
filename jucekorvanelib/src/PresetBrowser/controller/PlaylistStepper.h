#pragma once
// How the preset browser steps through the playlist its playlist controller shows.

#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPlaylistController;
struct SPlaylistItem;

/// The browser's moves through a playlist's items (song headers and their presets).
///
/// Invariant: it acts only through the playlist controller it is handed (nothing without one)
/// and only selects items, whose load the playlist controller asks for; the song a step goes to
/// next is one of the playlist's songs or -1 (none), and a preset chosen within the current song
/// ends it. Message thread.
class PlaylistStepper
{
public:
    /// The first preset item (not a song header) from `from` (excluded) in `direction`; -1 when
    /// none.
    static int32_t FindPresetItem(const std::vector<SPlaylistItem>& items, int32_t from, int32_t direction);
    /// The header index of the song holding `item` (the nearest header at or before it); -1 when
    /// none.
    static int32_t FindSongHeader(const std::vector<SPlaylistItem>& items, int32_t item);

    /// No item plays any more (a result row or a file was loaded).
    static void ClearPosition(IPlaylistController* playlists);
    /// Selects the first preset of song `index`; false without playlist items or such a preset.
    static bool SelectSong(IPlaylistController* playlists, int32_t index);
    /// Selects preset `index` of the current song; false outside the song.
    bool SelectSongPreset(IPlaylistController* playlists, int32_t index);
    /// Song `index` becomes the one to go to next; false outside the songs.
    bool SetSongPosition(IPlaylistController* playlists, int32_t index);
    /// Selects the preset item before (-1) or after (+1) the current one.
    static void StepItem(IPlaylistController* playlists, int32_t direction);
    /// Selects the first preset of the previous or next song.
    static void StepSong(IPlaylistController* playlists, int32_t direction);
    /// The song a step goes to next (-1: none).
    int32_t PendingSongPosition() const { return mPendingSongPosition; }

private:
    int32_t mPendingSongPosition = -1;
};
} // namespace Korvane::JuceKorvaneLib
