// The synthesizer controller and its GUI: the product's builder and the memory view's components,
// the firmware updater holding the instance state, the fullscreen matrix closed by MIDI
// assignment, the chosen skin, and the standalone host asked once for the synthesizer's port.

#include "SynthControllerFixture.h"
#include "SynthLogCapture.h"

#include "controller/QuartonyxOutputMidiManager.h"
#include "firmware/FirmwareUpdaterComponent.h"
#include "gui/QtnxDestChooser.h"
#include "gui/QuartonyxUIBuilder.h"
#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "widgets/sliders/ISlider.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "GUI/JucedViewComp.h"
#include "GUI/StandaloneHostNotifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using SynthTest::SynthControllerTest;
using Utils::InstanceState;
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kMemoryViewLayout = R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <zoomablecomponent title="Hardware Presets Zoomable" attached_comp="Hardware Presets" x="0" y="0" w="200" h="200">
      <hardware_presets_list title="Hardware Presets" x="0" y="0" w="200" h="200" bg-color-odd="#202020" bg-color-even="#303030"/>
    </zoomablecomponent>
    <modal_progress_bar title="Transfer Progress" x="0" y="200" w="200" h="40">
      <smartcomponent title="Transfer Progress Message" x="0" y="0" w="200" h="20"/>
      <progressbar title="Transfer Progress Bar" x="0" y="24" w="200" h="8"/>
    </modal_progress_bar>
    <firmware_updater title="FirmwareUpdater" x="200" y="0" w="100" h="100">
      <smartcomponent title="FW Update Percentage" x="0" y="0" w="20" h="10"/>
      <progressbar title="FW Update Progress Bar" x="0" y="20" w="100" h="8"/>
    </firmware_updater>
    <smartcomponent title="Matrix Toogle Fullscreen Close" x="300" y="0" w="20" h="20"/>
  </components>
</rootnode>)";

/// Counts the mouse-downs a component receives.
class MouseDownCounter : public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

/// The standalone host's receiver: every message with its text data.
class RecordingHost : public WrapperLib::IStandaloneHostReceiver
{
public:
    void ReceiveMessage(int32_t id, const void* data) override
    {
        messages.emplace_back(id, id == QuartonyxController::kSelectMidiDeviceMessage && data != nullptr
                                      ? std::string(static_cast<const char*>(data))
                                      : std::string());
    }
    std::vector<std::pair<int32_t, std::string>> messages;
};

class SynthGuiTest : public SynthControllerTest
{
protected:
    void SetUp() override
    {
        SynthControllerTest::SetUp();
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        WriteFile("Quartonyx Connect_gui.xml", kMemoryViewLayout);
    }
    void WriteFile(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((mFolder / relative).parent_path());
        std::ofstream(mFolder / relative) << text;
    }
    /// Builds the GUI of the controller on the message thread.
    void Build(QuartonyxController* c)
    {
        bool built = false;
        OnMessageThread([&] { built = c->LoadGui(false); });
        ASSERT_TRUE(built) << c->GetGuiState().GuiError();
    }
    template <typename T>
    T* Find(QuartonyxController* c, const std::string& name)
    {
        return dynamic_cast<T*>(c->GetViewComp()->GetChildComponent(name, true));
    }
};
} // namespace

TEST_F(SynthGuiTest, TheProductBuilderHandsTheMemoryViewItsListAndBarAfterEveryBuild)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxHardwareController* memory = a->GetQuartonyxBrowser()->GetHardwareController();
    for (int build = 0; build < 2; ++build)
    {
        Build(a);
        OnMessageThread([&] {
            EXPECT_NE(dynamic_cast<QuartonyxUIBuilder*>(&a->GetSlotUIBuilder(0)), nullptr);
            auto* list = Find<QuartonyxHardwareComponentList>(a, "Hardware Presets");
            auto* bar = Find<ModalProgressBar>(a, "Transfer Progress");
            ASSERT_NE(list, nullptr);
            ASSERT_NE(bar, nullptr);
            // A rebuild gives the new components: the old ones are gone with their GUI.
            EXPECT_EQ(memory->GetHardwareList(), list) << "build " << build;
            EXPECT_EQ(memory->GetProgressBar(), bar) << "build " << build;
            // The list's signals are named signals of the component, so the layout reaches them.
            int page = -1;
            JuceKorvaneLib::DeclarativeUI::SignalInfo info;
            ASSERT_TRUE(list->GetSignal("SwitchPage", info));
            list->GetSignal("SwitchPage")->connect([&page](int p) { page = p; });
            list->Emit("SwitchPage", 3);
            EXPECT_EQ(page, 3);
        });
    }
}

namespace
{
/// The last instance state a controller told.
class StateProbe : public Utils::IInstanceStateListener
{
public:
    void InstanceStateChanged(InstanceState state) override { last = static_cast<int>(state); }
    std::atomic<int> last {-1};
};
} // namespace

TEST_F(SynthGuiTest, TheMemoryLibrarianFollowsTheInstanceStateOnlyWhileItsViewIsBuilt)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxHardwareController* memory = a->GetQuartonyxBrowser()->GetHardwareController();
    StateProbe probe;
    OnMessageThread([&] { a->AddInstanceStateListener(&probe); });
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return probe.last == static_cast<int>(InstanceState::ActiveDisconnected); }, 3000));
    EXPECT_EQ(memory->GetInstanceState(), InstanceState::Inactive) << "no memory view: the librarian is not told";

    // The built view's list names the librarian, which the state applied again finds.
    Build(a);
    std::vector<int> panel;
    boost::signals2::scoped_connection connection;
    OnMessageThread([&] {
        auto* list = Find<QuartonyxHardwareComponentList>(a, "Hardware Presets");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetPlaylistController(), memory);
        connection = list->GetSignal("send-to-right-panel")->connect([&panel](int shown) { panel.push_back(shown); });
    });
    EXPECT_TRUE(WaitFor([&] { return memory->GetInstanceState() == InstanceState::ActiveDisconnected; }, 3000));
    OnMessageThread([&] { EXPECT_EQ(panel, std::vector<int> {0}) << "not connected: the send panel hides"; });
}

TEST_F(SynthGuiTest, ARunningFirmwareUpdateHoldsTheInstanceState)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    Build(a);
    FirmwareUpdaterController* updater = nullptr;
    OnMessageThread([&] {
        auto* component = Find<FirmwareUpdaterComponent>(a, "FirmwareUpdater");
        ASSERT_NE(component, nullptr);
        updater = component->GetController();
    });
    ASSERT_NE(updater, nullptr);

    updater->SetUpdateState(2);
    SynthLogCapture log;
    Set(a, "Activate Instance", 1.0f, 11);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive) << "no switch while the update runs";
    // Another look while the update runs (the retry timer's, or the registry's again, whichever
    // comes first on a loaded machine): still held, and the line is logged once per update.
    OnMessageThread([&] { a->SetInstanceState(InstanceState::ActiveDisconnected); });
    EXPECT_EQ(a->GetInstanceState(), InstanceState::Inactive);
    EXPECT_EQ(log.Count("Update firmware running, instance state will not be switch."), 1);

    updater->SetUpdateState(FirmwareUpdaterController::kIdle);
    EXPECT_TRUE(WaitFor([&] { return a->GetInstanceState() == InstanceState::ActiveDisconnected; }, 30000))
        << "the state held back is switched to once the update is over";
    Set(a, "Activate Instance", 1.0f, 12);
    EXPECT_EQ(a->GetInstanceState(), InstanceState::ActiveDisconnected);
    // The updater follows the state like the other listeners, once the start-up timer has run.
    EXPECT_TRUE(WaitFor([&] { return updater->GetInstanceState() == InstanceState::ActiveDisconnected; }, 30000));
    EXPECT_EQ(log.Count("Update firmware running, instance state will not be switch."), 1);
    EXPECT_EQ(log.Count("Cannot get FirmwareUpdater comopnent"), 0);
    EXPECT_EQ(log.Count("Cannot get Hardware Presets comopnent"), 0);
}

TEST_F(SynthGuiTest, MidiAssignmentClosesTheShownFullscreenMatrix)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(Id(a, "MIDI Assign"), WrapperLib::kNoParamId);
    Build(a);
    MouseDownCounter counter;
    SmartComponent* close = nullptr;
    OnMessageThread([&] {
        close = a->GetViewComp()->GetChildComponent("Matrix Toogle Fullscreen Close", true);
        ASSERT_NE(close, nullptr);
        close->AddListener(&counter);
    });
    ASSERT_NE(close, nullptr);

    Set(a, "MIDI Assign", 1.0f, 11);
    EXPECT_EQ(counter.downs, 1) << "assignment switched on: the close button is clicked";
    Set(a, "MIDI Assign", 0.0f, 11);
    EXPECT_EQ(counter.downs, 1) << "switched off: nothing";
    OnMessageThread([&] { close->setVisible(false); });
    Set(a, "MIDI Assign", 1.0f, 11);
    EXPECT_EQ(counter.downs, 1) << "a hidden matrix is not open";
    OnMessageThread([&] { close->RemoveListener(&counter); });
}

TEST_F(SynthGuiTest, TheBuilderReadsTheSkinThatThePreferencesHold)
{
    WriteFile("gui_xml/skins/qx6.xml", "<rootnode><skin/></rootnode>");
    WriteFile("gui_xml/skins/qx12.xml", "<rootnode><skin/></rootnode>");
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);

    // No skin chosen: the model's skin, and the builder uses it.
    Build(a);
    std::string skin;
    OnMessageThread([&] { skin = a->GetSlotUIBuilder(0).GetShared().mCurrentSkin; });
    EXPECT_EQ(skin, "qx6");

    // The user's choice, kept in the preferences, is what the next build uses.
    OnMessageThread([&] { a->GetSlotPreferences(0).SetString(QuartonyxController::kSkinPreference, "qx12"); });
    Build(a);
    OnMessageThread([&] { skin = a->GetSlotUIBuilder(0).GetShared().mCurrentSkin; });
    EXPECT_EQ(skin, "qx12");

    // A skin changed in the GUI lands in the preferences.
    OnMessageThread([&] {
        a->GetSlotUIBuilder(0).ChangeSkin("qx6", false);
        ASSERT_TRUE(a->GetSlotPreferences(0).GetString(QuartonyxController::kSkinPreference, skin));
    });
    EXPECT_EQ(skin, "qx6");
}

TEST_F(SynthControllerTest, ThePresetManagerKeepsTheGuiTextsInEachSlotsPreferences)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    OnMessageThread([&] {
        JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
        std::string text;
        EXPECT_FALSE(presets->GetGuiValue("__SKIN__", text, 0));
        presets->SetGuiValue("__SKIN__", "qx12", true, 1);
        EXPECT_FALSE(presets->GetGuiValue("__SKIN__", text, 0)) << "another slot";
        ASSERT_TRUE(presets->GetGuiValue("__SKIN__", text, 1));
        EXPECT_EQ(text, "qx12");
        ASSERT_TRUE(a->GetSlotPreferences(1).GetString("__SKIN__", text));
        EXPECT_EQ(text, "qx12");
        // Slots that do not exist keep and find nothing.
        for (const int slot : {-1, 4, 1000})
        {
            presets->SetGuiValue("__SKIN__", "x", true, slot);
            EXPECT_FALSE(presets->GetGuiValue("__SKIN__", text, slot)) << slot;
        }
    });
}

TEST_F(SynthControllerTest, TheStandaloneHostIsAskedForTheSynthesizersPortOnlyTheFirstTime)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    const auto selections = [](const RecordingHost& host) {
        int count = 0;
        for (const auto& [id, text] : host.messages)
            if (id == QuartonyxController::kSelectMidiDeviceMessage)
            {
                EXPECT_EQ(text, "Quartonyx MIDI");
                ++count;
            }
        return count;
    };
    OnMessageThread([&] {
        a->SetListener(nullptr);
        float forced = 0.0f;
        EXPECT_FALSE(a->GetSlotPreferences(0).GetGuiValue(QuartonyxController::kMidiDeviceForcedPreference, forced))
            << "no host, nothing asked, nothing recorded";

        RecordingHost first;
        a->SetListener(&first);
        EXPECT_EQ(selections(first), 1);
        ASSERT_TRUE(a->GetSlotPreferences(0).GetGuiValue(QuartonyxController::kMidiDeviceForcedPreference, forced));
        EXPECT_EQ(forced, 1.0f);
        a->ClearListener();

        // Later starts leave the user's own choice of device alone.
        RecordingHost second;
        a->SetListener(&second);
        EXPECT_EQ(selections(second), 0);
        a->ClearListener();
    });
}

TEST_F(SynthControllerTest, InitialiseMakesThePresetDemoPlayerAndTheProcessingSetUpKeepsIt)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    const auto* player = a->GetAudioOutput().GetPreviewPlayer();
    EXPECT_NE(player, nullptr);
    Steinberg::Vst::ProcessSetup setup {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.0};
    OnMessageThread([&] { EXPECT_EQ(a->setupProcessing(setup), Steinberg::kResultOk); });
    EXPECT_EQ(a->GetAudioOutput().GetPreviewPlayer(), player);
}

TEST_F(SynthGuiTest, TheProductBuilderKnowsItsElementsByTheirOwnNamesAndDragsSlidersIntoTheSynthesizer)
{
    WriteFile("Quartonyx Connect_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <zoomablecomponent title="Hardware Presets Zoomable" attached_comp="Hardware Presets" x="0" y="0" w="200" h="200">
      <quartonyx-hardware-component title="Hardware Presets" x="0" y="0" w="200" h="200" bg-color-odd="#202020" bg-color-even="#303030"/>
    </zoomablecomponent>
    <modalprogressbar title="Transfer Progress" x="0" y="200" w="200" h="40">
      <smartcomponent title="Transfer Progress Message" x="0" y="0" w="200" h="20"/>
      <progressbar title="Transfer Progress Bar" x="0" y="24" w="200" h="8"/>
    </modalprogressbar>
    <firmware-updater title="FirmwareUpdater" x="200" y="0" w="100" h="100">
      <smartcomponent title="FW Update Percentage" x="0" y="0" w="20" h="10"/>
      <progressbar title="FW Update Progress Bar" x="0" y="20" w="100" h="8"/>
    </firmware-updater>
    <softknob title="Pw" param="Vco1_Pw" unbounded-drag="0" x="300" y="100" w="60" h="60"/>
    <slider view="textslider" title="Pw Text" param="Vco1_Pw" x="300" y="200" w="60" h="20"/>
  </components>
</rootnode>)");
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    Build(a);
    Set(a, "Vco1_Pw", 0.5f, 11);
    OnMessageThread([&] {
        EXPECT_NE(Find<QuartonyxHardwareComponentList>(a, "Hardware Presets"), nullptr);
        EXPECT_NE(Find<ModalProgressBar>(a, "Transfer Progress"), nullptr);
        EXPECT_NE(Find<FirmwareUpdaterComponent>(a, "FirmwareUpdater"), nullptr);
        auto* knob = Find<JuceKorvaneLib::ISlider>(a, "Pw");
        ASSERT_NE(knob, nullptr);
        EXPECT_NE(Find<JuceKorvaneLib::ISlider>(a, "Pw Text"), nullptr);
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> centre(30.0f, 30.0f);
        const auto time = juce::Time::getCurrentTime();
        const auto event = [&](juce::Point<float> at, bool dragged) {
            return juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob,
                                    knob, time, centre, time, 1, dragged);
        };
        knob->mouseDown(event(centre, false));
        knob->mouseDrag(event(centre + juce::Point<float>(0.0f, -25.0f), true));
        knob->mouseUp(event(centre + juce::Point<float>(0.0f, -25.0f), true));
    });
    EXPECT_NEAR(Value(a, "Vco1_Pw"), 0.6f, 1e-3f) << "25 px at the default sensitivity";
}

// The level-per-choice selectors are the product builder's own elements: a list that does not
// fit its selector is refused by the selector itself, not as an unknown element.
TEST_F(SynthGuiTest, TheProductBuilderMakesTheLevelSelectorsOfItsElements)
{
    const struct
    {
        const char* element;
        const char* attributes;
        const char* error;
    } cases[] = {
        {"lfowaveformselector", R"(prev-button="P" next-button="N")", "DiscreteContinousParamWidget Sel must have 8 parameters"},
        {"lforetrigselector", R"(button="B")", "DiscreteContinousParamWidget Sel must have 11 parameters"},
    };
    for (const auto& c : cases)
    {
        WriteFile("Quartonyx Connect_gui.xml", std::string(R"(<rootnode><components x="0" y="0" w="400" h="300"><)") + c.element
                                                   + R"( title="Sel" param="Lfo3_Retrig" display-name="Retrigger" )" + c.attributes
                                                   + R"( x="0" y="0" w="60" h="20"/></components></rootnode>)");
        QuartonyxController* a = Open();
        ASSERT_NE(a, nullptr);
        bool built = true;
        OnMessageThread([&] { built = a->LoadGui(false); });
        EXPECT_FALSE(built) << c.element;
        EXPECT_NE(a->GetGuiState().GuiError().find(c.error), std::string::npos) << a->GetGuiState().GuiError();
    }
}

// The destination choosers' catalogue on the product: parameter names, display names and the
// NRPN numbers of the synthesizer's MIDI layout, both ways.
TEST_F(SynthControllerTest, TheDestinationCatalogueFindsTheSynthesizersParametersAndNrpnNumbers)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ControllerDestinationCatalogue catalogue(*c, c->GetMidiAssignmentManager(), c->GetOutputMidiManager());
        const uint32_t pw = catalogue.FindParamId("Vco1_Pw_A");
        ASSERT_NE(pw, IDestinationCatalogue::kNone);
        EXPECT_EQ(catalogue.GetParamName(pw), "Vco1_Pw_A");
        EXPECT_FALSE(catalogue.GetDisplayName(pw).empty());
        EXPECT_EQ(catalogue.GetNrpnNumber(pw), 3);
        EXPECT_EQ(catalogue.GetParamAtNrpn(3), pw);
        const uint32_t amount = catalogue.FindParamId("Matrix_ConnectionAmt_0_A");
        ASSERT_NE(amount, IDestinationCatalogue::kNone);
        EXPECT_EQ(catalogue.GetParamAtNrpn(86), amount);
        EXPECT_EQ(catalogue.FindParamId("No_Such_Parameter"), IDestinationCatalogue::kNone);
        EXPECT_EQ(catalogue.FindParamId(""), IDestinationCatalogue::kNone);
        EXPECT_EQ(catalogue.GetParamAtNrpn(16384), IDestinationCatalogue::kNone);
        EXPECT_EQ(catalogue.GetParamAtNrpn(-1), IDestinationCatalogue::kNone);
    });
}
