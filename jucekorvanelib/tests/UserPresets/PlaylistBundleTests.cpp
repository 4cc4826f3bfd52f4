// Playlists of the preset library end to end, headless: files and rows, editing, the clipboard,
// navigation, bundles out and in (this system's and the preset player's), and crafted bundles that
// try to leave their folders.

#include "Json/PlaylistFile.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLegacyImporter.h"

#include "PresetBrowser/PresetBrowserTestSupport.h"

#include <ZipFile.h>
#include <testing/HostileInputs.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace PlaylistBundleTests
{
std::string Slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Writes the bundle a reproducer's entry list describes into `folder`: "## <bundle stem>", then
/// per entry "@@ <entry name>" and its content lines (a name ending in "/" is a folder). Answers
/// the bundle's path.
std::string BundleFromEntries(const std::string& text, const fs::path& folder)
{
    std::istringstream lines(text);
    std::string line;
    std::string stem;
    std::vector<std::pair<std::string, std::string>> entries;
    while (std::getline(lines, line))
    {
        if (line.rfind("## ", 0) == 0)
            stem = line.substr(3);
        else if (line.rfind("@@ ", 0) == 0)
            entries.emplace_back(line.substr(3), "");
        else if (!entries.empty())
            entries.back().second += line + "\n";
    }
    Korvane::ZipFile zip;
    for (const auto& [name, content] : entries)
        EXPECT_TRUE(zip.AddFileContent(name, name.back() == '/' ? std::string() : content)) << name;
    const std::string bundle = (folder / (stem + ".tplst")).string();
    EXPECT_TRUE(zip.WriteToFile(bundle));
    return bundle;
}

/// Records what the views are told.
struct RecordingView : IPlaylistController::IView
{
    void ItemsReloaded() override { mEvents.push_back("reloaded"); }
    void CurrentItemChanged(int32_t index) override { mEvents.push_back("current " + std::to_string(index)); }
    void AutoScrollToIndex(int32_t index) override { mEvents.push_back("scroll " + std::to_string(index)); }
    void CuedItemChanged(int32_t index) override { mEvents.push_back("cued " + std::to_string(index)); }
    std::vector<std::string> mEvents;
};

class PlaylistLibraryTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        mBrowser->GetHooks().mRequestPresetLoad = [this](const BrowserLoadRequest& request) {
            mLoaded.push_back(request.mFilePath);
        };
        mPlaylists = std::make_unique<PlaylistController>(nullptr, mBrowser.get(), true);
    }
    void TearDown() override
    {
        mPlaylists.reset();
        PresetBrowserTest::TearDown();
    }
    std::string Library(const std::string& pack, const std::string& name) const
    {
        return (UserFolder() / pack / name).string();
    }
    fs::path PlaylistsFolder() const { return mRoot / "Quartonyx Connect" / "Playlists"; }
    /// Creates "Gig" with the two pads in its song "New Song".
    void MakeGig()
    {
        std::string name = "Gig";
        std::string error;
        ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, false, {})) << error;
        mPlaylists->AddPresetsToPlaylist({Library("Pads", "Warm Glass"), Library("Pads", "Airy_1")}, "Gig");
    }
    /// song -> uuids of a playlist's file.
    std::map<std::string, std::vector<std::string>> Uuids(const std::string& playlist)
    {
        std::map<std::string, std::vector<std::string>> uuids;
        const PlaylistFile file(playlist, "Quartonyx Connect", mBrowser.get(), true, false);
        for (const auto& song : file.GetData().songs)
            for (const auto& preset : song.presets)
                uuids[song.name].push_back(preset.uuid);
        return uuids;
    }
    /// Imports as the editor does: on the controller's worker, the result posted to the message
    /// thread (this one), which turns meanwhile.
    bool Import(const std::string& bundle)
    {
        std::optional<bool> result;
        mPlaylists->ImportAsync(bundle, [&result](bool imported) { result = imported; });
        for (int i = 0; i < 1000 && !result; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_TRUE(result.has_value()) << "the import did not end within 10 s";
        return result.value_or(false);
    }
    std::vector<std::string> ItemNames()
    {
        std::vector<std::string> names;
        for (const SPlaylistItem& item : mPlaylists->GetItems())
            names.push_back(item.isSong ? "[" + item.song.name + "]" : item.preset.name);
        return names;
    }

    std::unique_ptr<PlaylistController> mPlaylists;
    std::vector<std::string> mLoaded;
};
} // namespace PlaylistBundleTests

using PlaylistBundleTests::PlaylistLibraryTest;

TEST(PlaylistFileText, OneLineWithSortedKeys)
{
    JsonData::Playlist playlist;
    playlist.name = "Gig";
    playlist.instrument = "Quartonyx Connect";
    playlist.idx = 3;
    playlist.songs.push_back({"Intro", 0, {{"Pad", "0a1b-2c3d-4e5f-6a7b", "/Quartonyx Connect/Playlists/Gig/Intro/0a1b-2c3d-4e5f-6a7b/Pad", 0}}});
    EXPECT_EQ(PlaylistFile::ToText(playlist),
              R"({"idx":3,"instrument":"Quartonyx Connect","name":"Gig","songs":[{"idx":0,"name":"Intro","presets":[{"idx":0,"name":"Pad","path":"/Quartonyx Connect/Playlists/Gig/Intro/0a1b-2c3d-4e5f-6a7b/Pad","uuid":"0a1b-2c3d-4e5f-6a7b"}]}],"version":2})");
    EXPECT_NO_THROW(PlaylistFile::FromText(R"({"version":1,"name":"a","instrument":"b","songs":[]})"));
    EXPECT_ANY_THROW(PlaylistFile::FromText(R"({"version":2,"name":"a","instrument":"b","songs":[]})"))
        << "a version 2 file needs its idx";
    EXPECT_ANY_THROW(PlaylistFile::FromText(R"({"version":2,"idx":0,"name":"a","instrument":"b","songs":[{"name":"s","idx":0}]})"));
}

TEST_F(PlaylistLibraryTest, AGigOfTwoPresetsHasItsCopiesAndRows)
{
    MakeGig();
    PlaylistBundleTests::RecordingView view;
    mPlaylists->AddView(&view);
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));
    const auto uuids = Uuids("Gig").at("New Song");
    ASSERT_EQ(uuids.size(), 2u);
    for (const std::string& uuid : uuids)
    {
        EXPECT_EQ(uuid.size(), 19u);
        EXPECT_EQ(uuid[4], '-');
    }
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Gig" / "New Song" / uuids[0] / "Warm Glass"));
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Gig" / "Gig.json"));
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    EXPECT_NE(mPlaylists->GetCurrentPlaylistInfo().find("1 Song - Last updated on "), std::string::npos)
        << mPlaylists->GetCurrentPlaylistInfo();

    // The copies are hidden from the browser's results.
    EXPECT_EQ(Names().size(), 4u);

    // Loading the first entry, then the song's next preset steps to the second entry.
    ASSERT_TRUE(mPlaylists->SetCurrentItem(1, false));
    EXPECT_EQ(view.mEvents.back(), "current 1");
    ASSERT_TRUE(mPlaylists->SelectPresetByNumber(1));
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 2);
    ASSERT_EQ(mLoaded.size(), 2u);
    EXPECT_NE(mLoaded[1].find(uuids[1] + "/Airy_1"), std::string::npos) << mLoaded[1];
    EXPECT_EQ(mPlaylists->GetCurrentPresetDisplayInfo(true), "2 *Airy_1");
    EXPECT_EQ(mPlaylists->GetCurrentPresetInfo(), std::make_pair(std::string("New Song"), std::string("Airy_1")));
    EXPECT_FALSE(mPlaylists->SetCurrentItem(3, false));
    EXPECT_FALSE(mPlaylists->SetCurrentItem(-2, false));

    // An edit keeps the current entry by its uuid even when its index moves.
    std::string error;
    ASSERT_TRUE(mPlaylists->AddSong("Gig", "New Song", error, true)) << error;
    mPlaylists->AddPresetToSong(Library("Bass", "Deep Sub"), "Gig", "New Song");
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1", "Deep Sub", "[New Song (1)]"}));
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 2);
}

TEST_F(PlaylistLibraryTest, ALibraryScannedIntoAFreshDatabaseGetsItsPlaylistsBackWhole)
{
    MakeGig();
    const fs::path file = PlaylistsFolder() / "Gig" / "Gig.json";
    const std::string text = PlaylistBundleTests::Slurp(file);
    // A lost database: the next start-up rebuilds it from the library's folders.
    mPlaylists.reset();
    mBrowser.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(DatabasePath() + suffix);
    Korvane::JuceKorvaneLib::PresetDatabase(DatabasePath()).CreateTables();
    mBrowser = MakeBrowser();
    mBrowser->Initialize(true, false, false);
    mBrowser->CompleteInitialization();
    mPlaylists = std::make_unique<PlaylistController>(nullptr, mBrowser.get(), true);

    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));
    EXPECT_EQ(Names().size(), 4u) << "the copies stay hidden from the results";
    EXPECT_EQ(PlaylistBundleTests::Slurp(file), text) << "the scan does not rewrite the playlist's file";
}

TEST_F(PlaylistLibraryTest, NamesAreCheckedWithTheUsersMessages)
{
    MakeGig();
    std::string error;
    std::string name = " Live";
    EXPECT_FALSE(mPlaylists->SavePlaylist(name, error, true, {}));
    EXPECT_EQ(error, "This Playlist name cannot start or end with a space.");
    name = "Gig";
    EXPECT_FALSE(mPlaylists->SavePlaylist(name, error, false, {}));
    EXPECT_EQ(error, "This Playlist already exists.");
    ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, true, {}));
    EXPECT_EQ(name, "Gig (1)");
    name = "Gig";
    ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, true, {}));
    EXPECT_EQ(name, "Gig (2)");
    name = "..";
    EXPECT_FALSE(mPlaylists->SavePlaylist(name, error, true, {}));

    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("A", "A", error));
    EXPECT_EQ(error, "You must select a different name");
    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Nope", "B", error));
    EXPECT_EQ(error, "This playlist you try to duplicate does not exist");
    EXPECT_FALSE(mPlaylists->RenamePlaylist("Gig", "Gig (1)", error));
    EXPECT_EQ(error, "This playlist already exists");
    EXPECT_FALSE(mPlaylists->RenameSong("Gig", "Nope", "X", error));
    EXPECT_EQ(error, "This song does not exist");
    EXPECT_TRUE(mPlaylists->RenameSong("Gig", "New Song", "New Song", error));
    EXPECT_FALSE(mPlaylists->RenamePreset("Gig", "a", "no-such-uuid", "b", error));
    EXPECT_EQ(error, "This preset does not exist.");
}

TEST_F(PlaylistLibraryTest, RenameDuplicateMoveAndDelete)
{
    MakeGig();
    std::string error;
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    ASSERT_TRUE(mPlaylists->RenamePlaylist("Gig", "Show", error)) << error;
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistName(), "Show");
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Gig"));
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Show" / "Show.json"));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Show" / "Gig.json"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));

    // A rename onto an existing folder is refused and leaves the file in place.
    fs::create_directories(PlaylistsFolder() / "Taken");
    PlaylistFile show("Show", "Quartonyx Connect", mBrowser.get(), true, false);
    EXPECT_FALSE(show.Rename("Taken"));
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Show" / "Show.json"));

    ASSERT_TRUE(mPlaylists->DuplicatePlaylist("Show", "Copy", error)) << error;
    const auto original = Uuids("Show").at("New Song");
    const auto copy = Uuids("Copy").at("New Song");
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy[0], original[0]);
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Copy" / "New Song" / copy[0] / "Warm Glass"));

    for (const std::string name : {"C", "D"})
    {
        std::string created = name;
        ASSERT_TRUE(mPlaylists->SavePlaylist(created, error, false, {}));
    }
    // Show, Copy, C, D: moving D (idx 3) to position 0 gives Show, D, Copy, C.
    mPlaylists->MovePlaylist(3, 0);
    std::vector<std::string> order;
    for (const SPlaylistInfo& info : mPlaylists->GetPlaylists())
        order.push_back(info.name);
    EXPECT_EQ(order, (std::vector<std::string> {"Show", "D", "Copy", "C"}));
    mPlaylists->RefreshPlaylists();
    EXPECT_EQ(mPlaylists->GetPlaylist(3).name, "C") << "the new order is stored";

    ASSERT_TRUE(mPlaylists->DeletePlaylist("Copy"));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Copy"));
    EXPECT_EQ(mPlaylists->GetPlaylist("C").idx, 2);
    EXPECT_FALSE(mPlaylists->DeletePlaylist("Copy"));
    EXPECT_TRUE(fs::is_regular_file(Library("Pads", "Warm Glass"))) << "the library presets stay";
}

TEST_F(PlaylistLibraryTest, TheFileIsTheTruth)
{
    MakeGig();
    // The database forgets a copy (a rebuilt database): the entry stays in the file.
    const auto uuids = Uuids("Gig").at("New Song");
    const std::string copy = (PlaylistsFolder() / "Gig" / "New Song" / uuids[0] / "Warm Glass").string();
    mBrowser->GetDatabase().DeletePresetRow(mBrowser->GetDatabase().GetPresetKeyByFilePath(copy));
    PlaylistFile file("Gig", "Quartonyx Connect", mBrowser.get(), true, false);
    ASSERT_TRUE(file.Save(true));
    EXPECT_EQ(Uuids("Gig").at("New Song").size(), 2u);
    // A copy deleted outside the system goes, and the rest is renumbered.
    fs::remove(copy);
    PlaylistFile again("Gig", "Quartonyx Connect", mBrowser.get(), true, false);
    ASSERT_TRUE(again.Save(true));
    ASSERT_EQ(again.GetData().songs[0].presets.size(), 1u);
    EXPECT_EQ(again.GetData().songs[0].presets[0].idx, 0);
}

TEST_F(PlaylistLibraryTest, CopyAndPasteMakesIndependentCopies)
{
    MakeGig();
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    mPlaylists->StoreSelectedItems({0, 1, 99});
    EXPECT_EQ(mPlaylists->GetClipboard().size(), 1u) << "headers and unknown items are not copied";
    ASSERT_TRUE(mPlaylists->PasteCopiedElements(-2, ""));
    mPlaylists->RecordPlaylistEdit("Gig");
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1", "Warm Glass"}));
    const auto uuids = Uuids("Gig").at("New Song");
    EXPECT_EQ(std::set<std::string>(uuids.begin(), uuids.end()).size(), 3u);
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Gig" / "New Song" / uuids[2] / "Warm Glass"));

    mPlaylists->StoreSelectedItems({0});
    EXPECT_FALSE(mPlaylists->PasteCopiedElements(-2, "")) << "an empty clipboard pastes nothing";

    mPlaylists->DeleteItems({3});
    mPlaylists->RecordPlaylistEdit("Gig");
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Gig" / "New Song" / uuids[2]));
}

TEST_F(PlaylistLibraryTest, ABundleGoesOutAndComesBack)
{
    MakeGig();
    const auto before = Uuids("Gig");
    const std::string bundle = (mRoot / "Gig.tplst").string();
    ASSERT_TRUE(mPlaylists->Export("Gig", bundle, "Gig"));
    Korvane::ZipFile zip;
    Korvane::ZipFile::ReadFromFile(zip, bundle);
    EXPECT_NE(zip.FindFile("Gig/Gig.json"), nullptr);
    EXPECT_EQ(zip.FindFile("Gig/"), nullptr) << "no entry for the playlist folder itself";
    EXPECT_EQ(zip.GetDirectory().front().compressionMethod, 8);

    ASSERT_TRUE(mPlaylists->DeletePlaylist("Gig"));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Gig"));

    ASSERT_TRUE(Import(bundle));
    EXPECT_EQ(Uuids("Gig"), before) << "the same songs and uuids";
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));

    ASSERT_TRUE(Import(bundle));
    EXPECT_NE(mPlaylists->GetPlaylist("Gig (1)").idx, -1);
    const auto again = Uuids("Gig (1)").at("New Song");
    ASSERT_EQ(again.size(), 2u);
    for (const std::string& uuid : again)
    {
        EXPECT_EQ(std::count(before.at("New Song").begin(), before.at("New Song").end(), uuid), 0) << uuid;
        EXPECT_TRUE(fs::is_directory(PlaylistsFolder() / "Gig (1)" / "New Song" / uuid));
    }
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig (1)"));
    EXPECT_EQ(ItemNames().size(), 3u);
    EXPECT_FALSE(fs::exists(mRoot / "tmp") && !fs::is_empty(mRoot / "tmp")) << "no import leftovers";
}

namespace PlaylistBundleTests
{
/// A controller whose extension, looked up by the import's worker, is held until the import is
/// asked to stop; like the product's project controller it stops its import in its destructor.
class HeldImportPlaylists : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    ~HeldImportPlaylists() override { StopImport(); }
    std::string GetFileExtension() const override
    {
        if (!juce::MessageManager::existsAndIsCurrentThread() && mHold.exchange(false))
        {
            mHeld.set_value();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!IsImportStopping() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        return PlaylistController::GetFileExtension();
    }
    mutable std::atomic<bool> mHold {true};
    mutable std::promise<void> mHeld;
};
} // namespace PlaylistBundleTests

// An import that its controller stops midway (the controller closes) ends at its next step:
// nothing of it stays in the library or in the temporary folder, its result is false, and the
// closing controller takes no further import.
TEST_F(PlaylistLibraryTest, AStoppedImportLeavesNothingAndNoFurtherImportIsTaken)
{
    MakeGig();
    // Bundled under another name: the worker looks the extension up.
    const std::string bundle = (mRoot / "Moved.tplst").string();
    ASSERT_TRUE(mPlaylists->Export("Gig", bundle, "Gig"));
    ASSERT_TRUE(mPlaylists->DeletePlaylist("Gig"));
    PlaylistBundleTests::HeldImportPlaylists held(nullptr, mBrowser.get(), true);
    auto heldSignal = held.mHeld.get_future();
    std::optional<bool> result;
    held.ImportAsync(bundle, [&result](bool imported) { result = imported; });
    ASSERT_EQ(heldSignal.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    held.StopImport();
    for (int i = 0; i < 1000 && !result; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Gig"));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Moved"));
    EXPECT_FALSE(fs::exists(mRoot / "tmp") && !fs::is_empty(mRoot / "tmp")) << "no import leftovers";
    std::optional<bool> refused;
    held.ImportAsync(bundle, [&refused](bool imported) { refused = imported; });
    EXPECT_EQ(refused, std::optional<bool>(false)) << "refused at once";
}

TEST_F(PlaylistLibraryTest, AConcertOfThePresetPlayerImports)
{
    const fs::path staging = mRoot / "staging";
    const fs::path concert = staging / "Show.tplst" / "Playlist";
    fs::create_directories(concert / "Set A" / "Bank");
    fs::create_directories(concert / "Set B");
    WritePreset(concert / "Set A" / "Bank" / "Lead One", MakeId("Bank", "Lead One"));
    WritePreset(concert / "Set A" / "Pad Two", MakeId("Bank", "Pad Two"));
    WritePreset(concert / "Set B" / "Bass Three", MakeId("Bank", "Bass Three"));
    std::ofstream(concert / "plugin.concert.xml")
        << R"(<rootnode><Playlist name="Set A" notes="n"><preset path="Bank/Lead One"/><preset path="Pad Two" name="Pad 2"/>)"
           R"(<preset path="../../../escape"/></Playlist><Playlist name="Set B"><preset path="Bass Three"/></Playlist></rootnode>)";
    Korvane::ZipFile zip;
    for (const auto& entry : fs::recursive_directory_iterator(staging))
    {
        const std::string name = entry.path().lexically_relative(staging).generic_string();
        ASSERT_TRUE(zip.AddFileContent(entry.is_directory() ? name + "/" : name,
                                       entry.is_directory() ? "" : PlaylistBundleTests::Slurp(entry.path())));
    }
    const std::string bundle = (mRoot / "Show.tplst").string();
    ASSERT_TRUE(zip.WriteToFile(bundle));

    ASSERT_TRUE(Import(bundle));
    const auto uuids = Uuids("Show");
    ASSERT_EQ(uuids.size(), 2u);
    EXPECT_EQ(uuids.at("Set A").size(), 2u) << "the entry leaving its folder is not copied";
    EXPECT_EQ(uuids.at("Set B").size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Show" / "Set A" / uuids.at("Set A")[0] / "Lead One"));
    EXPECT_TRUE(fs::is_regular_file(PlaylistsFolder() / "Show" / "Set A" / uuids.at("Set A")[1] / "Pad 2"));
    ASSERT_TRUE(mPlaylists->SetPlaylist("Show"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[Set A]", "Lead One", "Pad 2", "[Set B]", "Bass Three"}));

    ASSERT_TRUE(Import(bundle));
    EXPECT_NE(mPlaylists->GetPlaylist("Show (1)").idx, -1) << "a second import is a second playlist";
}

TEST_F(PlaylistLibraryTest, StrayFilesBesideThePlaylistsDoNotFailAnImport)
{
    MakeGig();
    const std::string bundle = (mRoot / "Gig.tplst").string();
    ASSERT_TRUE(mPlaylists->Export("Gig", bundle, "Gig"));
    ASSERT_TRUE(mPlaylists->DeletePlaylist("Gig"));
    std::string name = "Set";
    std::string error;
    ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, false, {})) << error;
    mPlaylists->AddPresetsToPlaylist({Library("Pads", "Warm Glass")}, "Set");
    // What a file manager leaves in every folder it shows.
    std::ofstream(PlaylistsFolder() / ".DS_Store") << "x";
    std::ofstream(PlaylistsFolder() / "Set" / "New Song" / ".DS_Store") << "x";
    ASSERT_TRUE(Import(bundle));
    EXPECT_NE(mPlaylists->GetPlaylist("Gig").idx, -1);
    ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string> {"[New Song]", "Warm Glass", "Airy_1"}));
}

TEST_F(PlaylistLibraryTest, AFolderWhereAPresetBelongsIsAnErrorNotAnException)
{
    // A bundle of the preset player whose preset entry is a folder: refused, nothing thrown.
    const std::string bundle =
        PlaylistBundleTests::BundleFromEntries(QnxTest::ReadHostileInput("plbundle_folder_as_preset.entries"), mRoot);
    bool imported = true;
    EXPECT_NO_THROW(imported = Import(bundle));
    EXPECT_FALSE(imported);
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Show"));
    // The same concert read beside its folders.
    const fs::path concert = mRoot / "concert";
    fs::create_directories(concert / "Set A" / "Bank");
    std::ofstream(concert / "plugin.concert.xml") << QnxTest::ReadHostileInput("concert_folder_as_preset.xml");
    std::vector<LegacyPlaylist> playlists;
    ASSERT_TRUE(ImportLegacyTSV::ParseFromFile((concert / "plugin.concert.xml").string(), playlists));
    std::vector<PresetToMove> moves;
    bool planned = true;
    EXPECT_NO_THROW(planned = ImportLegacyTSV::UpdatePathPresetToMove(concert.string(), (mRoot / "out").string(),
                                                                      playlists, moves));
    EXPECT_FALSE(planned);
    EXPECT_TRUE(moves.empty());
}

TEST_F(PlaylistLibraryTest, CraftedBundlesStayInsideTheirFolders)
{
    // An entry name with "..": nothing is extracted, nothing imported.
    {
        Korvane::ZipFile zip;
        ASSERT_TRUE(zip.AddFileContent("Evil/Evil.json", "{}"));
        ASSERT_TRUE(zip.AddFileContent("Evil/../../outside.txt", "x"));
        ASSERT_TRUE(zip.WriteToFile((mRoot / "Evil.tplst").string()));
        EXPECT_FALSE(Import((mRoot / "Evil.tplst").string()));
        EXPECT_FALSE(fs::exists(mRoot / "outside.txt"));
        EXPECT_FALSE(fs::exists(mRoot / "Quartonyx Connect" / "outside.txt"));
    }
    // A playlist file whose songs and entries name ".." and a library preset: the import keeps
    // nothing of them, and deleting the playlist deletes nothing outside its folder.
    {
        const std::string library = "/Quartonyx Connect/User/Pads/Warm Glass";
        const std::string json =
            R"({"version":2,"idx":0,"name":"Trap","instrument":"Quartonyx Connect","songs":[)"
            R"({"name":"..","idx":0,"presets":[]},{"name":"","idx":1,"presets":[]},)"
            R"({"name":"S","idx":2,"presets":[{"name":"Warm Glass","uuid":"..","path":")" + library + R"(","idx":0},)"
            R"({"name":"Warm Glass","uuid":"0000-0000-0000-0000","path":")" + library + R"(","idx":1}]}]})";
        Korvane::ZipFile zip;
        ASSERT_TRUE(zip.AddFileContent("Trap/Trap.json", json));
        ASSERT_TRUE(zip.AddFileContent("Trap/S/", ""));
        ASSERT_TRUE(zip.WriteToFile((mRoot / "Trap.tplst").string()));
        ASSERT_TRUE(Import((mRoot / "Trap.tplst").string()));
        const PlaylistFile trap("Trap", "Quartonyx Connect", mBrowser.get(), true, false);
        ASSERT_EQ(trap.GetData().songs.size(), 1u);
        EXPECT_TRUE(trap.GetData().songs[0].presets.empty());
        ASSERT_TRUE(mPlaylists->DeletePlaylist("Trap"));
        EXPECT_TRUE(fs::is_regular_file(Library("Pads", "Warm Glass")));
        EXPECT_TRUE(fs::is_directory(PlaylistsFolder()));
    }
    // A bundle naming another instrument is refused and leaves nothing behind.
    {
        Korvane::ZipFile zip;
        ASSERT_TRUE(zip.AddFileContent("Other/Other.json",
                                       R"({"version":2,"idx":0,"name":"Other","instrument":"Tesserine","songs":[]})"));
        ASSERT_TRUE(zip.WriteToFile((mRoot / "Other.tplst").string()));
        EXPECT_FALSE(Import((mRoot / "Other.tplst").string()));
        EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Other"));
    }
}

TEST_F(PlaylistLibraryTest, SongNavigationCuesAndLoads)
{
    std::string name = "Set";
    std::string error;
    ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, false, {}));
    ASSERT_TRUE(mPlaylists->AddSong("Set", "One", error, false));
    ASSERT_TRUE(mPlaylists->AddSong("Set", "Empty", error, false));
    ASSERT_TRUE(mPlaylists->AddSong("Set", "Three", error, false));
    mPlaylists->AddPresetToSong(Library("Pads", "Warm Glass"), "Set", "One");
    mPlaylists->AddPresetToSong(Library("Bass", "Deep Sub"), "Set", "One");
    mPlaylists->AddPresetToSong(Library("Pads", "Airy_1"), "Set", "Three");
    ASSERT_TRUE(mPlaylists->SetPlaylist("Set"));
    // 0 [One] 1 Warm Glass 2 Deep Sub 3 [Empty] 4 [Three] 5 Airy_1
    ASSERT_EQ(ItemNames().size(), 6u);
    mPlaylists->EnsureCuedItem();
    EXPECT_EQ(mPlaylists->GetCuedItem(), 1);
    mPlaylists->CueNextSong(false);
    EXPECT_EQ(mPlaylists->GetCuedItem(), 3);
    mPlaylists->CueNextSong(true);
    EXPECT_EQ(mPlaylists->GetCuedItem(), 5) << "a song without presets is skipped";
    mPlaylists->CuePreviousSong(true);
    EXPECT_EQ(mPlaylists->GetCuedItem(), 1);

    mPlaylists->LoadNextSong();
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 1) << "with no current item: the first song with presets";
    mPlaylists->LoadNextSong();
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 5);
    mPlaylists->LoadNextSong();
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 1) << "wraps to the first song with presets";
    mPlaylists->LoadPreviousSong();
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 5);
    EXPECT_TRUE(mPlaylists->SelectPresetInSong(0, 1, true));
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 2);
    EXPECT_FALSE(mPlaylists->SelectPresetInSong(1, 0, true));
    EXPECT_EQ(mLoaded.size(), 4u);
}

namespace PlaylistBundleTests
{
/// A playlist of 8 songs of 96 fixed slots, in the library.
class FixedPlaylists : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    bool HasFixedLayout() const override { return true; }
    std::optional<int32_t> GetFixedSongCount() const override { return 8; }
    std::optional<int32_t> GetFixedPresetCount() const override { return 96; }
};
} // namespace PlaylistBundleTests

TEST_F(PlaylistLibraryTest, AFixedLayoutIsCompletedWithPagesAndPlaceholders)
{
    PlaylistBundleTests::FixedPlaylists fixed(nullptr, mBrowser.get(), true);
    std::string name = "Project";
    std::string error;
    ASSERT_TRUE(fixed.SavePlaylist(name, error, false, {}));
    ASSERT_TRUE(fixed.AddSong("Project", "Third", error, false)) << error;
    fixed.AddPresetsToSongAt({{Library("Pads", "Warm Glass"), 5}}, "Project", "Third");
    ASSERT_TRUE(fixed.SetPlaylist("Project"));
    ASSERT_EQ(fixed.GetItems().size(), 776u);
    EXPECT_EQ(fixed.GetItems()[0].song.name, "Third") << "the song of the file keeps its name";
    EXPECT_EQ(fixed.GetItems()[6].preset.name, "Warm Glass");
    EXPECT_EQ(fixed.GetItems()[1].preset.name, "Init");
    EXPECT_TRUE(fixed.GetItems()[1].preset.placeholder);
    EXPECT_EQ(fixed.GetItems()[97].song.name, "Song 2");
    const PlaylistFile file("Project", "Quartonyx Connect", mBrowser.get(), true, true);
    EXPECT_EQ(file.GetData().songs.size(), 8u) << "loading completes the file";
}
