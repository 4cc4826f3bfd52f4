// Sample export descriptions read from actions XML, the samples manager's set-up, and the
// sample files of presets in export and import bundles.

#include "actions/ActionsTestSupport.h"
#include "params/ParamsLogCapture.h"

#include "actions/SampleExportHelper.h"
#include "actions/SamplePaths.h"
#include "actions/SamplesManager.h"

#include "Preset/records/PresetData.h"

#include "CException.h"
#include "Resources.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::WrapperLib;
using Korvane::JuceKorvaneLib::DeclarativeUI::SShared;
using Korvane::JuceKorvaneLib::FileToExport;
using Korvane::JuceKorvaneLib::FileToImport;
using Korvane::JuceKorvaneLib::PresetData;
namespace fs = std::filesystem;

namespace
{
/// The description of "<rootnode>body</rootnode>"; the message of a thrown exception in `error`.
std::optional<SampleExportHelper> Describe(const std::string& body, std::string* error = nullptr)
{
    try
    {
        auto document = XmlTools::ParseStringToNewDocument("<rootnode>" + body + "</rootnode>", false);
        SShared shared;
        return SampleExportHelper::GetSampleExportHelperFromXML(*document->document.first_node("rootnode"), shared, 0);
    }
    catch (const std::exception& e)
    {
        if (error != nullptr)
            *error = e.what();
        return std::nullopt;
    }
}

std::string Sample(const std::string& path, int32_t slot = -1)
{
    return ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample(path, 0, slot));
}

std::string PathOf(const PresetData& preset, const std::string& key)
{
    return ISamplesManager::LoadAudioSample(preset.mTextValues.at(key)).GetPath();
}

/// A private folder that holds the samples folder and the actions files of a test.
class SampleFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_samples_");
        fs::create_directories(mFolder / "samples");
        mDescription.mSampleParams = {"Sample1", "Sample2"};
        mDescription.mProcessorParams = {"Path1", "Path2"};
        mDescription.mExportSubfolders = {"Kit"};
        mDescription.mSamplesFolder = (mFolder / "samples").string();
        mPreset.mId.mPackName = "P";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    void WriteFile(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    /// What the preset import does after the hook: writes each remaining entry at its name.
    void WriteEntries(const std::vector<FileToImport>& files)
    {
        for (const FileToImport& file : files)
            WriteFile(file.mPath, file.mData);
    }

    fs::path mFolder;
    SampleExportHelper mDescription;
    PresetData mPreset;
};
} // namespace

TEST(SampleExportDescription, TheNodeIsReadIntoListsAndAFlag)
{
    struct Case
    {
        const char* node;
        std::vector<std::string> samples, processors, ignoredExtensions, ignoredFolders, subfolders;
        bool fullInApp;
    };
    const std::vector<Case> cases {
        {"<samplesmanager/>", {}, {}, {}, {}, {}, false},
        {R"(<samplesmanager full-inapp-export="0"/>)", {}, {}, {}, {}, {}, false},
        {R"(<samplesmanager full-inapp-export="yes"/>)", {}, {}, {}, {}, {}, false},
        {R"(<samplesmanager full-inapp-export="1"/>)", {}, {}, {}, {}, {}, true},
        {R"(<samplesmanager full-inapp-export="7" full-inapp-export="0"/>)", {}, {}, {}, {}, {}, false},
        {R"(<samplesmanager ignore-export-ext=".aif;.mp3;" ignore-export-folders="a;;b" unknown="x"/>)",
         {}, {}, {".aif", ".mp3"}, {"a", "", "b"}, {}, false},
        {R"(<constants><string name="SRC" value="Osc1_Sample"/></constants>
            <samplesmanager><sample param="SRC" processor_param="Osc1_Path" export-subfolder="Kit"/>
            <sample param="Osc2_Sample" processor_param="Osc2_Path"/></samplesmanager>)",
         {"Osc1_Sample", "Osc2_Sample"}, {"Osc1_Path", "Osc2_Path"}, {}, {}, {"Kit", ""}, false},
        {R"(<samplesmanager><sample param="A" processor_param="B"/></samplesmanager>
            <samplesmanager><sample param="C" processor_param="D"/></samplesmanager>)",
         {"C"}, {"D"}, {}, {}, {""}, false},
    };
    for (const Case& c : cases)
    {
        const auto d = Describe(c.node);
        ASSERT_TRUE(d.has_value()) << c.node;
        EXPECT_EQ(d->mSampleParams, c.samples) << c.node;
        EXPECT_EQ(d->mProcessorParams, c.processors) << c.node;
        EXPECT_EQ(d->mIgnoredExportExtensions, c.ignoredExtensions) << c.node;
        EXPECT_EQ(d->mIgnoredExportFolders, c.ignoredFolders) << c.node;
        EXPECT_EQ(d->mExportSubfolders, c.subfolders) << c.node;
        EXPECT_EQ(d->mFullInAppExport, c.fullInApp) << c.node;
    }
    EXPECT_FALSE(Describe("<copy/>").has_value()) << "no samplesmanager node: no description";
}

TEST(SampleExportDescription, BadSampleElementsStopTheReading)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<samplesmanager><smaple param="A" processor_param="B"/></samplesmanager>)",
         "[SAMPLES MANAGER] unknown tag name smaple"},
        {R"(<samplesmanager><sample param="A"/></samplesmanager>)",
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
    };
    for (const auto& [node, message] : cases)
    {
        std::string error;
        EXPECT_FALSE(Describe(node, &error).has_value()) << node;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST_F(SampleFilesTest, NestedActionsFilesAreFollowedUntilADescriptionIsFound)
{
    Resources::GetInstance()->AddNewResourcesPath(mFolder.string());
    std::ofstream(mFolder / "inner_samples_actions.xml")
        << R"(<rootnode><samplesmanager><sample param="A" processor_param="B"/></samplesmanager></rootnode>)";
    std::ofstream(mFolder / "broken_samples_actions.xml") << "<rootnode><oops></rootnode>";
    std::ofstream(mFolder / "loop_samples_actions.xml")
        << R"(<rootnode><xmlfile_actions filename="loop_samples_actions.xml"/></rootnode>)";

    QnxTest::LogCapture described({"description"});
    const auto found = Describe(R"(<xmlfile_actions filename="missing_samples_actions.xml"/>
                                   <xmlfile_actions filename="inner_samples_actions.xml"/>
                                   <xmlfile_actions filename="broken_samples_actions.xml"/>)");
    ASSERT_TRUE(found.has_value()) << "the broken file after the first description is never opened";
    EXPECT_EQ(found->mSampleParams, std::vector<std::string> {"A"});
    EXPECT_EQ(described.Count("[XML] Could not get file: missing_samples_actions.xml"), 1);

    std::string error;
    EXPECT_FALSE(Describe(R"(<xmlfile_actions filename="loop_samples_actions.xml"/>)", &error).has_value());
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << "a file that includes itself ends: " << error;
}

TEST(SamplesManagerSetup, TheNodeGivesParameterIdsAndOnlyInstrumentsWithSamplesTakeOne)
{
    ActionsFakeHost host;
    host.AddParam(3, "Osc1_Sample");
    host.AddParam(4, "Osc1_Path");
    host.mDescriptors[3].mName = "Osc1_Sample";
    host.mDescriptors[4].mName = "Osc1_Path";
    const auto nameToId = host.GetFunParamNameToId(0);
    auto create = [&](const std::string& node, uint32_t instrument) {
        auto document = XmlTools::ParseStringToNewDocument(node, false);
        SShared shared;
        return SamplesManager::Create(document->document.first_node(), nameToId, host, shared, instrument);
    };
    const std::string node = R"(<samplesmanager extension=".wav;.aif" ignore-export-ext=".mp3" full-inapp-export="1">
        <sample param="Osc1_Sample" processor_param="Osc1_Path" export-subfolder="Kit"/></samplesmanager>)";

    auto manager = create(node, 60);
    EXPECT_EQ(manager->GetSampleParamIds(), std::vector<uint32_t> {3});
    EXPECT_EQ(manager->GetProcessorPathParamIds(), std::vector<uint32_t> {4});
    EXPECT_EQ(manager->GetSampleExtensions(), (std::vector<std::string> {".wav", ".aif"}));
    EXPECT_GE(manager->GetOriginCode(), 12u);
    const SampleExportHelper names = SampleExportHelper::ConvertToParamNames(*manager);
    EXPECT_EQ(names.mSampleParams, std::vector<std::string> {"Osc1_Sample"});
    EXPECT_EQ(names.mProcessorParams, std::vector<std::string> {"Osc1_Path"});
    EXPECT_EQ(names.mExportSubfolders, std::vector<std::string> {"Kit"});
    EXPECT_EQ(names.mIgnoredExportExtensions, std::vector<std::string> {".mp3"});
    EXPECT_TRUE(names.mFullInAppExport);

    EXPECT_EQ(create("<samplesmanager/>", 0)->GetSampleExtensions(), std::vector<std::string> {".wav"});
    EXPECT_THROW(create("<samplesmanager/>", 48), CException) << "an instrument without samples";
    EXPECT_THROW(create(R"(<samplesmanager><sample param="Nope" processor_param="Osc1_Path"/></samplesmanager>)", 0),
                 CException);
    ActionsFakeHost other;
    SShared shared;
    EXPECT_THROW(SamplesManager::Create(nullptr, nameToId, other, shared, 0), CException);
}

TEST(SamplePaths, PathsAreNormalisedLexicallyAndNumberedBeforeTheirExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/./b/../c", "a/c"}, {"../x", "../x"}, {"a/b/", "a/b"}, {".", "."}, {"", ""},
        {"a/..", ""},          {"/a/b/../c", "/a/c"}, {"a/../../b", "../b"}, {"./Drums//kick.wav", "Drums/kick.wav"},
        // Nothing climbs above the root.
        {"/a/../../b", "/b"},  {"/..", "/"},          {"/../x/./y", "/x/y"},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(NormalizePathString(path), normal) << path;
    EXPECT_EQ(MakeNumberedFileName("User/P/x.wav", 2), fs::path("User/P/x_2.wav"));
    EXPECT_EQ(MakeNumberedFileName("/s/noext", 1), fs::path("/s/noext_1"));
}

TEST_F(SampleFilesTest, ExportedSamplesTravelUnderFactoryOrUserAndThePresetNamesThem)
{
    struct Case
    {
        const char* what;
        std::string stored;
        bool inApp;
        bool fullInApp;
        std::string bundlePath; // empty: not exported
        std::string source;
        std::string base;
    };
    const std::string folder = mDescription.mSamplesFolder;
    const std::string hat = (mFolder / "hat.wav").string();
    const std::string secret = (mFolder / "secret.txt").string();
    WriteFile(hat, "hat");
    WriteFile(secret, "secret");
    const std::vector<Case> cases {
        {"user sample", "Drums/kick.wav", false, false, "User/Kit/P/kick.wav", folder + "/Drums/kick.wav", folder},
        {"factory sample", "Factory/P/snare.wav", false, false, "Factory/P/snare.wav", folder + "/Factory/P/snare.wav", folder},
        {"absolute path", hat, false, false, "User/Kit/P/hat.wav", hat, ""},
        // A preset from elsewhere never puts another file of the user's into a bundle.
        {"absolute path of another file", secret, false, false, "", "", ""},
        {"absolute path of a folder", mFolder.string(), false, false, "", "", ""},
        {"absolute path of a missing file", (mFolder / "gone.wav").string(), false, false, "", "", ""},
        {"absolute path through ..", (mFolder / "samples" / ".." / "hat.wav").string(), false, false, "", "", ""},
        {"left-out extension", "Drums/loop.mp3", false, false, "", "", ""},
        {"left-out extension, in-app", "Drums/loop.mp3", true, false, "", "", ""},
        {"left-out extension, full in-app", "Drums/loop.mp3", true, true, "User/Kit/P/loop.mp3", folder + "/Drums/loop.mp3", folder},
        {"left-out extension, in-app factory", "Lib/Factory/P/loop.mp3", true, false, "User/Kit/P/loop.mp3", folder + "/Lib/Factory/P/loop.mp3", folder},
        {"left-out folder", "Private/kick.wav", false, false, "", "", ""},
        {"left-out folder, full in-app", "Private/kick.wav", true, true, "User/Kit/P/kick.wav", folder + "/Private/kick.wav", folder},
        {"no sample", "", false, false, "", "", ""},
    };
    mDescription.mIgnoredExportExtensions = {".mp3"};
    mDescription.mIgnoredExportFolders = {"Private"};
    for (const Case& c : cases)
    {
        PresetData preset = mPreset;
        preset.mTextValues["Sample1"] = Sample(c.stored, 2);
        mDescription.mFullInAppExport = c.fullInApp;
        std::vector<FileToExport> files;
        SamplesManager::ExportSamplesToArchive(preset, files, mDescription, "", c.inApp);
        if (c.bundlePath.empty())
        {
            EXPECT_TRUE(files.empty()) << c.what;
            EXPECT_EQ(PathOf(preset, "Sample1"), c.stored) << c.what;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.what;
        EXPECT_EQ(files[0].mBundlePath, fs::path(c.bundlePath)) << c.what;
        EXPECT_EQ(files[0].mSourcePath, fs::path(c.source)) << c.what;
        EXPECT_EQ(files[0].mProducerText, c.base) << c.what;
        const auto renamed = ISamplesManager::LoadAudioSample(preset.mTextValues["Sample1"]);
        EXPECT_EQ(renamed.GetPath(), c.bundlePath) << c.what;
        EXPECT_EQ(renamed.mFolderSlot, 2) << c.what;
    }

    // The second sample has no subfolder of its own; a key prefix selects the values.
    PresetData preset = mPreset;
    preset.mTextValues["Part1_Sample2"] = Sample("Bass/sub.wav");
    preset.mTextValues["Sample1"] = Sample("Drums/kick.wav");
    std::vector<FileToExport> files;
    SamplesManager::ExportSamplesToArchive(preset, files, mDescription, "Part1_", false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mBundlePath, fs::path("User/P/sub.wav"));
}

TEST_F(SampleFilesTest, ImportingTwiceWritesEachSampleOnceAndTheSamePresetNamesTheSameFile)
{
    const fs::path samples = mFolder / "samples";
    auto import = [&](const std::string& stored, std::vector<FileToImport>& files) {
        PresetData preset = mPreset;
        preset.mTextValues["Sample1"] = Sample(stored);
        SamplesManager::ImportSamplesFromArchive(preset, files, mDescription, "");
        return PathOf(preset, "Sample1");
    };
    std::vector<FileToImport> first {{"User/Kit/P/kick.wav", "RIFF1"}, {"P.png", "image"}};
    EXPECT_EQ(import("User/Kit/P/kick.wav", first), "User/Kit/P/kick.wav");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].mPath, samples / "User/Kit/P/kick.wav") << "to be written into the samples folder";
    EXPECT_EQ(first[1].mPath, fs::path("P.png")) << "entries of no sample stay as they are";
    WriteEntries({first[0]});

    std::vector<FileToImport> second {{"User/Kit/P/kick.wav", "RIFF1"}};
    EXPECT_EQ(NormalizePathString(import("User/./Kit/P/../P/kick.wav", second)), "User/Kit/P/kick.wav");
    EXPECT_TRUE(second.empty()) << "the same file is there already: nothing to write";

    // A different file under the same name is kept; the import goes beside it.
    std::vector<FileToImport> third {{"User/Kit/P/kick.wav", "RIFF2"}};
    EXPECT_EQ(import("User/Kit/P/kick.wav", third), "User/Kit/P/kick_1.wav");
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].mPath, samples / "User/Kit/P/kick_1.wav");
    WriteEntries(third);
    std::vector<FileToImport> fourth {{"User/Kit/P/kick.wav", "RIFF3"}};
    EXPECT_EQ(import("User/Kit/P/kick.wav", fourth), "User/Kit/P/kick_2.wav");
    std::vector<FileToImport> again {{"User/Kit/P/kick.wav", "RIFF2"}};
    EXPECT_EQ(import("User/Kit/P/kick.wav", again), "User/Kit/P/kick_1.wav");
    EXPECT_TRUE(again.empty()) << "the numbered file holds the same bytes";
}

TEST_F(SampleFilesTest, ImportedSamplesMoveToTheirPackFolderAndNeverLeaveTheSamplesFolder)
{
    const fs::path samples = mFolder / "samples";
    struct Case
    {
        const char* what;
        std::string stored;
        std::string entry;
        std::string pack;
        bool factory;
        std::string presetNames; // what the preset names afterwards
        std::string writtenAt;   // empty: the entry is gone
    };
    const std::vector<Case> cases {
        {"elsewhere in the bundle", "Loops/kick.wav", "Loops/kick.wav", "P", false, "User/Kit/P/kick.wav",
         (samples / "User/Kit/P/kick.wav").string()},
        {"factory preset", "Loops/kick.wav", "Loops/kick.wav", "P", true, "Factory/Kit/P/kick.wav",
         (samples / "Factory/Kit/P/kick.wav").string()},
        {"entry climbing out", "../../evil.wav", "../../evil.wav", "P", false, "../../evil.wav", ""},
        {"absolute entry", "/tmp/evil.wav", "/tmp/evil.wav", "P", false, "/tmp/evil.wav", ""},
        {"pack climbing out", "Loops/kick.wav", "Loops/kick.wav", "../../..", false, "Loops/kick.wav", ""},
    };
    for (const Case& c : cases)
    {
        PresetData preset = mPreset;
        preset.mId.mPackName = c.pack;
        preset.mId.mIsFactory = c.factory;
        preset.mTextValues["Sample1"] = Sample(c.stored);
        std::vector<FileToImport> files {{c.entry, "bytes"}};
        ParamsLogCapture log;
        SamplesManager::ImportSamplesFromArchive(preset, files, mDescription, "");
        EXPECT_EQ(PathOf(preset, "Sample1"), c.presetNames) << c.what;
        if (c.writtenAt.empty())
        {
            EXPECT_TRUE(files.empty()) << c.what;
            EXPECT_EQ(log.Count("has no place in the samples folder"), 1) << c.what;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.what;
        EXPECT_EQ(files[0].mPath, fs::path(c.writtenAt)) << c.what;
    }

    PresetData preset = mPreset;
    preset.mTextValues["Sample1"] = Sample("Missing/a.wav");
    std::vector<FileToImport> files {{"Other/b.wav", "x"}};
    ParamsLogCapture log;
    SamplesManager::ImportSamplesFromArchive(preset, files, mDescription, "");
    EXPECT_EQ(log.Count("Couldn't find sample file Missing/a.wav in imported archive."), 1);
    EXPECT_EQ(files[0].mPath, fs::path("Other/b.wav"));
    EXPECT_EQ(PathOf(preset, "Sample1"), "Missing/a.wav");
}
