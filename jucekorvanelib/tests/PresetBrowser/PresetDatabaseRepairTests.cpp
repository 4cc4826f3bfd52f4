// Preset databases the code did not write: the check on opening (completed in place, or set aside
// and rebuilt from the library's files, said once), and database failures after opening that
// stay inside the browser instead of reaching the views' events or the plug-in's initialisation.

#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include "PresetLibraryTestSupport.h"

#include <testing/HostileInputs.h>
#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A database file made of a reproducer's statements (as "sqlite3 file < statements" would).
void LoadStatements(const fs::path& path, const std::string& reproducer)
{
    const std::string statements = QnxTest::ReadHostileInput(reproducer);
    ASSERT_FALSE(statements.empty()) << reproducer;
    PresetDatabase(path.string()).execute(statements);
}

/// A database of this release with enough rows for many pages, one of whose pages is then
/// overwritten.
void MakeDamagedPages(const fs::path& path)
{
    {
        PresetDatabase database(path.string());
        database.CreateTables();
        database.RunInTransaction([&] {
            for (int i = 0; i < 2000; ++i)
                database.execute("INSERT INTO Artists (name) VALUES (?)", {std::string(100, 'a') + std::to_string(i)});
        });
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4096 * 20);
    file << std::string(4096, '\xFF');
}

class PresetDatabaseRepairTest : public QnxTest::PresetLibraryTest
{
protected:
    std::string Database() const { return DatabasePath(); }
};
} // namespace

TEST_F(PresetDatabaseRepairTest, TheCheckOnOpeningTellsWhatAFileIsAndCompletesWhatItCan)
{
    using State = PresetDatabase::SchemaState;
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        State state;
    };
    const Case cases[] = {
        {"this release's", [](const fs::path& path) { PresetDatabase(path.string()).CreateTables(); }, State::Current},
        {"newer release's", [](const fs::path& path) { LoadStatements(path, "presetdb_newer_schema.sql"); },
         State::Newer},
        {"playlists without their order",
         [](const fs::path& path) {
             LoadStatements(path, "presetdb_playlists_without_idx.sql");
             PresetDatabase(path.string()).execute("INSERT INTO Playlists_V2 (name, instrument_key) VALUES ('Gig', 48)");
         },
         State::Migrated},
        {"older release's without a table and a column",
         [](const fs::path& path) {
             PresetDatabase database(path.string());
             database.execute("CREATE TABLE Artists (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)");
             database.execute("CREATE TABLE Playlists_V2 (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                              "instrument_key INTEGER NOT NULL, UNIQUE (name, instrument_key))");
             database.execute("INSERT INTO Playlists_V2 (name, instrument_key) VALUES ('Gig', 48)");
             database.execute("PRAGMA user_version = 40");
         },
         State::Migrated},
        {"a unique column missing",
         [](const fs::path& path) {
             PresetDatabase database(path.string());
             database.execute("CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
             database.execute("PRAGMA user_version = 49");
         },
         State::Damaged},
        {"a column this release cannot fill",
         [](const fs::path& path) {
             PresetDatabase database(path.string());
             database.CreateTables();
             database.execute("ALTER TABLE Status RENAME TO Old_Status");
             database.execute("CREATE TABLE Status (name TEXT PRIMARY KEY, value TEXT NOT NULL, "
                              "timestamp TEXT NOT NULL, owner TEXT NOT NULL)");
         },
         State::Damaged},
        {"damaged pages", MakeDamagedPages, State::Damaged},
        {"not a database", [](const fs::path& path) { std::ofstream(path) << std::string(8192, 'k'); }, State::Damaged},
    };
    for (const Case& c : cases)
    {
        const fs::path path = mRoot / (std::string(c.name) + ".db3");
        c.make(path);
        const std::string before = Bytes(path);
        std::string detail;
        PresetDatabase database(path.string());
        EXPECT_EQ(database.CheckSchema(detail), c.state) << c.name << ": " << detail;
        if (c.state != State::Migrated && c.state != State::Current)
        {
            database.CloseConnection();
            EXPECT_EQ(Bytes(path), before) << c.name << ": a file that is not used is not changed";
            continue;
        }
        EXPECT_EQ(database.GetSchemaVersion(), PresetDatabase::kSchemaVersion) << c.name;
        EXPECT_EQ(database.CheckSchema(detail), State::Current) << c.name << ": " << detail;
        // Rows of the user's are kept; the statements of this release run on the file.
        if (c.state == State::Migrated)
        {
            EXPECT_EQ(Texts(database, "SELECT name, idx FROM Playlists_V2"), (std::vector<std::string> {"Gig", "0"}))
                << c.name;
        }
        EXPECT_NO_THROW(database.GetTags(false)) << c.name;
        EXPECT_NO_THROW(Texts(database, "SELECT comment, artist FROM Preset_Id")) << c.name;
    }
}

TEST_F(PresetDatabaseRepairTest, AFileSetAsideKeepsItsNameBesideAndItsCompanions)
{
    LoadStatements(Database(), "presetdb_newer_schema.sql");
    std::ofstream(Database() + ".newer") << "an older set-aside file";
    const std::string before = Bytes(Database());
    PresetDatabase database(Database());
    std::string detail;
    ASSERT_EQ(database.CheckSchema(detail), PresetDatabase::SchemaState::Newer);
    EXPECT_EQ(database.SetAside("newer"), Database() + ".newer.1");
    EXPECT_EQ(Bytes(Database() + ".newer.1"), before);
    EXPECT_EQ(Bytes(Database() + ".newer"), "an older set-aside file");
    EXPECT_FALSE(fs::exists(Database()));
    EXPECT_FALSE(fs::exists(Database() + "-wal"));
    // The next statement opens a new file at the path.
    database.CreateTables();
    EXPECT_EQ(database.GetSchemaVersion(), PresetDatabase::kSchemaVersion);
}

TEST_F(PresetDatabaseRepairTest, ABrowserSetsAsideWhatItCannotUseAndRebuildsItFromTheLibrary)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* keptAs; // null: completed in place
    };
    const Case cases[] = {
        {"newer", [](const fs::path& path) { LoadStatements(path, "presetdb_newer_schema.sql"); }, ".newer"},
        {"damaged", MakeDamagedPages, ".damaged"},
        {"without the playlists' order",
         [](const fs::path& path) { LoadStatements(path, "presetdb_playlists_without_idx.sql"); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
        fs::create_directories(mRoot);
        const std::string pad = WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad")).string();
        WriteLibraryPreset("User", MakeId("Bass", "Deep Sub"));
        // The user's tag and playlist, as a working library has them in their files.
        {
            PresetBrowserController browser(Database(), {"Quartonyx Connect"});
            browser.Initialize(true, false, false);
            TagFile red("Red", &browser);
            ASSERT_TRUE(red.AddPreset(pad));
            ASSERT_TRUE(red.Save(true));
            PlaylistController playlists(nullptr, &browser, true);
            std::string name = "Gig";
            std::string error;
            ASSERT_TRUE(playlists.SavePlaylist(name, error, false, {})) << error;
            playlists.AddPresetsToPlaylist({pad}, "Gig");
        }
        for (const char* companion : {"", "-wal", "-shm"})
            fs::remove(Database() + companion, ignored);
        c.make(Database());
        const std::string before = Bytes(Database());

        QnxTest::LogCapture log({"database"});
        PresetBrowserController browser(Database(), {"Quartonyx Connect"});
        browser.Initialize(true, false, false);
        browser.CompleteInitialization();
        ASSERT_TRUE(browser.HasDatabase());
        browser.RunFilterQuery(1, true);
        std::vector<std::string> names;
        for (const PresetResultRow& row : browser.GetResultRows())
            names.push_back(row.mId.mName);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> {"Deep Sub", "Warm Glass"}));
        PlaylistController playlists(nullptr, &browser, true);
        if (c.keptAs == nullptr)
        {
            // The user's own file, completed: its rows stay the truth, and new playlists work.
            EXPECT_TRUE(browser.TakeDatabaseNotice().empty());
            EXPECT_EQ(log.Count("was brought up to date"), 1) << log.All();
            std::string name = "Set";
            std::string error;
            EXPECT_TRUE(playlists.SavePlaylist(name, error, false, {})) << error;
            EXPECT_NE(playlists.GetPlaylist("Set").idx, -1);
            continue;
        }
        // A new file lists what the tag and playlist files hold.
        EXPECT_EQ(browser.GetPresetTagsOfPath(pad), std::vector<std::string> {"Red"});
        ASSERT_TRUE(playlists.PlaylistExists("Gig"));
        ASSERT_TRUE(playlists.SetPlaylist("Gig"));
        ASSERT_EQ(playlists.GetItems().size(), 2u);
        EXPECT_EQ(playlists.GetItems()[1].preset.name, "Warm Glass");
        const std::string aside = Database() + c.keptAs;
        EXPECT_EQ(Bytes(aside), before) << "nothing of the user's file is lost";
        EXPECT_EQ(log.Count("it is kept as " + aside), 1) << log.All();
        const std::string notice = browser.TakeDatabaseNotice();
        EXPECT_NE(notice.find(fs::path(aside).filename().string()), std::string::npos) << notice;
        EXPECT_TRUE(browser.TakeDatabaseNotice().empty()) << "said once";
    }
}

TEST_F(PresetDatabaseRepairTest, DatabaseFailuresAfterOpeningStayInsideTheBrowser)
{
    const std::string pad = WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad")).string();
    PresetBrowserController browser(Database(), {"Quartonyx Connect"});
    browser.Initialize(true, false, false);
    browser.CompleteInitialization();
    ASSERT_TRUE(browser.HasDatabase());
    // Another program changes the tables under the open browser.
    {
        PresetDatabase other(Database());
        other.execute("DROP TABLE Tags_V2");
        other.execute("DROP TABLE Playlists_V2");
        other.execute("DROP TABLE Featured");
    }
    QnxTest::LogCapture log({"database", "playlists"});
    // What the search bar's timer, a filter click, the tagging menus, the tag rows and a
    // playlist controller made during initialisation call.
    EXPECT_NO_THROW(browser.RunFilterQuery(1, true));
    EXPECT_TRUE(browser.GetResultRows().empty());
    EXPECT_NO_THROW(browser.OnFilterSelectionChanged(&browser.GetPacksController()));
    EXPECT_NO_THROW(browser.UpdateSmartFilledControllers(true));
    EXPECT_NO_THROW(browser.TagPresets("Red", {pad}, true));
    EXPECT_NO_THROW(EXPECT_TRUE(browser.GetTagRows(false).empty()));
    EXPECT_NO_THROW(EXPECT_TRUE(browser.GetPresetTagsOfPath(pad).empty()));
    std::unique_ptr<PlaylistController> playlists;
    EXPECT_NO_THROW(playlists = std::make_unique<PlaylistController>(nullptr, &browser, true));
    EXPECT_GE(log.Count("[execute] query failed"), 5) << log.All();
}

TEST_F(PresetDatabaseRepairTest, ADamagedDatabaseIsSetAsideWhenEveryNameIsTakenAndOnlyTheNewestCopiesStay)
{
    // The copies of earlier start-ups, oldest first, under every name the set-aside tries.
    const auto copy = [&](int k) { return Database() + ".damaged" + (k == 0 ? "" : "." + std::to_string(k)); };
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    for (int k = 0; k < PresetDatabase::kSetAsideNames; ++k)
    {
        std::ofstream(copy(k)) << "copy " << k;
        fs::last_write_time(copy(k), start + std::chrono::minutes(k));
    }
    std::ofstream(copy(5) + "-wal") << "its log";
    const std::string damaged = QnxTest::ReadHostileInput("presetdb_damaged_playlist_page.db3");
    ASSERT_FALSE(damaged.empty());
    std::ofstream(Database(), std::ios::binary) << damaged;
    WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad"));

    QnxTest::LogCapture log({"database"});
    PresetBrowserController browser(Database(), {"Quartonyx Connect"});
    browser.Initialize(true, false, false);
    browser.CompleteInitialization();
    ASSERT_TRUE(browser.HasDatabase());
    std::string detail;
    EXPECT_EQ(browser.GetDatabase().CheckSchema(detail), PresetDatabase::SchemaState::Current)
        << "the damaged file is no longer in use: " << detail;
    browser.RunFilterQuery(1, true);
    ASSERT_EQ(browser.GetResultRows().size(), 1u);
    PlaylistController playlists(nullptr, &browser, true);
    std::string name = "Gig";
    std::string error;
    EXPECT_NO_THROW(EXPECT_TRUE(playlists.SavePlaylist(name, error, false, {})) << error);
    EXPECT_NO_THROW(EXPECT_TRUE(playlists.SetPlaylist("Gig")));

    // The newest copies stay, the user's damaged file among them, byte for byte.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(mRoot))
        if (entry.path().filename().string().rfind("db.db3.damaged", 0) == 0)
            kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string> {"db.db3.damaged", "db.db3.damaged.998", "db.db3.damaged.999"}));
    EXPECT_EQ(Bytes(copy(0)), damaged);
    EXPECT_EQ(Bytes(copy(999)), "copy 999");
    EXPECT_EQ(log.Count("it is kept as " + copy(0)), 1) << log.All();
}
