#include "PresetBrowser/controller/PlaylistStepper.h"

#include "UserPresets/PlaylistController.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
int32_t PlaylistStepper::FindPresetItem(const std::vector<SPlaylistItem>& items, int32_t from, int32_t direction)
{
    const auto count = static_cast<int32_t>(items.size());
    for (int32_t index = from + direction; index >= 0 && index < count; index += direction)
        if (!items[static_cast<std::size_t>(index)].isSong)
            return index;
    return -1;
}

int32_t PlaylistStepper::FindSongHeader(const std::vector<SPlaylistItem>& items, int32_t item)
{
    for (int32_t index = std::min(item, static_cast<int32_t>(items.size()) - 1); index >= 0; --index)
        if (items[static_cast<std::size_t>(index)].isSong)
            return index;
    return -1;
}

void PlaylistStepper::ClearPosition(IPlaylistController* playlists)
{
    if (playlists != nullptr && playlists->GetCurrentItem() != -1)
        playlists->SetCurrentItem(-1, true);
}

bool PlaylistStepper::SelectSong(IPlaylistController* playlists, int32_t index)
{
    if (playlists == nullptr || playlists->GetItems().empty())
        return false;
    // The song's header line, then its first preset.
    int32_t header = -1;
    const auto& items = playlists->GetItems();
    for (std::size_t i = 0; i < items.size() && header < 0; ++i)
        if (items[i].isSong && items[i].song.idx == index)
            header = static_cast<int32_t>(i);
    if (header < 0 || header + 1 >= static_cast<int32_t>(items.size()) ||
        items[static_cast<std::size_t>(header) + 1].isSong)
        return false;
    return playlists->SetCurrentItem(header + 1, false);
}

bool PlaylistStepper::SelectSongPreset(IPlaylistController* playlists, int32_t index)
{
    if (playlists == nullptr)
        return false;
    const SSongInfo song = playlists->GetSongOfItem(playlists->GetCurrentItem());
    if (song.idx < 0 || index < 0 || index >= static_cast<int32_t>(song.presets.size()))
        return false;
    mPendingSongPosition = -1;
    return playlists->SelectPresetInSong(song.idx, index, false);
}

bool PlaylistStepper::SetSongPosition(IPlaylistController* playlists, int32_t index)
{
    if (playlists == nullptr || index < 0 || index >= static_cast<int32_t>(playlists->GetSongs().size()))
        return false;
    mPendingSongPosition = index;
    return true;
}

void PlaylistStepper::StepItem(IPlaylistController* playlists, int32_t direction)
{
    if (playlists == nullptr)
        return;
    const int32_t target = FindPresetItem(playlists->GetItems(), playlists->GetCurrentItem(), direction);
    if (target >= 0)
        playlists->SetCurrentItem(target, false);
}

void PlaylistStepper::StepSong(IPlaylistController* playlists, int32_t direction)
{
    if (playlists == nullptr)
        return;
    const auto& items = playlists->GetItems();
    const int32_t header = FindSongHeader(items, playlists->GetCurrentItem());
    int32_t target = -1;
    if (direction > 0)
    {
        for (int32_t index = std::max(header, playlists->GetCurrentItem()) + 1;
             index < static_cast<int32_t>(items.size()) && target < 0; ++index)
            if (items[static_cast<std::size_t>(index)].isSong)
                target = index;
    }
    else if (header > 0)
        target = FindSongHeader(items, header - 1);
    if (target < 0)
        return;
    // The song's first preset, when it has one before the next song.
    const int32_t preset = FindPresetItem(items, target, 1);
    const int32_t nextHeader = [&] {
        for (int32_t index = target + 1; index < static_cast<int32_t>(items.size()); ++index)
            if (items[static_cast<std::size_t>(index)].isSong)
                return index;
        return static_cast<int32_t>(items.size());
    }();
    if (preset >= 0 && preset < nextHeader)
        playlists->SetCurrentItem(preset, false);
}
} // namespace Korvane::JuceKorvaneLib
