// Upkeep of the preset library around its population: the factory library installed into a new
// library without touching the user's files, liked factory presets carried into their side files
// once, presets of renamed instruments marked, variations that are gone repaired, and the legacy
// playlists' import.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "Preset/files/PresetFiles.h"
#include "PresetLibraryTestSupport.h"

#include <testing/LogCapture.h>
#include <testing/TestPaths.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/resource.h>

using namespace Korvane::JuceKorvaneLib;
namespace stdfs = std::filesystem;

namespace
{
class PresetLibraryUpkeepTest : public QnxTest::PresetLibraryTest
{
protected:
    std::unique_ptr<PresetBrowserController> NewBrowser()
    {
        auto browser =
            std::make_unique<PresetBrowserController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        browser->SetResourcesFolder((stdfs::path(qnx::testing::SourceDir()) / "resources").string());
        return browser;
    }
    static std::string ReadText(const stdfs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Column(PresetBrowserController& browser, const std::string& sql)
    {
        return Texts(browser.GetDatabase(), sql);
    }
    stdfs::path FactoryFolder() const { return mRoot / "Quartonyx Connect" / "Factory"; }
};

TEST_F(PresetLibraryUpkeepTest, ANewLibraryReceivesTheFactoryLibraryButKeepsTheUsersFiles)
{
    const stdfs::path factory = stdfs::path(qnx::testing::SourceDir()) / "resources" / "library";
    const stdfs::path featured = mRoot / "Quartonyx Connect" / "presets.featured.xml";
    stdfs::create_directories(featured.parent_path());
    std::ofstream(featured) << "<rootnode/>";

    auto browser = NewBrowser();
    ASSERT_FALSE(browser->DatabaseExisted());
    browser->Initialize(true, false, false);
    browser->CompleteInitialization();
    EXPECT_EQ(ReadText(featured), "<rootnode/>") << "a file the user has is never replaced";
    std::size_t factoryFiles = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(factory))
        if (entry.is_regular_file())
        {
            ++factoryFiles;
            EXPECT_TRUE(stdfs::exists(mRoot / stdfs::relative(entry.path(), factory))) << entry.path();
        }
    EXPECT_GT(factoryFiles, 10u);
    EXPECT_EQ(browser->GetPacks(0), (std::vector<std::string> {"Factory 3.0", "Quartonyx 12 Factory 2.0"}));
    for (const auto& entry : stdfs::recursive_directory_iterator(mRoot))
        EXPECT_NE(entry.path().extension(), ".part") << "no partial copy is left";

    // Later start-ups leave the library alone: a factory preset the user removed stays removed.
    const stdfs::path removed = *stdfs::recursive_directory_iterator(FactoryFolder() / "Factory 3.0");
    stdfs::remove(removed);
    browser = NewBrowser();
    browser->Initialize(true, false, false);
    EXPECT_FALSE(stdfs::exists(removed));
}

/// While it lives, no file of the process grows past 0 bytes: every write into a file fails as on
/// a full file system (EFBIG rather than ENOSPC), while folders and empty files are still made.
class NoFileGrows
{
public:
    NoFileGrows()
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mSavedSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none {0, mSaved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrows()
    {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSavedSignal);
    }
    NoFileGrows(const NoFileGrows&) = delete;
    NoFileGrows& operator=(const NoFileGrows&) = delete;

private:
    rlimit mSaved {};
    void (*mSavedSignal)(int) = SIG_DFL;
};

TEST_F(PresetLibraryUpkeepTest, AFirstStartThatCannotFillTheLibraryLeavesItNewForTheNextStart)
{
    const stdfs::path factory = stdfs::path(qnx::testing::SourceDir()) / "resources" / "library";
    const stdfs::path blocked = FactoryFolder() / "Factory 3.0" / "Felt Keys.part";
    // Each case leaves what a first start that could not fill the library leaves; freed again,
    // the next start fills it.
    struct Case
    {
        const char* name;
        std::function<void()> failedStart;
    };
    const auto failingStart = [&](const std::function<void()>& freed) {
        auto browser = NewBrowser();
        browser->Initialize(true, false, false);
        freed();
        EXPECT_FALSE(browser->HasDatabase());
        EXPECT_FALSE(stdfs::exists(DatabasePath())) << "no database a later start takes for a library made";
        const std::string told = browser->GetLibraryFile().DescribeUnavailable();
        EXPECT_EQ(told.rfind(std::string(LibraryDatabaseFile::kNoLibraryMessage) + " Reason: ", 0), 0u) << told;
        EXPECT_NE(told.find("Folder: \"" + mRoot.string() + "\"."), std::string::npos) << told;
        EXPECT_FALSE(browser->CreateDatabaseFile()) << "a save makes no database of the unfilled library";
        EXPECT_FALSE(stdfs::exists(DatabasePath()));
    };
    const Case cases[] = {
        {"a full disk",
         [&] {
             auto full = std::make_unique<NoFileGrows>();
             failingStart([&] { full.reset(); });
         }},
        // The disk filled on the way: the library took some files, not one of them.
        {"a file the library does not take",
         [&] {
             stdfs::create_directories(blocked);
             std::ofstream(blocked / "in the way").flush();
             failingStart([&] { stdfs::remove_all(blocked); });
         }},
        // As an earlier release left a full disk: an empty database file and empty bank folders.
        {"an empty database file",
         [&] {
             stdfs::create_directories(FactoryFolder() / "Factory 3.0");
             stdfs::create_directories(FactoryFolder() / "Quartonyx 12 Factory 2.0");
             std::ofstream(DatabasePath()).flush();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(mRoot);
        stdfs::create_directories(mRoot);
        UserNotices::Get().Clear();
        c.failedStart();

        auto browser = NewBrowser();
        EXPECT_FALSE(browser->DatabaseExisted());
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        EXPECT_TRUE(browser->HasDatabase());
        EXPECT_EQ(browser->GetPacks(0), (std::vector<std::string> {"Factory 3.0", "Quartonyx 12 Factory 2.0"}));
        for (const auto& entry : stdfs::recursive_directory_iterator(factory))
            if (entry.is_regular_file())
            {
                EXPECT_EQ(ReadText(mRoot / stdfs::relative(entry.path(), factory)), ReadText(entry.path()))
                    << entry.path();
            }
        for (const auto& entry : stdfs::directory_iterator(mRoot))
            EXPECT_EQ(entry.path().filename().string().find("db.db3.new"), std::string::npos)
                << "no database under construction is left: " << entry.path();
    }
}

TEST_F(PresetLibraryUpkeepTest, ADatabaseThatHoldsTheUsersLibraryIsNeverRebuiltForTheFactoryLibrary)
{
    // The user's own library: a database listing a user preset, bank folders the user emptied.
    WriteLibraryPreset("User", MakeId("Mine", "Kept"));
    stdfs::create_directories(FactoryFolder() / "Factory 3.0");
    {
        auto browser = NewBrowser();
        browser->SetResourcesFolder({});
        browser->Initialize(true, false, false);
        browser->GetDatabase().execute("UPDATE Preset_Id SET favorite = 1");
    }
    auto browser = NewBrowser();
    ASSERT_TRUE(browser->DatabaseExisted());
    browser->Initialize(true, false, false);
    EXPECT_TRUE(stdfs::is_empty(FactoryFolder() / "Factory 3.0")) << "what the user removed stays removed";
    EXPECT_EQ(Column(*browser, "SELECT name || ':' || favorite FROM Preset_Id"), std::vector<std::string> {"Kept:1"});
}

TEST_F(PresetLibraryUpkeepTest, LikedFactoryPresetsGetTheirSideFilesOnce)
{
    PresetDataId liked = MakeId("Factory", "Liked Lead", "Lead", "Mono Lead");
    liked.mIsFactory = true;
    PresetDataId user = MakeId("Mine", "Liked Pad", "Pad", "Atmosphere");
    user.mIsLiked = true;
    const stdfs::path likedPath = WriteLibraryPreset("Factory", liked);
    const stdfs::path userPath = WriteLibraryPreset("User", user);
    PresetDatabase(DatabasePath()).CreateTables();
    {
        auto browser = NewBrowser();
        browser->Initialize(true, false, false);
        browser->GetDatabase().execute("UPDATE Preset_Id SET favorite = 1");
    }
    auto browser = NewBrowser();
    browser->Initialize(false, false, true);
    const stdfs::path side = GetFactoryModifiedPath(likedPath);
    ASSERT_TRUE(stdfs::exists(side));
    PresetDataId read;
    ReadFactoryModified(likedPath.string(), read);
    EXPECT_TRUE(read.mIsLiked);
    EXPECT_FALSE(stdfs::exists(GetFactoryModifiedPath(userPath))) << "a user preset keeps its flag in its own file";
    EXPECT_TRUE(stdfs::exists(mRoot / "FactoryEdit" / "Quartonyx Connect" / "info.txt"));

    stdfs::remove(side);
    browser = NewBrowser();
    browser->Initialize(false, false, true);
    EXPECT_FALSE(stdfs::exists(side)) << "the marker says the migration was done";
}

TEST_F(PresetLibraryUpkeepTest, PresetsOfRenamedInstrumentsAreMarkedAndLostVariationsRepaired)
{
    PresetDataId old = MakeId("Factory", "Old Bass");
    old.mIsFactory = true;
    PresetDataId current = MakeId("Factory", "New Bass");
    current.mIsFactory = true;
    WriteLibraryPreset("Factory", old);
    WriteLibraryPreset("Factory", current);
    PresetDatabase(DatabasePath()).CreateTables();
    auto browser = NewBrowser();
    browser->Initialize(true, false, false);
    PresetDatabase& database = browser->GetDatabase();
    database.execute("UPDATE Preset_Id SET file_path = '/lib/preset/Quartonyx 50% O''Brien/Factory/Factory/Old Bass' "
                     "WHERE name = 'Old Bass'");
    database.execute("UPDATE Preset_Id SET instrument_variation_key_id = 999 WHERE name = 'New Bass'");

    browser->MarkRenamedInstrumentPresets({{"Quartonyx 50% O'Brien", "Quartonyx Connect"}, {"Q_", "Quartonyx Connect"}});
    EXPECT_EQ(Column(*browser, "SELECT name FROM Preset_Id WHERE instrument_renamed = 1"),
              std::vector<std::string> {"Old Bass"});
    browser->FixVariationKeys(48);
    EXPECT_EQ(Column(*browser, "SELECT instrument_variation_key_id FROM Preset_Id WHERE name = 'New Bass'"),
              std::vector<std::string> {"1"});
}

TEST_F(PresetLibraryUpkeepTest, LegacyPlaylistsThatCannotBeReadAreLoggedAndThePassEnds)
{
    PresetDatabase(DatabasePath()).CreateTables();
    for (const bool throws : {false, true})
    {
        auto browser = NewBrowser();
        int calls = 0;
        browser->mImportLegacyPlaylists = [&] {
            ++calls;
            if (throws)
                throw std::runtime_error("bad concert file");
            return false;
        };
        QnxTest::LogCapture log({"init"});
        browser->Initialize(true, false, false);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(log.Count("Couldn't parse legacy playlists"), 1);
        std::string value;
        int64_t time = 0;
        browser->GetDatabase().GetStatus("DBUpdate", value, time);
        EXPECT_EQ(value, "0");
    }
}
} // namespace
