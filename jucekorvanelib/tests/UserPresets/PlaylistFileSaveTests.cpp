// Saving a playlist: the file is written and reads back before its rows follow it, so a write
// that fails (a full disk) leaves file and database agreeing and nothing lost; the file under a
// former name goes last, and one that cannot go is tried again at the next save.

#include "Json/PlaylistFile.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include "PresetBrowser/PresetLibraryTestSupport.h"

#include <FileContents.h>
#include <testing/FullFileSystem.h>
#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
class PlaylistFileSaveTest : public QnxTest::PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        mPad = WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad")).string();
        mBass = WriteLibraryPreset("User", MakeId("Bass", "Deep Sub")).string();
    }
    /// A browser over the library and the playlist "Gig" with both presets.
    void MakeGig()
    {
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        mBrowser->Initialize(true, false, false);
        PlaylistController playlists(nullptr, mBrowser.get(), true);
        std::string name = "Gig";
        std::string error;
        ASSERT_TRUE(playlists.SavePlaylist(name, error, false, {})) << error;
        playlists.AddPresetsToPlaylist({mPad, mBass}, "Gig");
    }
    fs::path Playlists() const { return mRoot / "Quartonyx Connect" / "Playlists"; }
    /// "<uuid>:<idx>" of each entry as the file holds them, sorted.
    std::vector<std::string> FileEntries(const std::string& name)
    {
        const Korvane::FileContents contents =
            Korvane::ReadFileContents((Playlists() / name / (name + ".json")).string());
        EXPECT_TRUE(contents.Ok()) << contents.error;
        std::vector<std::string> entries;
        if (!contents.Ok())
            return entries;
        for (const JsonData::Song& song : PlaylistFile::FromText(contents.bytes).songs)
            for (const JsonData::PlaylistPreset& preset : song.presets)
                entries.push_back(preset.uuid + ":" + std::to_string(preset.idx));
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    /// The same as the database's rows hold them.
    std::vector<std::string> RowEntries()
    {
        return Texts(mBrowser->GetDatabase(), "SELECT uuid || ':' || idx FROM Playlist_Presets ORDER BY 1");
    }

    std::string mPad;
    std::string mBass;
    std::unique_ptr<PresetBrowserController> mBrowser;
};

TEST_F(PlaylistFileSaveTest, ASaveOntoAFullDiskLeavesTheFileAndItsRowsAgreeing)
{
    QnxTest::FullFileSystem disk(Playlists(), 512);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    ASSERT_NO_FATAL_FAILURE(MakeGig());
    const std::vector<std::string> before = FileEntries("Gig");
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(RowEntries(), before);

    // The entries change places; the disk is full.
    PlaylistFile gig("Gig", "Quartonyx Connect", mBrowser.get(), true, false);
    ASSERT_EQ(gig.GetData().songs.size(), 1u);
    std::vector<JsonData::PlaylistPreset>& entries = gig.GetData().songs[0].presets;
    ASSERT_EQ(entries.size(), 2u);
    std::swap(entries[0].idx, entries[1].idx);
    disk.Fill();
    QnxTest::LogCapture log({"preset", "playlists"});
    EXPECT_FALSE(gig.Save(true));
    EXPECT_EQ(FileEntries("Gig"), before) << "the file is as it was";
    EXPECT_EQ(RowEntries(), before) << "the rows name what the file holds";
    for (const JsonData::PlaylistPreset& entry : entries)
        EXPECT_TRUE(fs::exists(gig.GetEntryFile(entry))) << "no entry's copy is lost";

    // With room again, the same save goes through, file and rows alike.
    disk.Free();
    EXPECT_TRUE(gig.Save(true));
    const std::vector<std::string> after = FileEntries("Gig");
    EXPECT_NE(after, before);
    EXPECT_EQ(RowEntries(), after);
}

TEST_F(PlaylistFileSaveTest, TheFileUnderTheFormerNameGoesLastAndIsTriedAgainAtTheNextSave)
{
    ASSERT_NO_FATAL_FAILURE(MakeGig());
    PlaylistFile gig("Gig", "Quartonyx Connect", mBrowser.get(), true, false);
    ASSERT_TRUE(gig.Rename("Show"));
    const fs::path stale = Playlists() / "Show" / "Gig.json";
    ASSERT_TRUE(fs::exists(stale));
    // Something under the former name that cannot be removed yet.
    fs::remove(stale);
    fs::create_directories(stale / "busy");
    QnxTest::LogCapture log({"playlists"});
    EXPECT_TRUE(gig.Save(true));
    EXPECT_EQ(FileEntries("Show").size(), 2u);
    EXPECT_EQ(RowEntries(), FileEntries("Show"));
    EXPECT_EQ(log.Count("The file under the former name " + stale.string() + " could not be removed"), 1)
        << log.All();
    fs::remove(stale / "busy");
    EXPECT_TRUE(gig.Save(true));
    EXPECT_FALSE(fs::exists(stale)) << "the next save removes it";
}
} // namespace
