// The MIDI configuration manager: lists, selection, slot changes, listeners and files.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "MidiConfigTestSupport.h"
#include "Midi/BasicMidiAssignmentManager.h"

#include <Resources.h>
#include <testing/HostileInputs.h>
#include <testing/JoinedThread.h>

#include <utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using Korvane::JuceKorvaneLib::Tests::LogCapture;
using Korvane::JuceKorvaneLib::Tests::ReadText;
using Korvane::JuceKorvaneLib::Tests::RootDocument;
using Korvane::JuceKorvaneLib::Tests::ScratchFolder;

namespace
{
/// Records what the manager tells its listeners.
class RecordingListener : public MidiConfigManager::IListener
{
public:
    void OnMIDIConfigChanged() override { events.push_back("changed"); }
    void OnParamSelectedForAssignment(int32_t id, bool) override { events.push_back("selected " + std::to_string(id)); }
    void OnCCAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool, float, float) override
    {
        events.push_back("cc " + std::to_string(paramId) + " " + std::to_string(controller) + " " +
                         std::to_string(channel));
    }
    void OnCCRangeChanged(int32_t controller, int32_t, bool, float, float) override
    {
        events.push_back("range " + std::to_string(controller));
    }
    void OnMIDIConfigEvent() override {}
    void OnMIDILayoutChanged() override { events.push_back("layout"); }
    std::vector<std::string> events;
};

/// Points the user's data folder at `folder` for the scope.
class UserDataScope
{
public:
    explicit UserDataScope(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            mOld = old;
        else
            mHad = false;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~UserDataScope()
    {
        if (mHad)
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::string mOld;
    bool mHad = true;
};

MidiAssignmentConfig MakeConfig(const std::string& name, bool factory, std::initializer_list<std::array<int, 3>> cc)
{
    MidiAssignmentConfig config;
    config.SetName(name);
    config.factory = factory;
    for (const auto& [controller, channel, paramId] : cc)
        config.AssignCC(controller, channel, paramId, false);
    return config;
}

class MidiConfigManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { manager.AddListener(&listener); }
    void TearDown() override { manager.RemoveListener(&listener); }

    void Add(const MidiAssignmentConfig& config, bool layout = false)
    {
        manager.AddMIDIConfig({config.GetName(), config.factory}, config, layout);
    }
    int32_t CurrentParam(int32_t controller, int32_t channel, bool layout = false) const
    {
        const auto& slots = manager.GetCurrentMIDIConfig(layout).ccAssignments;
        const auto found = slots.find(MidiAssignmentConfig::CCKey(controller, channel));
        return found == slots.end() ? -1 : found->second.paramId;
    }
    /// Drives table 0 of controller 1 on channel 0 into a hooked state.
    void Hook()
    {
        float value = 0.5f;
        manager.ApplyTakeover(0, 1, 0, kTakeoverHook, value, 0.5f);
        ASSERT_EQ(manager.GetTakeoverState(0, 1).hooked, 1);
    }

    BasicMidiAssignmentManager manager;
    RecordingListener listener;
};
} // namespace

TEST_F(MidiConfigManagerTest, KeysSeparateFactoryAndUserConfigurations)
{
    Add(MakeConfig("Pads", true, {{1, 0, 10}}));
    Add(MakeConfig("Pads", false, {{2, 0, 20}}));
    Add(MakeConfig("Keys", true, {}));
    EXPECT_EQ(manager.GetMIDIConfigCount(), 3);
    EXPECT_EQ(manager.GetMIDIConfigNames(true), (std::vector<std::string> {"Pads", "Keys"}));
    EXPECT_EQ(manager.GetMIDIConfigNames(false), (std::vector<std::string> {"Pads"}));
    EXPECT_EQ(manager.GetMIDIConfig({"Pads", false}).ccAssignments.count(2), 1u);
    EXPECT_EQ(manager.GetMIDIConfig({"Nothing", false}).ccAssignments.size(), 0u);
    Add(MakeConfig("Pads", false, {{3, 0, 30}}));
    EXPECT_EQ(manager.GetMIDIConfigCount(), 3);
    EXPECT_EQ(manager.GetMIDIConfig({"Pads", false}).ccAssignments.count(3), 1u);
}

TEST_F(MidiConfigManagerTest, SelectingAnUnknownNameKeepsTheAssignments)
{
    Add(MakeConfig("A", false, {{5, 0, 50}}));
    manager.SelectMIDIConfig({"A", false});
    EXPECT_EQ(CurrentParam(5, 0), 50);
    manager.SelectMIDIConfig({"Unknown", false});
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Unknown");
    EXPECT_EQ(CurrentParam(5, 0), 50);
}

TEST_F(MidiConfigManagerTest, SelectingTheSameNameKeepsTakeoverStateAnotherResetsIt)
{
    Add(MakeConfig("A", false, {}));
    manager.SelectMIDIConfig({"A", false});
    Hook();
    manager.SelectMIDIConfig({"A", false});
    EXPECT_EQ(manager.GetTakeoverState(0, 1).hooked, 1);
    manager.SelectMIDIConfig({"B", false});
    EXPECT_EQ(manager.GetTakeoverState(0, 1).hooked, 0);
    EXPECT_EQ(manager.GetTakeoverState(0, 1).lastIncoming, -1.0f);
}

TEST_F(MidiConfigManagerTest, DeletingTheCurrentConfigurationSelectsEmpty)
{
    Add(MakeConfig("Empty", true, {}));
    Add(MakeConfig("Mine", false, {{1, 0, 1}}));
    manager.SelectMIDIConfig({"Mine", false});
    manager.DeleteMIDIConfig({"Mine", false});
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Empty");
    EXPECT_FALSE(manager.HasMIDIConfig({"Mine", false}));
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).ccAssignments.empty());
}

TEST_F(MidiConfigManagerTest, DeletingClearsOnlyAUserDefaultOfAModel)
{
    ScratchFolder folder("delete");
    const std::string path = folder.Write("user.xml", RootDocument("<defaultconfiglayout layout=\"Pellorn 3\" config=\"Mine\"/>"
                                                                   "<defaultconfiglayout layout=\"Clavix\" config=\"Keys\"/>"));
    ASSERT_TRUE(manager.LoadMIDIConfigs(path, false));
    EXPECT_EQ(manager.GetModelConfigName(1), "Mine");
    manager.DeleteMIDIConfig({"Keys", true});
    EXPECT_EQ(manager.GetModelConfigName(2), "Keys");
    manager.DeleteMIDIConfig({"Mine", false});
    EXPECT_EQ(manager.GetModelConfigName(1), "");
    EXPECT_EQ(manager.GetModelConfigName(2), "Keys");
}

TEST_F(MidiConfigManagerTest, AssigningOnAFactoryConfigurationDetachesAUserCopy)
{
    Add(MakeConfig("Generic", true, {{1, 0, 1}}));
    manager.SelectMIDIConfig({"Generic", true});
    EXPECT_TRUE(manager.SetMIDICCAssigned(7, 20, 3, false, false));
    const MidiAssignmentConfig& current = manager.GetCurrentMIDIConfig(false);
    EXPECT_FALSE(current.factory);
    EXPECT_TRUE(current.modified);
    EXPECT_EQ(current.GetName(), "Generic");
    EXPECT_EQ(CurrentParam(20, 3), 7);
    EXPECT_EQ(manager.GetMIDIConfig({"Generic", true}).ccAssignments.count(MidiAssignmentConfig::CCKey(20, 3)), 0u);
    EXPECT_EQ(listener.events, (std::vector<std::string> {"cc 7 20 3"}));

    manager.StoreCurrentMIDIConfig(false);
    EXPECT_TRUE(manager.HasMIDIConfig({"Generic", false}));
    EXPECT_EQ(manager.GetMIDIConfigCount(), 2);
}

TEST_F(MidiConfigManagerTest, TakingAParameterAwayTellsEachSlot)
{
    manager.SetMIDICCAssigned(7, 20, 3, false, false);
    listener.events.clear();
    EXPECT_FALSE(manager.SetMIDICCAssigned(8, -1, -1, false, false));
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(manager.SetMIDICCAssigned(7, -1, -1, false, false));
    EXPECT_EQ(CurrentParam(20, 3), -1);
    EXPECT_EQ(listener.events, (std::vector<std::string> {"cc -1 20 3"}));
}

TEST_F(MidiConfigManagerTest, AssigningResetsTheSlotsTakeoverState)
{
    Hook();
    manager.SetMIDICCAssigned(3, 1, 0, false, false);
    EXPECT_EQ(manager.GetTakeoverState(0, 1).hooked, 0);
}

// A second knob learnt to a parameter takes it from the first one unless the first one's slot is
// shared. The knob freed so loses its parameter as when the parameter is taken away: its pick-up
// progress goes on both sides, and so does the turn that learnt it when the audio side has not
// taken it yet (it would wait for ever: the knob drives nothing now). A shared slot keeps all.
TEST_F(MidiConfigManagerTest, AKnobFreedByASecondOneLosesItsTakeoverAndItsLearningTurn)
{
    constexpr int32_t kParam = 3;
    int32_t first = 70;
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "a shared slot" : "an exclusive slot");
        const int32_t second = first + 1;
        {
            const MidiConfigManager::LearningTurnScope learning(manager, first, 0, 0.3f);
            ASSERT_TRUE(manager.SetMIDICCAssigned(kParam, first, 0, false, true));
        }
        manager.SetCCNonExclusive(shared, first, 0, false);
        for (const int32_t table : {0, 1})
        {
            float value = 0.5f;
            ASSERT_TRUE(manager.ApplyTakeover(table, first, 0, kTakeoverHook, value, 0.5f));
        }
        ASSERT_EQ(manager.GetTakeoverState(0, first).hooked, 1);
        int32_t learnt = -1;
        float position = 0.0f;
        ASSERT_TRUE(manager.PeekLearningTurn(first, learnt, position));

        ASSERT_TRUE(manager.SetMIDICCAssigned(kParam, second, 0, false, true));
        EXPECT_EQ(CurrentParam(second, 0), kParam);
        EXPECT_EQ(CurrentParam(first, 0), shared ? kParam : -1);
        EXPECT_EQ(manager.GetTakeoverState(0, first).hooked, shared ? 1 : 0) << "the host parameter table";
        EXPECT_EQ(manager.PeekLearningTurn(first, learnt, position), shared) << "the turn that learnt it";
        EXPECT_EQ(manager.HasLearningTurns(), shared) << "a turn left waiting";
        // The audio table: a knob still caught drives the parameter from where it left it.
        float value = 0.5f;
        EXPECT_EQ(manager.ApplyTakeover(1, first, 0, kTakeoverHook, value, 0.1f), shared) << "the audio table";
        manager.ClaimLearningTurn(first); // as the audio side takes it
        manager.SetMIDICCAssigned(kParam, -1, -1, false, false);
        first += 2;
    }
}

// An audio side's watch counts the learning turns the configuration notes while it watches, and
// nothing else; one watch at a time; whichever of the watch and the configuration goes first
// ends the watch.
TEST_F(MidiConfigManagerTest, AWatchCountsTheLearningTurnsNotedWhileItWatches)
{
    const auto learn = [this](int32_t controller, int32_t param) {
        const MidiConfigManager::LearningTurnScope learning(manager, controller, 0, 0.4f);
        ASSERT_TRUE(manager.SetMIDICCAssigned(param, controller, 0, false, true));
    };
    LearningTurnWatch first;
    const uint32_t start = first.mNoted.load();
    manager.WatchLearningTurns(first);
    ASSERT_TRUE(manager.SetMIDICCAssigned(3, 20, 0, false, true));
    EXPECT_EQ(first.mNoted.load(), start) << "an assignment outside a learn";
    learn(21, 4);
    EXPECT_EQ(first.mNoted.load(), start + 1) << "a learn";
    {
        LearningTurnWatch second;
        manager.WatchLearningTurns(second);
        EXPECT_EQ(first.mWatched, nullptr);
        EXPECT_EQ(second.mWatched, &manager);
        learn(22, 5);
        EXPECT_EQ(first.mNoted.load(), start + 1) << "watched no more";
        EXPECT_EQ(second.mNoted.load(), start + 1);
    }
    learn(23, 6); // the watch went first: nothing is raised
    EXPECT_EQ(first.mNoted.load(), start + 1);
    {
        BasicMidiAssignmentManager other;
        other.WatchLearningTurns(first);
        EXPECT_EQ(first.mWatched, &other);
    }
    EXPECT_EQ(first.mWatched, nullptr) << "the configuration went first";
}

TEST_F(MidiConfigManagerTest, ControllerOutOfRangeIsAnAssertionAndChangesNothing)
{
    // The assertion throws or answers false, depending on the log configuration.
    const auto assign = [this](int32_t controller, int32_t channel) {
        try
        {
            return manager.SetMIDICCAssigned(7, controller, channel, false, false);
        }
        catch (const std::logic_error&)
        {
            return false;
        }
    };
    EXPECT_FALSE(assign(130, 0));
    EXPECT_FALSE(assign(5, 16));
    EXPECT_FALSE(assign(-2, 0));
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).ccAssignments.empty());
    EXPECT_FALSE(manager.GetCurrentMIDIConfig(false).modified);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(MidiConfigManagerTest, RangeRelativeAndFlags)
{
    manager.SetMIDICCAssigned(7, 20, 0, false, false);
    listener.events.clear();
    manager.SetCCRange(20, 0, false, 0.25f, 0.75f);
    manager.SetCCRelative(true, 20, 0, false);
    const CCAssignment& slot = manager.GetCurrentMIDIConfig(false).ccAssignments.at(20);
    EXPECT_EQ(slot.min, 32);
    EXPECT_EQ(slot.max, 95);
    EXPECT_EQ(slot.isRelative, 1);
    EXPECT_EQ(listener.events, (std::vector<std::string> {"range 20"}));
    EXPECT_TRUE(manager.SetCCEditable(true, 20, 0, false));
    EXPECT_FALSE(manager.SetCCEditable(true, 21, 0, false));
    manager.SetCCNonExclusive(true, 20, 0, false);
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).ccAssignments.at(20).editable);
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).ccAssignments.at(20).nonExclusive);
}

TEST_F(MidiConfigManagerTest, TakeoverOnAllChannelsTouchesOnlyExistingSlots)
{
    manager.SetMIDICCAssigned(1, 74, 0, false, false);
    manager.SetMIDICCAssigned(2, 74, 9, false, false);
    manager.SetTakeoverOnAllChannels(kTakeoverKnob, 74);
    const auto& slots = manager.GetCurrentMIDIConfig(false).ccAssignments;
    EXPECT_EQ(slots.at(MidiAssignmentConfig::CCKey(74, 0)).takeover, kTakeoverKnob);
    EXPECT_EQ(slots.at(MidiAssignmentConfig::CCKey(74, 9)).takeover, kTakeoverKnob);
    EXPECT_EQ(slots.size(), 2u);
}

TEST_F(MidiConfigManagerTest, SelectingLayoutsWritesTheOldOneBackAndTells)
{
    manager.SelectMIDILayout("");
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(manager.GetCurrentMIDILayoutName(), "");

    auto layout = MakeConfig("Pellorn 3", true, {{10, 0, -1}});
    layout.ccAssignments.at(10).editable = true;
    Add(layout, true);
    EXPECT_TRUE(manager.HasMIDILayout("Pellorn 3"));
    manager.SelectMIDILayout("Pellorn 3");
    EXPECT_EQ(listener.events, (std::vector<std::string> {"layout"}));
    manager.SetMIDICCAssigned(33, 10, 0, true, false);
    manager.SelectMIDILayout("Missing");
    EXPECT_EQ(manager.GetCurrentMIDILayoutName(), "");
    EXPECT_EQ(manager.FindMIDIConfig({"Pellorn 3", true}, manager.GetLayoutList()).ccAssignments.at(10).paramId, 33);
}

TEST_F(MidiConfigManagerTest, ControllerModelSelectsItsDefaultOrItsFactoryConfiguration)
{
    Add(MakeConfig("Clavix", true, {{1, 0, 11}}));
    Add(MakeConfig("Mine", false, {{2, 0, 22}}));
    manager.SelectControllerConfig("Clavix 61");
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Clavix");
    EXPECT_EQ(CurrentParam(1, 0), 11);
    EXPECT_EQ(listener.events.back(), "changed");
    EXPECT_EQ(GetLayoutIndex("Some Pellorn 3 keyboard"), 1);
    EXPECT_EQ(GetLayoutIndex("Unknown"), 0);
}

TEST_F(MidiConfigManagerTest, PluginFilesMissingIsSuccess)
{
    ScratchFolder folder("plugin");
    UserDataScope userData(folder.Path("data"));
    Resources::GetInstance()->SetResourcesFolder(folder.Path("Resources"));
    EXPECT_TRUE(manager.LoadMIDIConfigFiles(true));
    EXPECT_EQ(manager.GetMIDIConfigCount(), 0);
}

TEST_F(MidiConfigManagerTest, FactoryFileNamesItsConfigurationsAfterTheModels)
{
    LogCapture log({"midi"});
    ScratchFolder folder("factory");
    const std::string path = folder.Write(
        "plugin.prefmidi.xml", RootDocument("<midiconfig name=\"Default\"><assignment controller=\"1\" channel=\"0\" "
                                            "paramid=\"3\"/></midiconfig><midiconfig name=\"Mine\"/>"
                                            "<midiconfig name=\"Clavix\"/>"));
    EXPECT_FALSE(manager.LoadMIDIConfigs(path, true));
    EXPECT_TRUE(manager.HasMIDIConfig({"Generic", true}));
    EXPECT_FALSE(manager.HasMIDIConfig({"Clavix", true}));
    EXPECT_EQ(log.Count("The factory midi config Mine is not recognized as one of the expected layout"), 1);
    EXPECT_EQ(log.Count("Failed to load factory MIDI Config on file "), 1);

    const std::string good = folder.Write("good.xml", RootDocument("<midiconfig name=\"Pellorn 3\"/>"));
    EXPECT_TRUE(manager.LoadMIDIConfigs(good, true));
    EXPECT_TRUE(manager.HasMIDIConfig({"Empty", true}));
    EXPECT_TRUE(manager.GetMIDIConfig({"Empty", true}).readOnly);
}

TEST_F(MidiConfigManagerTest, UserFileSkipsEmptyAndSelectsItsDefault)
{
    ScratchFolder folder("user");
    const std::string path = folder.Write(
        "user.xml", RootDocument("<defaultmidiconfig deprecated=\"1\" name=\"Mine\" factory=\"false\"/>"
                                 "<midiconfig name=\"Empty\" factory=\"0\"/>"
                                 "<midiconfig name=\"Mine\" factory=\"0\"><assignment controller=\"74\" "
                                 "channel=\"0\" paramid=\"5\"/></midiconfig>"));
    EXPECT_TRUE(manager.LoadMIDIConfigs(path, false));
    EXPECT_FALSE(manager.HasMIDIConfig({"Empty", false}));
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Mine");
    EXPECT_EQ(CurrentParam(74, 0), 5);
    EXPECT_EQ(manager.GetDefaultConfig().name, "Mine");
}

TEST_F(MidiConfigManagerTest, ReadErrorsEndTheLoadWithAnXmlMessage)
{
    LogCapture log({"midi", "description"});
    ScratchFolder folder("errors");
    EXPECT_FALSE(manager.LoadMIDIConfigs(folder.Path("absent.xml"), false));
    EXPECT_EQ(log.Count(" Error on opening XML file : filename_plug_prefmidi = "), 1);
    const std::string broken = folder.Write("broken.xml", "<rootnode><midiconfig name=\"x\"");
    EXPECT_FALSE(manager.LoadMIDIConfigs(broken, false));
    EXPECT_EQ(log.Count("[XML] Error on parse midi config file " + broken + " : "), 1);
    const std::string badBool =
        folder.Write("bool.xml", RootDocument("<midiconfig name=\"Kept\"/><defaultmidiconfig name=\"x\" factory=\"yes\"/>"));
    EXPECT_FALSE(manager.LoadMIDIConfigs(badBool, false));
    EXPECT_TRUE(manager.HasMIDIConfig({"Kept", false}));
}

TEST_F(MidiConfigManagerTest, IncludesAreReadBesideTheFileOneLevelDeep)
{
    LogCapture log({"midi", "description"});
    ScratchFolder folder("include");
    folder.Write("more.xml", RootDocument("<midiconfig name=\"More\"/><include controllers=\"deeper.xml\"/>"));
    folder.Write("deeper.xml", RootDocument("<midiconfig name=\"Deeper\"/>"));
    const std::string path = folder.Write("main.xml", RootDocument("<include controllers=\"more.xml\"/>"));
    EXPECT_TRUE(manager.LoadMIDIConfigs(path, false));
    EXPECT_TRUE(manager.HasMIDIConfig({"More", false}));
    EXPECT_FALSE(manager.HasMIDIConfig({"Deeper", false}));

    const std::string bad = folder.Write("bad.xml", RootDocument("<midiconfig name=\"B\"/><include/>"));
    EXPECT_FALSE(manager.LoadMIDIConfigs(bad, false));
    EXPECT_FALSE(manager.HasMIDIConfig({"B", false}));
    EXPECT_EQ(log.Count("Attribute (controllers) required not defined"), 1);
}

TEST_F(MidiConfigManagerTest, SavingWritesUserConfigurationsAndAllLayouts)
{
    ScratchFolder folder("save");
    Add(MakeConfig("Generic", true, {{1, 0, 1}}));
    Add(MakeConfig("Mine", false, {{2, 0, 2}}));
    auto layout = MakeConfig("Clavix", true, {{3, 0, -1}});
    layout.ccAssignments.at(3).editable = true;
    Add(layout, true);
    const std::string configs = folder.Path("configs.xml");
    const std::string layouts = folder.Path("layouts.xml");
    ASSERT_TRUE(manager.SaveMIDIConfigs(configs, false));
    ASSERT_TRUE(manager.SaveMIDIConfigs(layouts, true));
    const std::string configText = ReadText(configs);
    EXPECT_NE(configText.find("version=\"2\""), std::string::npos);
    EXPECT_NE(configText.find("<defaultmidiconfig deprecated=\"1\" name=\"\" factory=\"0\"/>"), std::string::npos)
        << configText;
    EXPECT_NE(configText.find("name=\"Mine\""), std::string::npos);
    EXPECT_EQ(configText.find("name=\"Generic\""), std::string::npos);
    EXPECT_NE(ReadText(layouts).find("<midiconfig name=\"Clavix\" factory=\"1\">"), std::string::npos);

    BasicMidiAssignmentManager other;
    EXPECT_TRUE(other.LoadMIDIConfigs(configs, false));
    EXPECT_EQ(other.GetMIDIConfig({"Mine", false}).ccAssignments.at(2).paramId, 2);
    EXPECT_TRUE(other.LoadFallbackMIDIConfigs(layouts, {}, false));
    EXPECT_TRUE(other.HasMIDILayout("Clavix"));
}

TEST_F(MidiConfigManagerTest, MergedLayoutsTakeOnlyEditableAssignments)
{
    ScratchFolder folder("merge");
    auto layout = MakeConfig("Clavix", true, {{3, 0, -1}, {4, 0, 40}});
    layout.ccAssignments.at(3).editable = true;
    Add(layout, true);
    const std::string path = folder.Write(
        "user.xml", RootDocument("<midiconfig name=\"Clavix\"><assignment controller=\"3\" channel=\"0\" paramid=\"30\"/>"
                                 "<assignment controller=\"4\" channel=\"0\" paramid=\"99\"/></midiconfig>"
                                 "<midiconfig name=\"Unknown\"/>"));
    EXPECT_TRUE(manager.LoadFallbackMIDIConfigs(path, {}, true));
    const auto& merged = manager.FindMIDIConfig({"Clavix", true}, manager.GetLayoutList());
    EXPECT_EQ(merged.ccAssignments.at(3).paramId, 30);
    EXPECT_EQ(merged.ccAssignments.at(4).paramId, 40);
    EXPECT_FALSE(manager.HasMIDILayout("Unknown"));
}

TEST_F(MidiConfigManagerTest, ImportAppendsSuffixesToTakenNames)
{
    ScratchFolder folder("import");
    Add(MakeConfig("Pads", false, {}));
    Add(MakeConfig("Generic", true, {}));
    const std::string path = folder.Write(
        "import.xml", RootDocument("<midiconfig name=\"Pads\" factory=\"0\"/><midiconfig name=\"Generic\" factory=\"0\"/>"));
    EXPECT_TRUE(manager.ImportMIDIConfigFromFile(path));
    EXPECT_TRUE(manager.HasMIDIConfig({"Pads_1", false}));
    EXPECT_TRUE(manager.HasMIDIConfig({"Generic", false}));
    EXPECT_TRUE(manager.ImportMIDIConfigFromFile(path));
    EXPECT_TRUE(manager.HasMIDIConfig({"Pads_1_1", false}));

    const std::string twice = folder.Write(
        "twice.xml", RootDocument("<midiconfig name=\"Twin\"/><midiconfig name=\"Twin\"/>"));
    EXPECT_TRUE(manager.ImportMIDIConfigFromFile(twice));
    EXPECT_TRUE(manager.HasMIDIConfig({"Twin", false}));
    EXPECT_TRUE(manager.HasMIDIConfig({"Twin_1", false}));
}

TEST_F(MidiConfigManagerTest, ANameThatIsNotUtf8IsMadeValidWhereItIsReadAndTheStateTextIsWritten)
{
    const std::string hostile = QnxTest::ReadHostileInput("midiconfig_name_not_utf8.xml");
    ASSERT_FALSE(hostile.empty());
    const auto isUtf8 = [](const std::string& text) { return utf8::is_valid(text.begin(), text.end()); };
    // Imported from a file, and restored from a host state: either way the name kept is UTF-8
    // and the state text that the next save writes is a document again.
    for (const bool fromState : {false, true})
    {
        BasicMidiAssignmentManager fresh;
        if (fromState)
            ASSERT_TRUE(fresh.SetCurrentMIDIConfigFromXml(hostile));
        else
        {
            ScratchFolder folder("import_not_utf8");
            ASSERT_TRUE(fresh.ImportMIDIConfigFromFile(folder.Write("bad.xml", hostile)));
            const std::vector<std::string> names = fresh.GetMIDIConfigNames(false);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_TRUE(isUtf8(names[0])) << names[0];
            fresh.SelectMIDIConfig({names[0], false});
        }
        EXPECT_TRUE(isUtf8(fresh.GetCurrentMIDIConfigName())) << fromState;
        std::string text;
        ASSERT_NO_THROW(text = fresh.GetCurrentMIDIConfigXml()) << fromState;
        ASSERT_FALSE(text.empty()) << fromState;
        BasicMidiAssignmentManager reader;
        ASSERT_TRUE(reader.SetCurrentMIDIConfigFromXml(text));
        EXPECT_EQ(reader.GetCurrentMIDIConfigName(), fresh.GetCurrentMIDIConfigName());
    }
}

TEST_F(MidiConfigManagerTest, ExportCutsTheNameAndClearsTheFactoryFlag)
{
    ScratchFolder folder("export");
    Add(MakeConfig("Generic", true, {{1, 0, 7}}));
    manager.SelectMIDIConfig({"Generic", true});
    const std::string path = folder.Path("export.xml");
    ASSERT_TRUE(manager.ExportCurrentMIDIConfigOnFile(path, std::string(200, 'e')));
    BasicMidiAssignmentManager other;
    EXPECT_TRUE(other.ImportMIDIConfigFromFile(path));
    EXPECT_TRUE(other.HasMIDIConfig({std::string(127, 'e'), false}));
    EXPECT_FALSE(manager.ExportCurrentMIDIConfigOnFile(folder.Path("no/such/folder/x.xml"), "x"));
}

TEST_F(MidiConfigManagerTest, StateTextSelectsAnEqualStoredConfiguration)
{
    Add(MakeConfig("Mine", false, {{2, 0, 2}}));
    manager.SelectMIDIConfig({"Mine", false});
    const std::string text = manager.GetCurrentMIDIConfigXml();
    manager.SelectMIDIConfig({"Other", false});
    listener.events.clear();
    ASSERT_TRUE(manager.SetCurrentMIDIConfigFromXml(text));
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Mine");
    EXPECT_FALSE(manager.GetCurrentMIDIConfig(false).modified);
    EXPECT_EQ(listener.events, (std::vector<std::string> {"changed"}));

    std::string changed = text;
    changed.replace(changed.find("channel=\"0\""), 0, "max=\"0.5\" ");
    ASSERT_TRUE(manager.SetCurrentMIDIConfigFromXml(changed));
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).modified);
    EXPECT_FALSE(manager.GetCurrentMIDIConfig(false).factory);
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).ccAssignments.at(2).max, 64);

    EXPECT_FALSE(manager.SetCurrentMIDIConfigFromXml("<rootnode/>"));
    EXPECT_ANY_THROW(manager.SetCurrentMIDIConfigFromXml("<rootnode><midiconfig"));
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).ccAssignments.at(2).max, 64);
}

TEST_F(MidiConfigManagerTest, SaveConfigToFileReportsWhetherItExisted)
{
    ScratchFolder folder("savefile");
    const std::string path = folder.Path("user.xml");
    const auto config = MakeConfig("Mine", false, {{2, 0, 2}});
    EXPECT_FALSE(manager.SaveMIDIConfigToFile(config, path, false));
    EXPECT_TRUE(manager.SaveMIDIConfigToFile(config, path, false));
    BasicMidiAssignmentManager other;
    EXPECT_TRUE(other.LoadMIDIConfigs(path, false));
    EXPECT_TRUE(other.HasMIDIConfig({"Mine", false}));
}

TEST_F(MidiConfigManagerTest, UserFilesLiveInTheUserDataFolderAndOneThatDoesNotReadIsSetAside)
{
    ScratchFolder folder("userdata");
    UserDataScope userData(folder.Path("data"));
    Resources::GetInstance()->SetResourcesFolder(folder.Path("Resources"));
    const std::string user = folder.Path("data") + "/Korvane/MIDI/plugin.prefmidi.xml";
    EXPECT_EQ(MidiConfigManager::GetUserMIDIConfigFilePath(), user);
    EXPECT_EQ(MidiConfigManager::GetUserMIDILayoutFilePath(), folder.Path("data") + "/Korvane/MIDI/controllers.prefmidi.xml");

    // A manager that has not read the user's files back never writes over them.
    folder.Write("data/Korvane/MIDI/plugin.prefmidi.xml", "<not xml");
    EXPECT_TRUE(manager.SaveAllMIDIConfigs());
    EXPECT_EQ(ReadText(user), "<not xml");

    LogCapture log({"midi", "description"});
    EXPECT_FALSE(manager.LoadMIDIConfigFiles(false));
    EXPECT_EQ(log.Count("does not read: it is kept as " + user + ".unreadable"), 1);
    EXPECT_EQ(ReadText(user + ".unreadable"), "<not xml");

    Add(MakeConfig("Mine", false, {{74, 0, 5}}));
    EXPECT_TRUE(manager.SaveAllMIDIConfigs());
    BasicMidiAssignmentManager next;
    EXPECT_TRUE(next.LoadMIDIConfigFiles(false));
    ASSERT_TRUE(next.HasMIDIConfig({"Mine", false}));
    EXPECT_EQ(next.GetMIDIConfig({"Mine", false}).ccAssignments.at(MidiAssignmentConfig::CCKey(74, 0)).paramId, 5);

    // A second unreadable file leaves the first one set aside as it was.
    folder.Write("data/Korvane/MIDI/plugin.prefmidi.xml", "second");
    BasicMidiAssignmentManager third;
    EXPECT_FALSE(third.LoadMIDIConfigFiles(false));
    EXPECT_EQ(ReadText(user + ".unreadable"), "<not xml");
    EXPECT_EQ(ReadText(user + ".unreadable.1"), "second");
}

TEST_F(MidiConfigManagerTest, UserLayoutEditsComeBackThroughTheUserLayoutsFileAlone)
{
    ScratchFolder folder("userlayouts");
    UserDataScope userData(folder.Path("data"));
    auto layout = MakeConfig("Clavix", true, {{3, 0, -1}});
    layout.ccAssignments.at(3).editable = true;
    Add(layout, true);
    EXPECT_TRUE(manager.LoadUserMIDILayouts({})) << "no user file yet";
    manager.SelectMIDILayout("Clavix");
    manager.SetMIDICCAssigned(30, 3, 0, true, false);
    EXPECT_TRUE(manager.SaveAllMIDIConfigs());
    EXPECT_FALSE(std::filesystem::exists(MidiConfigManager::GetUserMIDIConfigFilePath()))
        << "the configurations were never read back, so their file is not written";

    BasicMidiAssignmentManager next;
    next.AddMIDIConfig({"Clavix", true}, layout, true);
    EXPECT_TRUE(next.LoadUserMIDILayouts({}));
    EXPECT_EQ(next.FindMIDIConfig({"Clavix", true}, next.GetLayoutList()).ccAssignments.at(3).paramId, 30);
}

namespace
{
using Korvane::JuceKorvaneLib::Tests::CCLookup;

CCLookup MessageAnswer(const IMidiAssignmentManager& m, int32_t controller, int32_t channel)
{
    return Korvane::JuceKorvaneLib::Tests::LookUp(m, controller, channel, false);
}

CCLookup AudioAnswer(const IMidiAssignmentManager& m, int32_t controller, int32_t channel)
{
    return Korvane::JuceKorvaneLib::Tests::LookUpPublished(m, controller, channel);
}
} // namespace

// After each change of the current configuration, the audio side's lookup answers what the
// message side's does, for every controller; each change moves the answers of the slots it names
// (a layout change none), so a change that publishes nothing fails here.
TEST_F(MidiConfigManagerTest, EveryChangeOfTheCurrentConfigurationReachesTheAudioSideLookup)
{
    ScratchFolder folder("published");
    auto a = MakeConfig("A", false, {{74, 0, 10}, {7, 2, 11}, {30, 5, 13}, {129, 15, -0x7FFFFF00}});
    a.ccAssignments.at(MidiAssignmentConfig::CCKey(74, 0)).min = 32;
    a.ccAssignments.at(MidiAssignmentConfig::CCKey(74, 0)).max = 96;
    a.ccAssignments.at(MidiAssignmentConfig::CCKey(7, 2)).isRelative = 1;
    a.ccAssignments.at(MidiAssignmentConfig::CCKey(7, 2)).takeover = kTakeoverHook;
    Add(a);
    Add(MakeConfig("Empty", true, {}));
    Add(MakeConfig("Keys", true, {{30, 5, 99}}), true);
    BasicMidiAssignmentManager other;
    other.AddMIDIConfig({"Restored", false}, MakeConfig("Restored", false, {{74, 0, 20}, {3, 1, 21}}), false);
    other.SelectMIDIConfig({"Restored", false});
    const std::string stateText = other.GetCurrentMIDIConfigXml();
    const std::string userFile = folder.Write(
        "user.xml", RootDocument("<defaultmidiconfig deprecated=\"1\" name=\"C\" factory=\"false\"/>"
                                 "<midiconfig name=\"C\" factory=\"0\"><assignment controller=\"74\" channel=\"0\" "
                                 "paramid=\"40\" takeover=\"scale\"/></midiconfig>"));

    using Slots = std::vector<std::pair<int32_t, int32_t>>;
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        Slots slots;
        bool movesThem;
    };
    const std::vector<Change> changes {
        {"select another configuration", [&] { manager.SelectMIDIConfig({"A", false}); },
         {{74, 0}, {7, 2}, {30, 5}, {129, 15}}, true},
        {"learn", [&] { manager.SetMIDICCAssigned(12, 20, 0, false, true); }, {{20, 0}}, true},
        {"learn the parameter on another controller", [&] { manager.SetMIDICCAssigned(12, 21, 0, false, true); },
         {{20, 0}, {21, 0}}, true},
        {"take the parameter away", [&] { manager.SetMIDICCAssigned(12, -1, -1, false, true); }, {{21, 0}}, true},
        {"unassign a slot", [&] { manager.UnassignMIDICC(74, 0, false); }, {{74, 0}}, true},
        {"range", [&] { manager.SetCCRange(7, 2, false, 0.25f, 0.75f); }, {{7, 2}}, true},
        {"relative", [&] { manager.SetCCRelative(false, 7, 2, false); }, {{7, 2}}, true},
        {"takeover of a controller", [&] { manager.SetTakeoverOnAllChannels(kTakeoverScale, 7); }, {{7, 2}}, true},
        {"global takeover", [&] { manager.SetGlobalTakeoverMode(kTakeoverHook); }, {{30, 5}}, true},
        {"layout changes",
         [&] {
             manager.SelectMIDILayout("Keys");
             manager.SetMIDICCAssigned(98, 31, 5, true, true);
             manager.SetCCRange(30, 5, true, 0.5f, 1.0f);
         },
         {{30, 5}, {31, 5}}, false},
        {"state text", [&] { ASSERT_TRUE(manager.SetCurrentMIDIConfigFromXml(stateText)); },
         {{74, 0}, {3, 1}, {30, 5}}, true},
        {"file load", [&] { ASSERT_TRUE(manager.LoadMIDIConfigs(userFile, false)); }, {{74, 0}, {3, 1}}, true},
        {"delete the current configuration", [&] { manager.DeleteMIDIConfig({"C", false}); }, {{74, 0}}, true},
    };
    for (const Change& change : changes)
    {
        std::vector<CCLookup> before;
        for (const auto& [controller, channel] : change.slots)
            before.push_back(MessageAnswer(manager, controller, channel));
        change.apply();
        for (std::size_t i = 0; i < change.slots.size(); ++i)
        {
            const auto [controller, channel] = change.slots[i];
            if (change.movesThem)
                EXPECT_NE(MessageAnswer(manager, controller, channel), before[i])
                    << change.what << ": CC " << controller << " channel " << channel;
            else
                EXPECT_EQ(MessageAnswer(manager, controller, channel), before[i])
                    << change.what << ": CC " << controller << " channel " << channel;
        }
        int32_t differing = 0;
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int32_t controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; ++controller)
                if (AudioAnswer(manager, controller, channel) != MessageAnswer(manager, controller, channel)
                    && differing++ == 0)
                    ADD_FAILURE() << change.what << ": CC " << controller << " channel " << channel << " reads "
                                  << AudioAnswer(manager, controller, channel) << " on the audio side, "
                                  << MessageAnswer(manager, controller, channel) << " on the message side";
        EXPECT_EQ(differing, 0) << change.what;
    }
    EXPECT_EQ(AudioAnswer(manager, 130, 0), (CCLookup {-1, 0.0f, 1.0f, false, kTakeoverNone}))
        << "outside the table: nothing";
}

// Lookups on one thread while another learns and takes assignments away: each lookup reads one
// whole answer that the configuration held, never parts of two.
TEST_F(MidiConfigManagerTest, AudioSideLookupsDuringLearnReadWholeAnswers)
{
    Add(MakeConfig("A", false, {}));
    manager.SelectMIDIConfig({"A", false});
    const float low = 32.0f / 127.0f;
    const float high = 96.0f / 127.0f;
    // Every answer the slot passes through, in the order the rounds below make them.
    const std::vector<CCLookup> held {{-1, 0.0f, 1.0f, false, kTakeoverNone}, {10, 0.0f, 1.0f, false, kTakeoverNone},
                                      {11, 0.0f, 1.0f, false, kTakeoverNone}, {11, low, high, false, kTakeoverNone},
                                      {11, low, high, true, kTakeoverNone},   {11, low, high, true, kTakeoverHook}};
    std::atomic<bool> done {false};
    std::atomic<int32_t> torn {0};
    std::atomic<int64_t> lookups {0};
    QnxTest::JoinedThread audio(
        [&] {
            while (!done.load(std::memory_order_acquire))
            {
                const CCLookup seen = AudioAnswer(manager, 74, 0);
                if (std::find(held.begin(), held.end(), seen) == held.end())
                    torn.fetch_add(1, std::memory_order_relaxed);
                lookups.fetch_add(1, std::memory_order_relaxed);
            }
        },
        [&] { done.store(true, std::memory_order_release); });
    // The rounds go on until the lookup thread has read during them as often as there were
    // rounds, whenever the system lets it run, within a bound.
    constexpr int64_t kRounds = 500;
    const int64_t before = lookups.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int64_t rounds = 0;
    while ((rounds < kRounds || lookups.load() - before < kRounds) && std::chrono::steady_clock::now() < deadline)
    {
        manager.SetMIDICCAssigned(10, 74, 0, false, true);
        manager.SetMIDICCAssigned(11, 74, 0, false, true);
        manager.SetCCRange(74, 0, false, low, high);
        manager.SetCCRelative(true, 74, 0, false);
        manager.SetTakeoverOnAllChannels(kTakeoverHook, 74);
        manager.UnassignMIDICC(74, 0, false);
        ++rounds;
    }
    const int64_t during = lookups.load() - before;
    audio.Join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(during, kRounds) << "the lookups made during " << rounds << " rounds of 30 s at most";
}
