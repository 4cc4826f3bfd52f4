// Imported presets and the browser's database: every saved preset is listed, name clashes are
// found in the database and in the library folders, and names from a bundle stay plain text.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
constexpr int32_t kOwnInstrument = static_cast<int32_t>(kOwnInstrumentId);

PresetData Preset(const std::string& pack, const std::string& name)
{
    PresetData preset;
    preset.mId.mInstrumentId = kOwnInstrument;
    preset.mId.mPackName = pack;
    preset.mId.mName = name;
    preset.mId.mSoundDesigner = "Ann";
    preset.mValues["Cutoff"] = 0.5f;
    return preset;
}

/// A preset manager whose library lies in a folder of the test.
class LibraryManager : public BasicPresetManager
{
public:
    explicit LibraryManager(fs::path root) : BasicPresetManager(nullptr), mRoot(std::move(root)) {}
    std::string GetLibraryRoot() const override { return mRoot.string(); }
    using BasicPresetManager::GetLibraryFolder;

private:
    fs::path mRoot;
};

/// Counts the browser's refreshes.
class CountingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void RunFilterQuery(int32_t kind, bool notify) override
    {
        mRefreshes.push_back("query " + std::to_string(kind) + (notify ? " notify" : ""));
    }
    std::vector<std::string> mRefreshes;
};

class PresetImportDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = QnxTest::UniqueTempFolder("qnx_importdb_");
        fs::create_directories(mDir / "library");
        mManager = std::make_unique<LibraryManager>(mDir / "library");
        auto browser = std::make_unique<CountingBrowser>((mDir / "db.db3").string(), std::vector<std::string> {});
        mBrowser = browser.get();
        ASSERT_TRUE(mBrowser->CreateDatabaseFile());
        mManager->SetPresetBrowserController(std::move(browser));
        mDatabase = std::make_unique<PresetDatabase>((mDir / "db.db3").string());
    }
    void TearDown() override
    {
        mDatabase.reset();
        mManager.reset();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    /// The (pack, name, file) of every preset row, in file order.
    std::vector<std::vector<std::string>> Rows()
    {
        std::vector<std::string> texts;
        mDatabase->execute("SELECT p.name, pi.name, pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                         "ORDER BY pi.file_path",
                         CollectColumnTexts, &texts);
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i + 2 < texts.size(); i += 3)
            rows.push_back({texts[i], texts[i + 1], texts[i + 2]});
        return rows;
    }
    std::string FileOf(const std::string& pack, const std::string& name)
    {
        PresetDataId id;
        id.mInstrumentId = kOwnInstrument;
        id.mPackName = pack;
        id.mName = name;
        return GetPresetPackPath(id, mManager->GetLibraryFolder(id), false);
    }
    std::vector<PresetData> Import(std::vector<PresetData> presets)
    {
        mManager->AddPresetsToDataBase(presets, true);
        return presets;
    }

    fs::path mDir;
    std::unique_ptr<LibraryManager> mManager;
    CountingBrowser* mBrowser = nullptr;
    std::unique_ptr<PresetDatabase> mDatabase;
};
} // namespace

TEST_F(PresetImportDatabaseTest, ImportedPresetsAreListedAndClashesGoToFreeNames)
{
    const auto first = Import({Preset("Basics", "Lead"), Preset("Other", "Lead")});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].mId.mPackName, "Basics");
    EXPECT_EQ(first[0].mId.mName, "Lead");
    EXPECT_EQ(first[1].mId.mPackName, "Basics") << "one pack for the whole import";
    EXPECT_EQ(first[1].mId.mName, "Lead_1") << "the first Lead is in the database already";
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> {{"Basics", "Lead", FileOf("Basics", "Lead")},
                                                               {"Basics", "Lead_1", FileOf("Basics", "Lead_1")}}));
    EXPECT_TRUE(fs::is_regular_file(FileOf("Basics", "Lead_1")));
    EXPECT_TRUE(mBrowser->mRefreshes.empty()) << "the saves of an import do not refresh the browser one by one";

    // The same preset again goes to a new pack; the library keeps the first.
    const auto second = Import({Preset("Basics", "Lead")});
    EXPECT_EQ(second[0].mId.mPackName, "Basics_1");
    EXPECT_EQ(second[0].mId.mName, "Lead");
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(mDatabase->PresetExists(second[0].mId, true));
    EXPECT_TRUE(mDatabase->PackNameExists("Basics_1"));
}

TEST_F(PresetImportDatabaseTest, AClashIsFoundInTheDatabaseAndInTheFoldersItDoesNotListYet)
{
    // Listed in the database only (its file lies outside the library).
    PresetData listed = Preset("Pads", "Warm");
    const fs::path elsewhere = mDir / "elsewhere" / "Warm";
    ASSERT_TRUE(WritePresetFile(elsewhere, listed));
    ASSERT_TRUE(mDatabase->RegisterPresetFile(listed.mId, elsewhere.string()));
    EXPECT_EQ(Import({Preset("Pads", "Warm")})[0].mId.mPackName, "Pads_1");

    // On disk only: never written over.
    PresetData onDisk = Preset("Keys", "Soft");
    onDisk.mValues["Cutoff"] = 0.1f;
    ASSERT_TRUE(SaveToFile(onDisk, mManager->GetLibraryFolder(onDisk.mId)));
    const auto imported = Import({Preset("Keys", "Soft")});
    EXPECT_EQ(imported[0].mId.mPackName, "Keys_1");
    PresetData kept;
    std::ifstream in(FileOf("Keys", "Soft"), std::ios::binary);
    ReadPresetDataFromString(kept, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    EXPECT_EQ(kept.mValues.at("Cutoff"), 0.1f);
}

TEST_F(PresetImportDatabaseTest, NamesWithQuotesOrSqlAreStoredAsText)
{
    const std::string pack = "It's";
    const std::string name = "O'Brien'); DROP TABLE Packs; --";
    const auto imported = Import({Preset(pack, name), Preset(pack, name)});
    EXPECT_EQ(imported[1].mId.mName, name + "_1");
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> {{pack, name, FileOf(pack, name)},
                                                               {pack, name + "_1", FileOf(pack, name + "_1")}}));
    EXPECT_TRUE(mDatabase->PresetNameExists(name));
    EXPECT_FALSE(mDatabase->PresetNameExists("' OR '1'='1"));
    EXPECT_FALSE(mDatabase->PackNameExists("' OR 1=1 --"));
    EXPECT_TRUE(mDatabase->PackNameExists(pack));
}

TEST_F(PresetImportDatabaseTest, ASaveListsItsFileOnceAndRefreshesTheBrowser)
{
    PresetData preset = Preset("Basics", "Lead");
    preset.mId.mIsLiked = true;
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, true));
    EXPECT_EQ(mBrowser->mRefreshes, (std::vector<std::string> {"query 1 notify"}));
    preset.mId.mComment = "brighter";
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
    std::vector<std::string> texts;
    mDatabase->execute("SELECT comment, favorite, instrument_key FROM Preset_Id", CollectColumnTexts, &texts);
    EXPECT_EQ(texts, (std::vector<std::string> {"brighter", "1", std::to_string(kOwnInstrument)})) << "one row, updated";

    // A part of the preset player's multi is saved as the single it holds.
    PresetData multi = Preset("Basics", "Bass");
    ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 2, 1));
    multi.mId.mName = "Duo";
    multi.mValues["_Slot1_Cutoff"] = 0.9f;
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(multi, 2, true, false));
    EXPECT_FALSE(fs::exists(FileOf("Basics", "Duo")));
    PresetData bass;
    std::ifstream in(FileOf("Basics", "Bass"), std::ios::binary);
    ReadPresetDataFromString(bass, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    EXPECT_EQ(bass.mId.mInstrumentId, kOwnInstrument);
    EXPECT_EQ(bass.mValues, (std::map<std::string, float> {{"Cutoff", 0.5f}}));
    EXPECT_TRUE(mDatabase->PresetNameExists("Bass"));

    // A missing file is not listed.
    EXPECT_FALSE(mDatabase->RegisterPresetFile(Preset("Basics", "Ghost").mId, (mDir / "none").string()));
    EXPECT_FALSE(mDatabase->PresetNameExists("Ghost"));
}

// What the preset manager writes into the library (a save into a new bank, an import) advances
// the library's update counter, which the other instances of the library watch: through the
// browser's own database once the browser is initialized, through a connection of its own before.
TEST_F(PresetImportDatabaseTest, TheManagersSavesAndImportsAreToldToTheOtherInstances)
{
    const auto counter = [this] {
        std::string value;
        int64_t time = 0;
        mDatabase->GetStatus("UpdateCounter", value, time);
        return std::strtoll(value.c_str(), nullptr, 10);
    };
    for (const bool initialized : {false, true})
    {
        if (initialized)
            mBrowser->Initialize(false, false, false);
        const int64_t before = counter();
        PresetData preset = Preset(initialized ? "New Bank B" : "New Bank A", "Lead");
        ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
        const int64_t saved = counter();
        EXPECT_GT(saved, before) << "a save into a new bank, browser initialized: " << initialized;
        Import({Preset("Imported", initialized ? "One" : "Two")});
        EXPECT_GT(counter(), saved) << "an import, browser initialized: " << initialized;
    }
}

TEST_F(PresetImportDatabaseTest, ADatabaseThatCannotAnswerLeavesTheLibraryFoldersToDecide)
{
    PresetData onDisk = Preset("Keys", "Soft");
    ASSERT_TRUE(SaveToFile(onDisk, mManager->GetLibraryFolder(onDisk.mId)));
    mDatabase.reset();
    std::ofstream(mDir / "db.db3", std::ios::binary | std::ios::trunc) << "not a database at all, but a text file";
    const auto imported = Import({Preset("Keys", "Soft"), Preset("Keys", "Warm")});
    EXPECT_EQ(imported[0].mId.mPackName, "Keys_1");
    EXPECT_TRUE(fs::is_regular_file(FileOf("Keys_1", "Soft")));
    EXPECT_TRUE(fs::is_regular_file(FileOf("Keys_1", "Warm")));
    std::ifstream in(mDir / "db.db3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "not a database at all, but a text file")
        << "a file that is not a database is left as it is";
}
