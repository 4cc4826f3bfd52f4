// Preset bundles through the plug-in's preset manager: a preset exported with its sample and its
// pack's image comes back, into an empty library, with both restored and the preset naming
// where its sample landed.

#include "controller/ControllerTestSupport.h"
#include "testing/UniqueFolder.h"

#include <actions/ISamplesManager.h>
#include <Preset/PresetManager.h>
#include <Preset/vocabulary/InstrumentNames.h>
#include <Preset/files/PresetArchive.h>
#include <Preset/files/PresetFiles.h>
#include <Preset/files/PresetFolders.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <PresetBrowser/database/PresetDatabase.h>

#include <CException.h>

#include <fstream>
#include <map>
#include <iterator>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::GetInstrumentName;
using Korvane::JuceKorvaneLib::GetPresetsRootFolder;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::JuceKorvaneLib::PresetDataId;
namespace fs = std::filesystem;

namespace
{
/// An instrument that is not loaded and plays samples.
constexpr uint32_t kSampler = 60;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Every file below a folder with its content.
std::map<fs::path, std::string> Snapshot(const fs::path& root)
{
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path()] = ReadAll(entry.path());
    return files;
}

class EditorPresetBundleTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // The program data (samples, pack images) of this test only.
        mData = QnxTest::UniqueTempFolder("qnx_bundle_data_");
        setenv("QUARTONYX_DATA_ROOT", mData.c_str(), 1);
        Korvane::Resources::DestroyInstance();
        ControllerFixture::SetUp();
        mInstrument = GetInstrumentName(kSampler, true);
        mSamples = mData / "Korvane" / "Samples" / mInstrument;
        mPackImages = mData / "Korvane" / "Shared" / "images" / "cd8_images" / "packs";
        fs::create_directories(mSamples / "Drums");
        fs::create_directories(mPackImages);
        std::ofstream(mSamples / "Drums" / "kick.wav") << "RIFFkick";
        std::ofstream(mPackImages / "Basics.png") << "PNGbasics";
        std::ofstream(mFolder / (mInstrument + "_actions.xml"))
            << R"(<rootnode><samplesmanager><sample param="Osc1_Sample" processor_param="Osc1_Path"/></samplesmanager></rootnode>)";
    }
    void TearDown() override
    {
        ControllerFixture::TearDown();
        unsetenv("QUARTONYX_DATA_ROOT");
        Korvane::Resources::DestroyInstance();
        std::error_code ignored;
        fs::remove_all(mData, ignored);
    }
    /// Another installation: an empty library and the samples and installed pack image gone.
    void MoveToAnEmptyLibrary()
    {
        setenv("XDG_DATA_HOME", (mFolder / "elsewhere").c_str(), 1);
        fs::remove_all(mSamples / "Drums");
        std::ofstream(mSamples / "readme.txt") << "the samples folder of another installation";
        fs::remove(mPackImages / "Basics.png");
    }
    std::string SamplePath(const PresetData& preset) const
    {
        return ISamplesManager::LoadAudioSample(preset.mTextValues.at("Osc1_Sample")).GetPath();
    }
    fs::path mData, mSamples, mPackImages;
    std::string mInstrument;
};
} // namespace

TEST_F(EditorPresetBundleTest, APresetWithItsSampleAndPackImageComesBackIntoAnEmptyLibrary)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    PresetData lead;
    lead.mId.mInstrumentId = static_cast<int32_t>(kSampler);
    lead.mId.mPackName = "Basics";
    lead.mId.mName = "Lead";
    lead.mId.mIsFactory = true;
    lead.mTextValues["Osc1_Sample"] = ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample("Drums/kick.wav", 0, -1));
    const fs::path bundle = mFolder / "Basics.bundle";
    // The preset manager and its browser belong to the message thread (the browser replaced
    // there is freed there, under its own timer).
    bool exported = false;
    OnMessageThread([&] {
        const auto answer = manager->Export(bundle, {lead});
        exported = answer.first;
        EXPECT_TRUE(answer.first) << answer.second;
    });
    ASSERT_TRUE(exported);

    MoveToAnEmptyLibrary();
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    bool imported = false;
    OnMessageThread([&] {
        manager->SetPresetBrowserController(std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>(
            (mFolder / "db.db3").string(), std::vector<std::string> {}));
        imported = manager->Import(bundle, presets, refused);
    });
    ASSERT_TRUE(imported);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_TRUE(refused.empty());

    const fs::path file = fs::path(GetPresetsRootFolder()) / mInstrument / "User" / "Basics" / "Lead";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    PresetData stored;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(stored, ReadAll(file));
    EXPECT_FALSE(stored.mId.mIsFactory);
    EXPECT_TRUE(stored.mId.mOriginalFactory);
    EXPECT_EQ(SamplePath(stored), "User/Basics/kick.wav");
    EXPECT_EQ(ReadAll(mSamples / SamplePath(stored)), "RIFFkick");
    // The bank image comes back among the user's own; the installed folder is not written.
    const fs::path userImages = Korvane::Resources::GetUserPackImageFolder();
    EXPECT_EQ(ReadAll(userImages / "Basics.png"), "PNGbasics");
    EXPECT_FALSE(fs::exists(userImages / "__Bank_Image"));
    EXPECT_FALSE(fs::exists(mPackImages / "Basics.png"));
    EXPECT_FALSE(fs::exists(mPackImages / "__Bank_Image"));
    // The browser's database lists the imported preset.
    Korvane::JuceKorvaneLib::PresetDatabase database((mFolder / "db.db3").string());
    EXPECT_TRUE(database.PresetExists(presets[0].mId, true));

    // The same bundle again: the library keeps its preset and the import goes to a free pack.
    presets.clear();
    OnMessageThread([&] { imported = manager->Import(bundle, presets, refused); });
    ASSERT_TRUE(imported);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mPackName, "Basics_1");
    EXPECT_TRUE(fs::is_regular_file(fs::path(GetPresetsRootFolder()) / mInstrument / "User" / "Basics_1" / "Lead"));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(database.PresetExists(presets[0].mId, true));

    // A damaged bundle is a clear error and leaves the library, the samples and the pack images
    // as they were.
    const std::string bytes = ReadAll(bundle);
    const fs::path damaged = mFolder / "Damaged.bundle";
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto library = Snapshot(GetPresetsRootFolder());
    const auto data = Snapshot(mData);
    presets.clear();
    OnMessageThread([&] { EXPECT_THROW(manager->Import(damaged, presets, refused), Korvane::CException); });
    EXPECT_TRUE(presets.empty());
    EXPECT_EQ(Snapshot(GetPresetsRootFolder()), library);
    EXPECT_EQ(Snapshot(mData), data);
}

TEST_F(EditorPresetBundleTest, AnExportedUserPresetImportsIntoAnEmptyLibraryWithItsLiveValuesAndPackImage)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    const uint32_t morph = Id("Morph");
    fs::path bundle = mFolder / "Mine.bundle";
    PresetDataId saved;
    OnMessageThread([&] {
        c->SetParamValue(kOriginUser, morph, 0.25f);
        PresetData edited = manager->GetCurrentPreset();
        edited.mId.mPackName = "Basics";
        edited.mId.mName = "Mine";
        edited.mId.mIsFactory = false;
        edited.mId.mSoundDesigner = "Me";
        edited.mId.mType = "Lead";
        ASSERT_TRUE(manager->SaveCurrentPreset(edited, 0, true));
        saved = manager->GetCurrentPreset().mId;
        // Edited after the save: the bundle carries what plays, not what the file holds.
        c->SetParamValue(kOriginUser, morph, 0.75f);
        PresetData stored;
        ASSERT_TRUE(Korvane::JuceKorvaneLib::ReadPresetFile(
            Korvane::JuceKorvaneLib::GetPresetPackPath(saved, GetPresetsRootFolder() + "/" + GetInstrumentName(saved.mInstrumentId, true), false),
            stored, 0));
        const auto exported = manager->Export(bundle, {stored});
        ASSERT_TRUE(exported.first) << exported.second;
    });

    MoveToAnEmptyLibrary();
    TestController* other = Open();
    ASSERT_NE(other, nullptr);
    auto* otherManager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(other->GetPresetManager());
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    OnMessageThread([&] {
        otherManager->SetPresetBrowserController(std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>(
            (mFolder / "elsewhere.db3").string(), std::vector<std::string> {}));
        ASSERT_TRUE(otherManager->Import(bundle, presets, refused));
    });
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_TRUE(refused.empty());
    const fs::path file = fs::path(GetPresetsRootFolder()) / GetInstrumentName(saved.mInstrumentId, true) / "User" / "Basics" / "Mine";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    PresetData imported;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(imported, ReadAll(file));
    EXPECT_FALSE(imported.mId.mIsFactory);
    EXPECT_EQ(imported.mId.mSoundDesigner, "Me");
    const std::string key = otherManager->GetParamKey(morph);
    ASSERT_FALSE(key.empty());
    EXPECT_FLOAT_EQ(imported.mValues.at(key), 0.75f);
    // The bank image comes back among the user's own; the installed folder is not written.
    const fs::path userImages = Korvane::Resources::GetUserPackImageFolder();
    EXPECT_EQ(ReadAll(userImages / "Basics.png"), "PNGbasics");
    EXPECT_FALSE(fs::exists(userImages / "__Bank_Image"));
    EXPECT_FALSE(fs::exists(mPackImages / "Basics.png"));
    EXPECT_FALSE(fs::exists(mPackImages / "__Bank_Image"));
    Korvane::JuceKorvaneLib::PresetDatabase database((mFolder / "elsewhere.db3").string());
    EXPECT_TRUE(database.PresetExists(presets[0].mId, true));
}
