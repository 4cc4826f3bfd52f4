// The sample descriptions that the controller gives the preset manager's export and import:
// the live one of a loaded instrument, else the one of the instrument's actions file.

#include "controller/ControllerTestSupport.h"

#include <actions/ParamActionRegistry.h>
#include <actions/SampleExportHelper.h>
#include <actions/SamplesManager.h>
#include <Preset/files/FileToExport.h>
#include <Preset/files/FileToImport.h>
#include <Preset/vocabulary/InstrumentNames.h>
#include <VST3/collaborators/PresetSamples.h>
#include <testing/LogCapture.h>

#include <fstream>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::FileToExport;
using Korvane::JuceKorvaneLib::FileToImport;
using Korvane::JuceKorvaneLib::PresetData;

namespace
{
/// The element under which the test's own actions files declare a samples manager for slot 0
/// (the product's instrument plays no samples, so "samplesmanager" would refuse it).
constexpr const char* kTestElement = "test_samplesmanager";
/// An instrument that is not loaded and plays samples.
constexpr uint32_t kSamplerInstrument = 60;

class EditorSampleExportTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ParamActionRegistry::GetInstance().Register(
            kTestElement, ParamActionPlacement::SamplesManager,
            [](const ParamActionCreateArgs& args) -> std::unique_ptr<IParamAction> {
                return SamplesManager::Create(&args.node, args.nameToId, args.host, args.shared, 0);
            });
    }
    void TearDown() override
    {
        ParamActionRegistry::GetInstance().Unregister(kTestElement);
        ControllerFixture::TearDown();
    }
    std::filesystem::path ActionsFile(const std::string& instrumentName) const
    {
        return mFolder / (instrumentName + "_actions.xml");
    }
    static PresetData Preset(uint32_t instrument, const std::string& key, const std::string& samplePath)
    {
        PresetData preset;
        preset.mId.mInstrumentId = static_cast<int32_t>(instrument);
        preset.mId.mPackName = "P";
        preset.mTextValues[key] = ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample(samplePath, 0, -1));
        return preset;
    }
};
} // namespace

TEST_F(EditorSampleExportTest, TheInstrumentOfSlotZeroUsesItsLiveDescriptionEvenWithoutItsActionsFile)
{
    std::ofstream(ActionsFile("Quartonyx Connect")) << R"(<rootnode><test_samplesmanager>
        <sample param="Vco1_Coarse" processor_param="Vco1_SawTriMix" export-subfolder="Kit"/>
        </test_samplesmanager></rootnode>)";
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    std::filesystem::remove(ActionsFile("Quartonyx Connect"));

    SampleExportHelper description;
    ASSERT_TRUE(GetSampleExportDescription(*c, 48, description));
    EXPECT_EQ(description.mSampleParams, std::vector<std::string> {"Vco1_Coarse"});
    EXPECT_EQ(description.mProcessorParams, std::vector<std::string> {"Vco1_SawTriMix"});

    PresetData preset = Preset(48, "Vco1_Coarse", "Drums/kick.wav");
    std::vector<FileToExport> files;
    ExportPresetSamples(*c, preset, files, false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mBundlePath, std::filesystem::path("User/Kit/P/kick.wav"));
    EXPECT_EQ(ISamplesManager::LoadAudioSample(preset.mTextValues["Vco1_Coarse"]).GetPath(), "User/Kit/P/kick.wav");
}

TEST_F(EditorSampleExportTest, AnInstrumentThatIsNotLoadedIsDescribedByItsActionsFile)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const std::string name = Korvane::JuceKorvaneLib::GetInstrumentName(kSamplerInstrument, true);
    ASSERT_FALSE(name.empty());
    struct Case
    {
        const char* what;
        const char* actions; // null: no file
        std::size_t exported;
        int errorLines;
    };
    const Case cases[] = {
        {"no actions file", nullptr, 0, 0},
        {"a samplesmanager node", R"(<rootnode><samplesmanager><sample param="Osc1_Sample" processor_param="Osc1_Path"/>
                                    </samplesmanager></rootnode>)", 1, 0},
        {"another root", R"(<actions><samplesmanager><sample param="Osc1_Sample" processor_param="Osc1_Path"/>
                           </samplesmanager></actions>)", 0, 0},
        {"malformed XML", "<rootnode><samplesmanager>", 0, 1},
        {"an unknown sample element", R"(<rootnode><samplesmanager><smaple/></samplesmanager></rootnode>)", 0, 1},
    };
    for (const Case& k : cases)
    {
        std::filesystem::remove(ActionsFile(name));
        if (k.actions != nullptr)
            std::ofstream(ActionsFile(name)) << k.actions;
        QnxTest::LogCapture log({"description"});
        PresetData preset = Preset(kSamplerInstrument, "Osc1_Sample", "Drums/kick.wav");
        std::vector<FileToExport> files;
        ExportPresetSamples(*c, preset, files, false);
        EXPECT_EQ(files.size(), k.exported) << k.what;
        EXPECT_EQ(log.Count("[XML] Error on parse file"), k.errorLines) << k.what << "\n" << log.All();

        std::vector<FileToImport> imported {{"Drums/kick.wav", "RIFF"}};
        PresetData again = Preset(kSamplerInstrument, "Osc1_Sample", "Drums/kick.wav");
        ImportPresetSamples(*c, again, imported);
        if (k.exported == 0)
        {
            EXPECT_EQ(imported[0].mPath, std::filesystem::path("Drums/kick.wav")) << k.what << ": the import does nothing";
        }
    }
    // The product's instrument has no samples manager: nothing to describe.
    SampleExportHelper description;
    EXPECT_FALSE(GetSampleExportDescription(*c, 48, description));
}
