// The local preset manager: the factory and user lists, a target's values saved and loaded back
// (numbers, data blocks, sample paths, missing and extra entries), the files it refuses, the
// names it will not write, deletion, the slots and signal, and the layout's errors.

#include "DeclarativeUI/Builder/SShared.h"
#include "PresetActionTestSupport.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "Preset/standalone/BasicParameters.h"
#include "Preset/standalone/BasicPresetManager.h"
#include "actions/presets/LocalPresetManager.h"
#include "testing/UniqueFolder.h"

#include <CException.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kLocalAttack = 11;
constexpr uint32_t kLocalDecay = 12;
constexpr uint32_t kLocalShape = 13;  // a data block
constexpr uint32_t kLocalSample = 14; // a sample path
constexpr uint32_t kLocalName = 15;   // the target's preset name

/// The store's controller, which knows sample paths by their id.
class LocalStoreController : public BasicParameterController
{
public:
    using BasicParameterController::BasicParameterController;
    bool GetFlagE() const override { return GetParamId() == kLocalSample; }
};

using LocalStoreGenerator = Tests::BasicStoreGenerator<LocalStoreController>;

class RecordingHandler : public LocalPresetManager::GuiHandler
{
public:
    void OnPresetNameChanged(std::size_t target, const std::string& name) override { seen.emplace_back(target, name); }
    std::vector<std::pair<std::size_t, std::string>> seen;
};

class LocalPresetManagerTest : public ::testing::Test
{
protected:
    LocalPresetManagerTest()
    {
        Tests::EnsureJuce();
        mDir = QnxTest::UniqueTempFolder("qnx_localpreset_");
        fs::create_directories(mDir / "samples");
        mSamples = (mDir / "samples").string() + "/";
        for (auto [id, name, fallback] : {std::tuple {kLocalAttack, "Attack", 0.1f}, std::tuple {kLocalDecay, "Decay", 0.2f}})
        {
            BasicParameterRecord record;
            record.name = name;
            record.defaultValue = fallback;
            record.value = 0.5f;
            Store().SetRecord(id, record);
        }
        BasicParameterRecord shape;
        shape.name = "Shape";
        shape.isData = true;
        shape.data = {1, 2, 3, 4};
        Store().SetRecord(kLocalShape, shape);
        BasicParameterRecord sample;
        sample.name = "Sample";
        sample.isData = true;
        Store().SetRecord(kLocalSample, sample);
        BasicParameterRecord presetName;
        presetName.name = "EnvPresetName";
        presetName.isData = true;
        presetName.data.assign(8, 0);
        Store().SetRecord(kLocalName, presetName);
    }
    ~LocalPresetManagerTest() override
    {
        Store().Clear();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    static BasicParametersDescriptors& Store() { return BasicParametersDescriptors::GetInstance(); }
    static BasicParameterRecord& Record(uint32_t id) { return *Store().Find(id); }

    LocalPresetManager::Settings Envelope(std::vector<uint32_t> ids) const
    {
        LocalPresetManager::Settings settings;
        settings.extension = "env";
        settings.rootFolder = (mDir / "Envelopes").string();
        settings.baseFolder = mSamples;
        LocalPresetManager::Target target;
        target.presetNameParam = kLocalName;
        for (uint32_t id : ids)
            target.entries.push_back({nullptr, id});
        settings.targets = {target};
        return settings;
    }
    std::unique_ptr<LocalPresetManager> Make(std::vector<uint32_t> ids = {kLocalAttack, kLocalDecay, kLocalShape, kLocalSample})
    {
        return std::make_unique<LocalPresetManager>("Env", Envelope(std::move(ids)), &mGenerator, &mPresetManager);
    }
    void WriteFile(const fs::path& path, const std::string& text) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path Root() const { return mDir / "Envelopes"; }

    fs::path mDir;
    std::string mSamples;
    LocalStoreGenerator mGenerator;
    Tests::UndoingPresetManager mPresetManager;
};
} // namespace

TEST_F(LocalPresetManagerTest, ListsFactoryPresetsWithDefaultFirstThenSubFoldersThenUserPresets)
{
    for (const char* name : {"B", "Default", "A"})
        WriteFile(Root() / "Factory" / (std::string(name) + ".env"), "<rootnode/>");
    WriteFile(Root() / "Factory" / "Pads" / "Soft.env", "<rootnode/>");
    WriteFile(Root() / "Factory" / "Other.txt", "<rootnode/>");
    WriteFile(Root() / "User" / "Mine.env", "<rootnode/>");

    auto flat = Make();
    EXPECT_EQ(flat->GetFactoryNames(), (std::vector<std::string> {"Default", "A", "B"}));

    auto settings = Envelope({kLocalAttack});
    settings.showSubFolders = true;
    LocalPresetManager deep("Env", settings, &mGenerator, &mPresetManager);
    EXPECT_EQ(deep.GetFactoryNames(), (std::vector<std::string> {"Default", "A", "B", "Pads/Soft"}));
    EXPECT_EQ(deep.GetUserNames(), (std::vector<std::string> {"Mine"}));
    EXPECT_EQ(deep.GetPresetNameFromIdx(3), "Soft");
    EXPECT_EQ(deep.GetPresetPathFromIdx(4), (Root() / "User" / "Mine.env").string());
    EXPECT_EQ(deep.GetPresetNameFromIdx(5), "");
    EXPECT_EQ(deep.GetLastError(), 2);
}

TEST_F(LocalPresetManagerTest, SavedValuesComeBackAndWhatTheFileLeavesOutGoesBackToItsDefault)
{
    auto manager = Make();
    Record(kLocalAttack).value = 0.25f;
    Record(kLocalDecay).value = 0.75f;
    Record(kLocalShape).data = {9, 8, 7, 6};
    const std::string inside = mSamples + "kick/one.wav";
    Record(kLocalSample).data.assign(inside.begin(), inside.end());
    ASSERT_TRUE(manager->SavePreset("Punch", 0, true));
    const std::string text = Read(Root() / "User" / "Punch.env");
    EXPECT_NE(text.find("<protection flag=\"User\""), std::string::npos) << text;
    EXPECT_NE(text.find("<size nb-params=\"4\""), std::string::npos) << text;
    EXPECT_NE(text.find("id=\"0\" value=\"0.250000\""), std::string::npos) << text;
    EXPECT_NE(text.find("value=\"CQgHBg==\""), std::string::npos) << "data blocks in Base64: " << text;
    EXPECT_NE(text.find("value=\"kick/one.wav\""), std::string::npos) << "sample paths below the samples folder";
    EXPECT_EQ(manager->GetUserNames(), (std::vector<std::string> {"Punch"}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Record(kLocalName).data.data()), 5), "Punch");

    Record(kLocalAttack).value = 0.9f;
    Record(kLocalDecay).value = 0.9f;
    Record(kLocalShape).data = {0, 0, 0, 0};
    Record(kLocalSample).data.clear();
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.25f);
    EXPECT_FLOAT_EQ(Record(kLocalDecay).value, 0.75f);
    EXPECT_EQ(Record(kLocalShape).data, (std::vector<uint8_t> {9, 8, 7, 6}));
    EXPECT_EQ(std::string(Record(kLocalSample).data.begin(), Record(kLocalSample).data.end()), inside);
    EXPECT_EQ(manager->GetTargetPresetName(0), "Punch");
    EXPECT_EQ(manager->GetLastError(), 0);

    // Fewer entries than the target has parameters: the rest (numbers) go back to their default.
    WriteFile(Root() / "User" / "Short.env",
              R"(<rootnode><protection flag="User"/><size nb-params="1"/><param id="0" value="0.4"/></rootnode>)");
    // More entries than it has: those whose position fits are applied, nothing is reset.
    WriteFile(Root() / "User" / "Long.env",
              R"(<rootnode><size nb-params="3"/><param value="0.6"/><param value="0.7"/><param id="9" value="0.8"/></rootnode>)");
    manager->RefreshPresetLists();
    auto two = Make({kLocalAttack, kLocalDecay});
    ASSERT_EQ(two->GetUserNames(), (std::vector<std::string> {"Long", "Punch", "Short"}));
    ASSERT_TRUE(two->LoadPreset(2, 0));
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.4f);
    EXPECT_FLOAT_EQ(Record(kLocalDecay).value, 0.2f) << "reset to its default";
    ASSERT_TRUE(two->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.6f);
    EXPECT_FLOAT_EQ(Record(kLocalDecay).value, 0.7f);
}

TEST_F(LocalPresetManagerTest, ASamplePathOutsideTheSamplesFolderIsSavedEmptyAndLoadsEmpty)
{
    auto manager = Make({kLocalSample});
    const std::string outside = "/elsewhere/loop.wav";
    Record(kLocalSample).data.assign(outside.begin(), outside.end());
    ASSERT_TRUE(manager->SavePreset("Loop", 0, false));
    EXPECT_NE(Read(Root() / "User" / "Loop.env").find("value=\"\""), std::string::npos);
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_TRUE(Record(kLocalSample).data.empty());
}

TEST_F(LocalPresetManagerTest, BrokenFilesAreRefusedBeforeAnyValueChanges)
{
    struct Case
    {
        const char* text;
        int error;
    };
    const Case cases[] = {
        {R"(<rootnode><size nb-params="3"/><param id="0" value="0.1"/><param id="1" value="0.1"/></rootnode>)", 4},
        {R"(<rootnode><param id="0" value="0.1"/></rootnode>)", 4},
        {R"(<rootnode><size/><param id="0" value="0.1"/></rootnode>)", 4},
        {R"(<rootnode><size nb-params="2"/><param id="0" value="0.1"/><param id="1"/></rootnode>)", 0},
        {R"(<other/>)", 3},
        {R"(<rootnode><size nb-params="1")", 3},
    };
    for (const Case& c : cases)
    {
        WriteFile(Root() / "User" / "Bad.env", c.text);
        auto manager = Make({kLocalAttack, kLocalDecay});
        Record(kLocalAttack).value = 0.5f;
        EXPECT_FALSE(manager->LoadPreset(0, 0)) << c.text;
        EXPECT_EQ(manager->GetLastError(), c.error) << c.text;
        EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.5f) << c.text;
        EXPECT_EQ(manager->GetTargetPresetName(0), "") << c.text;
    }
    auto manager = Make();
    EXPECT_FALSE(manager->LoadPreset(0, 3));
    EXPECT_EQ(manager->GetLastError(), 1) << "a target out of range";
}

TEST_F(LocalPresetManagerTest, SavesOnlyPlainNamesIntoTheUserFolderAndKeepsExistingFilesWhenAsked)
{
    auto manager = Make({kLocalAttack});
    ASSERT_TRUE(manager->SavePreset("Same", 0, true));
    EXPECT_FALSE(manager->SavePreset("Same", 0, true));
    EXPECT_EQ(manager->GetLastError(), 6);
    Record(kLocalAttack).value = 0.125f;
    EXPECT_TRUE(manager->SavePreset("Same", 0, false));
    EXPECT_NE(Read(Root() / "User" / "Same.env").find("0.125000"), std::string::npos) << "overwritten";

    for (const char* name : {"", "../Escaped", "..", "sub/Name"})
    {
        EXPECT_FALSE(manager->SavePreset(name, 0, false)) << name;
        EXPECT_EQ(manager->GetLastError(), 8) << name;
    }
    EXPECT_FALSE(fs::exists(Root() / "Escaped.env"));
    EXPECT_FALSE(manager->SavePreset("Fine", 2, false));
    EXPECT_EQ(manager->GetLastError(), 7) << "a target out of range";
    EXPECT_EQ(LocalPresetManager::ErrorText(6), "Preset already existing. Please choose another name.");
    EXPECT_EQ(LocalPresetManager::ErrorText(10), "Removing factory presets is not allowed.");
    EXPECT_EQ(LocalPresetManager::ErrorText(11), "");
}

TEST_F(LocalPresetManagerTest, FactoryPresetsAreNeverDeletedUserPresetsAre)
{
    WriteFile(Root() / "Factory" / "Locked.env", R"(<rootnode><protection flag="Factory"/><size nb-params="0"/></rootnode>)");
    WriteFile(Root() / "User" / "Odd.env", R"(<rootnode><protection flag="Strange"/><size nb-params="0"/></rootnode>)");
    auto manager = Make();
    ASSERT_TRUE(manager->SavePreset("Gone", 0, true));
    ASSERT_EQ(manager->GetPresetCount(), 3u);
    EXPECT_FALSE(manager->DeletePreset(0));
    EXPECT_EQ(manager->GetLastError(), 10);
    EXPECT_TRUE(fs::exists(Root() / "Factory" / "Locked.env"));
    EXPECT_TRUE(manager->DeletePreset(1));
    EXPECT_FALSE(fs::exists(Root() / "User" / "Gone.env"));
    EXPECT_EQ(manager->GetUserNames(), (std::vector<std::string> {"Odd"}));
    EXPECT_TRUE(manager->DeletePreset(1)) << "an unknown flag counts as a user preset";
    EXPECT_FALSE(manager->DeletePreset(1));
    EXPECT_EQ(manager->GetLastError(), 2);
}

TEST_F(LocalPresetManagerTest, SlotsStepThroughThePresetsAndTheSignalBracketsEachLoad)
{
    auto empty = Make({kLocalAttack});
    empty->LoadNext();
    EXPECT_EQ(empty->GetLastError(), 0) << "nothing to load";
    empty->LoadPrevious();
    EXPECT_EQ(empty->GetLastError(), 2);

    for (const char* name : {"F1", "F2"})
        WriteFile(Root() / "Factory" / (std::string(name) + ".env"),
                  R"(<rootnode><size nb-params="1"/><param id="0" value="0.3"/></rootnode>)");
    WriteFile(Root() / "User" / "U1.env", R"(<rootnode><size nb-params="1"/><param id="0" value="0.9"/></rootnode>)");
    auto manager = Make({kLocalAttack});
    std::vector<int> signals;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(manager->GetSignal("LocalPresetLoading", info));
    boost::any_cast<DeclarativeUI::IntSignal*>(info.value)->connect([&](int value) { signals.push_back(value); });

    manager->LoadPrevious();
    EXPECT_EQ(manager->GetCurrentPreset(), 2u) << "from 0 to the last user preset";
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.9f);
    manager->LoadNext();
    EXPECT_EQ(manager->GetCurrentPreset(), 0u) << "wraps";
    manager->LoadIdx(7);
    manager->LoadIdx(-1);
    EXPECT_EQ(manager->GetCurrentPreset(), 0u) << "out of range: ignored";
    manager->LoadIdx(1);
    EXPECT_EQ(manager->GetCurrentPreset(), 1u);
    EXPECT_EQ(manager->GetTargetPresetName(0), "F2");
    EXPECT_EQ(signals, (std::vector<int> {1, 0, 1, 0, 1, 0}));
}

TEST_F(LocalPresetManagerTest, HandlersHearTheTargetsPresetNameUntilTheyGo)
{
    auto manager = Make({kLocalAttack});
    auto first = std::make_unique<RecordingHandler>();
    RecordingHandler second;
    manager->AddHandler(*first);
    manager->AddHandler(second);
    const char name[8] = {'W', 'a', 'r', 'm', 0, 'x', 0, 0};
    BasicParameterController(kLocalName, nullptr).SetData(name, sizeof name, true);
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0], (std::pair<std::size_t, std::string> {0, "Warm"}));
    EXPECT_EQ(first->seen, second.seen);
    EXPECT_EQ(manager->GetTargetPresetName(0), "Warm");

    first.reset();
    BasicParameterController(kLocalName, nullptr).SetData("Cold", 5, true);
    EXPECT_EQ(second.seen.size(), 2u) << "the handler that went is not told";
    manager.reset();
    EXPECT_EQ(second.GetManager(), nullptr);
}

TEST_F(LocalPresetManagerTest, TheLayoutsTargetsAndItsErrors)
{
    SShared shared;
    shared.mGenerator = &mGenerator;
    shared.mPresetManager = &mPresetManager;
    shared.mResourcesFolder = (mDir / "product" / "resources").string();
    shared.mParamIdLookup = [](const std::string&, const std::string& name, bool&) {
        return name == "Attack" ? kLocalAttack : name == "Decay" ? kLocalDecay : name == "Name" ? kLocalName : 0xFFFFFFFFu;
    };
    const auto make = [&](const rapidxml::xml_node<char>& node) { return LocalPresetManager::Create(node, "EnvPresets", shared); };
    const auto create = [&](const std::string& xml) { return Tests::CreateFromLayout(xml, make); };
    auto made = create(R"(<localpresetmanager extension="env" path="presets/env" history-description="Envelope">)"
                       R"(<controlled-block preset-name-param="Name"><controlled param="Attack"/><controlled param="Decay"/>)"
                       R"(</controlled-block></localpresetmanager>)");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRootFolder(), (mDir / "product" / "resources" / "presets" / "env").string());
    EXPECT_TRUE(fs::is_directory(made->GetRootFolder() + "/Factory"));
    EXPECT_TRUE(fs::is_directory(made->GetRootFolder() + "/User"));
    Record(kLocalAttack).value = 0.3f;
    Record(kLocalDecay).value = 0.6f;
    ASSERT_TRUE(made->SavePreset("Layout", 0, true));
    Record(kLocalAttack).value = 0.0f;
    Record(kLocalDecay).value = 0.0f;
    ASSERT_TRUE(made->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.3f);
    EXPECT_FLOAT_EQ(Record(kLocalDecay).value, 0.6f);

    const auto error = [&](const std::string& xml) { return Tests::LayoutError(xml, make); };
    EXPECT_NE(error(R"(<l extension="env" path=""/>)").find("Local Preset Manager : The preset path is empty."), std::string::npos);
    EXPECT_NE(error(R"(<l extension="env" path="p"><controlled-block><controlled name="a" param="Attack"/></controlled-block></l>)")
                  .find("EnvPresets: controlled can't have both 'name' and 'param' attribute."),
              std::string::npos);
    EXPECT_NE(error(R"(<l extension="env" path="p"><controlled-block><controlled/></controlled-block></l>)")
                  .find("EnvPresets: controlled requires either 'name' or 'param' attribute."),
              std::string::npos);
    EXPECT_NE(error(R"(<l extension="env" path="p" handler="Nobody"/>)").find("Local Preset Manager : handler Nobody not found."),
              std::string::npos);
    EXPECT_NE(error(R"(<l path="p"/>)"), "no error") << "the extension is required";
}

namespace
{
/// A block of the panel binding two parameters, on screen or not.
class LocalBlock : public juce::Component, public IViewControlled
{
public:
    LocalBlock(IParameterControllerGenerator& generator, std::vector<uint32_t> ids)
        : IViewControlled(&generator, ids, nullptr)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};
} // namespace

TEST_F(LocalPresetManagerTest, BlocksSaveTheirParametersPrioritaryFirstAndOnlyWhenShownIfAsked)
{
    LocalBlock block(mGenerator, {kLocalAttack, kLocalDecay});
    auto settings = Envelope({});
    settings.targets[0].entries = {{&block, LocalPresetManager::kNone}};
    settings.prioritaryIndex = 1;
    LocalPresetManager manager("Env", settings, &mGenerator, &mPresetManager);
    Record(kLocalAttack).value = 0.25f;
    Record(kLocalDecay).value = 0.75f;
    ASSERT_TRUE(manager.SavePreset("Block", 0, true));
    const std::string text = Read(Root() / "User" / "Block.env");
    EXPECT_NE(text.find("id=\"0\" value=\"0.750000\""), std::string::npos) << "the decay comes first: " << text;
    EXPECT_NE(text.find("id=\"1\" value=\"0.250000\""), std::string::npos) << text;

    // Off screen, the block is neither saved nor counted, but a load still reaches it.
    settings.saveOnlyShownTargets = true;
    LocalPresetManager shown("Env", settings, &mGenerator, &mPresetManager);
    ASSERT_TRUE(shown.SavePreset("Hidden", 0, true));
    EXPECT_NE(Read(Root() / "User" / "Hidden.env").find("nb-params=\"0\""), std::string::npos);
    Record(kLocalAttack).value = 0.0f;
    ASSERT_TRUE(shown.LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Record(kLocalAttack).value, 0.25f);
}

TEST_F(LocalPresetManagerTest, ALoadStartedDuringALoadIsRefusedAndTellsNothing)
{
    WriteFile(Root() / "User" / "One.env", R"(<rootnode><size nb-params="1"/><param id="0" value="0.3"/></rootnode>)");
    auto manager = Make({kLocalAttack});
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(manager->GetSignal("LocalPresetLoading", info));
    std::vector<int> signals;
    bool nested = true;
    boost::any_cast<DeclarativeUI::IntSignal*>(info.value)->connect([&](int value) {
        signals.push_back(value);
        if (value == 1)
            nested = manager->LoadPreset(0, 0);
    });
    EXPECT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FALSE(nested);
    EXPECT_EQ(signals, (std::vector<int> {1, 0}));
    EXPECT_EQ(mPresetManager.GetPresetManagerMode(), 0) << "the manager's mode is given back";
}

TEST_F(LocalPresetManagerTest, AVerboseSaveNamesEachParameterAndItsShownValue)
{
    Record(kLocalDecay).flagA = true;
    Record(kLocalDecay).valueNames = {"Short", "Long"};
    Record(kLocalDecay).value = 1.0f;
    Record(kLocalAttack).value = 0.5f;
    auto settings = Envelope({kLocalAttack, kLocalDecay, kLocalShape});
    settings.verboseSave = true;
    LocalPresetManager manager("Env", settings, &mGenerator, &mPresetManager);
    ASSERT_TRUE(manager.SavePreset("Verbose", 0, true));
    const std::string text = Read(Root() / "User" / "Verbose.env");
    EXPECT_NE(text.find(R"(param-name="Attack" mapped-value="0.500000" id="0" value="0.500000")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(param-name="Decay" mapped-value="Long" id="1")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(param-name="Shape" id="2" value="AQIDBA==")"), std::string::npos) << "no shown value of a data block";
}

namespace
{
/// Records every change of its parameters in the undo history, as the plug-in's parameters do.
class UndoRecordingView : public IViewControlled
{
public:
    UndoRecordingView(IParameterControllerGenerator& generator, std::vector<uint32_t> ids, IUndoSystem& undo)
        : IViewControlled(&generator, ids, nullptr), mUndo(undo)
    {
    }
    void UpdateViewFromModel(uint32_t) override
    {
        mUndo.AddLambdaChange([] { return true; }, [] { return true; }, "Change");
    }
    IUndoSystem& mUndo;
};
} // namespace

TEST_F(LocalPresetManagerTest, ALoadIsOneUndoStepNamedAfterThePreset)
{
    auto settings = Envelope({kLocalAttack, kLocalDecay});
    settings.historyDescription = "Envelope";
    LocalPresetManager manager("Env", settings, &mGenerator, &mPresetManager);
    ASSERT_TRUE(manager.SavePreset("Punch", 0, true));
    UndoRecordingView view(mGenerator, {kLocalAttack, kLocalDecay}, mPresetManager.mUndo);
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    ASSERT_EQ(mPresetManager.mUndo.GetTransactionCount(), 1u) << "both values in one step";
    EXPECT_EQ(mPresetManager.mUndo.GetTransactionName(1), "Envelope Punch");
    EXPECT_FALSE(mPresetManager.mUndo.IsTransactionOpen());
}
