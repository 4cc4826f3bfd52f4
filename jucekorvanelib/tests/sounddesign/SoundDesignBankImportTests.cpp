// Bundles brought back in as factory content: the default preset, a factory pack with its
// samples repaired, names and sample paths that would leave their folders, failed writes and the
// cancel request.

#include "sounddesign/BankImport.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Samples/ISamplesManager.h"

#include "testing/LogCapture.h"
#include "testing/UniqueFolder.h"

#include <ZipFile.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;
using Korvane::ZipFile;
namespace fs = std::filesystem;

namespace
{
class ImportPresetManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mRoot; }
    std::string mRoot;
};

/// The mode's controller over the test library, as the imports see it.
struct ImportMode
{
    explicit ImportMode(IPresetManager& manager) : controller(&manager, 48), host(controller) {}
    std::string Status() const { return controller.GetStatusText(); }
    int32_t Kind() const { return controller.GetStatusKind(); }
    double Progress() const { return controller.mProgress.load(); }

    SoundDesignerModeController controller;
    ControllerToolHost host;
};

PresetData Single(const std::string& name, int32_t instrument = 48)
{
    PresetData preset;
    preset.mId.mInstrumentId = instrument;
    preset.mId.mPackName = "Bundle Pack";
    preset.mId.mName = name;
    preset.mId.mType = "Pad";
    preset.mValues["Vcfs_MasterCutoff_A"] = 0.5f;
    return preset;
}

std::string Sample(const std::string& path)
{
    return ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample(path, 0, 1));
}

std::string SamplePath(const PresetData& preset, const std::string& parameter)
{
    return ISamplesManager::LoadAudioSample(preset.mTextValues.at(parameter)).GetPath();
}

class SoundDesignBankImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = QnxTest::UniqueTempFolder("qnx_sdimport_");
        fs::create_directories(mDir / "library");
        mManager.mRoot = (mDir / "library").string();
        mFolders.mComponent = (mDir / "component").string() + "/";
        mFolders.mComponentSamples = mFolders.mComponent + "data/sample/Kit/";
        mFolders.mUserSamples = (mDir / "user" / "sample" / "Kit").string() + "/";
        fs::create_directories(mFolders.mComponentSamples);
        fs::create_directories(mFolders.mUserSamples);
        mHelper.mParameters = {{"Sample_A", false, ""}, {"Sample_B", false, ""}, {"Preview", true, ""}};
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    std::string Bundle(const std::vector<PresetData>& presets)
    {
        ZipFile zip;
        int entry = 0;
        for (PresetData preset : presets)
            EXPECT_TRUE(zip.AddFileContent("User/Bundle Pack/" + std::to_string(entry++), WritePresetDataToString(preset)));
        const fs::path path = mDir / "import.bundle";
        EXPECT_TRUE(zip.WriteToFile(path.string()));
        return path.string();
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    SampleRepair Repair()
    {
        return [this](std::string& report, PresetData& preset, bool& changed) {
            PrepareFactorySamples(report, preset, changed, &mHelper, mFolders);
        };
    }
    fs::path FactoryFile(const std::string& pack, const std::string& name, int32_t instrument = 48) const
    {
        return fs::path(mManager.mRoot) / GetInstrumentName(static_cast<uint32_t>(instrument), true) / "Factory" / pack / name;
    }
    /// Every file below the test folder but the library and the bundle.
    std::vector<std::string> FilesOutsideTheLibrary() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(mDir))
        {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && path.rfind(mManager.mRoot, 0) != 0 && entry.path().filename() != "import.bundle")
                files.push_back(path);
        }
        return files;
    }

    fs::path mDir;
    ImportPresetManager mManager;
    FactorySampleFolders mFolders;
    SampleHelper mHelper;
};
} // namespace

TEST(SoundDesignSamplePathTest, FactoryPathsAreThoseWhoseFirstSegmentIsAFactoryFolder)
{
    EXPECT_TRUE(IsFactorySamplePath("Factory/Kick.wav"));
    EXPECT_TRUE(IsFactorySamplePath("Korvane/Sub/Snare.wav"));
    EXPECT_TRUE(IsFactorySamplePath("RureruriRodadu"));
    EXPECT_FALSE(IsFactorySamplePath("FactoryX/Kick.wav"));
    EXPECT_FALSE(IsFactorySamplePath("Kick.wav"));
    for (const char* refused : {"", "/etc/passwd", "../x.wav", "Factory/../../x.wav", "a/./b.wav", "a\\b.wav"})
        EXPECT_FALSE(IsSafeSamplePath(refused)) << refused;
    EXPECT_TRUE(IsSafeSamplePath("Factory/Drums/Kick.wav"));
}

TEST_F(SoundDesignBankImportTest, ABundleOfOnePresetBecomesTheFactoryDefaultTemplate)
{
    ImportMode mode(mManager);
    PresetData preset = Single("Warm Pad");
    preset.mId.mCharacteristics["Styles"] = {"Ambient"};
    // The controller's own import of the bundle and pack the export page chose.
    mode.controller.mImportFile = Bundle({preset});
    mode.controller.mImportPackName = "Factory 2.0";
    mode.controller.ImportAsDefaultBank();
    EXPECT_EQ(mode.Status(), "Successfully imported as Default preset");
    EXPECT_EQ(mode.Kind(), Success);
    PresetData written;
    ASSERT_TRUE(ReadPresetFile(FactoryFile("Factory", "Default").string(), written, 0));
    EXPECT_EQ(written.mId.mType, "Template");
    EXPECT_TRUE(written.mId.mIsFactory);
    EXPECT_TRUE(written.mId.mCharacteristics.empty());
}

TEST_F(SoundDesignBankImportTest, TheDefaultImportOfTwoPresetsOrOfABadBundleWritesNoDefault)
{
    ImportMode mode(mManager);
    ImportAsDefaultBank(mode.host, Bundle({Single("One"), Single("Two")}), "");
    EXPECT_EQ(mode.Status(), "Should have only one preset");
    EXPECT_EQ(mode.Kind(), Error);
    WriteFile((mDir / "broken.bundle").string(), "no zip");
    ImportAsDefaultBank(mode.host, (mDir / "broken.bundle").string(), "");
    EXPECT_EQ(mode.Status(), "Error when trying to open file");
    EXPECT_FALSE(fs::exists(FactoryFile("Factory", "Default")));
}

TEST_F(SoundDesignBankImportTest, AFactoryImportWritesEveryPresetIntoTheChosenFactoryPack)
{
    ImportMode mode(mManager);
    ImportAsFactoryBank(mode.host, Bundle({Single("Alpha"), Single("Beta")}), "Factory 3.0", Repair());
    EXPECT_EQ(mode.Status(), "Successfully imported as Factory");
    EXPECT_EQ(mode.Kind(), Success);
    EXPECT_DOUBLE_EQ(mode.Progress(), 1.0);
    for (const char* name : {"Alpha", "Beta"})
    {
        PresetData written;
        ASSERT_TRUE(ReadPresetFile(FactoryFile("Factory 3.0", name).string(), written, 0)) << name;
        EXPECT_TRUE(written.mId.mIsFactory);
        EXPECT_EQ(written.mId.mPackName, "Factory 3.0");
    }
}

TEST_F(SoundDesignBankImportTest, BundleNamesWithDotDotAreRefusedAndNothingIsWrittenOutsideTheLibrary)
{
    QnxTest::LogCapture log({"preset"});
    ImportMode mode(mManager);
    ImportAsFactoryBank(mode.host, Bundle({Single("../../escape"), Single("Kept")}), "Factory", Repair());
    EXPECT_EQ(mode.Status(), "Error when trying to open file");
    EXPECT_EQ(mode.Kind(), Error);
    // Neither a pack name chosen with a separator.
    ImportAsFactoryBank(mode.host, Bundle({Single("Kept")}), "../Outside", Repair());
    EXPECT_EQ(mode.Status(), "Invalid factory pack name: ../Outside");
    EXPECT_TRUE(FilesOutsideTheLibrary().empty());
    EXPECT_FALSE(fs::exists(fs::path(mManager.mRoot).parent_path() / "escape"));
}

TEST_F(SoundDesignBankImportTest, SamplePathsThatLeaveTheSampleFoldersAreRefusedAndNothingIsCopied)
{
    WriteFile((mDir / "user" / "secret.wav").string(), "secret");
    PresetData preset = Single("Drums", 15);
    preset.mTextValues["Sample_A"] = Sample("Factory/../../secret.wav");
    preset.mTextValues["Sample_B"] = Sample("../../../user/secret.wav");
    std::string report;
    bool changed = true;
    PrepareFactorySamples(report, preset, changed, &mHelper, mFolders);
    EXPECT_FALSE(changed);
    EXPECT_NE(report.find("Refused sample path : Factory/../../secret.wav for preset Drums\n"), std::string::npos);
    EXPECT_NE(report.find("Refused sample path : ../../../user/secret.wav for preset Drums\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(mFolders.mComponentSamples));
}

TEST_F(SoundDesignBankImportTest, FactorySamplesAreCopiedFromTheUserFolderAndMissingOnesReported)
{
    WriteFile(mFolders.mUserSamples + "Factory/Drums/Kick.wav", "kick");
    PresetData preset = Single("Drums", 15);
    preset.mTextValues["Sample_A"] = Sample("Factory/Drums/Kick.wav");
    preset.mTextValues["Sample_B"] = Sample("Factory/Drums/Gone.wav");
    std::string report;
    bool changed = true;
    PrepareFactorySamples(report, preset, changed, &mHelper, mFolders);
    EXPECT_FALSE(changed) << "copying changes no path";
    EXPECT_TRUE(fs::exists(mFolders.mComponentSamples + "Factory/Drums/Kick.wav"));
    EXPECT_EQ(report, "Missing Factory Sample : " + mFolders.mUserSamples + "Factory/Drums/Gone.wav not existing for preset Drums\n");
}

TEST_F(SoundDesignBankImportTest, UserSamplesFoundAmongTheFactorySamplesAreRelinkedAndPreviewSlotsEmptied)
{
    WriteFile(mFolders.mComponentSamples + "Factory/Loops/Loop.wav", "12345");
    WriteFile(mFolders.mUserSamples + "Mine/Loop.wav", "abcde");
    WriteFile(mFolders.mComponentSamples + "Factory/Loops/Other.wav", "12345");
    WriteFile(mFolders.mUserSamples + "Mine/Other.wav", "longer file");
    PresetData preset = Single("Loops", 15);
    preset.mTextValues["Sample_A"] = Sample("Mine/Loop.wav");
    preset.mTextValues["Sample_B"] = Sample("Mine/Other.wav");
    preset.mTextValues["Preview"] = Sample("Factory/Loops/Loop.wav");
    std::string report;
    bool changed = false;
    PrepareFactorySamples(report, preset, changed, &mHelper, mFolders);
    EXPECT_TRUE(changed);
    EXPECT_EQ(SamplePath(preset, "Sample_A"), "Factory/Loops/Loop.wav");
    EXPECT_EQ(SamplePath(preset, "Sample_B"), "Mine/Other.wav") << "a file of another size is not the factory one";
    EXPECT_EQ(SamplePath(preset, "Preview"), "") << "a preview slot is emptied even when its sample exists";
    EXPECT_EQ(report, "Sample Mine/Other.wav found but file not corresponding to the one in Factory for preset Loops\n");
}

TEST_F(SoundDesignBankImportTest, AnInstrumentWithSamplesButNoDescriptionIsReportedInsteadOfEndingTheProcess)
{
    QnxTest::LogCapture log({"sample"});
    ImportMode mode(mManager);
    const SampleRepair noDescription = [](std::string& report, PresetData& preset, bool& changed) {
        // What the installed repair does for an instrument without a "samplesmanager" entry.
        report = "The instrument " + GetInstrumentInfo(static_cast<uint32_t>(preset.mId.mInstrumentId)).mName +
                 " has samples but no samplesmanager node defined in SamplesParameters.xml\n";
        changed = false;
    };
    ImportAsFactoryBank(mode.host, Bundle({Single("Drums", 15)}), "Factory", noDescription);
    EXPECT_EQ(mode.Status(), "Samples not found in imported presets, please check the logs");
    EXPECT_EQ(mode.Kind(), Working);
    EXPECT_TRUE(fs::exists(FactoryFile("Factory", "Drums", 15)));
    // The installed repair goes on as well (whether or not the description is installed here).
    PresetData preset = Single("Drums", 15);
    std::string report;
    bool changed = true;
    PrepareFactorySamples(report, preset, changed);
    EXPECT_FALSE(changed);
}

TEST_F(SoundDesignBankImportTest, APresetPlayerPresetWithOneSlotEndsTheImportAtSlotTwo)
{
    ImportMode mode(mManager);
    PresetData multi = Single("Layered");
    ASSERT_TRUE(ConvertPresetToTesserineSlot(multi, 1, 0));
    multi.mChildren.resize(1);
    ImportAsFactoryBank(mode.host, Bundle({multi}), "Factory", Repair());
    EXPECT_EQ(mode.Status(), "Invalid Slot 2  for preset " + multi.mId.mName);
    EXPECT_EQ(mode.Kind(), Error);
}

TEST_F(SoundDesignBankImportTest, AFailedWriteIsReportedAndTheOldFactoryFileStays)
{
    ImportMode mode(mManager);
    const fs::path existing = FactoryFile("Factory", "Alpha");
    // A folder where the file should go: the write fails.
    fs::create_directories(existing / "blocked");
    ImportAsFactoryBank(mode.host, Bundle({Single("Alpha"), Single("Beta")}), "Factory", Repair());
    EXPECT_EQ(mode.Status(), "1 presets could not be written, please check the logs");
    EXPECT_EQ(mode.Kind(), Error);
    EXPECT_TRUE(fs::is_directory(existing / "blocked"));
    EXPECT_TRUE(fs::exists(FactoryFile("Factory", "Beta")));
}

TEST_F(SoundDesignBankImportTest, ACancelRequestEndsTheImportAfterThePresetBeingWritten)
{
    ImportMode mode(mManager);
    int repaired = 0;
    const SampleRepair cancelAfterFirst = [&](std::string& report, PresetData&, bool& changed) {
        report.clear();
        changed = false;
        if (++repaired == 1)
            mode.controller.mTaskState = CancelRequested;
    };
    ImportAsFactoryBank(mode.host, Bundle({Single("Alpha"), Single("Beta")}), "Factory", cancelAfterFirst);
    EXPECT_EQ(mode.Status(), "Import cancelled");
    EXPECT_EQ(mode.Kind(), Working);
    EXPECT_DOUBLE_EQ(mode.Progress(), 1.0);
    EXPECT_EQ(repaired, 1);
    EXPECT_TRUE(fs::exists(FactoryFile("Factory", "Alpha")));
    EXPECT_FALSE(fs::exists(FactoryFile("Factory", "Beta")));
}
