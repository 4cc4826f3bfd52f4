// Saving presets through the preset manager: the save check, the variation taken from the
// selector, playlist presets written back to their own file, temporary preset files and the
// archive of the manager's state.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetMapWrapper.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
constexpr int32_t kSavedInstrument = static_cast<int32_t>(kOwnInstrumentId);

/// A manager whose library lies in a folder of the test, with a preview and a sound-design
/// switch.
class SavingManager : public BasicPresetManager
{
public:
    SavingManager(fs::path root, std::map<std::string, float>& params)
        : BasicPresetManager(std::make_unique<PresetMapWrapper>(params)), mRoot(std::move(root))
    {
    }
    std::string GetLibraryRoot() const override { return mRoot.string(); }
    bool IsPreviewMode() const override { return mPreview; }
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    void BeginPresetChange(int part) override { mUndo.push_back("begin " + std::to_string(part)); }
    void EndPresetChange() override { mUndo.push_back("end"); }
    using IPresetManager::GetLibraryFolder;

    bool mPreview = false;
    bool mSoundDesign = false;
    std::vector<std::string> mUndo;

private:
    fs::path mRoot;
};

/// Fills a preset before it is saved, as the product's browser does from the synthesizer.
class FillingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void UpdatePresetBeforeSave(PresetData& preset) override { preset.mTextValues["FromHardware"] = "yes"; }
    void RunFilterQuery(int32_t, bool) override { ++mQueries; }
    int mQueries = 0;
};

PresetDataId SaveableId(const std::string& pack, const std::string& name)
{
    PresetDataId id;
    id.mInstrumentId = kSavedInstrument;
    id.mPackName = pack;
    id.mName = name;
    id.mSoundDesigner = "Ann";
    id.mType = "Lead";
    return id;
}

class PresetSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = QnxTest::UniqueTempFolder("qnx_presetsave_");
        fs::create_directories(mDir / "library");
        mManager = std::make_unique<SavingManager>(mDir / "library", mParams);
        auto browser = std::make_unique<FillingBrowser>((mDir / "library" / "db.db3").string(), std::vector<std::string> {});
        mBrowser = browser.get();
        mManager->SetPresetBrowserController(std::move(browser));
    }
    void TearDown() override
    {
        mManager.reset();
        InstrumentVariations::Get().Clear();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    fs::path FileOf(const PresetDataId& id, bool factory = false) const
    {
        return GetPresetPackPath(id, mManager->GetLibraryFolder(id), factory);
    }
    PresetData ReadBack(const fs::path& path) const
    {
        PresetData read;
        EXPECT_TRUE(ReadPresetFile(path.string(), read, 0)) << path;
        return read;
    }

    fs::path mDir;
    std::map<std::string, float> mParams;
    std::unique_ptr<SavingManager> mManager;
    FillingBrowser* mBrowser = nullptr;
};
} // namespace

TEST_F(PresetSaveTest, TheSaveCheckAnswersTheFirstRuleBroken)
{
    struct Case
    {
        const char* what;
        void (*change)(PresetDataId&);
        bool preview;
        bool soundDesign;
        const char* title;
        const char* message;
    };
    const std::vector<Case> cases {
        {"valid", [](PresetDataId&) {}, false, false, "", ""},
        {"preview", [](PresetDataId& id) { id.mName.clear(); }, true, false, "Preview Mode", "Save is disabled on preview mode"},
        {"no name", [](PresetDataId& id) { id.mName.clear(); id.mPackName.clear(); }, false, false, "Missing information",
         "Preset's name is mandatory"},
        {"no author", [](PresetDataId& id) { id.mSoundDesigner.clear(); }, false, false, "Missing information",
         "Author's name is mandatory"},
        {"no bank", [](PresetDataId& id) { id.mPackName.clear(); }, false, false, "Missing information", "Bank's name is mandatory"},
        {"no type", [](PresetDataId& id) { id.mType.clear(); }, false, false, "Missing information", "Type's name is mandatory"},
        {"factory", [](PresetDataId& id) { id.mPackName = "FACTORY"; }, false, false, "Reserved bank name",
         "FACTORY is a reserved bank name"},
        {"factory in sound design", [](PresetDataId& id) { id.mPackName = "Factory"; }, false, true, "", ""},
        {"bank with a dot", [](PresetDataId& id) { id.mPackName = "Pads."; }, false, false, "Action canceled",
         "This bank name cannot start or end with a dot."},
        {"preset with a blank", [](PresetDataId& id) { id.mName = " Lead"; }, false, false, "Action canceled",
         "This preset name cannot start or end with a space."},
        {"reserved preset name", [](PresetDataId& id) { id.mName = "con"; }, false, false, "Action canceled",
         "This preset name cannot be used because it's reserved by the system."},
    };
    for (const Case& c : cases)
    {
        PresetDataId id = SaveableId("Pads", "Lead");
        c.change(id);
        mManager->mPreview = c.preview;
        mManager->mSoundDesign = c.soundDesign;
        const PresetSaveCheck check = mManager->CheckPresetBeforeSave(id);
        EXPECT_EQ(check.ok, std::string(c.title).empty()) << c.what;
        EXPECT_EQ(check.title, c.title) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
    }
}

TEST_F(PresetSaveTest, TheVariationComesFromTheSelectorParameter)
{
    InstrumentVariations::Get().Set(28, {"A", "B", "C", "D"});
    InstrumentVariations::Get().SetSelector(28, "Variation");
    InstrumentVariations::Get().Set(7, {"Single", "Dual"});
    InstrumentVariations::Get().SetSelector(7, "Layer");
    struct Case
    {
        int32_t instrument;
        const char* parameter; // null: the preset lacks it
        float value;
        int32_t mode;          // before saving
        int32_t variation;
        int32_t savedMode;
    };
    const std::vector<Case> cases {
        {28, "Variation", 0.99f, 0, 3, 0}, {28, "Variation", 1.0f, 0, 3, 0}, {28, "Variation", -0.2f, 0, 0, 0},
        {28, "Variation", 0.5f, 0, 2, 0},  {7, "Layer", 0.0f, 1, 0, 0},      {7, "Layer", 0.6f, 0, 1, 1},
        {7, nullptr, 0.0f, 1, 0, 1},       {12, nullptr, 0.0f, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId = SaveableId("Pads", "V" + std::to_string(n++));
        preset.mId.mInstrumentId = c.instrument;
        preset.mId.mMode = c.mode;
        preset.mId.mVariationIdx = 9;
        if (c.parameter != nullptr)
            preset.mValues[c.parameter] = c.value;
        ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
        const PresetData read = ReadBack(FileOf(preset.mId));
        EXPECT_EQ(read.mId.mVariationIdx, c.variation) << c.instrument << " " << c.value;
        EXPECT_EQ(read.mId.mMode, c.savedMode) << c.instrument << " " << c.value;
    }
    // Instrument 7 without a table entry is saved single.
    InstrumentVariations::Get().Clear();
    PresetData seven;
    seven.mId = SaveableId("Pads", "Seven");
    seven.mId.mInstrumentId = 7;
    seven.mId.mMode = 1;
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(seven, 0, true, false));
    EXPECT_EQ(ReadBack(FileOf(seven.mId)).mId.mMode, 0);
}

TEST_F(PresetSaveTest, SavingTheEditedPresetTakesTheLiveValuesAndIsOneUndoStepUnderANewName)
{
    mParams = {{"A", 0.25f}, {"B", 0.75f}};
    PresetData edited;
    edited.mId = SaveableId("Mine", "Lead");
    edited.mId.mArtist = "Someone";
    edited.mChildren = {SaveableId("Mine", "Child")};
    ASSERT_TRUE(mManager->SaveCurrentPreset(edited, 0, true));
    const PresetData read = ReadBack(FileOf(edited.mId));
    EXPECT_EQ(read.mValues.at("A"), 0.25f);
    EXPECT_EQ(read.mValues.at("B"), 0.75f);
    EXPECT_EQ(read.mTextValues.at("FromHardware"), "yes") << "the browser filled it before the save";
    EXPECT_TRUE(read.mId.mArtist.empty()) << "the artist is kept only in sound-design mode";
    EXPECT_EQ(read.mId.mInstrumentVersion, "v" + std::to_string(kSavedInstrument)) << "versions stamped";
    ASSERT_EQ(read.mChildren.size(), 1u);
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Lead");
    EXPECT_FALSE(mManager->IsModified());
    EXPECT_EQ(mManager->mUndo, (std::vector<std::string> {"begin 0", "end"}));
    EXPECT_EQ(mBrowser->mQueries, 1);

    // Saved again in place: no undo step; preview mode saves nothing.
    mManager->mUndo.clear();
    mManager->MarkCurrentPresetModified(0);
    ASSERT_TRUE(mManager->SaveCurrentPreset(edited, 0, true));
    EXPECT_TRUE(mManager->mUndo.empty());
    EXPECT_FALSE(mManager->IsModified());
    mManager->mPreview = true;
    edited.mId.mName = "Other";
    EXPECT_FALSE(mManager->SaveCurrentPreset(edited, 0, true));
    EXPECT_FALSE(fs::exists(FileOf(edited.mId)));
}

// The Init preset saved from the panel: once edited it is stored as a sound (its Init flag 0),
// as loaded it stays the Init; a preset that is no Init keeps its flag either way.
TEST_F(PresetSaveTest, AnEditedInitIsSavedAsASoundAndAnUneditedOneStaysTheInit)
{
    const struct
    {
        int32_t flag;
        bool edited;
        int32_t saved;
    } cases[] = {{1, true, 0}, {1, false, 1}, {-1, true, -1}, {0, false, 0}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.flag) + (c.edited ? " edited" : " as loaded"));
        PresetData edited;
        edited.mId = SaveableId("Mine", "Sound " + std::to_string(++n));
        edited.mId.mIsInitPreset = c.flag;
        mManager->SetModified(c.edited);
        ASSERT_TRUE(mManager->SaveCurrentPreset(edited, 0, true));
        EXPECT_EQ(ReadBack(FileOf(edited.mId)).mId.mIsInitPreset, c.saved);
        EXPECT_EQ(mManager->GetCurrentPreset().mId.mIsInitPreset, c.saved);
    }
}

TEST_F(PresetSaveTest, APlaylistPresetGoesBackToTheFileItWasLoadedFromAndNowhereElse)
{
    PresetData preset;
    preset.mId = SaveableId("Setlist", "Song 1");
    preset.mId.mPlaylistPreset = 1;
    preset.mValues["A"] = 0.5f;

    // Loaded from no file: nothing to write back to.
    EXPECT_FALSE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));

    // A file outside the library is refused.
    mManager->GetCurrentPreset() = preset;
    const fs::path outside = mDir / "outside" / "Song 1";
    mManager->SetCurrentPresetFilePath(outside.string());
    EXPECT_FALSE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
    EXPECT_FALSE(fs::exists(outside));

    // The file of the edited preset is never given another playlist preset.
    const fs::path own = mDir / "library" / "Playlists" / "Gig" / "Song 1";
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "kept";
    mManager->SetCurrentPresetFilePath(own.string());
    mManager->GetCurrentPreset() = preset;
    PresetData other = preset;
    other.mId.mName = "Song 2";
    EXPECT_FALSE(mManager->SavePresetFileAndUpdatePresetList(other, 0, true, false));
    mManager->GetCurrentPreset().mId.mPlaylistPreset = 0;
    EXPECT_FALSE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false)) << "the edited one is no playlist preset";
    std::ifstream kept(own);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");

    // Its own file in the library's playlist folder is rewritten, marked initialised.
    mManager->GetCurrentPreset() = preset;
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
    const PresetData read = ReadBack(own);
    EXPECT_TRUE(read.mId.mPlaylistMappingInitialized);
    EXPECT_EQ(read.mValues.at("A"), 0.5f);
    EXPECT_FALSE(fs::exists(FileOf(preset.mId))) << "not written into the pack folders";
}

TEST_F(PresetSaveTest, PresetFileExistsLooksBelowTheDatabasesFolder)
{
    PresetData preset;
    preset.mId = SaveableId("Pads", "Warm");
    EXPECT_FALSE(mManager->PresetFileExists(preset.mId));
    ASSERT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false));
    EXPECT_TRUE(mManager->PresetFileExists(preset.mId));
    preset.mId.mIsFactory = true;
    EXPECT_FALSE(mManager->PresetFileExists(preset.mId)) << "the factory file is another file";
}

TEST(PresetTemporaryFile, WithoutParametersTheTutorialEditorGetsNoFileAndNoException)
{
    Korvane::JuceKorvaneLib::IPresetManager manager;
    std::string path;
    EXPECT_FALSE(manager.SaveCurrentPresetToTempFile(path));
}

TEST_F(PresetSaveTest, TemporaryFilesLieInTheRootsTmpFolderUnderPlainNamesOnly)
{
    mParams = {{"A", 0.125f}, {"B", 0.5f}, {"_Slot1_A", 0.0f}};
    mManager->GetCurrentPreset().mId = SaveableId("Mine", "Edited");
    fs::path out;
    ASSERT_TRUE(mManager->WriteCurrentPresetToTemporaryFile(out));
    EXPECT_EQ(out, mDir / "library" / "tmp" / "Edited");
    EXPECT_EQ(ReadBack(out).mValues.at("A"), 0.125f);
    std::string text;
    ASSERT_TRUE(mManager->SaveCurrentPresetToTempFile(text)) << "the tutorial editor's name of the same";
    EXPECT_EQ(text, (mDir / "library" / "tmp" / "Edited").string());

    PresetData named;
    named.mId = SaveableId("Mine", "Kept");
    ASSERT_TRUE(mManager->WritePresetToTemporaryFile(out, named));
    EXPECT_EQ(out, mDir / "library" / "tmp" / "Kept");

    // Names read from files never leave the folder.
    for (const char* bad : {"..", ".", "../escape", "a/b", ""})
    {
        named.mId.mName = bad;
        fs::path untouched = "unchanged";
        EXPECT_FALSE(mManager->WritePresetToTemporaryFile(untouched, named)) << bad;
        EXPECT_EQ(untouched, "unchanged") << bad;
    }
    EXPECT_FALSE(fs::exists(mDir / "library" / "escape"));

    // A missing source leaves the path as it was.
    fs::path kept = "before";
    EXPECT_FALSE(mManager->WritePresetFilePartToTemporaryFile(kept, 0, mDir / "missing", false));
    EXPECT_EQ(kept, "before");
    ASSERT_TRUE(mManager->WritePresetFilePartToTemporaryFile(kept, 0, mDir / "library" / "tmp" / "Edited", true));
    EXPECT_EQ(kept, mDir / "library" / "tmp" / "Edited");
}

TEST(PresetStateArchiveTest, TheManagersStateRoundTripsAsThePresetThenTheFlag)
{
    IPresetManager::SPresetState state;
    state.preset.mId = SaveableId("Pads", "Warm");
    state.preset.mValues["A"] = 0.25f;
    state.preset.mTextValues["Name"] = "text";
    state.preset.mChildren = {SaveableId("Pads", "Child")};
    state.modified = true;
    const std::string text = IPresetManager::WritePresetStateToString(state);
    EXPECT_EQ(text.rfind("22 serialization::archive 10 0 0 ", 0), 0u) << text.substr(0, 40);
    IPresetManager::SPresetState read;
    IPresetManager::ReadPresetStateFromString(read, text);
    EXPECT_TRUE(PresetData::IsSameContent(read.preset, state.preset));
    EXPECT_TRUE(read.modified);

    IPresetManager::SPresetState untouched;
    untouched.modified = true;
    EXPECT_ANY_THROW(IPresetManager::ReadPresetStateFromString(untouched, text.substr(0, text.size() / 2)));
    EXPECT_TRUE(untouched.modified);
    EXPECT_TRUE(untouched.preset.mValues.empty());
}
