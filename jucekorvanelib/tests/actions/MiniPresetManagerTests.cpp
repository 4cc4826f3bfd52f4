// The mini preset manager: a few values saved to a key/value file and loaded back, conditions on
// what is saved, a load as one undo step that outlives the editor that recorded it, and the
// layout's conditions.

#include "PresetActionTestSupport.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "Preset/standalone/BasicParameters.h"
#include "Preset/standalone/BasicPresetManager.h"
#include "Undo/IUndoSystemGetter.h"
#include "actions/presets/MiniPresetManager.h"
#include "testing/UniqueFolder.h"

#include <VST3/undo/UndoSystem.h>

#include <CException.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kMiniCutoff = 1;
constexpr uint32_t kMiniMode = 2;
constexpr uint32_t kMiniDepth = 3;

using MiniStoreGenerator = Tests::BasicStoreGenerator<>;

using UndoingManager = Tests::UndoingPresetManager;

class MiniPresetManagerTest : public ::testing::Test
{
protected:
    MiniPresetManagerTest()
    {
        Tests::EnsureJuce();
        mDir = QnxTest::UniqueTempFolder("qnx_minipreset_");
        fs::create_directories(mDir);
        BasicParameterRecord cutoff;
        cutoff.name = "Cutoff";
        Store().SetRecord(kMiniCutoff, cutoff);
        BasicParameterRecord mode;
        mode.name = "Mode";
        mode.flagA = true;
        mode.valueNames = {"Off", "On"};
        mode.value = 1.0f;
        Store().SetRecord(kMiniMode, mode);
        BasicParameterRecord depth;
        depth.name = "Depth";
        Store().SetRecord(kMiniDepth, depth);
    }
    ~MiniPresetManagerTest() override
    {
        Store().Clear();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    static BasicParametersDescriptors& Store() { return BasicParametersDescriptors::GetInstance(); }
    static float Value(uint32_t id) { return Store().Get(id).value; }
    std::unique_ptr<MiniPresetManager> Make(bool undo)
    {
        MiniPresetManager::Settings settings;
        settings.params = {{"cutoff", kMiniCutoff, {}}, {"mode", kMiniMode, {}}, {"depth", kMiniDepth, {{kMiniMode, {"On"}}}}};
        settings.undoTransaction = undo;
        return std::make_unique<MiniPresetManager>("Filter", settings, &mGenerator, nullptr, &mPresetManager);
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path mDir;
    MiniStoreGenerator mGenerator;
    UndoingManager mPresetManager;
};
} // namespace

TEST_F(MiniPresetManagerTest, SavedValuesComeBackAndConditionsDecideWhatIsSaved)
{
    auto manager = Make(false);
    Store().Find(kMiniCutoff)->value = 0.25f;
    Store().Find(kMiniDepth)->value = 0.75f;
    const std::string file = (mDir / "sub" / "Bright.xml").string();
    manager->SaveInternal(file);
    const std::string text = Read(file);
    EXPECT_NE(text.find("<instrument_version value=\"3.1.1.1188\""), std::string::npos) << text;
    EXPECT_NE(text.find("key=\"mode\" value=\"On\""), std::string::npos) << text;
    EXPECT_NE(text.find("key=\"depth\" value=\"0.750000\" normalized=\"0.750000\""), std::string::npos) << text;

    // With the mode off, the depth is not saved.
    Store().Find(kMiniMode)->value = 0.0f;
    const std::string off = (mDir / "Off.xml").string();
    manager->SaveInternal(off);
    EXPECT_EQ(Read(off).find("depth"), std::string::npos);

    Store().Find(kMiniCutoff)->value = 0.9f;
    Store().Find(kMiniDepth)->value = 0.1f;
    manager->Load(file, false);
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.25f);
    EXPECT_FLOAT_EQ(Value(kMiniMode), 1.0f);
    EXPECT_FLOAT_EQ(Value(kMiniDepth), 0.75f);
    EXPECT_EQ(manager->GetLastLoadedPath(), file);
}

TEST_F(MiniPresetManagerTest, ARecordedLoadIsUndoneThroughTheManagerThatStandsForItsNameNow)
{
    Store().Find(kMiniCutoff)->value = 0.25f;
    const std::string file = (mDir / "Saved.xml").string();
    Make(false)->SaveInternal(file);
    Store().Find(kMiniCutoff)->value = 0.5f;

    auto first = Make(true);
    first->Load(file, false);
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.25f);
    EXPECT_EQ(mPresetManager.mUndo.GetTransactionName(1), "Load Saved");
    EXPECT_TRUE(mPresetManager.mUndo.IsEnabled()) << "recording is back on";

    // The editor closes: its manager goes, the history stays.
    first.reset();
    mPresetManager.mUndo.Undo();
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.25f) << "no manager of that name: nothing to apply, nothing freed";
    mPresetManager.mUndo.Redo();

    // The editor opens again: its new manager takes the steps over.
    auto second = Make(true);
    mPresetManager.mUndo.Undo();
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.5f);
    mPresetManager.mUndo.Redo();
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.25f);
}

TEST_F(MiniPresetManagerTest, DontReloadReadsTheSamePathOnce)
{
    MiniPresetManager::Settings settings;
    settings.params = {{"cutoff", kMiniCutoff, {}}};
    settings.dontReload = true;
    settings.presetLoadingParam = kMiniDepth;
    MiniPresetManager manager("Once", settings, &mGenerator, nullptr, &mPresetManager);
    const std::string file = (mDir / "Once.xml").string();
    Store().Find(kMiniCutoff)->value = 0.3f;
    manager.SaveInternal(file);
    Store().Find(kMiniCutoff)->value = 0.6f;
    manager.Load(file, false);
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.3f);
    Store().Find(kMiniCutoff)->value = 0.6f;
    manager.Load(file, false);
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.6f) << "not read again";
    EXPECT_FLOAT_EQ(Value(kMiniDepth), 0.0f) << "the loading parameter went back to 0";
}

TEST_F(MiniPresetManagerTest, BadEntriesAndErrorTexts)
{
    auto manager = Make(false);
    const fs::path file = mDir / "Bad.xml";
    std::ofstream(file) << R"(<?xml version="1.0"?><rootnode><param key="cutoff" value="abc"/><param key="depth" value="0.4"/></rootnode>)";
    Store().Find(kMiniCutoff)->value = 0.9f;
    manager->Load(file.string(), false);
    EXPECT_FLOAT_EQ(Value(kMiniCutoff), 0.9f) << "a value that is no number leaves the parameter";
    EXPECT_FLOAT_EQ(Value(kMiniDepth), 0.4f) << "the entries after a bad one are read";
    EXPECT_EQ(MiniPresetManager::ErrorText(3, "/x"), "An error occured when loading file /x. File content is corrupted.");
    EXPECT_EQ(MiniPresetManager::ErrorText(5, "/x"), "An error occured when saving file /x. File could not be written on disk.");
    manager->Load((mDir / "missing.xml").string(), false); // shown, never thrown
}

TEST_F(MiniPresetManagerTest, TheLayoutsConditionsAndTheirErrors)
{
    SShared shared;
    shared.mGenerator = &mGenerator;
    shared.mPresetManager = &mPresetManager;
    shared.mParamIdLookup = [](const std::string&, const std::string& name, bool&) {
        return name == "Cutoff" ? kMiniCutoff : name == "Mode" ? kMiniMode : name == "Depth" ? kMiniDepth : 0xFFFFFFFFu;
    };
    const auto make = [&](const rapidxml::xml_node<char>& node) { return MiniPresetManager::Create(node, "Mini", shared); };
    const auto create = [&](const std::string& xml) { return Tests::CreateFromLayout(xml, make); };
    auto made = create(R"(<mini_preset_manager><condition param="Mode" value="On" value2="Off">)"
                       R"(<param key="d" name="Depth"/></condition><param key="c" name="Cutoff"/></mini_preset_manager>)");
    ASSERT_NE(made, nullptr);
    Store().Find(kMiniMode)->value = 0.0f;
    const std::string file = (mDir / "Layout.xml").string();
    made->SaveInternal(file);
    EXPECT_NE(Read(file).find("key=\"d\""), std::string::npos) << "Off is accepted through value2";

    const auto error = [&](const std::string& xml) { return Tests::LayoutError(xml, make); };
    EXPECT_EQ(error(R"(<m><condition param="Mode" value1="On" value3="Wrong"><param key="d" name="Depth"/></condition></m>)"),
              "no error")
        << "value3 without value2 is not read";
    EXPECT_NE(error(R"(<m><param key="c" name="Cutoff"/><param key="c" name="Depth"/></m>)").find("Key: c already found. [Mini]"),
              std::string::npos);
    EXPECT_NE(error(R"(<m><condition param="Cutoff" value="x"/></m>)").find("Condition parameter must be discrete: Cutoff [Mini]"),
              std::string::npos);
    EXPECT_NE(error(R"(<m><condition param="Mode" value="Maybe"/></m>)").find("Condition value Maybe not valid for parameter Mode [Mini]"),
              std::string::npos);
    EXPECT_NE(error(R"(<m><condition param="Mode"/></m>)").find("Condition values are undefined"), std::string::npos);
    EXPECT_NE(error(R"(<m load="Cutoff"/>)").find("Load param should be a data representing a file path. [Mini]"),
              std::string::npos);
}
