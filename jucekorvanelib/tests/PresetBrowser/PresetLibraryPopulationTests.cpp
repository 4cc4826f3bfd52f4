// The population of the preset database from the library folders: a headless instance's start-up,
// the arbitration between instances through the Status rows, rescans, playlists, the stop
// request, featured presets, descriptions and tags, and the end of a pass that failed.

#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/controller/LibraryChangeNotice.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetInfoModel.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "PresetLibraryTestSupport.h"

#include <juce_events/juce_events.h>
#include <testing/HostileInputs.h>
#include <testing/LogCapture.h>
#include <testing/NamedPipe.h>
#include <testing/WaitUntil.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace Korvane::JuceKorvaneLib;
using QnxTest::PresetLibraryTest;
namespace stdfs = std::filesystem;

namespace
{
class PresetLibraryPopulationTest : public PresetLibraryTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser()
    {
        PresetDatabase(DatabasePath()).CreateTables();
        return std::make_unique<PresetBrowserController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    // An instance as an editor starts it: its library read and its start completed.
    std::unique_ptr<PresetBrowserController> StartedBrowser()
    {
        auto browser = MakeBrowser();
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        return browser;
    }
    std::string Status(PresetBrowserController& browser, const std::string& name)
    {
        std::string value;
        int64_t time = 0;
        EXPECT_EQ(browser.GetDatabase().GetStatus(name, value, time), 0);
        return value;
    }
    std::vector<std::string> ResultNames(PresetBrowserController& browser)
    {
        std::vector<std::string> names;
        for (const PresetResultRow& row : browser.GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }
    std::vector<std::string> Column(PresetBrowserController& browser, const std::string& sql)
    {
        return Texts(browser.GetDatabase(), sql);
    }
    static std::string ReadBytes(const stdfs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteText(const stdfs::path& path, const std::string& text)
    {
        stdfs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    /// Sets a Status row as another instance would have written it `ageSeconds` ago.
    void WriteStatus(const std::string& value, int64_t ageSeconds)
    {
        PresetDatabase database(DatabasePath());
        database.CreateTables();
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        database.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', ?, ?)",
                         {value, std::to_string(now - ageSeconds)});
    }
    void SeedPadsAndBass()
    {
        WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad", "Ambient Pad"));
        WriteLibraryPreset("User", MakeId("Pads", "Airy", "Pad", "Atmosphere"));
        WriteLibraryPreset("User", MakeId("Bass", "Deep Sub", "Bass", "Sub Bass"));
    }
};

TEST_F(PresetLibraryPopulationTest, AHeadlessInstancePopulatesASeededLibraryAndListsAPackByName)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->Initialize(true, false, false);

    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {"3"});
    EXPECT_EQ(Status(*browser, "DBUpdate"), "0");
    EXPECT_GT(std::stoll(Status(*browser, "UpdateCounter")), 0) << "the pass's end is told to the other instances";
    EXPECT_FALSE(browser->IsUpdateRunning());
    EXPECT_EQ(browser->GetWatchTimerInterval(), 0) << "a synchronous start-up arms no timer";

    browser->CompleteInitialization();
    EXPECT_EQ(browser->GetPacksController().mItems, (std::vector<std::string> {"Bass", "Pads"}));
    browser->GetPacksController().SetItemSelected("Pads", false, true, false);
    EXPECT_EQ(ResultNames(*browser), (std::vector<std::string> {"Airy", "Warm Glass"}));
    for (const PresetResultRow& row : browser->GetResultRows())
    {
        EXPECT_EQ(row.mId.mPackName, "Pads");
        EXPECT_FALSE(row.mId.mIsFactory);
        EXPECT_TRUE(stdfs::exists(row.mFilePath)) << row.mFilePath;
    }
}

TEST_F(PresetLibraryPopulationTest, AnUnchangedRescanReadsNothingAndATouchedFileIsRewritten)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->Initialize(true, false, false);
    const std::string root = (mRoot / browser->GetOwnInstrumentFolderName()).string();

    PresetFileTimes times = browser->GetDatabase().GetPresetFileTimes(102);
    EXPECT_FALSE(browser->processPresetsFiles(root, times, "", false));

    const stdfs::path airy = mRoot / browser->GetOwnInstrumentFolderName() / "User" / "Pads" / "Airy";
    WritePreset(airy, MakeId("Pads", "Airy", "Pad", "Atmosphere", "Someone Else"));
    stdfs::last_write_time(airy, stdfs::last_write_time(airy) + std::chrono::seconds(5));
    EXPECT_TRUE(browser->processPresetsFiles(root, times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
                               "pi.sound_designer WHERE pi.name = 'Airy'"),
              std::vector<std::string> {"Someone Else"});
    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {"3"});
}

TEST_F(PresetLibraryPopulationTest, TheScanSkipsWhatIsNoPresetNeverDeletesAndHidesPlaylistPresets)
{
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    WriteLibraryPreset("User", MakeId("Bass", "Kept"));
    WriteLibraryPreset("User", MakeId("Bass 2", "Other"));
    WriteText(root / "User" / "Bass" / ".hidden", "not a preset");
    WriteText(root / "User" / "Bass" / "notes.txt", "not a preset either");
    WriteText(root / "Playlists" / "stray.txt", "the user's own file");
    WritePreset(root / "Playlists" / "Gig" / "Intro" / "Item 1" / "Lead", MakeId("Whatever", "Lead"));
    WritePreset(root / "playlists" / "Lower" / "Lowercase", MakeId("Lower", "Lowercase"));

    PresetFileTimes times;
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "bass", false));
    EXPECT_TRUE(stdfs::exists(root / "Playlists" / "stray.txt"));
    EXPECT_TRUE(stdfs::exists(root / "User" / "Bass" / "notes.txt"));
    EXPECT_EQ(Column(*browser, "SELECT name || ':' || hide_in_browser FROM Preset_Id ORDER BY name"),
              (std::vector<std::string> {"Kept:0", "Lead:1"}))
        << "the pack filter keeps Bass 2 and the other groups out; playlists are not filtered";
    // The playlist folder is registered with its song and the preset lying in its item folder,
    // and its file is not written.
    EXPECT_EQ(Column(*browser, "SELECT p.name || '/' || s.name || '/' || pp.uuid || '/' || pi.name FROM Playlist_Presets "
                               "pp JOIN Playlists_V2 p ON p.key_id = pp.playlist_key JOIN Playlist_Songs s ON "
                               "s.key_id = pp.song_key JOIN Preset_Id pi ON pi.key_id = pp.preset_key"),
              std::vector<std::string> {"Gig/Intro/Item 1/Lead"});
    EXPECT_FALSE(stdfs::exists(root / "Playlists" / "Gig" / "Gig.json"));

    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id WHERE name = 'Lowercase'"),
              std::vector<std::string> {"Lowercase"})
        << "a folder named playlists in lower case is an ordinary group";
    EXPECT_FALSE(browser->processPresetsFiles((root / "missing").string(), times, "", false));
}

TEST_F(PresetLibraryPopulationTest, ANamedPipeAmongManyPresetsIsNeverWaitedOnAndTheOthersAreAllListed)
{
    // More presets than one group of the reading: the disk is asked for files ahead of the
    // reading, and neither that nor the reading opens the pipe for longer than a look.
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    std::vector<std::string> expected;
    for (int i = 0; i < 80; ++i)
    {
        const std::string name = "Preset " + std::to_string(100 + i);
        WriteLibraryPreset("User", MakeId("Many", name));
        expected.push_back(name);
    }
    const stdfs::path pipe = root / "User" / "Many" / "Preset 150 pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QnxTest::NamedPipeWatch watch(pipe);
    PresetFileTimes times;
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    watch.Done();
    EXPECT_FALSE(watch.Waited()) << "the scan waited on the named pipe";
    EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id ORDER BY name"), expected);
}

TEST_F(PresetLibraryPopulationTest, ALinkToAPresetFileIsListedWithTheTimeOfTheFileItNames)
{
    // A pack folder lists its plain files and links apart: a link is followed, and the row takes
    // the time of the file it names, so that a rescan finds it unchanged; a link to nothing is
    // no preset and no change.
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    const stdfs::path listed = WriteLibraryPreset("User", MakeId("Linked", "Listed"));
    const stdfs::path target = mRoot / "Elsewhere" / "Named";
    WritePreset(target, MakeId("Linked", "Named"));
    stdfs::last_write_time(target, stdfs::last_write_time(listed) - std::chrono::hours(24));
    stdfs::create_symlink(target, listed.parent_path() / "Named");
    stdfs::create_symlink(mRoot / "Elsewhere" / "Gone", listed.parent_path() / "Dangling");
    const auto seconds = [](const stdfs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return std::to_string(status.st_mtime);
    };
    PresetFileTimes times;
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT name || ':' || time_last_save FROM Preset_Id ORDER BY name"),
              (std::vector<std::string> {"Listed:" + seconds(listed), "Named:" + seconds(target)}));
    times = browser->GetDatabase().GetPresetFileTimes(102);
    EXPECT_FALSE(browser->processPresetsFiles(root.string(), times, "", false)) << "a rescan found a change";
}

TEST_F(PresetLibraryPopulationTest, AFileThatDoesNotReadWhollyIsLeftOutToldOnceAndLeftAsItIs)
{
    UserNotices::Get().Clear();
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    const stdfs::path whole = WriteLibraryPreset("User", MakeId("Bass", "Whole"));
    const std::string bytes = ReadBytes(whole);
    ASSERT_GT(bytes.size(), 40u);
    // Cut short after its identity (which reads under the name "Whole"), and bytes of no preset.
    const struct
    {
        const char* name;
        std::string content;
    } damaged[] {{"Half Written", bytes.substr(0, bytes.size() - 12)}, {"Noise", std::string("\x01\xFE\x7Fnot a preset", 15)}};
    for (const auto& file : damaged)
        WriteText(root / "User" / "Bass" / file.name, file.content);

    PresetFileTimes times;
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id ORDER BY name"), std::vector<std::string> {"Whole"})
        << "a damaged file is not listed, not even under the name its first bytes hold";
    const std::vector<UserNotices::Notice> told = UserNotices::Get().Take();
    ASSERT_EQ(told.size(), 2u);
    for (const auto& file : damaged)
    {
        const std::string path = (root / "User" / "Bass" / file.name).string();
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file.content) << "left as it is: " << path;
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const UserNotices::Notice& notice) {
            return notice.text.find("\"" + std::string(file.name) + "\" cannot be read") != std::string::npos
                && notice.text.find(path) != std::string::npos;
        })) << file.name;
    }
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_TRUE(UserNotices::Get().Take().empty()) << "told once";
}

TEST_F(PresetLibraryPopulationTest, AFileIsToldOfOncePerUserUntilItChanges)
{
    // What was told lives in the told store: a new process (a forgotten in-process memory) and
    // another instance tell the same file no more; a changed file is told again.
    const stdfs::path store = mRoot / "notices-told.txt";
    const stdfs::path file = mRoot / "Broken";
    WriteText(file, "not a preset");
    const auto postAndTake = [&] {
        UserNotices::Get().Clear();
        UserNotices::Get().SetToldStore(store.string());
        UserNotices::Get().PostUnreadablePresetFile(file.string(), true);
        return UserNotices::Get().Take().size();
    };
    EXPECT_EQ(postAndTake(), 1u);
    EXPECT_EQ(postAndTake(), 0u) << "told in an earlier start";
    WriteText(file, "not a preset, written again and longer");
    EXPECT_EQ(postAndTake(), 1u) << "the file changed";
    EXPECT_EQ(postAndTake(), 0u);
    // Posted but not taken (no editor showed it): not told yet.
    WriteText(file, "changed once more");
    UserNotices::Get().Clear();
    UserNotices::Get().SetToldStore(store.string());
    UserNotices::Get().PostUnreadablePresetFile(file.string(), true);
    EXPECT_EQ(postAndTake(), 1u);
    UserNotices::Get().Clear();
}

TEST_F(PresetLibraryPopulationTest, AFileOfANewerFormIsToldAsFromANewerVersionOnce)
{
    UserNotices::Get().Clear();
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    const stdfs::path whole = WriteLibraryPreset("User", MakeId("Bass", "Whole"));
    const std::string bytes = ReadBytes(whole);
    const std::string header = "22 serialization::archive 10 0 ";
    ASSERT_EQ(bytes.compare(0, header.size(), header), 0);
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(bytes[header.size()])));
    ASSERT_FALSE(std::isdigit(static_cast<unsigned char>(bytes[header.size() + 1])));
    // A newer class version of the preset record, and a newer archive library.
    const struct
    {
        const char* name;
        std::string content;
    } newer[] {{"Later Record", header + "10" + bytes.substr(header.size() + 1)},
               {"Later Archive", "22 serialization::archive 99 0 " + bytes.substr(header.size())}};
    for (const auto& file : newer)
        WriteText(root / "User" / "Bass" / file.name, file.content);

    PresetFileTimes times;
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    const std::vector<UserNotices::Notice> told = UserNotices::Get().Take();
    ASSERT_EQ(told.size(), 2u);
    for (const auto& file : newer)
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const UserNotices::Notice& notice) {
            return notice.text.find("\"" + std::string(file.name) + "\" comes from a newer version of the plug-in")
                    != std::string::npos
                && notice.text.find("Update the plug-in") != std::string::npos
                && notice.text.find("damaged") == std::string::npos;
        })) << file.name;
    // A load of one of them tells nothing more.
    UserNotices::Get().PostUnreadablePresetFile((root / "User" / "Bass" / "Later Record").string(), false);
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_TRUE(UserNotices::Get().Take().empty()) << "told once";
}

TEST_F(PresetLibraryPopulationTest, NewRowsFollowTheOrderTheFileSystemListsEachFolderIn)
{
    // Names given out of order, a hidden file and a folder among the presets of a pack.
    for (int i = 0; i < 40; ++i)
        WriteLibraryPreset(i % 3 == 0 ? "Factory" : "User",
                           MakeId("Pack " + std::to_string(i % 4), "Preset " + std::to_string((i * 17) % 40)));
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    WriteText(root / "User" / "Pack 1" / ".hidden", "not a preset");
    stdfs::create_directories(root / "User" / "Pack 2" / "Inner");
    std::vector<std::string> listed;
    for (const stdfs::directory_entry& group : stdfs::directory_iterator(root))
        if (group.is_directory())
            for (const stdfs::directory_entry& pack : stdfs::directory_iterator(group.path()))
                if (pack.is_directory())
                    for (const stdfs::directory_entry& file : stdfs::directory_iterator(pack.path()))
                        if (file.is_regular_file() && file.path().filename().string().front() != '.')
                            listed.push_back(file.path().string());
    ASSERT_EQ(listed.size(), 40u);

    PresetFileTimes times;
    ASSERT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT file_path FROM Preset_Id ORDER BY key_id"), listed);
}

TEST_F(PresetLibraryPopulationTest, FilesAndFoldersOfAnyNameAreListedByTheirPathsAndFoundUnchangedAgain)
{
    // The scan opens each file by its name from its pack folder: names that a path or a text
    // would treat apart (blanks, separators of the scan's own texts, quotes, escapes, a leading
    // dash, bytes beyond ASCII, a name of 200 bytes) are names like any other.
    const std::vector<std::string> packs {"Plain", "Pack with spaces", "P\xc3\xa4" "ck \xe2\x98\x83", "-dash 'q' \"dq\" %s \\"};
    const std::vector<std::string> names {
        "a", "with space", "new\nline", "tab\there", "back\\slash", "-leading dash", "semi;colon,comma|bar",
        "quote'double\"", "percent %s %n", "\xc3\xbc" "n\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9", "trailing space ", "x.",
        "*?[glob]", std::string(200, 'n')};
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    std::vector<std::string> expected;
    for (const std::string& pack : packs)
        for (const std::string& name : names)
        {
            const stdfs::path path = WriteLibraryPreset("User", MakeId(pack, name));
            ASSERT_TRUE(stdfs::is_regular_file(path)) << path;
            expected.push_back(path.string() + "|" + pack + "|" + name);
        }
    std::sort(expected.begin(), expected.end());

    PresetFileTimes times;
    ASSERT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT pi.file_path || '|' || p.name || '|' || pi.name FROM Preset_Id pi "
                               "JOIN Packs p ON p.key_id = pi.pack ORDER BY 1"),
              expected);
    times = browser->GetDatabase().GetPresetFileTimes(102);
    EXPECT_FALSE(browser->processPresetsFiles(root.string(), times, "", false)) << "a rescan found a change";
}

/// At its first read (on the scan's reading thread, after the folders were listed) removes one
/// file listed later, renames another and renames the pack folder the scan reads last.
class RenamingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool ReadPresetIdForScan(ScanVocabulary& vocabulary, const std::string& path, PresetDataId& id,
                             const std::string& fileName, bool newFile, bool inPlaylist,
                             const ScanFileAccess* access) override
    {
        if (mReads++ == 0)
        {
            stdfs::remove(mRemoved);
            stdfs::rename(mRenamed, mRenamedTo);
            stdfs::rename(mMovedFolder, mMovedFolderTo);
        }
        return PresetBrowserController::ReadPresetIdForScan(vocabulary, path, id, fileName, newFile, inPlaylist,
                                                            access);
    }
    int mReads = 0;
    stdfs::path mRemoved, mRenamed, mRenamedTo, mMovedFolder, mMovedFolderTo;
};

TEST_F(PresetLibraryPopulationTest, FilesRemovedOrRenamedDuringTheScanAreLeftOutUntilTheNextScanFindsThem)
{
    for (int i = 0; i < 80; ++i)
        WriteLibraryPreset("User", MakeId(i < 60 ? "First" : "Second", "Preset " + std::to_string(i)));
    PresetDatabase(DatabasePath()).CreateTables();
    RenamingBrowser browser(DatabasePath(), {"Quartonyx Connect"});
    const stdfs::path root = mRoot / browser.GetOwnInstrumentFolderName();
    // The files in the order the scan reads them (each pack folder as the file system lists it).
    std::vector<stdfs::path> listed;
    for (const stdfs::directory_entry& pack : stdfs::directory_iterator(root / "User"))
        for (const stdfs::directory_entry& file : stdfs::directory_iterator(pack.path()))
            listed.push_back(file.path());
    ASSERT_EQ(listed.size(), 80u);
    ASSERT_NE(listed.front().parent_path(), listed.back().parent_path());
    browser.mRemoved = listed[5];
    browser.mRenamed = listed[6];
    browser.mRenamedTo = listed[6].parent_path() / "Renamed meanwhile";
    browser.mMovedFolder = listed.back().parent_path();
    browser.mMovedFolderTo = root / "User" / "Moved meanwhile";
    ASSERT_EQ(listed[6].parent_path(), listed.front().parent_path());
    UserNotices::Get().Clear();

    PresetFileTimes times;
    ASSERT_TRUE(browser.processPresetsFiles(root.string(), times, "", false));
    std::vector<std::string> expected;
    for (const stdfs::path& path : listed)
        if (path != browser.mRemoved && path != browser.mRenamed && path.parent_path() != browser.mMovedFolder)
            expected.push_back(path.string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Column(browser, "SELECT file_path FROM Preset_Id ORDER BY 1"), expected)
        << "what was gone when it was to be read is left out, and nothing is listed under a path it no longer has";
    EXPECT_TRUE(UserNotices::Get().Take().empty()) << "a file gone is no damaged file";

    // The next scan finds the renamed file and the moved folder's files under their new paths.
    times = browser.GetDatabase().GetPresetFileTimes(102);
    ASSERT_TRUE(browser.processPresetsFiles(root.string(), times, "", false));
    for (const stdfs::directory_entry& file : stdfs::directory_iterator(browser.mMovedFolderTo))
        expected.push_back(file.path().string());
    expected.push_back(browser.mRenamedTo.string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Column(browser, "SELECT file_path FROM Preset_Id ORDER BY 1"), expected);
}

TEST_F(PresetLibraryPopulationTest, ALargeScanWritesEachPresetWithItsOwnNamesAndLinksThoseMetLastToo)
{
    // Every preset brings names no other one uses, so that each batch of the scan meets new ones;
    // a damaged file and a changed preset that no longer reads lie among them.
    constexpr int kCount = 150;
    const auto idOf = [](int i) {
        PresetDataId id = MakeId("Pack " + std::to_string(i % 3), "Preset " + std::to_string(i), "Bass", "Sub",
                                 "Designer " + std::to_string(i));
        id.mCharacteristics["Mood"] = {"Mood " + std::to_string(i)};
        if (i % 2 == 0)
            id.mCharacteristics["Timbre"] = {"Shared", "Timbre " + std::to_string(i)};
        return id;
    };
    for (int i = 0; i < kCount; ++i)
        WriteLibraryPreset("User", idOf(i));
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    PresetFileTimes times;
    ASSERT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));

    const stdfs::path damaged = root / "User" / "Pack 1" / "Damaged";
    WriteText(damaged, "not a preset");
    const stdfs::path changed = root / "User" / "Pack 2" / "Preset 2";
    times = browser->GetDatabase().GetPresetFileTimes(102);
    WriteText(changed, "no longer a preset");
    stdfs::last_write_time(changed, stdfs::last_write_time(changed) + std::chrono::seconds(5));
    ASSERT_TRUE(stdfs::exists(changed));
    const stdfs::path touched = root / "User" / "Pack 1" / "Preset 4";
    PresetDataId renamed = idOf(4);
    renamed.mSoundDesigner = "Designer 4 Again";
    renamed.mCharacteristics = {{"Mood", {"Mood 4 Again"}}};
    WritePreset(touched, renamed);
    stdfs::last_write_time(touched, stdfs::last_write_time(touched) + std::chrono::seconds(5));
    EXPECT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));
    EXPECT_EQ(times.count(changed.string()), 0u) << "the changed file that does not read is read again next time";

    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i)
    {
        const std::string name = "Preset " + std::to_string(i);
        std::string designer = "Designer " + std::to_string(i);
        std::string characteristics = "Mood " + std::to_string(i);
        if (i == 4)
        {
            designer = "Designer 4 Again";
            characteristics = "Mood 4 Again";
        }
        else if (i % 2 == 0)
            characteristics = "Mood " + std::to_string(i) + ",Shared,Timbre " + std::to_string(i);
        expected.push_back(name + "|Pack " + std::to_string(i % 3) + "|" + designer + "|" + characteristics);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Column(*browser, "SELECT pi.name || '|' || p.name || '|' || sd.name || '|' || "
                               "IFNULL((SELECT GROUP_CONCAT(name, ',') FROM (SELECT c.name FROM Preset_Characteristics "
                               "pc JOIN Characteristics c ON c.key_id = pc.characteristic_key WHERE pc.preset_key = "
                               "pi.key_id ORDER BY c.name)), '') FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                               "JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ORDER BY 1"),
              expected)
        << "the changed file that no longer reads keeps its row as it was";
    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Characteristics pc WHERE NOT EXISTS (SELECT 1 FROM "
                               "Preset_Id pi WHERE pi.key_id = pc.preset_key) OR NOT EXISTS (SELECT 1 FROM "
                               "Characteristics c WHERE c.key_id = pc.characteristic_key)"),
              std::vector<std::string> {"0"});
}

TEST_F(PresetLibraryPopulationTest, AFirstScanOfManyPresetsListsEachWithOnlyWhatItsFileHolds)
{
    // More presets than the reading holds ahead of the writer, so that later files are read into
    // the records of files already written: each row must hold its own file's names and nothing of
    // a file read before it (a comment, characteristics, a sound designer that one had and this
    // one lacks), with damaged files among them told and left out.
    constexpr int kCount = 300;
    UserNotices::Get().Clear();
    std::vector<std::string> expected;
    std::vector<stdfs::path> damaged;
    for (int i = 0; i < kCount; ++i)
    {
        const std::string name = "Preset " + std::to_string(i);
        const std::string pack = "Pack " + std::to_string(i % 4);
        if (i % 37 == 36)
        {
            damaged.push_back(mRoot / "Quartonyx Connect" / "User" / pack / name);
            WriteText(damaged.back(), "not a preset " + std::to_string(i));
            continue;
        }
        PresetDataId id = MakeId(pack, name, "Bass", "Sub", i % 5 == 0 ? "" : "Designer " + std::to_string(i));
        if (i % 3 == 0)
            id.mComment = "Comment " + std::to_string(i);
        if (i % 4 == 0)
            id.mCharacteristics["Mood"] = {"Mood " + std::to_string(i)};
        WriteLibraryPreset("User", id);
        // A new file with no sound designer takes its file's name as one.
        expected.push_back(name + "|" + pack + "|" + (i % 5 == 0 ? name : "Designer " + std::to_string(i)) + "|" +
                           id.mComment + "|" + (i % 4 == 0 ? "Mood " + std::to_string(i) : ""));
    }
    std::sort(expected.begin(), expected.end());
    auto browser = MakeBrowser();
    const stdfs::path root = mRoot / browser->GetOwnInstrumentFolderName();
    PresetFileTimes times;
    ASSERT_TRUE(browser->processPresetsFiles(root.string(), times, "", false));

    EXPECT_EQ(Column(*browser, "SELECT pi.name || '|' || p.name || '|' || sd.name || '|' || IFNULL(pi.comment, '') || "
                               "'|' || IFNULL((SELECT GROUP_CONCAT(c.name, ',') FROM Preset_Characteristics pc JOIN "
                               "Characteristics c ON c.key_id = pc.characteristic_key WHERE pc.preset_key = "
                               "pi.key_id), '') FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack JOIN "
                               "Sound_Designers sd ON sd.key_id = pi.sound_designer ORDER BY 1"),
              expected);
    const std::vector<UserNotices::Notice> told = UserNotices::Get().Take();
    EXPECT_EQ(told.size(), damaged.size());
    for (const stdfs::path& path : damaged)
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const UserNotices::Notice& notice) {
            return notice.text.find(path.string()) != std::string::npos;
        })) << path;
}

TEST_F(PresetLibraryPopulationTest, LinksLeftByNoPresetRowAreNotTakenOverByTheNewRows)
{
    // A database whose characteristic links outlived their presets (their keys free again).
    auto browser = MakeBrowser();
    PresetDatabase& database = browser->GetDatabase();
    database.execute("INSERT INTO Characteristics (name) VALUES ('Stale')");
    for (int key = 1; key <= 40; ++key)
        database.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) "
                         "SELECT ?, key_id FROM Characteristics WHERE name = 'Stale'",
                         {int64_t {key}});
    for (int i = 0; i < 40; ++i)
    {
        PresetDataId id = MakeId("Pack", "Preset " + std::to_string(i));
        id.mCharacteristics["Mood"] = {"Bright"};
        WriteLibraryPreset("User", id);
    }
    PresetFileTimes times;
    ASSERT_TRUE(browser->processPresetsFiles((mRoot / browser->GetOwnInstrumentFolderName()).string(), times, "", false));
    EXPECT_EQ(Column(*browser, "SELECT c.name || ':' || COUNT(*) FROM Preset_Characteristics pc JOIN Characteristics c "
                               "ON c.key_id = pc.characteristic_key GROUP BY c.name ORDER BY c.name"),
              std::vector<std::string> {"Bright:40"});
}

/// Asks to stop after a number of files read, as a destructor would while the pass runs.
class StoppingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool ReadPresetIdForScan(ScanVocabulary& vocabulary, const std::string& path, PresetDataId& id,
                             const std::string& fileName, bool newFile, bool inPlaylist,
                             const ScanFileAccess* access) override
    {
        if (++mReads == mStopAfter)
            RequestStop();
        return PresetBrowserController::ReadPresetIdForScan(vocabulary, path, id, fileName, newFile, inPlaylist,
                                                            access);
    }
    int mReads = 0;
    int mStopAfter = 0;
};

TEST_F(PresetLibraryPopulationTest, AStopRequestEndsTheScanAtTheNextFileAndTheNextInstanceScansAgain)
{
    for (int i = 0; i < 40; ++i)
        WriteLibraryPreset("User", MakeId("Pack " + std::to_string(i % 4), "Preset " + std::to_string(i)));
    PresetDatabase(DatabasePath()).CreateTables();
    {
        // An instance that a host makes and removes at once (a plug-in scanner does).
        StoppingBrowser browser(DatabasePath(), {"Quartonyx Connect"});
        browser.mStopAfter = 5;
        browser.GetDatabase().SetStatus("DBUpdate", "1");
        const PopulationResult result = browser.populateDatabase();
        EXPECT_TRUE(result.mStopped);
        EXPECT_EQ(browser.mReads, 5);
        EXPECT_EQ(Status(browser, "DBUpdate"), "0");
        EXPECT_GT(std::stoll(Status(browser, "UpdateCounter")), 0);
        EXPECT_EQ(Status(browser, PresetBrowserController::kUnfinishedPassStatus), "1");
    }
    // The instance that starts moments later takes the stopped pass for no recent one.
    auto browser = MakeBrowser();
    browser->Initialize(true, true, false);
    EXPECT_EQ(browser->GetWatchTimerInterval(), 1000) << "its own pass runs";
    QnxTest::WaitUntil([&] { return !browser->IsUpdateRunning(); }, std::chrono::seconds(5));
    browser->timerCallback(0);
    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {"40"});
    EXPECT_EQ(Status(*browser, PresetBrowserController::kUnfinishedPassStatus), "0");
}

TEST_F(PresetLibraryPopulationTest, RemovingAnInstanceDuringItsFirstScanReturnsOnceTheTaskStopped)
{
    for (int i = 0; i < 300; ++i)
        WriteLibraryPreset("User", MakeId("Pack " + std::to_string(i % 10), "Preset " + std::to_string(i)));
    auto browser = MakeBrowser();
    browser->Initialize(true, true, false);
    EXPECT_EQ(browser->GetWatchTimerInterval(), 1000);
    browser.reset(); // sets the stop request and waits for the task
    PresetDatabase database(DatabasePath());
    std::string value;
    int64_t time = 0;
    database.GetStatus("DBUpdate", value, time);
    EXPECT_EQ(value, "0");
}

TEST_F(PresetLibraryPopulationTest, ANamedPipeAmongTheTagFilesEndsThePassAndTheBrowserCloses)
{
    WriteLibraryPreset("User", MakeId("Pads", "One"));
    WriteText(mRoot / "Shared" / "Tags" / "live.json", R"({"name": "live", "display_name": "Live Set"})");
    const std::string make = "bash '" + QnxTest::HostileInputPath("make_fifo_tag.sh") + "' '" + mRoot.string() +
                             "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const stdfs::path pipe = mRoot / "Shared" / "Tags" / "fifo.json";
    ASSERT_TRUE(stdfs::is_fifo(pipe));
    QnxTest::LogCapture log({"database"});
    // The watch lets a reader that waits on the pipe go after a second, so that the test ends
    // and tells it (the host waited for good).
    QnxTest::NamedPipeWatch watch(pipe);
    {
        auto browser = MakeBrowser();
        browser->Initialize(true, true, false);
        QnxTest::WaitUntil([&] { return !browser->IsUpdateRunning(); }, std::chrono::seconds(10));
        EXPECT_FALSE(browser->IsUpdateRunning()) << "the start-up pass ends";
        browser->timerCallback(0);
        EXPECT_EQ(browser->GetDatabase().GetTagNameByDisplayName("Live Set"), "live") << "the other tags are read";
        EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id"), std::vector<std::string> {"One"});
    } // the plug-in closes
    watch.Done();
    EXPECT_FALSE(watch.Waited()) << "the start-up pass waited on the named pipe";
    EXPECT_EQ(log.Count(pipe.string() + " : " + pipe.string() + " is not a file (a named pipe)"), 1) << log.All();
}

// Another instance's change told while a pass runs here (a delete in another host program) is
// never taken back by the pass's end: the counter the instances watch only grows. Once the end
// set it back to 0, and an instance that had not looked in between missed the delete for good.
TEST_F(PresetLibraryPopulationTest, APassEndNeverSetsBackTheCounterOfTheOtherInstancesChanges)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->GetDatabase().CreateTables();
    browser->GetDatabase().SetStatus("UpdateCounter", "6");
    (void)browser->populateDatabase();
    EXPECT_GT(std::stoll(Status(*browser, "UpdateCounter")), 6);
}

// A host hands its message thread from one thread of the process to another (the SDK's run loop
// does): a change made on the message thread of now (the panel's delete) is told to the other
// instances, whichever thread set the listener. Once only the writes of the very thread that set
// it were told, and another host program never learnt of the panel's delete.
TEST_F(PresetLibraryPopulationTest, AChangeOnTheMessageThreadIsToldWhicheverThreadItIsNow)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->Initialize(true, false, false);
    const std::string before = Status(*browser, "UpdateCounter");
    PresetDatabase& database = browser->GetDatabase();
    std::thread([&] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        database.RunInTransaction([&] {
            database.DeletePresetRow(database.QueryInteger(SqlText("SELECT key_id FROM Preset_Id WHERE name = 'Airy'")));
        });
        database.CloseConnection();
    }).join();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    EXPECT_NE(Status(*browser, "UpdateCounter"), before);
    // A thread that is not the message thread (a pass's worker) tells nothing.
    const std::string after = Status(*browser, "UpdateCounter");
    std::thread([&] {
        database.RunInTransaction([&] {
            database.DeletePresetRow(database.QueryInteger(SqlText("SELECT key_id FROM Preset_Id WHERE name = 'Airy'")));
            database.execute(SqlText("UPDATE Preset_Id SET favorite = 1"));
        });
        database.CloseConnection();
    }).join();
    EXPECT_EQ(Status(*browser, "UpdateCounter"), after);
}

// Another program's change of the library (a preset deleted there) is listed here once the
// database file's watch tells of the write: the write brings the watch's next look forward to
// within the notice's delay, from the period's five seconds. The poll stays: a watch that is not
// told looks at the period's end all the same. Once the lists followed only at the period's end.
TEST_F(PresetLibraryPopulationTest, AnotherProgramsChangeBringsTheNextLookForward)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->Initialize(true, true, false);
    ASSERT_TRUE(QnxTest::WaitUntil([&] { return !browser->IsUpdateRunning(); }, std::chrono::seconds(10)));
    browser->timerCallback(0);
    browser->CompleteInitialization();
    ASSERT_EQ(browser->GetWatchTimerInterval(), 5000);
    ASSERT_EQ(ResultNames(*browser).size(), 3u);
    // Within less than the fallback period: only the notice can bring the look that soon.
    const auto runMessagesUntil = [](const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4000);
        while (!condition() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return condition();
    };
    const auto listed = [&] {
        const auto names = ResultNames(*browser);
        return names.size() == 2 && std::find(names.begin(), names.end(), "Airy") == names.end();
    };
    // The other program deletes "Airy" and tells the other instances, as its panel's delete does.
    PresetDatabase other(DatabasePath());
    other.RunInTransaction([&] {
        other.DeletePresetRow(other.QueryInteger(SqlText("SELECT key_id FROM Preset_Id WHERE name = 'Airy'")));
    });
    other.AdvanceUpdateCounter();
    // The shortened period is seen unless the look it brings already ran (a busy machine may run
    // both in one turn of the loop).
    EXPECT_TRUE(runMessagesUntil([&] { return browser->GetWatchTimerInterval() == LibraryChangeNotice::kLookDelayMs || listed(); }))
        << "the write to the library was not told: the next look waits for the period's end";
    EXPECT_TRUE(runMessagesUntil(listed)) << "the other program's delete is not listed before the fallback look";
    EXPECT_EQ(browser->GetWatchTimerInterval(), 5000) << "after the look the period is the fallback again";
    other.CloseConnection();
}

// The notice is told of the database file and its companions only, on the message thread, and
// tells nothing once it went (its watch's thread ended with it); a folder it cannot watch leaves
// it silent, never throwing.
TEST_F(PresetLibraryPopulationTest, TheLibraryNoticeWatchesTheDatabaseFilesOnly)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    stdfs::create_directories(mRoot / "notice");
    const stdfs::path database = mRoot / "notice" / "library.db";
    int told = 0;
    auto notice = std::make_unique<LibraryChangeNotice>(database.string(), [&] {
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        ++told;
    });
    ASSERT_TRUE(notice->IsWatching());
    struct Case
    {
        std::string name;
        bool watched;
    };
    for (const Case& c : std::vector<Case> {{"library.db", true}, {"library.db-wal", true}, {"library.db-journal", true},
                                            {"library.db-shm", false}, {"other.db", false}, {"library.dbx", false}})
        EXPECT_EQ(notice->IsDatabaseFile(c.name), c.watched) << c.name;
    WriteText(database.string() + "-wal", "a write");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told == 0 && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_GT(told, 0) << "the write to the database's log was not told";
    // A write just before the notice goes is not told after it.
    WriteText(database, "another write");
    notice.reset();
    told = 0;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(told, 0);
    LibraryChangeNotice missing((mRoot / "no such folder" / "library.db").string(), [] {});
    EXPECT_FALSE(missing.IsWatching());
}

TEST_F(PresetLibraryPopulationTest, APassThatFailsStillMarksItsEndForTheOtherInstances)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    browser->GetDatabase().SetStatus("DBUpdate", "1");
    browser->GetDatabase().execute("DROP TABLE Preset_Id");
    QnxTest::LogCapture log({"database"});
    EXPECT_THROW(browser->populateDatabase(), DatabaseError);
    EXPECT_EQ(Status(*browser, "DBUpdate"), "0");
}

TEST_F(PresetLibraryPopulationTest, TheStartUpFollowsTheStatusOfOtherInstances)
{
    struct Case
    {
        std::string value;
        int64_t age;
        bool runs;
        int32_t interval;
    };
    const std::vector<Case> cases {
        {"", 0, true, 1000},    // no row yet
        {"1", 30, false, 500},  // another instance is updating
        {"1", 200, true, 1000}, // a mark left by an instance that died
        {"0", 5, false, 500},   // a pass ended moments ago
        {"0", 60, true, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value + " " + std::to_string(c.age));
        stdfs::remove_all(mRoot);
        stdfs::create_directories(mRoot);
        if (!c.value.empty())
            WriteStatus(c.value, c.age);
        WriteLibraryPreset("User", MakeId("Pads", "One"));
        auto browser = MakeBrowser();
        browser->Initialize(true, true, false);
        EXPECT_EQ(browser->GetWatchTimerInterval(), c.interval);
        if (c.value == "0" && !c.runs)
        {
            EXPECT_FALSE(browser->IsUpdateRunning());
            EXPECT_EQ(Status(*browser, "DBUpdate"), "0");
            // The start that ran no pass leaves the pass's time: the next start after the window
            // runs one, however many starts came within it.
            std::string value;
            int64_t timestamp = 0;
            ASSERT_EQ(browser->GetDatabase().GetStatus("DBUpdate", value, timestamp), 0);
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
            EXPECT_GE(now - timestamp, c.age) << "the skipped start renewed the last pass's time";
        }
        if (c.value == "1" && !c.runs)
        {
            EXPECT_EQ(Status(*browser, "DBUpdate"), "1") << "the other instance's mark stays";
        }
        if (c.runs)
            QnxTest::WaitUntil([&] { return !browser->IsUpdateRunning(); }, std::chrono::seconds(5));
        browser->timerCallback(0);
        EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {c.runs ? "1" : "0"});
    }
}

TEST_F(PresetLibraryPopulationTest, AnInstanceThatWaitedForAnotherOnesPassListsWhatThatPassFound)
{
    WriteStatus("1", 30);
    WriteLibraryPreset("User", MakeId("Pads", "One"));
    auto browser = MakeBrowser();
    browser->Initialize(true, true, false);
    browser->CompleteInitialization();
    EXPECT_TRUE(browser->GetPacksController().mItems.empty());
    // The other instance scans the library and marks its end.
    PresetFileTimes times = browser->GetDatabase().GetPresetFileTimes(102);
    ASSERT_TRUE(browser->processPresetsFiles((mRoot / browser->GetOwnInstrumentFolderName()).string(), times, "", false));
    WriteStatus("0", 0);
    browser->timerCallback(0);
    EXPECT_EQ(browser->GetPacksController().mItems, std::vector<std::string> {"Pads"});
    ASSERT_EQ(browser->GetResultRows().size(), 1u);
    EXPECT_EQ(browser->GetResultRows()[0].mId.mName, "One");
}

// A keyboard's step taken during the start's pass waits for the library-ready hook and then
// browses the rows: the hook once came before the rows the pass wrote were listed, and the step
// found none.
TEST_F(PresetLibraryPopulationTest, TheLibraryIsToldReadyOnceTheRowsOfItsPassAreListed)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    std::vector<std::size_t> rowsWhenTold;
    browser->GetHooks().mOnLibraryReady = [&] { rowsWhenTold.push_back(browser->GetResultRows().size()); };
    browser->Initialize(true, true, false);
    EXPECT_FALSE(browser->IsLibraryReady()) << "a pass runs";
    browser->CompleteInitialization();
    // The pass ends on its own task; the watch timer takes it (a bounded wait for its end).
    QnxTest::WaitUntil([&] {
        browser->timerCallback(0);
        return !rowsWhenTold.empty();
    }, std::chrono::seconds(10), std::chrono::milliseconds(10));
    ASSERT_EQ(rowsWhenTold.size(), 1u) << "the library was never told ready";
    EXPECT_EQ(rowsWhenTold[0], 3u) << "told ready before the pass's rows were listed";
    EXPECT_TRUE(browser->IsLibraryReady());
    browser->timerCallback(0);
    EXPECT_EQ(rowsWhenTold.size(), 1u) << "told ready twice";
}

TEST_F(PresetLibraryPopulationTest, AnInstanceWhoseAwaitedPassStoppedRunsItsOwn)
{
    WriteStatus("1", 30);
    WriteLibraryPreset("User", MakeId("Pads", "One"));
    auto browser = MakeBrowser();
    browser->Initialize(true, true, false);
    EXPECT_EQ(browser->GetWatchTimerInterval(), 500) << "it waits for the other instance's pass";
    // The other instance goes while its pass runs: the pass ends unfinished.
    browser->GetDatabase().SetStatus(PresetBrowserController::kUnfinishedPassStatus, "1");
    WriteStatus("0", 0);
    browser->timerCallback(0);
    EXPECT_EQ(browser->GetWatchTimerInterval(), 1000) << "its own pass runs";
    QnxTest::WaitUntil([&] { return !browser->IsUpdateRunning(); }, std::chrono::seconds(5));
    browser->timerCallback(0);
    EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id"), std::vector<std::string> {"One"});
    ASSERT_EQ(browser->GetResultRows().size(), 1u);
}

TEST_F(PresetLibraryPopulationTest, TwoInstancesStartingTogetherOnOneDatabaseBothFinish)
{
    for (int i = 0; i < 60; ++i)
        WriteLibraryPreset("User", MakeId("Pack " + std::to_string(i % 3), "Preset " + std::to_string(i)));
    MakeBrowser(); // the file and its tables exist before the instances start
    std::atomic<int> finished {0};
    std::vector<std::thread> instances;
    for (int i = 0; i < 2; ++i)
        instances.emplace_back([&] {
            auto browser = MakeBrowser();
            browser->Initialize(true, false, false);
            ++finished;
        });
    for (std::thread& instance : instances)
        instance.join();
    EXPECT_EQ(finished, 2);
    auto browser = MakeBrowser();
    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {"60"});
    EXPECT_EQ(Status(*browser, "DBUpdate"), "0");
}

// What one instance changes in the library reaches every other instance of it (another editor in
// the host, another host) at their watch, without a restart: a save into a new bank, a move into
// another bank, a bank renamed or deleted, presets deleted. The other instance's lists follow.
TEST_F(PresetLibraryPopulationTest, EachChangeOfOneInstanceIsListedByTheOthersAtTheirWatch)
{
    SeedPadsAndBass();
    auto first = StartedBrowser();
    auto other = StartedBrowser();
    ASSERT_EQ(other->GetPacksController().mItems, (std::vector<std::string> {"Bass", "Pads"}));
    const auto keyOf = [&](const std::string& name) {
        return Column(*first, "SELECT key_id FROM Preset_Id WHERE name = '" + name + "'").at(0);
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> banks;
    };
    const std::vector<Case> cases {
        {"a preset saved into a new bank",
         [&] {
             const PresetDataId id = MakeId("Leads", "Bright");
             first->OnPresetSaved(id, WriteLibraryPreset("User", id).string(), true);
         },
         {"Bass", "Leads", "Pads"}},
        {"a preset moved into another bank",
         [&] {
             PresetInfoRecord record;
             record.name = "Airy";
             record.pack = "Moved";
             first->ApplyInfoToPreset(record, keyOf("Airy"), false);
         },
         {"Bass", "Leads", "Moved", "Pads"}},
        {"a bank renamed", [&] { ASSERT_TRUE(first->RenamePack("Pads", "Soft Pads")); }, {"Bass", "Leads", "Moved", "Soft Pads"}},
        {"a bank deleted", [&] { ASSERT_TRUE(first->DeletePack("Leads")); }, {"Bass", "Moved", "Soft Pads"}},
        {"the last preset of a bank deleted",
         [&] {
             first->GetPacksController().SetItemSelected("Bass", false, true, false);
             ASSERT_EQ(ResultNames(*first), std::vector<std::string> {"Deep Sub"});
             first->DeleteSelectedPresets({0});
         },
         {"Moved", "Soft Pads"}},
    };
    for (const Case& c : cases)
    {
        c.change();
        other->timerCallback(0);
        EXPECT_EQ(other->GetPacksController().mItems, c.banks) << c.what;
    }
    EXPECT_EQ(ResultNames(*other), (std::vector<std::string> {"Airy", "Warm Glass"}));
}

// Another instance deletes a preset, then this one changes the library (a like) before its watch
// looked: its own change must not take the other's as read. Its list drops the deleted preset at
// its next look, and the other's list follows the like.
TEST_F(PresetLibraryPopulationTest, AnOwnChangeBeforeTheWatchLooksKeepsTheOthersChangeToList)
{
    SeedPadsAndBass();
    auto first = StartedBrowser();
    auto other = StartedBrowser();
    for (auto* browser : {first.get(), other.get()})
    {
        browser->timerCallback(0); // the start's own look
        browser->GetPacksController().SetItemSelected("Pads", false, true, false);
        ASSERT_EQ(ResultNames(*browser), (std::vector<std::string> {"Airy", "Warm Glass"}));
    }
    other->DeleteSelectedPresets({0}); // Airy
    const int64_t warm = first->GetResultRows().at(1).mKey;
    first->SetFavoriteOfKeys({warm}, true);
    first->timerCallback(0);
    other->timerCallback(0);
    EXPECT_EQ(ResultNames(*first), std::vector<std::string> {"Warm Glass"});
    ASSERT_EQ(ResultNames(*other), std::vector<std::string> {"Warm Glass"});
    EXPECT_TRUE(other->GetResultRows().front().mId.mIsLiked);
}

TEST_F(PresetLibraryPopulationTest, FeaturedPresetsDescriptionsAndTagsComeFromTheirFiles)
{
    SeedPadsAndBass();
    auto browser = MakeBrowser();
    const std::string own = browser->GetOwnInstrumentFolderName();
    WriteText(mRoot / own / "presets.featured.xml",
              "<rootnode><item path=\"/" + own + "/User/Pads/Airy\"/><item path=\"/" + own +
                  "/User/Pads/Missing\" ignore-not-existing=\"true\"/><item path=\"/" + own +
                  "/User/Bass/Deep Sub\"/></rootnode>");
    const stdfs::path resources = mRoot / "resources";
    WriteText(resources / "descriptions.xml",
              "<rootnode><item table_display_name=\"Types\" name=\"Pad\" description=\"It's soft; '); DROP TABLE "
              "Descriptions; --\"/></rootnode>");
    WriteText(mRoot / "Shared" / "Tags" / "live.json", R"({"name": "live", "display_name": "Live Set", "color": "FF0000"})");
    WriteText(mRoot / "Shared" / "Tags" / "broken.json", "{ not json");
    WritePreset(mRoot / "Shared" / "User" / "Shared Pack" / "Shared Preset", MakeId("Shared Pack", "Shared Preset"));
    browser->SetResourcesFolder(resources.string());
    browser->Initialize(true, false, false);

    EXPECT_EQ(Column(*browser, "SELECT pi.name || ':' || f.featured_idx FROM Featured f JOIN Preset_Id pi ON "
                               "pi.key_id = f.preset_key ORDER BY f.featured_idx"),
              (std::vector<std::string> {"Airy:1", "Deep Sub:3"}));
    EXPECT_EQ(Column(*browser, "SELECT description FROM Descriptions WHERE name = 'Pad'"),
              std::vector<std::string> {"It's soft; '); DROP TABLE Descriptions; --"});
    EXPECT_EQ(browser->GetDatabase().GetTagNameByDisplayName("Live Set"), "live");
    EXPECT_TRUE(Column(*browser, "SELECT name FROM Preset_Id WHERE name = 'Shared Preset'").empty())
        << "the Shared folder is no instrument's presets";

    // A featured list that cannot be read leaves the rows of the last start-up.
    WriteText(mRoot / own / "presets.featured.xml",
              "<rootnode><item path=\"/" + own + "/User/Pads/Airy\" ignore-not-existing=\"maybe\"/></rootnode>");
    QnxTest::LogCapture log({"database"});
    browser->populateDatabase();
    EXPECT_EQ(Column(*browser, "SELECT COUNT(*) FROM Featured"), std::vector<std::string> {"2"});
}
} // namespace

namespace
{
TEST_F(PresetLibraryPopulationTest, TheFactoryLibraryPopulatesWithItsFeaturedListDescriptionsAndTags)
{
    const stdfs::path resources = stdfs::path(qnx::testing::SourceDir()) / "resources";
    stdfs::copy(resources / "library", mRoot, stdfs::copy_options::recursive);
    // Beside the shipped banks, a plain "Factory" bank as an older release left it.
    const stdfs::path factory = mRoot / "Quartonyx Connect" / "Factory";
    stdfs::create_directories(factory / "Factory");
    stdfs::copy_file(factory / "Factory 3.0" / "Acid Line", factory / "Factory" / "Old Line");
    auto browser = MakeBrowser();
    browser->SetResourcesFolder(resources.string());
    browser->Initialize(true, false, false);
    browser->CompleteInitialization();

    const std::vector<std::string> shipped {"Factory 3.0", "Quartonyx 12 Factory 2.0"};
    std::vector<std::string> packs = browser->GetPacks(0);
    std::sort(packs.begin(), packs.end());
    EXPECT_EQ(packs, (std::vector<std::string> {"Factory", shipped[0], shipped[1]}));
    EXPECT_EQ(browser->GetPacksController().mItems, (std::vector<std::string> {shipped[0], shipped[1], "Factory"}))
        << "the plain Factory bank comes last";
    EXPECT_EQ(browser->GetTypesController().mItems,
              (std::vector<std::string> {"Bass", "Keys", "Lead", "Pad", "Organ", "Sequence", "Sound Effects"}));
    EXPECT_EQ(Column(*browser, "SELECT pi.name FROM Featured f JOIN Preset_Id pi ON pi.key_id = f.preset_key "
                               "ORDER BY f.featured_idx"),
              (std::vector<std::string> {"Glass Choir", "Steiner Growl", "Pulse Runner", "Sync Lead", "Night Drive"}));
    EXPECT_FALSE(browser->GetPacksController().mDescriptions.at(shipped[0]).empty());
    EXPECT_FALSE(browser->GetPacksController().mDescriptions.at(shipped[1]).empty());
    EXPECT_EQ(browser->GetDatabase().GetTags(true).size(), 2u);

    browser->GetModel().SetFeaturedFirst(true);
    browser->GetCharacteristicsController().SetItemSelected("Warm", true, false, false);
    browser->RunFilterQuery(1, false);
    std::vector<std::string> warm;
    for (const PresetResultRow& row : browser->GetResultRows())
        warm.push_back(row.mId.mName);
    EXPECT_EQ(warm, (std::vector<std::string> {"Felt Keys", "Round Sub", "Warm Blanket"}));
}
} // namespace
