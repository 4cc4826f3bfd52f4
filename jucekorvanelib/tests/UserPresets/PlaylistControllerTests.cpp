#include "UserPresets/PlaylistController.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvane::JuceKorvaneLib;

namespace
{
SSongInfo Song(int32_t idx, const std::string& name, const std::vector<std::string>& presets)
{
    SSongInfo song;
    song.idx = idx;
    song.name = name;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SSongPresetInfo preset;
        preset.idx = static_cast<int32_t>(i);
        preset.songIdx = idx;
        preset.songName = name;
        preset.name = presets[i];
        preset.uuid = name + "-" + presets[i];
        song.presets.push_back(preset);
    }
    return song;
}

/// A playlist store in memory: two playlists of free layout.
class MemoryPlaylists : public IPlaylistController
{
public:
    MemoryPlaylists()
        : IPlaylistController(nullptr, nullptr, false)
    {
        mStore["Live"] = {Song(0, "Intro", {"Pad", "Bass"}), Song(1, "Outro", {"Lead"})};
        mStore["Studio"] = {Song(0, "Take", {"Brass"})};
    }

    bool GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs) override
    {
        const auto found = mStore.find(name);
        if (found == mStore.end())
            return false;
        songs = found->second;
        return true;
    }

    std::map<std::string, std::vector<SSongInfo>> mStore;
};

std::vector<std::string> ItemNames(const IPlaylistController& controller)
{
    std::vector<std::string> names;
    for (const SPlaylistItem& item : controller.GetItems())
        names.push_back(item.isSong ? "[" + item.song.name + "]" : item.preset.name);
    return names;
}
} // namespace

TEST(PlaylistControllerTest, OpeningAPlaylistListsEachSongHeaderFollowedByItsPresets)
{
    MemoryPlaylists playlists;
    ASSERT_TRUE(playlists.SetPlaylist("Live"));
    EXPECT_EQ(ItemNames(playlists), (std::vector<std::string>{"[Intro]", "Pad", "Bass", "[Outro]", "Lead"}));

    // Opening another playlist replaces the items instead of keeping the first playlist's.
    ASSERT_TRUE(playlists.SetPlaylist("Studio"));
    EXPECT_EQ(ItemNames(playlists), (std::vector<std::string>{"[Take]", "Brass"}));

    EXPECT_FALSE(playlists.SetPlaylist("Missing"));
    EXPECT_TRUE(playlists.GetItems().empty());
}

TEST(PlaylistControllerTest, AnEditOfTheCurrentPlaylistReloadsItsItems)
{
    MemoryPlaylists playlists;
    ASSERT_TRUE(playlists.SetPlaylist("Live"));
    playlists.mStore["Live"].push_back(Song(2, "Encore", {"Keys"}));
    playlists.RecordPlaylistEdit("Studio"); // not the current one: nothing changes
    EXPECT_EQ(playlists.GetItems().size(), 5u);
    playlists.RecordPlaylistEdit("Live");
    EXPECT_EQ(ItemNames(playlists).back(), "Keys");
    EXPECT_EQ(playlists.GetItems().size(), 7u);
}
