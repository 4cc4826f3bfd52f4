// The preset database's access layer and rows: write transactions between instances sharing one
// file, a busy database, texts that must stay data, the rows of presets, lookups, tags, playlists
// and Status.

#include "PresetBrowser/database/PresetDatabase.h"

#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetLibraryTestSupport.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using QnxTest::PresetLibraryTest;

namespace
{
class PresetDatabaseRowsTest : public PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        mDatabase = std::make_unique<PresetDatabase>(DatabasePath());
        mDatabase->CreateTables();
        mDatabase->InsertInstrument(48);
    }
    void TearDown() override
    {
        mDatabase.reset();
        PresetLibraryTest::TearDown();
    }

    /// Writes the identity as a scanned preset row (with its vocabulary); answers the key.
    int64_t AddRow(const PresetDataId& id, const std::string& path, bool hidden = false)
    {
        ScanVocabulary vocabulary;
        vocabulary.Add(id);
        int64_t key = 0;
        mDatabase->RunInTransaction([&] {
            mDatabase->InsertVocabulary(vocabulary);
            LookupKeys keys;
            mDatabase->LoadLookupKeys(keys);
            key = mDatabase->InsertPresetRow(id, path, keys, 1000, hidden);
        });
        return key;
    }

    std::unique_ptr<PresetDatabase> mDatabase;
};

TEST_F(PresetDatabaseRowsTest, InstancesIncrementingOneStatusRowTogetherAllFinishWithEveryIncrement)
{
    // Each instance has its own database object (its own connections), as two plug-ins would.
    // Read-then-write in one transaction: with deferred transactions two readers deadlock on the
    // upgrade; write transactions begun IMMEDIATE queue instead.
    mDatabase->SetStatus("UpdateCounter", "0");
    constexpr int kInstances = 3;
    constexpr int kIncrements = 60;
    std::vector<std::thread> threads;
    std::atomic<int> failures {0};
    for (int i = 0; i < kInstances; ++i)
        threads.emplace_back([&] {
            PresetDatabase instance(DatabasePath());
            try
            {
                for (int n = 0; n < kIncrements; ++n)
                    instance.RunInTransaction([&] {
                        std::string value;
                        int64_t time = 0;
                        instance.GetStatus("UpdateCounter", value, time);
                        instance.SetStatus("UpdateCounter", std::to_string(std::stoi(value) + 1));
                    });
            }
            catch (const DatabaseError&)
            {
                ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    std::string value;
    int64_t time = 0;
    EXPECT_EQ(mDatabase->GetStatus("UpdateCounter", value, time), 0);
    EXPECT_EQ(value, std::to_string(kInstances * kIncrements));
}

// The other instances of a library learn of its changes from the listener: it hears each change
// this thread's connection commits, once per commit, and nothing else.
TEST_F(PresetDatabaseRowsTest, TheChangeListenerHearsEachCommittedChangeOfTheLibraryOnce)
{
    const int64_t key = AddRow(MakeId("Pads", "Warm"), "/library/Pads/Warm");
    int told = 0;
    mDatabase->SetChangeListener([&] {
        ++told;
        // What the listener writes itself is told to no one.
        mDatabase->RunInTransaction(
            [&] { mDatabase->execute("INSERT INTO Artists (name) VALUES (?)", {"told " + std::to_string(told)}); });
    });
    struct Case
    {
        const char* what;
        std::function<void(PresetDatabase&)> write;
        int told;
    };
    const std::vector<Case> cases {
        {"a statement outside a transaction", [](PresetDatabase& d) { d.execute("INSERT INTO Artists (name) VALUES ('a')"); }, 1},
        {"a transaction of several changes",
         [](PresetDatabase& d) {
             d.RunInTransaction([&] {
                 d.execute("INSERT INTO Artists (name) VALUES ('b')");
                 d.execute("INSERT INTO Artists (name) VALUES ('c')");
             });
         },
         1},
        {"a preset renamed", [key](PresetDatabase& d) { d.UpdatePresetNameAndFilePath(key, "Cold", "/library/Pads/Cold"); }, 1},
        {"a preset's row deleted", [key](PresetDatabase& d) { d.RunInTransaction([&] { d.DeletePresetRow(key); }); }, 1},
        {"a rolled-back transaction",
         [](PresetDatabase& d) {
             try
             {
                 d.RunInTransaction([&] {
                     d.execute("INSERT INTO Artists (name) VALUES ('gone')");
                     throw std::runtime_error("given up");
                 });
             }
             catch (const std::runtime_error&)
             {
             }
         },
         0},
        {"a read", [](PresetDatabase& d) { d.QueryText(SqlText("SELECT COUNT(*) FROM Artists")); }, 0},
        {"a statement that changes no row", [](PresetDatabase& d) { d.execute("DELETE FROM Artists WHERE name = 'none'"); }, 0},
        {"a Status row", [](PresetDatabase& d) { d.SetStatus("UpdateCounter", "7"); }, 0},
        {"another thread's write",
         [](PresetDatabase& d) {
             std::thread other([&] {
                 d.execute("INSERT INTO Artists (name) VALUES ('other')");
                 d.CloseConnection();
             });
             other.join();
         },
         0},
    };
    for (const Case& c : cases)
    {
        told = 0;
        c.write(*mDatabase);
        EXPECT_EQ(told, c.told) << c.what;
    }
    // The time a preset was last opened is no change of the library.
    const int64_t opened = AddRow(MakeId("Pads", "Opened"), "/library/Pads/Opened");
    told = 0;
    mDatabase->UpdateTimeLastOpen(opened);
    EXPECT_EQ(told, 0);
    mDatabase->SetChangeListener({});
    mDatabase->execute("INSERT INTO Artists (name) VALUES ('unheard')");
    EXPECT_EQ(told, 0);
}

TEST_F(PresetDatabaseRowsTest, ABusyDatabaseGivesUpAfterBoundedTriesAndKeepsNothingOfTheTransaction)
{
    PresetDatabase blocked(DatabasePath(), 5);
    PresetDatabase holder(DatabasePath());
    holder.execute("BEGIN IMMEDIATE");
    holder.execute("INSERT INTO Artists (name) VALUES ('holder')");

    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    try
    {
        blocked.RunInTransaction([&] {
            ++runs;
            blocked.execute("INSERT INTO Artists (name) VALUES ('blocked')");
        });
        ADD_FAILURE() << "the transaction ran although another instance held the lock";
    }
    catch (const DatabaseError& error)
    {
        EXPECT_TRUE(error.IsBusy()) << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(runs, 0) << "work ran without the write lock";
    EXPECT_FALSE(blocked.InTransaction());

    holder.execute("COMMIT");
    blocked.RunInTransaction([&] { blocked.execute("INSERT INTO Artists (name) VALUES ('blocked')"); });
    EXPECT_EQ(Texts(*mDatabase, "SELECT name FROM Artists ORDER BY name"),
              (std::vector<std::string> {"blocked", "holder"}));
}

TEST_F(PresetDatabaseRowsTest, ATransactionFoundBusyRunsAgainWholeAndOtherFailuresRollBack)
{
    int runs = 0;
    mDatabase->RunInTransaction([&] {
        ++runs;
        mDatabase->execute("INSERT INTO Artists (name) VALUES ('once')");
        if (runs == 1)
            throw DatabaseError(SQLITE_BUSY, "busy");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Texts(*mDatabase, "SELECT name FROM Artists"), std::vector<std::string> {"once"});

    EXPECT_THROW(mDatabase->RunInTransaction([&] {
        mDatabase->execute("INSERT INTO Artists (name) VALUES ('lost')");
        mDatabase->execute("INSERT INTO Nowhere VALUES (1)");
    }),
                 DatabaseError);
    EXPECT_FALSE(mDatabase->InTransaction());
    EXPECT_EQ(Texts(*mDatabase, "SELECT name FROM Artists"), std::vector<std::string> {"once"});
}

TEST_F(PresetDatabaseRowsTest, ScopedTransactionsNestIntoTheOpenOneAndRollBackUnlessCommitted)
{
    {
        ScopedTransaction outer(*mDatabase);
        EXPECT_TRUE(outer.Began());
        mDatabase->execute("INSERT INTO Artists (name) VALUES ('dropped')");
        ScopedTransaction inner(*mDatabase);
        EXPECT_FALSE(inner.Began());
        EXPECT_TRUE(inner.Commit()); // commits nothing: the outer one owns the transaction
        EXPECT_TRUE(mDatabase->InTransaction());
    }
    EXPECT_TRUE(Texts(*mDatabase, "SELECT name FROM Artists").empty());

    ScopedTransaction batch(*mDatabase);
    mDatabase->execute("INSERT INTO Artists (name) VALUES ('first batch')");
    mDatabase->CommitAndBegin();
    PresetDatabase other(DatabasePath());
    EXPECT_EQ(Texts(other, "SELECT name FROM Artists"), std::vector<std::string> {"first batch"});
    mDatabase->execute("INSERT INTO Artists (name) VALUES ('second batch')");
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(Texts(other, "SELECT name FROM Artists ORDER BY name").size(), 2u);
    EXPECT_EQ(mDatabase->Checkpoint(1), SQLITE_OK);
}

TEST_F(PresetDatabaseRowsTest, StatusRowsReadEmptyUntilWrittenAndCarryTheirTime)
{
    std::string value = "stale";
    int64_t time = -1;
    EXPECT_EQ(mDatabase->GetStatus("DBUpdate", value, time), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(time, 0);

    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(mDatabase->SetStatus("DBUpdate", "1"), 0);
    EXPECT_EQ(mDatabase->GetStatus("DBUpdate", value, time), 0);
    EXPECT_EQ(value, "1");
    EXPECT_NEAR(static_cast<double>(time), static_cast<double>(now), 5.0);
}

TEST_F(PresetDatabaseRowsTest, TextsFromFilesAndUsersStayDataInEveryRowOperation)
{
    const std::vector<std::string> names {"It's", "\"Quoted\"", "'); DROP TABLE Packs; --", "50%_off", "back\\slash",
                                          "name", "Ünïcode"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        PresetDataId id = MakeId(name, name, name, name, name);
        id.mArtist = name;
        id.mComment = name;
        id.mCharacteristics["Mood"] = {name};
        const std::string path = (mRoot / name).string();
        const int64_t key = AddRow(id, path);
        ASSERT_NE(key, 0);
        EXPECT_EQ(mDatabase->GetPresetKeyByFilePath(path), key);
        EXPECT_EQ(mDatabase->GetPresetFilePath(key), path);
        EXPECT_FALSE(mDatabase->GetPackKey(name, false).empty());
        EXPECT_FALSE(mDatabase->GetTypeKey(name).empty());
        EXPECT_FALSE(mDatabase->GetSubtypeKey(name, name).empty());
        EXPECT_TRUE(mDatabase->PackNameExists(name));
        EXPECT_TRUE(mDatabase->PresetNameExists(name));
        EXPECT_TRUE(mDatabase->PresetExists(id, true));
        mDatabase->AddTag(name, name + " shown", "FF0000");
        EXPECT_EQ(mDatabase->GetTagNameByDisplayName(name + " shown"), name);
        EXPECT_NE(mDatabase->AddPlaylist(name, 48), 0);
        EXPECT_EQ(mDatabase->QueryText(SqlText("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                                               "WHERE pi.key_id = ?",
                                               {key})),
                  name);
    }
    EXPECT_EQ(Texts(*mDatabase, "SELECT COUNT(*) FROM Packs"), std::vector<std::string> {std::to_string(names.size())});
}

TEST_F(PresetDatabaseRowsTest, SearchPatternsMatchWildcardsLiterally)
{
    struct Case
    {
        std::string typed;
        std::string name;
        bool matches;
    };
    const std::vector<Case> cases {
        {"a_b", "A_B Lead", true},   {"a_b", "AxB Lead", false},   {"50%", "50% Pad", true},
        {"50%", "500 Pad", false},   {"Deep Bass", "deepbass 2", true}, {"it's", "It's On", true},
        {"\\", "back\\slash", true}, {"\\", "plain", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed + " / " + c.name);
        const std::string sql = std::string("SELECT 1 WHERE REPLACE(LOWER(?), ' ', '') LIKE ?") + kLikeEscape;
        const std::string found = mDatabase->QueryText(SqlText(sql, {c.name, BuildNameSearchPattern(c.typed)}));
        EXPECT_EQ(found == "1", c.matches);
    }
}

TEST_F(PresetDatabaseRowsTest, ScannedRowsCarryTheirLookupsAndARewriteReplacesThem)
{
    PresetDataId id = MakeId("Pads", "Glass", "Pad", "Warm", "Ada");
    id.mArtist = "Band";
    id.mIsLiked = true;
    id.mCharacteristics["Mood"] = {"Dark", "Calm"};
    const std::string path = (mRoot / "Glass").string();
    const int64_t key = AddRow(id, path, true);

    const auto row = [&] {
        return Texts(*mDatabase, "SELECT pi.name, t.name, st.name, sd.name, p.name, a.name, pi.favorite, "
                                 "pi.hide_in_browser, pi.time_last_save FROM Preset_Id pi "
                                 "JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN Subtypes_V2 st ON st.key_id = "
                                 "pi.subtype_v2 JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer JOIN Packs p "
                                 "ON p.key_id = pi.pack JOIN Artists a ON a.key_id = pi.artist WHERE pi.key_id = " +
                                     std::to_string(key));
    };
    EXPECT_EQ(row(), (std::vector<std::string> {"Glass", "Pad", "Warm", "Ada", "Pads", "Band", "1", "1", "1000"}));
    const std::string characteristics = "SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON "
                                        "c.key_id = pc.characteristic_key ORDER BY c.name";
    EXPECT_EQ(Texts(*mDatabase, characteristics), (std::vector<std::string> {"Calm", "Dark"}));

    id.mType = "Bass";
    id.mSubtype = "Sub";
    id.mCharacteristics = {{"Timbre", {"Bright"}}};
    ScanVocabulary vocabulary;
    vocabulary.Add(id);
    mDatabase->InsertVocabulary(vocabulary);
    LookupKeys keys;
    mDatabase->LoadLookupKeys(keys);
    mDatabase->UpdatePresetRow(key, id, path, keys, 2000, false);
    EXPECT_EQ(row(), (std::vector<std::string> {"Glass", "Bass", "Sub", "Ada", "Pads", "Band", "1", "0", "2000"}));
    EXPECT_EQ(Texts(*mDatabase, characteristics), std::vector<std::string> {"Bright"});

    const PresetFileTimes times = mDatabase->GetPresetFileTimes(102);
    ASSERT_EQ(times.count(path), 1u);
    EXPECT_EQ(times.at(path), std::make_pair(std::string("2000"), std::to_string(key)));
    EXPECT_TRUE(mDatabase->GetPresetFileTimes(12).empty());
}

TEST_F(PresetDatabaseRowsTest, KeysAddedForNewNamesAreThoseAWholeReadingGives)
{
    // A scan reads the lookup tables once and then adds the keys of each group's new names: the
    // keys must be the ones a whole reading of the tables gives, whatever the names (some already
    // there, packs under both flags, subtypes under a new type and an old one, one characteristic
    // under two types, empty names).
    const auto identity = [](const std::string& pack, bool factory, const std::string& type,
                             const std::string& subtype, const std::string& designer,
                             std::map<std::string, std::vector<std::string>> characteristics) {
        PresetDataId id;
        id.mInstrumentId = 48;
        id.mPackName = pack;
        id.mIsFactory = factory;
        id.mType = type;
        id.mSubtype = subtype;
        id.mSoundDesigner = designer;
        id.mArtist = designer + " Band";
        id.mCharacteristics = std::move(characteristics);
        return id;
    };
    ScanVocabulary before;
    before.Add(identity("Pads", false, "Pad", "Warm", "Ada", {{"Mood", {"Dark"}}}));
    mDatabase->InsertVocabulary(before);
    LookupKeys added;
    mDatabase->LoadLookupKeys(added);

    ScanVocabulary group;
    for (const PresetDataId& id :
         {identity("Pads", true, "Pad", "Cold", "Ada", {{"Mood", {"Dark", "Calm"}}, {"Timbre", {"Calm", "Bright"}}}),
          identity("Leads", false, "Lead", "Warm", "", {{"Mood", {""}}}),
          identity("", false, "", "", "Bo", {})})
        group.Add(id);
    const ScanVocabulary missing = group.Without(before);
    mDatabase->InsertVocabulary(missing);
    mDatabase->AddLookupKeys(missing, added);
    LookupKeys whole;
    mDatabase->LoadLookupKeys(whole);

    EXPECT_EQ(added.mPacks, whole.mPacks);
    EXPECT_EQ(added.mSoundDesigners, whole.mSoundDesigners);
    EXPECT_EQ(added.mArtists, whole.mArtists);
    EXPECT_EQ(added.mTypesV2, whole.mTypesV2);
    EXPECT_EQ(added.mSubtypes, whole.mSubtypes);
    EXPECT_EQ(added.mCharacteristics, whole.mCharacteristics);
    EXPECT_EQ(whole.mSubtypes.size(), 3u); // Warm under two types, Cold
    EXPECT_EQ(whole.mCharacteristics.size(), 3u);
}

TEST_F(PresetDatabaseRowsTest, EveryCharacteristicOfARowIsLinkedOnceHoweverMany)
{
    // The links of a row are written many to a statement: a row with more of them than one
    // statement takes, one name under two types, and none, each get their links exactly once.
    struct Case
    {
        const char* what;
        std::map<std::string, std::vector<std::string>> characteristics;
        std::vector<std::string> linked;
    };
    const std::vector<Case> cases {
        {"none", {}, {}},
        {"one", {{"Mood", {"Dark"}}}, {"Dark"}},
        {"more than a statement takes, one name twice",
         {{"Mood", {"C01", "C02", "C03", "C04", "C05", "C06"}},
          {"Timbre", {"C07", "C08", "C09", "C10", "C11", "C03"}}},
         {"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetDataId id = MakeId("Pads", "Many " + std::to_string(n), "Pad", "Warm", "Ada");
        id.mCharacteristics = c.characteristics;
        const int64_t key = AddRow(id, (mRoot / ("Many " + std::to_string(n++))).string());
        EXPECT_EQ(Texts(*mDatabase, "SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON "
                                    "c.key_id = pc.characteristic_key WHERE pc.preset_key = " +
                                        std::to_string(key) + " ORDER BY c.name"),
                  c.linked);
    }
}

TEST_F(PresetDatabaseRowsTest, AFileAddedAgainKeepsItsRowAndKeyWhileOtherFilesGetNewOnes)
{
    // As when another instance wrote the row of the same file between this one's look and write.
    PresetDataId first = MakeId("Pads", "Glass", "Pad", "Warm", "Ada");
    first.mCharacteristics["Mood"] = {"Dark", "Calm"};
    const std::string path = (mRoot / "Glass").string();
    const int64_t key = AddRow(first, path);
    const int64_t otherKey = AddRow(MakeId("Pads", "Other"), (mRoot / "Other").string());
    ASSERT_NE(key, 0);
    ASSERT_NE(otherKey, key);

    PresetDataId again = first;
    again.mName = "Glass Two";
    again.mCharacteristics = {{"Timbre", {"Bright"}}};
    EXPECT_EQ(AddRow(again, path), key) << "the key of the row written, not the last one inserted";
    EXPECT_EQ(Texts(*mDatabase, "SELECT name FROM Preset_Id WHERE key_id = " + std::to_string(key)),
              std::vector<std::string> {"Glass Two"});
    EXPECT_EQ(Texts(*mDatabase, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string> {"2"});
    EXPECT_EQ(Texts(*mDatabase, "SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON "
                                "c.key_id = pc.characteristic_key WHERE pc.preset_key = " + std::to_string(key)),
              std::vector<std::string> {"Bright"});
    const int64_t third = AddRow(MakeId("Pads", "Third"), (mRoot / "Third").string());
    EXPECT_NE(third, key);
    EXPECT_NE(third, otherKey);
}

TEST_F(PresetDatabaseRowsTest, AStatementRunAgainTakesItsNewValuesAlsoInsideItsOwnRowsAndAfterAFailure)
{
    const std::string insert = "INSERT INTO Artists (name) VALUES (?)";
    for (const char* name : {"a", "b", "c"})
        mDatabase->execute(insert, {std::string(name)});
    EXPECT_THROW(mDatabase->execute(insert, {std::string("b")}), DatabaseError) << "unique names";
    mDatabase->execute(insert, {std::string("d")});

    // The same text run again while its first run still delivers rows.
    struct Nested
    {
        PresetDatabase* database;
        std::vector<std::string> seen;
    } nested {mDatabase.get(), {}};
    const std::string select = "SELECT name FROM Artists WHERE name >= ? ORDER BY name";
    mDatabase->execute(select, {std::string("c")},
                       [](void* context, int, char** texts, char**) {
                           auto& state = *static_cast<Nested*>(context);
                           state.seen.emplace_back(texts[0]);
                           if (state.seen.size() == 1)
                               state.database->execute("SELECT name FROM Artists WHERE name >= ? ORDER BY name",
                                                       {std::string("a")},
                                                       [](void* inner, int, char** innerTexts, char**) {
                                                           static_cast<Nested*>(inner)->seen.emplace_back(
                                                               std::string("inner ") + innerTexts[0]);
                                                           return 0;
                                                       },
                                                       context);
                           return 0;
                       },
                       &nested);
    EXPECT_EQ(nested.seen, (std::vector<std::string> {"c", "inner a", "inner b", "inner c", "inner d", "d"}));
    EXPECT_EQ(mDatabase->QueryTexts({select, {std::string("d")}}), std::vector<std::string> {"d"});
    // A statement stopped after its first row holds no read: another connection writes and checkpoints.
    EXPECT_EQ(mDatabase->QueryText({select, {std::string("a")}}), "a");
    PresetDatabase other(DatabasePath());
    other.execute(insert, {std::string("e")});
    EXPECT_EQ(other.Checkpoint(1), SQLITE_OK);
    EXPECT_EQ(mDatabase->QueryTexts({select, {std::string("d")}}), (std::vector<std::string> {"d", "e"}));
}

TEST_F(PresetDatabaseRowsTest, RowsOfVanishedFilesGoWithTheirLinksAndNoFileIsTouched)
{
    const std::filesystem::path kept = WriteLibraryPreset("User", MakeId("Pads", "Kept"));
    const std::filesystem::path gone = mRoot / "gone";
    const int64_t keptKey = AddRow(MakeId("Pads", "Kept"), kept.string());
    PresetDataId goneId = MakeId("Lost", "Gone");
    goneId.mCharacteristics["Mood"] = {"Dark"};
    const int64_t goneKey = AddRow(goneId, gone.string());
    mDatabase->AddTag("fav", "Fav", "FFFFFF");
    mDatabase->TagPreset(goneKey, "fav", true);
    mDatabase->TagPreset(keptKey, "fav", true);

    EXPECT_EQ(mDatabase->RemoveRowsOfMissingFiles(), 1u);
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(mDatabase->GetPresetKeyByFilePath(gone.string()), 0);
    EXPECT_EQ(mDatabase->GetPresetTags(keptKey), std::vector<std::string> {"fav"});
    EXPECT_EQ(Texts(*mDatabase, "SELECT COUNT(*) FROM Preset_Tags_V2"), std::vector<std::string> {"1"});
    EXPECT_EQ(Texts(*mDatabase, "SELECT COUNT(*) FROM Preset_Characteristics"), std::vector<std::string> {"0"});

    mDatabase->GetOrCreatePackKey("Factory Empty", true);
    mDatabase->DeleteUnusedLookupRows(false);
    EXPECT_EQ(Texts(*mDatabase, "SELECT name FROM Packs ORDER BY name"),
              (std::vector<std::string> {"Factory Empty", "Pads"}));
}

TEST_F(PresetDatabaseRowsTest, FavouritesOfKeysAndVariationRows)
{
    const int64_t a = AddRow(MakeId("P", "A"), "/a");
    const int64_t b = AddRow(MakeId("P", "B"), "/b");
    mDatabase->SetFavoriteOfKeys({a, b}, true);
    mDatabase->SetFavoriteOfKeys({}, false);
    EXPECT_EQ(Texts(*mDatabase, "SELECT favorite FROM Preset_Id ORDER BY key_id"),
              (std::vector<std::string> {"1", "1"}));

    EXPECT_EQ(mDatabase->GetVariationKey(-1, 48), 1);
    EXPECT_EQ(mDatabase->GetVariationKey(0, 77), 1); // no variations listed for the instrument
    InstrumentVariations::Get().Set(77, {"Mono", "Poly"});
    const int64_t poly = mDatabase->GetVariationKey(1, 77);
    EXPECT_GT(poly, 1);
    EXPECT_EQ(mDatabase->GetVariationKey(1, 77), poly);
    InstrumentVariations::Get().Set(77, {"Mono", "Polyphonic"});
    EXPECT_EQ(mDatabase->GetVariationKey(1, 77), poly);
    EXPECT_EQ(Texts(*mDatabase, "SELECT display_name FROM Variations WHERE key_id = " + std::to_string(poly)),
              std::vector<std::string> {"Polyphonic"});
    InstrumentVariations::Get().Clear();
}

TEST_F(PresetDatabaseRowsTest, RowsWrittenWithOneSetOfKeysTakeTheVariationKeysEachLookupGives)
{
    // A scan writes all its rows with one set of keys: each row's variations (its own and its
    // parts') must be the keys GetVariationKey gives, whatever the rows met before, with one
    // Variations row per variation; keys read again see a variation renamed since.
    InstrumentVariations::Get().Set(77, {"Mono", "Poly"});
    InstrumentVariations::Get().Set(78, {"Solo", "Duo", "Trio"});
    struct Row
    {
        int32_t instrument, variation, part1, part1Variation, part2, part2Variation;
    };
    const std::vector<Row> rows {
        {77, 1, 0, -1, 0, -1}, {77, 0, 0, -1, 0, -1}, {77, 1, 78, 2, 77, 1}, {78, 2, 78, 2, 0, 5},
        {77, -1, 78, 0, 78, 1}, {77, 9, 77, 0, 78, 2}, {79, 0, 0, 0, 0, 0}, {77, 1, 0, -1, 0, -1},
    };
    const auto write = [&](const std::string& folder) {
        std::vector<int64_t> keys;
        mDatabase->RunInTransaction([&] {
            LookupKeys lookups;
            mDatabase->LoadLookupKeys(lookups);
            for (std::size_t i = 0; i < rows.size(); ++i)
            {
                PresetDataId id = MakeId("P", "Row " + std::to_string(i));
                id.mInstrumentId = rows[i].instrument;
                id.mVariationIdx = rows[i].variation;
                id.mInstrumentPart1 = rows[i].part1;
                id.mInstrumentPart1VariationIdx = rows[i].part1Variation;
                id.mInstrumentPart2 = rows[i].part2;
                id.mInstrumentPart2VariationIdx = rows[i].part2Variation;
                keys.push_back(mDatabase->InsertPresetRow(id, folder + std::to_string(i), lookups, 1000, false));
            }
        });
        return keys;
    };
    const auto expectVariations = [&](const std::vector<int64_t>& keys) {
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Texts(*mDatabase, "SELECT instrument_variation_key_id, instrument_variation_part1_key_id, "
                                        "instrument_variation_part2_key_id FROM Preset_Id WHERE key_id = " +
                                            std::to_string(keys[i])),
                      (std::vector<std::string> {
                          std::to_string(mDatabase->GetVariationKey(rows[i].variation, rows[i].instrument)),
                          std::to_string(mDatabase->GetVariationKey(rows[i].part1Variation, rows[i].part1)),
                          std::to_string(mDatabase->GetVariationKey(rows[i].part2Variation, rows[i].part2))}));
        }
    };
    expectVariations(write("/first/"));
    EXPECT_EQ(Texts(*mDatabase, "SELECT instrument_id, variation_idx, name FROM Variations WHERE key_id != 1 "
                                "ORDER BY instrument_id, variation_idx"),
              (std::vector<std::string> {"77", "0", "Mono", "77", "1", "Poly", "78", "0", "Solo", "78", "1", "Duo",
                                         "78", "2", "Trio"}));
    InstrumentVariations::Get().Set(77, {"Mono", "Polyphonic"});
    const std::vector<int64_t> second = write("/second/");
    EXPECT_EQ(Texts(*mDatabase, "SELECT name, display_name FROM Variations WHERE instrument_id = 77 AND "
                                "variation_idx = 1"),
              (std::vector<std::string> {"Polyphonic", "Polyphonic"}));
    expectVariations(second);
    EXPECT_EQ(Texts(*mDatabase, "SELECT COUNT(*) FROM Variations"), std::vector<std::string> {"6"});
    InstrumentVariations::Get().Clear();
}

TEST_F(PresetDatabaseRowsTest, AVocabularyHoldsEachNameOfItsPresetsOnce)
{
    // The names of many presets, most met again and again: each once, a pack under each of its
    // factory flags, empty names left out.
    ScanVocabulary vocabulary;
    for (int round = 0; round < 3; ++round)
        for (const auto& [pack, factory, designer] :
             std::vector<std::tuple<std::string, bool, std::string>> {{"Pads", false, "Ada"}, {"Pads", true, "Bo"},
                                                                      {"Leads", false, "Ada"}, {"", false, ""},
                                                                      {"A pack name longer than a short text", false, "Cy"}})
        {
            PresetDataId id = MakeId(pack, "Name", "Pad", "Warm", designer);
            id.mIsFactory = factory;
            id.mCharacteristics = {{"Mood", {"Dark", "Calm"}}, {"Timbre", {"Calm"}}};
            vocabulary.Add(id);
        }
    EXPECT_EQ(vocabulary.mPacks, (std::set<std::pair<std::string, bool>> {{"A pack name longer than a short text", false},
                                                                          {"Leads", false},
                                                                          {"Pads", false},
                                                                          {"Pads", true}}));
    EXPECT_EQ(vocabulary.mSoundDesigners, (std::set<std::string> {"Ada", "Bo", "Cy"}));
    EXPECT_EQ(vocabulary.mInstruments, std::set<int32_t> {48});
    EXPECT_EQ(vocabulary.mCharacteristics,
              (std::map<std::string, std::set<std::string>> {{"Mood", {"Calm", "Dark"}}, {"Timbre", {"Calm"}}}));
}

TEST_F(PresetDatabaseRowsTest, TagsAndPlaylistsKeepTheirOrderAndLinks)
{
    mDatabase->AddTag("b", "Bee", "111111");
    mDatabase->AddTag("a", "Ay", "222222");
    mDatabase->SetTagShowInMenu("b", false);
    mDatabase->SetTagDisplayName("a", "Aye");
    const std::vector<TagRow> all = mDatabase->GetTags(false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].mName, "b");
    EXPECT_EQ(all[1].mDisplayName, "Aye");
    ASSERT_EQ(mDatabase->GetTags(true).size(), 1u);
    mDatabase->DeleteTagsOtherThan({});
    EXPECT_EQ(mDatabase->GetTags(false).size(), 2u) << "no tag files read must not wipe the tags";
    mDatabase->DeleteTagsOtherThan({"a"});
    EXPECT_EQ(mDatabase->GetTags(false).size(), 1u);

    const int64_t gig = mDatabase->AddPlaylist("Gig", 48);
    const int64_t rehearsal = mDatabase->AddPlaylist("Rehearsal", 48);
    EXPECT_EQ(mDatabase->AddPlaylist("Gig", 48), gig);
    mDatabase->SetPlaylistIndex(gig, 5);
    EXPECT_EQ(mDatabase->GetPlaylistNames(48), (std::vector<std::string> {"Rehearsal", "Gig"}));
    const int64_t song = mDatabase->AddPlaylistSong(gig, "Intro");
    EXPECT_TRUE(mDatabase->SongExists(gig, "Intro"));
    mDatabase->RenamePlaylistSong(song, "Opening");
    EXPECT_EQ(mDatabase->GetPlaylistSongKey(gig, "Opening"), song);
    mDatabase->TouchPlaylist(rehearsal);
    EXPECT_FALSE(mDatabase->GetPlaylistLastChange(rehearsal).empty());
    mDatabase->DeletePlaylistRows(gig);
    EXPECT_EQ(mDatabase->GetPlaylistNames(48), std::vector<std::string> {"Rehearsal"});
    EXPECT_FALSE(mDatabase->SongExists(gig, "Opening"));
}
} // namespace
