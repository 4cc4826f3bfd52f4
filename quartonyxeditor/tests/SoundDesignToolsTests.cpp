// The synthesizer's sound-designer tools over a real preset library with its database and
// projects: effect-version tables, reports, bank and project tools, and "Parse And Update"
// through the simulated synthesizer's edit buffer.

#include "HardwareTestSupport.h"
#include "../../jucekorvanelib/tests/DeclarativeUI/DeclarativeUITestSupport.h"

#include "controller/QuartonyxSoundDesignModeController.h"
#include "controller/QuartonyxSoundDesignTools.h"
#include "controller/SoundDesignCsv.h"
#include "controller/TabQuartonyx.h"

#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "widgets/FileChooserRunner.h"
#include "testing/FullFileSystem.h"
#include "testing/UniqueFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace HardwareTest;
using Korvane::JuceKorvaneLib::PresetDataId;
using Korvane::JuceKorvaneLib::SoundDesignManager::ControllerToolHost;
using Korvane::QuartonyxEditor::QuartonyxSoundDesignModeController;
using Korvane::QuartonyxEditor::QuartonyxPresetBrowserController;
using Korvane::QuartonyxEditor::QuartonyxSoundDesignTools;
using Korvane::QuartonyxEditor::TabQuartonyx;
namespace SoundDesign = Korvane::JuceKorvaneLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
class ToolsPresetManager : public AcceptingPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mRoot; }
    bool IsValidatorMode() const override { return mValidator; }
    std::string mRoot;
    bool mValidator = false;
};

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class SoundDesignToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_sdtools_");
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "Quartonyx Connect");
        fs::create_directories(mRoot / "export");
        Korvane::JuceKorvaneLib::PresetDatabase((mRoot / "db.db3").string()).CreateTables();
        mManager.mRoot = mRoot.string();
        auto browser = std::make_unique<QuartonyxPresetBrowserController>(
            &mManager, (mRoot / "db.db3").string(), std::vector<std::string> {"Quartonyx Connect"}, (mRoot / "Projects").string());
        mBrowser = browser.get();
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetStringPreference(0, SoundDesign::SoundDesignerModeController::kExportFolderKey, (mRoot / "export").string());
        mController = std::make_unique<QuartonyxSoundDesignModeController>(&mManager, 48);
        mController->mPackName = "Test Pack";
        mHost = std::make_unique<ControllerToolHost>(*mController);
    }
    void TearDown() override
    {
        mHost.reset();
        mController.reset();
        mManager.SetPresetBrowserController(nullptr);
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    /// A user preset of the pack, saved into the library and selected.
    PresetData& Add(const std::string& name, std::map<std::string, float> values = {}, const std::string& pack = "Test Pack")
    {
        PresetData preset = SyntheticParameters::MakePreset(name, static_cast<int>(mPresets.size()) + 1);
        preset.mId.mInstrumentId = 48;
        preset.mId.mPackName = pack;
        preset.mId.mCharacteristics["Styles"] = {"Ambient"};
        // The browser lists a preset with its designer and subtype.
        preset.mId.mSoundDesigner = "Test Designer";
        preset.mId.mSubtype = "Classic Lead";
        for (const auto& [key, value] : values)
            preset.mValues[key] = value;
        EXPECT_TRUE(mManager.SavePresetFileAndUpdatePresetList(preset, 0, true, false)) << name;
        mPresets.push_back(preset);
        return mPresets.back();
    }
    std::string FileOf(const PresetDataId& id) const { return mManager.GetPresetFilePathOf(id); }
    PresetData Read(const std::string& path) const
    {
        PresetData preset;
        EXPECT_TRUE(Korvane::JuceKorvaneLib::ReadPresetFile(path, preset, 0)) << path;
        return preset;
    }
    std::string WriteCsv(const std::string& name, const std::string& text) const
    {
        const fs::path file = mRoot / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    /// A project of the presets, one per song position of song "Page 1".
    void MakeProject(const std::string& name, const std::vector<PresetData>& presets)
    {
        auto* project = mBrowser->GetProjectController();
        std::string made = name;
        std::string error;
        ASSERT_TRUE(project->SavePlaylist(made, error, false, {})) << error;
        std::vector<std::pair<std::string, int32_t>> entries;
        for (std::size_t i = 0; i < presets.size(); ++i)
            entries.emplace_back(FileOf(presets[i].mId), static_cast<int32_t>(i));
        project->AddPresetsToSongAt(entries, made, "Page 1");
        ASSERT_TRUE(project->SetPlaylist(made));
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mRoot;
    ToolsPresetManager mManager;
    QuartonyxPresetBrowserController* mBrowser = nullptr;
    std::unique_ptr<QuartonyxSoundDesignModeController> mController;
    std::unique_ptr<ControllerToolHost> mHost;
    std::deque<PresetData> mPresets;
};
} // namespace

// The window closed while one of the product's tools runs on the worker: the controller stops and
// joins the task before its own members (the tools' host, the synthesizer exchange) go.
TEST_F(SoundDesignToolsTest, ClosingDuringAToolStopsItBeforeTheControllersMembersGo)
{
    struct Probe
    {
        std::atomic<bool> running {false};
        std::atomic<int> goneWhileRunning {0};
    };
    /// An exchange that tells when the controller's copy goes while the tool still runs.
    struct Exchange
    {
        std::shared_ptr<Probe> probe;
        Exchange(std::shared_ptr<Probe> p) : probe(std::move(p)) {}
        Exchange(const Exchange&) = default;
        ~Exchange()
        {
            if (probe != nullptr && probe->running.load())
                probe->goneWhileRunning.fetch_add(1);
        }
        bool operator()(const PresetData&, PresetData&, std::string&) const { return false; }
    };
    const auto probe = std::make_shared<Probe>();
    QuartonyxSoundDesignModeController* c = mController.get();
    c->SetHardwareExchange(Exchange(probe));
    std::promise<void> started;
    std::future<void> toolStarted = started.get_future();
    c->RunTool(
        [c, probe, &started](QuartonyxSoundDesignTools&) {
            probe->running = true;
            started.set_value();
            // A tool's steps under the message thread's lock: each waits for the lock, and the
            // controller's cancel ends that wait (the bound covers a message thread that keeps
            // handing the lock over).
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < end && c->WithMessageThreadLock([] {}))
            {
            }
            probe->running = false;
        },
        true);
    ASSERT_EQ(toolStarted.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the tool did not start";
    mHost.reset();
    mController.reset();
    EXPECT_EQ(probe->goneWhileRunning.load(), 0) << "the controller's exchange went while its tool still ran";
}

TEST_F(SoundDesignToolsTest, TheReferenceTableListsEffectTypesAndEstimatesAndAnEmptySelectionOnlyTheHeader)
{
    QuartonyxSoundDesignTools tools(*mHost);
    tools.CreateReferenceTable();
    EXPECT_EQ(mController->GetStatusText(), "Successfully exported to CSV");
    EXPECT_EQ(Lines(mRoot / "export" / "ReferenceTable_Test Pack.csv"),
              std::vector<std::string> {"Preset,Chorus_Type,Delay_Type,Reverb_Type,Estimated Version"});
    Add("Eight", {{"Chorus_Type", 0.125f}, {"Delay_Type", 0.0f}, {"Reverb_Type", 1.0f}});
    Add("Bare, old");
    tools.CreateReferenceTable();
    EXPECT_EQ(Lines(mRoot / "export" / "ReferenceTable_Test Pack.csv"),
              (std::vector<std::string> {"Preset,Chorus_Type,Delay_Type,Reverb_Type,Estimated Version",
                                         "\"Bare, old\",,,,UNDETERMINED", "Eight,0.125,0,1,VERSION 8"}));
    EXPECT_DOUBLE_EQ(mController->mProgress.load(), 1.0);
    // A preset that cannot be read ends the table empty behind its header.
    fs::remove(FileOf(mPresets.front().mId));
    tools.CreateReferenceTable();
    EXPECT_EQ(mController->GetStatusText(), "Error when trying to read file " + FileOf(mPresets.front().mId));
    EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Error);
    EXPECT_TRUE(Lines(mRoot / "export" / "ReferenceTable_Test Pack.csv").empty());
}

TEST_F(SoundDesignToolsTest, TheRevisionIsSetFromTheEffectTypesOrTheCorrectedReferenceRow)
{
    Add("Nine", {{"Chorus_Type", 0.5f}, {"Delay_Type", 0.0f}, {"Reverb_Type", 0.0f}, {"Quartonyx_Preset_Revision", 0.0f}});
    Add("Fixed", {{"Chorus_Type", 0.3f}, {"Delay_Type", 0.0f}, {"Reverb_Type", 0.0f}, {"Quartonyx_Preset_Revision", 0.0f}});
    Add("Broken", {{"Chorus_Type", 0.3f}});
    Add("Absent", {{"Chorus_Type", 0.3f}});
    const std::string reference = WriteCsv("reference.csv", "Preset,Chorus_Type,Delay_Type,Reverb_Type,Estimated Version\n"
                                                            "Fixed,0.125,0,0,UNKNOWN_VAL\nBroken,abc,0\n");
    QuartonyxSoundDesignTools(*mHost).SetRevisionFromReferenceTable(reference);
    EXPECT_EQ(mController->GetStatusText(), "Successfully exported to CSV");
    const auto lines = Lines(mRoot / "export" / "VersionSet_Test Pack.csv");
    // The pack's presets come in name order.
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "Preset,Chorus_Type,Delay_Type,Reverb_Type,Version Set,REF Chorus_Type,REF Delay_Type,REF "
                         "Reverb_Type,Version Set from REF",
                         "Absent,0.3,,,UNKNOWN_VAL,,,,PRESET NOT FOUND IN REFERENCE TABLE",
                         "Broken,0.3,,,UNKNOWN_VAL,,,,INVALID REFERENCE ROW",
                         "Fixed,0.3,0,0,UNKNOWN_VAL,0.125,0,0,VERSION 8", "Nine,0.5,0,0,VERSION 9"}));
    EXPECT_EQ(Bits(Read(FileOf(mPresets[0].mId)).mValues.at("Quartonyx_Preset_Revision")), 0x3DA8A8A3u);
    const PresetData fixed = Read(FileOf(mPresets[1].mId));
    EXPECT_EQ(Bits(fixed.mValues.at("Quartonyx_Preset_Revision")), 0x3DA0A097u);
    EXPECT_EQ(fixed.mValues.at("Chorus_Type"), 0.125f);
    // The presets without the revision parameter are not given one.
    EXPECT_EQ(Read(FileOf(mPresets[3].mId)).mValues.count("Quartonyx_Preset_Revision"), 0u);
    QuartonyxSoundDesignTools(*mHost).SetRevisionFromReferenceTable((mRoot / "missing.csv").string());
    EXPECT_EQ(mController->GetStatusText(), "Error when trying to open csv input file.");
}

TEST_F(SoundDesignToolsTest, TheReportsListSourcesMetadataAndAftertouchAndStopOnCancel)
{
    const float wheel = static_cast<float>((static_cast<double>(9 << 7) / 8192.0 + 1.0) / 2.0);
    PresetData& first = Add("Matrix", {{"Matrix_ConnectionMap_0", 0.5f}, {"Matrix_ConnectionMap_5", wheel}, {"PolyAftMode", 0.5f},
                                       {"PolyAftAltMode", 0.4999f}});
    (void)first;
    Add("Plain", {{"PolyAftMode", 0.5001f}});
    PresetData tweaked = mPresets.back();
    tweaked.mId.mComment = "Warm, dark";
    tweaked.mId.mSoundDesigner = "Ann";
    tweaked.mId.mHardwareVersion = 2;
    tweaked.mId.mCharacteristics = {{"Characteristics", {"Dark", "Soft"}}, {"Styles", {"Ambient"}}};
    ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(tweaked, 0, true, false));
    QuartonyxSoundDesignTools tools(*mHost);
    tools.ExportModSourcesUsage();
    EXPECT_EQ(mController->GetStatusText(), "Successfully exported ModSources Usage to CSV");
    EXPECT_EQ(Lines(mRoot / "export" / "ModSourcesUsage_Test Pack.csv"),
              (std::vector<std::string> {"Preset,VCF,Mod Env,Detune,LFO1,LFO2,LFO3,Key/Seq,Velocity,ModSources,Wheel + X,Ribbon + Y,Exp1 + Z",
                                         "Matrix,1,0,0,0,0,0,0,0,0,1,0,0", "Plain,0,0,0,0,0,0,0,0,0,0,0,0"}));
    tools.ExportPresetListToCsv();
    EXPECT_EQ(mController->GetStatusText(), "Successfully exported to CSV");
    const auto lines = Lines(mRoot / "export" / "Test Pack.csv");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Preset,Designer,Bank,Instrument,Type,Subtype,Comment,Styles,HwVersion,PolyAft,PolyAftAlt");
    EXPECT_NE(lines[1].find(", Ambient, Unknown, Poly, EnvelopeTouch"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].substr(0, 15), "Plain,Ann,Test ");
    EXPECT_NE(lines[2].find(",Warm dark, Dark:SoftAmbient, Unknown, Alt, Unknown"), std::string::npos) << lines[2];
    mController->mTaskState = SoundDesign::CancelRequested;
    tools.ExportModSourcesUsage();
    EXPECT_EQ(mController->GetStatusText(), "Export cancelled");
    EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Working);
    EXPECT_DOUBLE_EQ(mController->mProgress.load(), 1.0);
}

TEST_F(SoundDesignToolsTest, BankToProjectOrdersThePresetsByTheCsvAndFillsWholePagesOnly)
{
    std::string csv = "Name,Pack\n";
    for (int i = 96; i >= 0; --i)
        csv += "P" + std::to_string(i) + ",Test Pack\n";
    for (int i = 0; i <= 96; ++i)
        Add("P" + std::to_string(i));
    QuartonyxSoundDesignTools(*mHost).CreateProjectFromBank(WriteCsv("order.csv", csv));
    ASSERT_EQ(mController->GetStatusText(), "Success ! Project AutoGenFrom-Test Pack have ben created.");
    auto* project = mBrowser->GetProjectController();
    ASSERT_EQ(project->GetCurrentPlaylistName(), "AutoGenFrom-Test Pack");
    ASSERT_EQ(project->GetSongs().size(), 8u) << "a project has the eight pages of the synthesizer";
    const auto& page = project->GetSongs().front();
    EXPECT_EQ(page.name, "Page 1");
    ASSERT_GE(page.presets.size(), 96u);
    EXPECT_EQ(page.presets.front().name, "P96");
    // Every preset moved into the pack "Factory": its old file and row are gone.
    for (const PresetData& preset : mPresets)
    {
        PresetDataId moved = preset.mId;
        moved.mPackName = "Factory";
        EXPECT_TRUE(fs::exists(FileOf(moved))) << preset.mId.mName;
        EXPECT_FALSE(fs::exists(FileOf(preset.mId))) << preset.mId.mName;
    }
}

TEST_F(SoundDesignToolsTest, BankToProjectRefusesATemplateOrMismatchedCsvWithoutMovingAnything)
{
    Add("One");
    PresetData& second = Add("Two");
    second.mId.mType = "Template";
    ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(second, 0, true, false));
    QuartonyxSoundDesignTools tools(*mHost);
    tools.CreateProjectFromBank(WriteCsv("short.csv", "Name\nOne\n"));
    EXPECT_EQ(mController->GetStatusText(), "CSV and bank have different number of presets (1 vs 2)");
    tools.CreateProjectFromBank(WriteCsv("order.csv", "Name\nOne\nTwo\n"));
    EXPECT_EQ(mController->GetStatusText(), "The preset Two is using type Template which is forbidden");
    EXPECT_TRUE(fs::exists(FileOf(mPresets[0].mId))) << "checked before any preset moved";
    tools.CreateProjectFromBank((mRoot / "none.csv").string());
    EXPECT_EQ(mController->GetStatusText(), "Error when trying to parse CSV");
}

TEST_F(SoundDesignToolsTest, ARenamedBankMovesThePresetsAndATakenOrInvalidNameIsRefused)
{
    Add("Lead");
    Add("Lead", {}, "Other Pack");
    QuartonyxSoundDesignTools tools(*mHost);
    for (const char* refused : {"", "../Escape", " Padded"})
    {
        tools.UpdateBankName(refused);
        EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Error) << refused;
    }
    EXPECT_EQ(mController->GetStatusText(), "This bank name cannot start or end with a space.") << "the save form's own message";
    tools.UpdateBankName("Other Pack");
    EXPECT_NE(mController->GetStatusText().find("A preset is already saved at "), std::string::npos);
    EXPECT_TRUE(fs::exists(FileOf(mPresets[0].mId)));
    EXPECT_TRUE(fs::exists(FileOf(mPresets[1].mId)));
    EXPECT_EQ(Read(FileOf(mPresets[1].mId)).mId.mPackName, "Other Pack");
    tools.UpdateBankName("New Pack");
    PresetDataId moved = mPresets[0].mId;
    moved.mPackName = "New Pack";
    EXPECT_TRUE(fs::exists(FileOf(moved)));
    EXPECT_FALSE(fs::exists(FileOf(mPresets[0].mId)));
    EXPECT_TRUE(mBrowser->GetPresetKeyByFilePath(FileOf(mPresets[0].mId)).empty());
    EXPECT_FALSE(mBrowser->GetPresetKeyByFilePath(FileOf(moved)).empty());
}

TEST_F(SoundDesignToolsTest, ControllerValuesSnapTheMorphAndResetOnlyTheControlsThePresetHolds)
{
    Add("High", {{"Morph", 0.97f}, {"MorphCtrl_X", 0.2f}, {"MorphCtrl_Y_AUTO", 0.2f}, {"Ribbon_Z", 0.1f}});
    Add("Middle", {{"Morph", 0.7f}, {"MorphCtrl_X", 0.2f}});
    Add("Low", {{"Morph", 0.3f}, {"MorphCtrl_X", 0.9f}, {"VST3_CtrlModWheel", 0.8f}});
    QuartonyxSoundDesignTools(*mHost).ResetControllerValues();
    const PresetData high = Read(FileOf(mPresets[0].mId));
    EXPECT_EQ(high.mValues.at("Morph"), 1.0f);
    EXPECT_EQ(high.mValues.at("MorphCtrl_X"), 1.0f);
    EXPECT_EQ(high.mValues.at("MorphCtrl_Y_AUTO"), 1.0f);
    EXPECT_EQ(high.mValues.at("Ribbon_Z"), 0.5f);
    EXPECT_EQ(high.mValues.count("MorphCtrl_Z"), 0u) << "a control the preset lacks stays absent";
    EXPECT_EQ(Read(FileOf(mPresets[1].mId)).mValues.at("MorphCtrl_X"), 0.7f);
    const PresetData low = Read(FileOf(mPresets[2].mId));
    EXPECT_EQ(low.mValues.at("MorphCtrl_X"), 0.0f);
    EXPECT_EQ(low.mValues.at("VST3_CtrlModWheel"), 0.0f);
}

TEST_F(SoundDesignToolsTest, VersionsAndFavouritesAreResetOnTheSelectedPresets)
{
    PresetData& liked = Add("Liked");
    liked.mId.mIsLiked = true;
    liked.mId.mInstrumentVersion = "1.0";
    ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(liked, 0, true, false));
    QuartonyxSoundDesignTools tools(*mHost);
    tools.UnfavoritePresets();
    EXPECT_FALSE(Read(FileOf(liked.mId)).mId.mIsLiked);
    tools.ResetInstrumentVersion();
    EXPECT_EQ(mController->GetStatusText(), "Successfully updated 1 presets");
    EXPECT_EQ(Read(FileOf(liked.mId)).mId.mInstrumentVersion, "3.1.1.1188");
}

TEST_F(SoundDesignToolsTest, ProjectToolsCopyIntoAFactoryBankAndRewriteThePresetsInPlace)
{
    Add("Chorus", {{"Chorus_Preset", 0.5f}, {"Reverb_Preset", 0.93f}});
    Add("Reverb", {{"Reverb_Preset", 0.9375f}});
    Add("Nothing");
    MakeProject("Set", {mPresets.begin(), mPresets.end()});
    // The project's own files of the three presets, in page order.
    std::vector<std::string> files;
    for (const auto& song : mBrowser->GetProjectController()->GetSongs())
        for (const auto& preset : song.presets)
            if (!preset.placeholder)
                files.push_back(preset.filePath);
    ASSERT_EQ(files.size(), 3u);
    QuartonyxSoundDesignTools tools(*mHost);
    tools.ClearCustomFxPresetsOfProject();
    EXPECT_EQ(mController->GetStatusText(), "Successfully updated 2 presets.");
    const PresetData chorus = Read(files[0]);
    EXPECT_EQ(chorus.mValues.at("Chorus_Preset"), 0.0f);
    EXPECT_EQ(chorus.mValues.at("Reverb_Preset"), 0.93f);
    EXPECT_EQ(chorus.mValues.count("Delay_Preset"), 0u) << "an effect preset the preset lacks is not added";
    EXPECT_EQ(Read(files[1]).mValues.at("Reverb_Preset"), 0.0f);
    tools.ResetProjectInstrumentVersion();
    EXPECT_EQ(Read(files[2]).mId.mInstrumentVersion, "3.1.1.1188");

    tools.AddCurrentProjectToBank("");
    EXPECT_EQ(mController->GetStatusText(), "No bank name have been specified.");
    tools.AddCurrentProjectToBank("Factory 4.0");
    EXPECT_EQ(mController->GetStatusText(), "Successfully added 3 to factory bank.");
    for (const std::string& file : files)
    {
        PresetDataId copy = Read(file).mId;
        copy.mPackName = "Factory 4.0";
        copy.mIsFactory = true;
        const PresetData written = Read(FileOf(copy));
        EXPECT_TRUE(written.mId.mIsFactory);
        EXPECT_EQ(written.mId.mOriginalPackName, "Factory 4.0");
        EXPECT_TRUE(fs::exists(file)) << "the project's own file stays";
    }
    // The desktop of the project listing, as the user's folder settings name it.
    const fs::path desktop = mRoot / "desktop";
    fs::create_directories(desktop);
    fs::create_directories(mRoot / "config");
    std::ofstream(mRoot / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desktop.string() << "\"\n";
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
    tools.ExportCurrentProjectToCsv();
    if (previous != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    const auto lines = Lines(desktop / "qxc_project_to_csv_export.csv");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Index,Name,Instrument,SongName,SongIndex,Type,Subtype,Path");
    EXPECT_NE(lines[1].find(",Chorus,"), std::string::npos) << lines[1];
    const std::string song = mBrowser->GetProjectController()->GetSongs().front().name;
    EXPECT_NE(lines[1].find("," + song + ",0,Lead,Classic Lead,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(files[0]), std::string::npos) << lines[1];
}

TEST_F(SoundDesignToolsTest, ExportsOntoAFullDiskLeaveTheEarlierExportWhole)
{
    Add("Chorus", {{"Chorus_Preset", 0.5f}});
    MakeProject("Set", {mPresets.begin(), mPresets.end()});
    const fs::path desktop = mRoot / "desktop";
    QnxTest::FullFileSystem exportDisk(mRoot / "export", 256);
    QnxTest::FullFileSystem desktopDisk(desktop, 256);
    if (!exportDisk.Mounted() || !desktopDisk.Mounted())
        GTEST_SKIP() << exportDisk.Error() << desktopDisk.Error();
    const fs::path parameterExport = mRoot / "export" / "Chorus_Preset.csv";
    const fs::path projectExport = desktop / "qxc_project_to_csv_export.csv";
    for (const fs::path& earlier : {parameterExport, projectExport})
        std::ofstream(earlier, std::ios::binary) << "the earlier export\n";
    exportDisk.Fill();
    desktopDisk.Fill();

    // The parameter filter's list, then the project's listing (the desktop as the user's folder
    // settings name it).
    mController->FilterByParameterValue(1, "Chorus_Preset", SoundDesign::Equal, 0.5f);
    fs::create_directories(mRoot / "config");
    std::ofstream(mRoot / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desktop.string() << "\"\n";
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
    QuartonyxSoundDesignTools(*mHost).ExportCurrentProjectToCsv();
    if (previous != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    for (const fs::path& earlier : {parameterExport, projectExport})
        EXPECT_EQ(Lines(earlier), std::vector<std::string> {"the earlier export"}) << earlier;

    // With room, both are written whole.
    exportDisk.Free();
    desktopDisk.Free();
    mController->FilterByParameterValue(1, "Chorus_Preset", SoundDesign::Equal, 0.5f);
    EXPECT_EQ(Lines(parameterExport).size(), 2u);
}

TEST_F(SoundDesignToolsTest, TheTabStartsEachToolWithTheInputOfTheClickAndACancelledChooserStartsNothing)
{
    std::vector<std::pair<bool, int>> started;
    TabQuartonyx page([&](TabQuartonyx::Tool tool, bool inThread) {
        started.emplace_back(inThread, 0);
        QuartonyxSoundDesignTools tools(*mHost);
        tool(tools);
    });
    page.setSize(900, 540);
    EXPECT_EQ(page.FindButton("1: Parse And Update")->getBounds(), juce::Rectangle<int>(300, 30, 300, 30));
    EXPECT_EQ(page.FindButton("Reset Project Instrument Version")->getY(), 480);
    EXPECT_EQ(page.GetProjectToBankName().getBounds(), juce::Rectangle<int>(605, 157, 150, 15));
    std::vector<std::string> titles;
    bool answer = false;
    const std::string csv = WriteCsv("order.csv", "Name\n");
    auto previous = Korvane::JuceKorvaneLib::SetFileChooserRunner(
        [&](const Korvane::JuceKorvaneLib::FileChooserRequest& request, Korvane::JuceKorvaneLib::FileChooserAnswer done) {
            titles.push_back(request.title);
            done(answer ? std::vector<juce::File> {juce::File(csv)} : std::vector<juce::File> {});
        });
    page.FindButton("3: Bank To Project")->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(started.empty()) << "a cancelled chooser starts nothing";
    answer = true;
    page.FindButton("3: Bank To Project")->triggerClick();
    page.FindButton("Set Revision from ref. table")->triggerClick();
    page.GetNewBankName().setText("Renamed");
    page.FindButton("Update Bank Name")->triggerClick();
    page.FindButton("Mod. Sources Usage")->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    Korvane::JuceKorvaneLib::SetFileChooserRunner(previous);
    EXPECT_EQ(titles, (std::vector<std::string> {"Open the CSV project ordering file", "Open the CSV project ordering file",
                                                 "Open the reference pack description..."}));
    ASSERT_EQ(started.size(), 4u);
    EXPECT_TRUE(started[0].first) << "bank to project runs on the worker";
    EXPECT_FALSE(started[1].first) << "the revision runs on the message thread";
    EXPECT_FALSE(started[2].first);
    EXPECT_TRUE(started[3].first);
    EXPECT_EQ(mController->GetStatusText(), "Successfully exported ModSources Usage to CSV");
}

/// "1: Parse And Update" with the simulated synthesizer.
class SoundDesignParseAndUpdateTest : public SoundDesignToolsTest
{
protected:
    void SetUp() override
    {
        SoundDesignToolsTest::SetUp();
        auto io = std::make_unique<HardwarePresetIO>("Quartonyx");
        ASSERT_TRUE(mSynth.Connect());
        io->Subscribe();
        mBrowser->SetHardwarePresetIO(std::move(io));
        mBrowser->SetPresetConverter(std::move(mParams.converter));
    }

    InProcessSynth mSynth;
    SyntheticParameters mParams;
};

TEST_F(SoundDesignParseAndUpdateTest, SavesWhatTheSynthesizerAnsweredAndNothingWhenItStalls)
{
    Add("Answered", {{"W17", 0.123456f}});
    QuartonyxSoundDesignTools tools(*mHost);
    tools.ParseAndUpdateFromHardware();
    ASSERT_EQ(mController->GetStatusText(), "Successfully updated 1 presets.");
    PresetData held;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mBrowser->GetHardwarePresetIO()->ReceivePreset(127, 127, held, *mBrowser->GetPresetConverter(), bytes, false));
    const PresetData saved = Read(FileOf(mPresets[0].mId));
    EXPECT_EQ(saved.mValues.at("W17"), held.mValues.at("W17")) << "the synthesizer's value, not the sent one";

    const auto before = fs::last_write_time(FileOf(mPresets[0].mId));
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    tools.ParseAndUpdateFromHardware();
    mSynth.Command("fault stall off");
    EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Error);
    EXPECT_EQ(mController->GetStatusText().rfind("The synthesizer did not answer for " + FileOf(mPresets[0].mId), 0), 0u) << mController->GetStatusText();
    EXPECT_EQ(fs::last_write_time(FileOf(mPresets[0].mId)), before) << "nothing saved";
}

namespace
{
/// A synthesizer slow to answer "1: Parse And Update"'s exchange.
struct SlowSynthesizer
{
    const char* name;
    const char* fault;     ///< the simulator's command that makes it slow
    const char* undo;      ///< the command that makes it answer again
    const char* under;     ///< a simulator log line that begins so tells the exchange is under way
    bool patient;          ///< the exchanges' own limits lie a minute away
};

std::ostream& operator<<(std::ostream& out, const SlowSynthesizer& slow) { return out << slow.name; }

const SlowSynthesizer kSlowSynthesizers[] = {
    {"NoLongerAnswering", "fault stall on", "fault stall off", "fault: stalled", true},
    {"OnASlowLink", "fault delay 300", "fault delay 0", "IN  F0 ", false},
};

class SoundDesignSlowExchangeTest : public SoundDesignParseAndUpdateTest,
                                    public ::testing::WithParamInterface<SlowSynthesizer>
{
};
} // namespace

// The window closes while "1: Parse And Update" waits for a slow synthesizer on the worker: the
// exchange ends at once, the close does not wait for the synthesizer's answers (which would take
// a minute and more), and the preset's file is left as it was.
TEST_P(SoundDesignSlowExchangeTest, ClosingTheWindowDuringTheExchangeEndsItAtOnceAndSavesNothing)
{
    const SlowSynthesizer& slow = GetParam();
    Add("Slow", {{"W17", 0.5f}});
    const auto before = fs::last_write_time(FileOf(mPresets[0].mId));
    if (slow.patient)
    {
        Korvane::SysexSettings patient = Korvane::GetSysexSettings();
        patient.ackTimeoutMs = 60000;
        patient.chunkTimeoutMs = 60000;
        Korvane::SetSysexSettings(patient);
    }
    else
        Korvane::SetSysexSettings(Korvane::SysexSettings());
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    ASSERT_EQ(mSynth.Command(slow.fault), "ok");
    mController->RunTool([](QuartonyxSoundDesignTools& tools) { tools.ParseAndUpdateFromHardware(); }, true);
    const auto underWay = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (simulator.Count(slow.under) == 0 && std::chrono::steady_clock::now() < underWay)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    ASSERT_GT(simulator.Count(slow.under), 0) << "the tool's exchange did not reach the synthesizer";

    const auto start = std::chrono::steady_clock::now();
    mHost.reset();
    mController.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("close_ms", static_cast<int>(took.count()));
    mSynth.Command(slow.undo);
    EXPECT_LT(took, std::chrono::seconds(10)) << "the close waited for the synthesizer's answers";
    EXPECT_EQ(fs::last_write_time(FileOf(mPresets[0].mId)), before) << "a preset was saved from a cut exchange";
}

// The info bar's cancel button pressed while "1: Parse And Update" waits for a slow synthesizer
// on the worker: the exchange ends as it does for the close (the exchanges' own limits, or the
// slow link's whole preset, lie a minute and more away), the status says the tool was cancelled,
// the preset's file is left as it was, and the next run goes through.
TEST_P(SoundDesignSlowExchangeTest, CancelDuringTheExchangeEndsItSavesNothingAndTheNextRunGoesThrough)
{
    const SlowSynthesizer& slow = GetParam();
    Add("Slow", {{"W17", 0.5f}});
    const std::string file = FileOf(mPresets[0].mId);
    const auto before = fs::last_write_time(file);
    const Korvane::SysexSettings usual = Korvane::GetSysexSettings();
    if (slow.patient)
    {
        Korvane::SysexSettings patient = usual;
        patient.ackTimeoutMs = 60000;
        patient.chunkTimeoutMs = 60000;
        Korvane::SetSysexSettings(patient);
    }
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    ASSERT_EQ(mSynth.Command(slow.fault), "ok");
    const auto run = [&] {
        mController->RunTool([](QuartonyxSoundDesignTools& tools) { tools.ParseAndUpdateFromHardware(); }, true);
    };
    // The worker has returned once the state says Finished (the info bar's timer would then tell
    // the pages and set Idle, as done here).
    const auto ended = [&](std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (mController->mTaskState.load() != SoundDesign::Finished && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (mController->mTaskState.load() != SoundDesign::Finished)
            return false;
        mController->mTaskState = SoundDesign::Idle;
        return true;
    };
    run();
    const auto underWay = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (simulator.Count(slow.under) == 0 && std::chrono::steady_clock::now() < underWay)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    ASSERT_GT(simulator.Count(slow.under), 0) << "the tool's exchange did not reach the synthesizer";

    mController->RequestCancel();  // what the info bar's cancel button does
    const bool cancelled = ended(std::chrono::seconds(10));
    mSynth.Command(slow.undo);
    Korvane::SetSysexSettings(usual);
    ASSERT_TRUE(cancelled || ended(std::chrono::minutes(3))) << "the tool never ended";
    EXPECT_TRUE(cancelled) << "the cancel left the exchange waiting for the synthesizer";
    EXPECT_EQ(mController->GetStatusText(), "Parse and Update cancelled: 0 presets updated.");
    EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Working);
    EXPECT_EQ(fs::last_write_time(file), before) << "a preset was saved from a cut exchange";

    // The cancel was this run's: the next one exchanges and saves.
    run();
    ASSERT_TRUE(ended(std::chrono::minutes(1))) << "the second run did not end";
    EXPECT_EQ(mController->GetStatusText(), "Successfully updated 1 presets.");
    EXPECT_NE(fs::last_write_time(file), before);
}

INSTANTIATE_TEST_SUITE_P(EverySlowSynthesizer, SoundDesignSlowExchangeTest, ::testing::ValuesIn(kSlowSynthesizers),
                         [](const ::testing::TestParamInfo<SlowSynthesizer>& info) { return std::string(info.param.name); });

// The presets go through the synthesizer's edit buffer, not through the panel: once the tool has
// ended, the synthesizer holds the panel's sound again.
TEST_F(SoundDesignParseAndUpdateTest, TheSynthesizerGetsThePanelsSoundBackAfterwards)
{
    Add("Passing", {{"W17", 0.123456f}});
    mBrowser->SetInstanceState(Korvane::QuartonyxEditor::Utils::InstanceState::ActiveConnected);
    PresetData panel = SyntheticParameters::MakePreset("Panel", 9);
    panel.mValues["W17"] = 0.75f;
    ASSERT_TRUE(mManager.Load(panel, {}));
    ASSERT_TRUE(SettleEditBufferWrites(*mBrowser));
    const auto heldW17 = [&] {
        PresetData held;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(mBrowser->GetHardwarePresetIO()->ReceivePreset(127, 127, held, *mBrowser->GetPresetConverter(), bytes, false));
        return held.mValues["W17"];
    };
    const float panelW17 = heldW17();
    ASSERT_NEAR(panelW17, 0.75f, 1e-3f);
    QuartonyxSoundDesignTools(*mHost).ParseAndUpdateFromHardware();
    ASSERT_EQ(mController->GetStatusText(), "Successfully updated 1 presets.");
    EXPECT_NEAR(Read(FileOf(mPresets[0].mId)).mValues.at("W17"), 0.123456f, 1e-3f) << "the tool's own result";
    ASSERT_TRUE(SettleEditBufferWrites(*mBrowser));
    EXPECT_EQ(heldW17(), panelW17) << "the synthesizer kept the tool's last preset, not the panel's";
}

// A cancel that comes while a preset's exchange runs (the tool on the message thread, as a
// synchronous task): that preset's exchange ends whole and is saved, the next is not sent.
TEST_F(SoundDesignToolsTest, ACancelDuringParseAndUpdateStopsItBeforeTheNextPreset)
{
    Add("First", {{"W17", 0.25f}});
    Add("Second", {{"W17", 0.25f}});
    auto sent = std::make_shared<std::vector<std::string>>();
    QuartonyxSoundDesignModeController* c = mController.get();
    c->SetHardwareExchange([sent, c](const PresetData& preset, PresetData& answered, std::string&) {
        sent->push_back(preset.mId.mName);
        answered = preset;
        answered.mValues["W17"] = 0.75f;
        c->RequestCancel();
        return true;
    });
    c->RunTool([](QuartonyxSoundDesignTools& tools) { tools.ParseAndUpdateFromHardware(); }, false);
    ASSERT_EQ(sent->size(), 1u) << "the tool went on after the cancel";
    EXPECT_EQ(c->GetStatusText(), "Parse and Update cancelled: 1 presets updated.");
    EXPECT_EQ(c->GetStatusKind(), SoundDesign::Working);
    for (const PresetData& preset : mPresets)
        EXPECT_FLOAT_EQ(Read(FileOf(preset.mId)).mValues.at("W17"), preset.mId.mName == sent->front() ? 0.75f : 0.25f)
            << preset.mId.mName;
}

// No pack chosen: the selection says so and the tool leaves it at that; nothing goes to the
// synthesizer, not even the panel's sound, and no preset of any pack is saved.
TEST_F(SoundDesignParseAndUpdateTest, WithoutAChosenPackNothingReachesTheSynthesizer)
{
    Add("Elsewhere", {{"W17", 0.123456f}});
    const auto before = fs::last_write_time(FileOf(mPresets[0].mId));
    mBrowser->SetInstanceState(Korvane::QuartonyxEditor::Utils::InstanceState::ActiveConnected);
    PresetData panel = SyntheticParameters::MakePreset("Panel", 9);
    ASSERT_TRUE(mManager.Load(panel, {}));
    ASSERT_TRUE(SettleEditBufferWrites(*mBrowser));
    mController->mPackName.clear();
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    QuartonyxSoundDesignTools(*mHost).ParseAndUpdateFromHardware();
    ASSERT_TRUE(SettleEditBufferWrites(*mBrowser));
    EXPECT_EQ(mController->GetStatusText(), "Please select a pack");
    EXPECT_EQ(mController->GetStatusKind(), SoundDesign::Error);
    EXPECT_EQ(simulator.Count("IN  "), 0) << "the tool wrote to the synthesizer with nothing chosen";
    EXPECT_EQ(fs::last_write_time(FileOf(mPresets[0].mId)), before);
}

TEST_F(SoundDesignToolsTest, ParseAndUpdateWithoutASynthesizerSavesNothing)
{
    Add("Alone");
    QuartonyxSoundDesignTools(*mHost).ParseAndUpdateFromHardware();
    EXPECT_EQ(mController->GetStatusText(), "The synthesizer is not connected");
}

TEST_F(SoundDesignParseAndUpdateTest, TheProductWindowsPageRunsParseAndUpdateWithTheSimulator)
{
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
    Add("Clicked", {{"W17", 0.654321f}});
    Korvane::QuartonyxEditor::QuartonyxSoundDesignerWindow window(&mManager, true, 1200.0f, 800.0f);
    window.Initialise();
    auto* controller = dynamic_cast<QuartonyxSoundDesignModeController*>(window.GetController());
    ASSERT_NE(controller, nullptr);
    controller->mPackName = "Test Pack";
    auto* tab = window.GetTab();
    const int index = tab->FindPage("Quartonyx");
    ASSERT_GE(index, 0);
    EXPECT_EQ(tab->getTabNames(), (juce::StringArray {"Validation", "Utilities", "Export", "Quartonyx"}));
    auto* page = dynamic_cast<TabQuartonyx*>(tab->getTabContentComponent(index));
    ASSERT_NE(page, nullptr);
    // The tool waits for the synthesizer's answers on the controller's worker, not on the
    // message thread.
    // (The info bar's timer turns Finished back into Idle.)
    const auto running = [&] {
        const int32_t state = controller->mTaskState.load();
        return state == SoundDesign::Running || state == SoundDesign::CancelRequested;
    };
    const auto finished = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (running() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return !running();
    };
    // A click is delivered by the message loop; a threaded tool is then seen running while the
    // loop goes on (one on the message thread would begin and end within a single dispatch).
    const auto click = [&](const char* button) {
        page->FindButton(button)->triggerClick();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!running() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        return running();
    };
    // A threaded tool starts once the task before it (the window's own listing among them) has
    // been told finished by the info bar.
    const auto idle = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller->mTaskState.load() != SoundDesign::Idle && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return controller->mTaskState.load() == SoundDesign::Idle;
    };
    ASSERT_TRUE(idle());
    EXPECT_TRUE(click("1: Parse And Update")) << "the tool was not seen running while the editor went on";
    ASSERT_TRUE(finished());
    EXPECT_EQ(controller->GetStatusText(), "Successfully updated 1 presets.");
    PresetData held;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mBrowser->GetHardwarePresetIO()->ReceivePreset(127, 127, held, *mBrowser->GetPresetConverter(), bytes, false));
    EXPECT_EQ(Read(FileOf(mPresets[0].mId)).mValues.at("W17"), held.mValues.at("W17"));

    const auto before = fs::last_write_time(FileOf(mPresets[0].mId));
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    ASSERT_TRUE(idle());
    // A stalled synthesizer answers nothing until the transfer's time-out; the editor goes on.
    EXPECT_TRUE(click("1: Parse And Update")) << "the click waited for the synthesizer";
    ASSERT_TRUE(finished());
    mSynth.Command("fault stall off");
    EXPECT_EQ(controller->GetStatusKind(), SoundDesign::Error);
    EXPECT_NE(controller->GetStatusText().find("The synthesizer did not answer"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(FileOf(mPresets[0].mId)), before);

    // A threaded tool of the page runs on the controller's worker. This one may end before the
    // loop looks again: started is what the click is seen to do.
    ASSERT_TRUE(idle());
    page->FindButton("Mod. Sources Usage")->triggerClick();
    const auto startedBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (controller->mTaskState.load() == SoundDesign::Idle && std::chrono::steady_clock::now() < startedBy)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    EXPECT_NE(controller->mTaskState.load(), SoundDesign::Idle) << "the tool did not start";
    EXPECT_TRUE(finished());
    EXPECT_EQ(controller->GetStatusText(), "Successfully exported ModSources Usage to CSV");
}

TEST_F(SoundDesignToolsTest, TheValidatorWindowHasTheValidationAndQuartonyxPagesOnly)
{
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
    mManager.mValidator = true;
    Korvane::QuartonyxEditor::QuartonyxSoundDesignerWindow window(&mManager, true, 1200.0f, 800.0f);
    window.Initialise();
    EXPECT_EQ(window.GetTab()->getTabNames(), (juce::StringArray {"Validation", "Quartonyx"}));
}
