// The preset database file: its tables on a new or empty file, reopening, files that are never
// replaced, statements with bound values and the per-thread connections.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "testing/UniqueFolder.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
class PresetDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_presetdb_");
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> Texts(PresetDatabase& database, const std::string& sql)
    {
        std::vector<std::string> texts;
        database.execute(sql, CollectColumnTexts, &texts);
        return texts;
    }
    static std::vector<std::string> Tables(PresetDatabase& database)
    {
        return Texts(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    }
    /// Sets the browser's database up on `path` (its first set-up).
    static bool SetUpBrowser(const fs::path& path)
    {
        PresetBrowserController browser(path.string(), {"Quartonyx Connect"});
        return browser.CreateDatabaseFile();
    }

    fs::path mFolder;
};

const std::vector<std::string> kTables {
    "Artists",        "Characteristics",  "Characteristics_Types", "Descriptions",   "Featured",
    "Instruments",    "Packs",            "Playlist_Presets",      "Playlist_Songs", "Playlists_V2",
    "Preset_Characteristics", "Preset_Id", "Preset_Metadata",      "Preset_Tags_V2", "Sound_Designers",
    "Status",         "Subtypes_V2",      "Tags_V2",               "Types",          "Types_V2",
    "Variations"};

/// The columns and joins through which the browser lists presets.
constexpr const char* kPresetQuery =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
    "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
    "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
    "COALESCE(a.name, '') AS artistName FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
    "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
    "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack "
    "LEFT JOIN Artists a ON a.key_id = pi.artist ";
} // namespace

TEST_F(PresetDatabaseTest, ANewFileGetsTheTablesTheInstrumentsAndTheSchemaVersion)
{
    const fs::path path = mFolder / "library" / "db.db3";
    ASSERT_TRUE(SetUpBrowser(path));
    PresetDatabase database(path.string());
    EXPECT_EQ(database.GetSchemaVersion(), PresetDatabase::kSchemaVersion);
    EXPECT_EQ(Tables(database), kTables);
    EXPECT_EQ(Texts(database, "SELECT key_id, display_name FROM Instruments"),
              (std::vector<std::string> {"48", "Quartonyx Connect"}));

    // A preset registered with outside texts (bound, never spliced in) lists through the browser's joins.
    const std::string pack = "Bob's '); DROP TABLE Packs; --";
    database.execute("INSERT INTO Packs (name, factory) VALUES (?, ?)", {pack, int64_t {0}});
    database.execute("INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass')");
    database.execute("INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Sub', 1)");
    database.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Me')");
    database.execute("INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                     "file_path, time_last_save) VALUES (?, 1, 1, 48, 1, 1, ?, ?)",
                     {std::string("Deep"), std::string("/p/Deep.qnxp"), std::string("0")});
    const std::vector<std::string> row = Texts(database, kPresetQuery);
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[1], "Deep");
    EXPECT_EQ(row[2], "48");
    EXPECT_EQ(row[6], pack);
    EXPECT_EQ(row[12], "1"); // variation by default
    EXPECT_EQ(row[15], "");  // no artist
}

TEST_F(PresetDatabaseTest, ExistingFilesKeepTheirContent)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool setAside;                  // renamed beside ("<file>.damaged") and a new file made
        std::vector<std::string> packs; // rows kept (files used in place)
    };
    const auto withPack = [](int version) {
        return [version](const fs::path& path) {
            PresetDatabase older(path.string());
            older.execute("CREATE TABLE Packs (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, factory INTEGER)");
            older.execute("INSERT INTO Packs (name, factory) VALUES ('Mine', 0)");
            older.execute("PRAGMA user_version = " + std::to_string(version));
        };
    };
    const Case cases[] = {
        {"empty file", [](const fs::path& path) { std::ofstream(path) << ""; }, false, {}},
        {"one letter", [](const fs::path& path) { std::ofstream(path) << "x"; }, true, {}},
        {"not a database", [](const fs::path& path) { std::ofstream(path) << std::string(4096, 'k'); }, true, {}},
        {"older schema", withPack(12), false, {"Mine"}},
        {"current schema",
         [](const fs::path& path) {
             ASSERT_TRUE(SetUpBrowser(path));
             PresetDatabase(path.string()).execute("INSERT INTO Packs (name) VALUES ('Mine')");
         },
         false,
         {"Mine"}},
    };
    for (const Case& c : cases)
    {
        const fs::path path = mFolder / (std::string(c.name) + ".db3");
        c.make(path);
        const std::string before = Read(path);
        QnxTest::LogCapture log({"database"});
        EXPECT_TRUE(SetUpBrowser(path)) << c.name;
        if (c.setAside)
        {
            EXPECT_EQ(Read(path.string() + ".damaged"), before) << c.name;
            EXPECT_EQ(log.Count("it is kept as " + path.string() + ".damaged"), 1) << c.name << log.All();
        }
        PresetDatabase database(path.string());
        EXPECT_EQ(database.GetSchemaVersion(), PresetDatabase::kSchemaVersion) << c.name;
        EXPECT_EQ(Texts(database, "SELECT name FROM Packs"), c.packs) << c.name;
        EXPECT_EQ(Tables(database), kTables) << c.name;
        EXPECT_EQ(Texts(database, "SELECT COUNT(*) FROM Instruments"), std::vector<std::string> {"1"}) << c.name;
    }
}

TEST_F(PresetDatabaseTest, AReopenedDatabaseKeepsItsRows)
{
    const fs::path path = mFolder / "db.db3";
    ASSERT_TRUE(SetUpBrowser(path));
    {
        PresetDatabase database(path.string());
        database.execute("INSERT INTO Tags_V2 (name, display_name) VALUES (?, ?)",
                         {std::string("warm"), std::string("Warm")});
    }
    ASSERT_TRUE(SetUpBrowser(path));
    PresetDatabase database(path.string());
    EXPECT_FALSE(database.CreateTables()) << "the schema is current";
    EXPECT_EQ(Texts(database, "SELECT name, color, show_in_menu FROM Tags_V2"),
              (std::vector<std::string> {"warm", "FFFFFF", "1"}));
    EXPECT_EQ(Texts(database, "SELECT COUNT(*) FROM Instruments"), std::vector<std::string> {"1"});
}

TEST_F(PresetDatabaseTest, StatementsRunOnEachThreadsConnectionAndFailuresAreReported)
{
    const fs::path path = mFolder / "db.db3";
    ASSERT_TRUE(SetUpBrowser(path));
    PresetDatabase database(path.string());
    std::thread other([&] { database.execute("INSERT INTO Artists (name) VALUES ('Other thread')"); });
    other.join();
    EXPECT_EQ(Texts(database, "SELECT name FROM Artists"), std::vector<std::string> {"Other thread"});

    QnxTest::LogCapture log({"database"});
    try
    {
        database.execute("INSERT INTO Artists (name) VALUES (?)", {std::string("Other thread")});
        ADD_FAILURE() << "a duplicate name went in";
    }
    catch (const DatabaseError& e)
    {
        EXPECT_EQ(e.GetCode() & 0xFF, 19) << e.what(); // constraint
    }
    EXPECT_THROW(database.execute("SELECT nothing FROM Nowhere"), DatabaseError);
    EXPECT_EQ(log.Count("[execute] query failed with error code "), 2) << log.All();
    EXPECT_EQ(Texts(database, "SELECT COUNT(*) FROM Artists"), std::vector<std::string> {"1"});

    uint64_t count = 0;
    database.execute("SELECT COUNT(*) FROM Instruments", ReadCountRow, &count);
    EXPECT_EQ(count, 1u);
}

// A connection is the thread's that opened it: a thread that ends closes its own (the message
// thread goes from thread to thread as a host opens and closes the editor), and the last
// connection's close removes the write-ahead log. A database gone before the thread ends is left
// alone by the thread's end.
TEST_F(PresetDatabaseTest, AThreadThatEndsClosesItsConnection)
{
    const fs::path path = mFolder / "db.db3";
    ASSERT_TRUE(SetUpBrowser(path));
    const fs::path wal = path.string() + "-wal";
    PresetDatabase database(path.string());
    for (int round = 0; round < 2; ++round)
    {
        std::thread worker([&] {
            database.execute("INSERT INTO Artists (name) VALUES (?)", {"Worker " + std::to_string(round)});
            EXPECT_TRUE(fs::exists(wal)) << round;
        });
        worker.join();
        EXPECT_FALSE(fs::exists(wal)) << "round " << round << ": the ended thread's connection is still open";
    }
    EXPECT_EQ(Texts(database, "SELECT COUNT(*) FROM Artists"), std::vector<std::string> {"2"});

    auto early = std::make_unique<PresetDatabase>(path.string());
    std::promise<void> used, gone;
    std::thread late([&] {
        Texts(*early, "SELECT COUNT(*) FROM Artists");
        used.set_value();
        if (gone.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            ADD_FAILURE() << "the database was not dropped within 10 s";
    });
    if (used.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        ADD_FAILURE() << "the thread made no statement within 10 s";
    early.reset();
    gone.set_value();
    late.join();
    EXPECT_EQ(Texts(database, "SELECT COUNT(*) FROM Artists"), std::vector<std::string> {"2"});
}


namespace
{
/// Another process on the same database, as a second host is: at each request it opens a
/// connection of its own, answers the number of Artists rows and closes the connection again.
/// Forked before this process opens the database, so that it shares no SQLite state with it.
class OtherProcess
{
public:
    explicit OtherProcess(const std::string& path)
    {
        if (::pipe(mRequest) != 0 || ::pipe(mAnswer) != 0)
            return;
        mPid = ::fork();
        if (mPid != 0)
        {
            ::close(mRequest[0]);
            ::close(mAnswer[1]);
            return;
        }
        ::close(mRequest[1]);
        ::close(mAnswer[0]);
        char request = 0;
        while (::read(mRequest[0], &request, 1) == 1)
        {
            std::string count = "failed";
            try
            {
                PresetDatabase database(path);
                std::vector<std::string> texts;
                database.execute("SELECT COUNT(*) FROM Artists", CollectColumnTexts, &texts);
                if (texts.size() == 1)
                    count = texts[0];
            }
            catch (const std::exception&)
            {
            }
            count += '\n';
            if (::write(mAnswer[1], count.data(), count.size()) != static_cast<ssize_t>(count.size()))
                break;
        }
        ::_exit(0);
    }
    ~OtherProcess()
    {
        if (mPid <= 0)
            return;
        ::close(mRequest[1]);
        ::close(mAnswer[0]);
        if (mHung)
            ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    /// The row count the other process reads now; "no answer" when it gives none within 10 s.
    std::string Count()
    {
        if (mPid <= 0 || mHung || ::write(mRequest[1], "?", 1) != 1)
            return "no process";
        std::string answer;
        char c = 0;
        while (answer.empty() || answer.back() != '\n')
        {
            pollfd ready {mAnswer[0], POLLIN, 0};
            if (::poll(&ready, 1, 10000) != 1 || ::read(mAnswer[0], &c, 1) != 1)
            {
                ADD_FAILURE() << "the other process gave no answer within 10 s";
                mHung = true;
                return "no answer";
            }
            answer += c;
        }
        answer.pop_back();
        return answer;
    }

private:
    pid_t mPid = -1;
    int mRequest[2] = {-1, -1};
    int mAnswer[2] = {-1, -1};
    bool mHung = false;
};
} // namespace

// A second thread's connection must not end the locks the first one holds: another process that
// closes its connection would then take itself for the last one and remove the write-ahead log
// this process still writes into, and its later rows would reach no other process.
TEST_F(PresetDatabaseTest, AnotherProcessThatClosesItsConnectionLeavesThisOnesLogInPlace)
{
    const fs::path path = mFolder / "db.db3";
    OtherProcess first(path.string());
    OtherProcess later(path.string());
    ASSERT_TRUE(SetUpBrowser(path));
    PresetDatabase database(path.string());
    database.execute("INSERT INTO Artists (name) VALUES ('Before')");
    std::thread other([&] { Texts(database, "SELECT COUNT(*) FROM Artists"); });
    other.join();

    EXPECT_EQ(first.Count(), "1");
    struct stat log {};
    EXPECT_EQ(::stat((path.string() + "-wal").c_str(), &log), 0) << "the write-ahead log in use was removed";
    database.execute("INSERT INTO Artists (name) VALUES ('After')");
    EXPECT_EQ(later.Count(), "2") << "a row written after the other process closed reached no other process";
}

/// One value as a row reader reads it and as its text reads.
struct ReadValue
{
    bool null = false;
    bool integer = false;
    int64_t number = 0;
    std::string text;
    bool fromText = false; ///< read through the text callback
    int64_t textNumber = 0;
};

TEST_F(PresetDatabaseTest, ARowReaderReadsEachColumnAsItsTextWouldRead)
{
    // Every kind of value a column may hold: typed, each reads as the text callback's text
    // (the number as strtoll reads that text), without the integer being printed first.
    PresetDatabase database(":memory:");
    const std::string query = "SELECT ?, ?, ?, ?, ?, ?, ?, ?";
    const std::vector<SqlValue> values {int64_t {48},  int64_t {-9000000000}, nullptr,
                                        1.5,           std::string("12 bars"), std::string("Pad"),
                                        std::string(), 1e20};
    std::vector<ReadValue> typed;
    database.ReadRows(SqlText(query, values),
                      [](void* context, const SqlRow& row) {
                          auto& read = *static_cast<std::vector<ReadValue>*>(context);
                          for (int c = 0; c < row.ColumnCount(); ++c)
                              read.push_back({row.IsNull(c), row.IsInteger(c), row.Integer(c), std::string(row.Text(c))});
                          return 0;
                      },
                      &typed);
    std::vector<ReadValue> texts;
    database.execute(query, values,
                     [](void* context, int columns, char** column, char**) {
                         auto& read = *static_cast<std::vector<ReadValue>*>(context);
                         for (int c = 0; c < columns; ++c)
                         {
                             ReadValue value;
                             value.fromText = true;
                             value.null = column[c] == nullptr;
                             value.text = column[c] != nullptr ? column[c] : "";
                             value.textNumber = std::strtoll(value.text.c_str(), nullptr, 10);
                             read.push_back(value);
                         }
                         return 0;
                     },
                     &texts);
    ASSERT_EQ(typed.size(), values.size());
    ASSERT_EQ(texts.size(), values.size());
    for (std::size_t c = 0; c < values.size(); ++c)
    {
        SCOPED_TRACE("column " + std::to_string(c) + " (" + texts[c].text + ")");
        EXPECT_EQ(typed[c].null, texts[c].null);
        EXPECT_EQ(typed[c].text, texts[c].text);
        EXPECT_EQ(typed[c].number, texts[c].textNumber);
        EXPECT_EQ(typed[c].integer, c <= 1);
    }

    // A reader that answers non-zero stops the statement.
    int rows = 0;
    database.ReadRows(SqlText("SELECT 1 UNION ALL SELECT 2"),
                      [](void* context, const SqlRow&) {
                          ++*static_cast<int*>(context);
                          return 1;
                      },
                      &rows);
    EXPECT_EQ(rows, 1);
}
TEST(SqlText, EscapingDoublesEverySingleQuote)
{
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"plain", "plain"}, {"it's", "it''s"}, {"''", "''''"}};
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeSqlString(text), escaped) << text;
}

TEST(SqlText, JoinStringsFormatsEachMemberAndSeparatesThem)
{
    const auto quoted = [](const std::string& text) { return "'" + EscapeSqlString(text) + "'"; };
    EXPECT_EQ(JoinStrings(", ", std::vector<std::string> {}, quoted), "");
    EXPECT_EQ(JoinStrings(", ", std::vector<std::string> {"it's"}, quoted), "'it''s'");
    EXPECT_EQ(JoinStrings(", ", std::vector<std::string> {"b", "", "a"}, quoted), "'b', '', 'a'")
        << "an empty member keeps its place";
    EXPECT_EQ(JoinStrings("), (", std::set<std::string> {"b", "a"}, EscapeSqlString), "a), (b")
        << "a set is joined in its order";
}
