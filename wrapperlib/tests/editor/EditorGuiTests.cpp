// The main GUI built from the product's layout through the controller's UI builder: widgets bound
// to the controller's parameters, edits as host gestures, host changes moving the widgets, the
// error screen of a broken layout, and the root's signals and slots.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedGuiParamController.h"
#include "Params/ParamDescriptor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "dialogs/MessagePopup.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/buttons/Button.h"
#include "widgets/sliders/plain/Knob.h"
#include "widgets/tooltips/MessageManager.h"
#include "DeclarativeUI/AFont.h"
#include "images/KorvaneImageManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include "DeclarativeUI/SignalConnector.h"
#include <CLog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::JuceKorvaneLib::Knob;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using Korvane::WrapperLib::JucedUIBuilder;
using Korvane::WrapperLib::JucedViewComp;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class EditorGuiTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        CopyProductGui();
    }
    /// Replaces the layout by another text (before Open).
    void WriteLayout(const std::string& text)
    {
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << text;
    }
    static Knob* FindKnob(JucedViewComp* root, const std::string& name)
    {
        return dynamic_cast<Knob*>(root->GetChildComponent(name, true));
    }
    /// The root drawn into an image (software rendering).
    static juce::Image Snapshot(juce::Component& c)
    {
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    }
    static bool Near(juce::Colour a, juce::Colour b, int tolerance = 10)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
            && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
    /// Share of the pixels of an area near a colour.
    static double Share(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int hits = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                hits += Near(image.getPixelAt(x, y), colour) ? 1 : 0;
        return static_cast<double>(hits) / std::max(1, area.getWidth() * area.getHeight());
    }
};
} // namespace

TEST_F(EditorGuiTest, TheKnobPanelBuildsItsSectionsWithKnobsBoundToTheParameters)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    bool built = false;
    OnMessageThread([&] { built = c->LoadGui(false); });
    ASSERT_TRUE(built) << c->GetGuiState().GuiError();
    EXPECT_TRUE(c->GetGuiState().GuiError().empty());
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getWidth(), 1272);
        EXPECT_EQ(root->getHeight(), 854);
        for (const char* section : {"Oscillators Section", "Mixer Section", "Steiner Filter Section",
                                    "Ladder Filter Section", "Envelopes Section", "LFOs Section", "Effects Section",
                                    "Morph Section", "Matrix Section"})
        {
            auto* component = root->GetChildComponent(section, true);
            ASSERT_NE(component, nullptr) << section;
            EXPECT_TRUE(component->isVisible()) << section;
            EXPECT_EQ(component->getWidth(), 300) << section;
        }
        Knob* cutoff = FindKnob(root, "Steiner_Cutoff");
        ASSERT_NE(cutoff, nullptr);
        EXPECT_EQ(cutoff->GetParamId(), Id("Steiner_Cutoff"));
        EXPECT_TRUE(cutoff->isShowing() || !root->isShowing());
        // Hidden at build time: the about panel and the message popup.
        auto* about = root->GetChildComponent("AboutPanel", true);
        ASSERT_NE(about, nullptr);
        EXPECT_NE(dynamic_cast<Korvane::JuceKorvaneLib::AboutPanel*>(about), nullptr);
        EXPECT_FALSE(about->isVisible());
        EXPECT_FALSE(root->GetChildComponent("MessagePopup", true)->isVisible());
        EXPECT_EQ(c->GetSlotUIBuilder(0).GetRootComponent(), root);
    });
    EXPECT_THROW(c->GetSlotUIBuilder(1), std::runtime_error);
}

TEST_F(EditorGuiTest, ThePanelDrawsSectionsAndKnobsNotBlocks)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        const juce::Image image = Snapshot(*root);
        const juce::Colour panel(0xFF1B1D22), section(0xFF262A31), cell(0xFF2D323B), accent(0xFFE8A33D);
        // The panel between the sections, a section's background, a knob's cell.
        EXPECT_GT(Share(image, {0, 300, 8, 10}, panel), 0.9);
        auto* osc = root->GetChildComponent("Oscillators Section", true);
        const auto oscArea = osc->getBounds();
        EXPECT_GT(Share(image, {oscArea.getX() + 10, oscArea.getBottom() - 6, 250, 3}, section), 0.9);
        // A knob: its cell's corners keep the cell colour, its arc is there but does not fill it.
        Knob* knob = FindKnob(root, "Vco1_Coarse");
        ASSERT_NE(knob, nullptr);
        const auto area = root->getLocalArea(knob, knob->getLocalBounds());
        EXPECT_GT(Share(image, {area.getX() + 2, area.getY() + 2, 4, 4}, cell), 0.9);
        const double accentShare = Share(image, area, accent);
        EXPECT_GT(accentShare, 0.01) << "the value arc is drawn";
        EXPECT_LT(accentShare, 0.3) << "a knob is not a block of accent colour";
        // The header's text is drawn.
        EXPECT_GT(Share(image, {16, 8, 200, 24}, accent), 0.02);
    });
}

TEST_F(EditorGuiTest, AKnobDragIsOneHostGestureAndHostChangesMoveTheKnob)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const uint32_t id = Id("Steiner_Resonance");
    Knob* knob = nullptr;
    OnMessageThread([&] {
        knob = FindKnob(c->GetViewComp(), "Steiner_Resonance");
        ASSERT_NE(knob, nullptr);
    });
    ASSERT_NE(knob, nullptr);
    const float before = static_cast<float>(c->getParamNormalized(id));
    OnMessageThread([&] {
        auto* controller = knob->GetParamControllerAt(0);
        controller->BeginEdit();
        controller->SetValue(false, 0.6f);
        controller->SetValue(false, 0.7f);
        controller->EndEdit();
    });
    Drain();
    EXPECT_NEAR(c->getParamNormalized(id), 0.7, 1e-6);
    EXPECT_NE(before, 0.7f);
    const std::string suffix = " " + std::to_string(id);
    std::vector<std::string> edits;
    for (const std::string& call : handler.mCalls)
        if (call.size() > suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
            edits.push_back(call.substr(0, call.size() - suffix.size()));
    EXPECT_EQ(edits, (std::vector<std::string> {"begin", "perform", "perform", "end"}))
        << "one gesture for the whole drag";
    EXPECT_NEAR(handler.mLastValue, 0.7, 1e-6);

    // The host's automation moves the knob.
    OnMessageThread([&] { c->setParamNormalized(id, 0.25); });
    Drain();
    OnMessageThread([&] { EXPECT_NEAR(knob->GetShownValue(), 0.25f, 1e-6f); });
    handlerSet.Reset();
}

TEST_F(EditorGuiTest, ABrokenLayoutShowsTheErrorScreenAndTheViewStillOpens)
{
    WriteLayout("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">"
                "<knob title=\"K\" param=\"NoSuchParameter\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/></components></rootnode>");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(c->GetGuiState().GuiError().find("Vst Parameter (name:NoSuchParameter,idx:-1) not defined for component K"),
              std::string::npos)
        << c->GetGuiState().GuiError();
    OnMessageThread([&] {
        auto* baseView = c->GetPlugView();
        EXPECT_FALSE(baseView->IsGuiLoaded());
        baseView->setSize(400, 300);
        const juce::Image image = Snapshot(*baseView);
        // The error box: black inside, white text.
        EXPECT_GT(Share(image, {110, 205, 180, 15}, juce::Colours::black), 0.9);
        EXPECT_GT(Share(image, {100, 75, 200, 90}, juce::Colours::white), 0.005);
    });
    view->release();
}

TEST_F(EditorGuiTest, TheRootOffersItsNamedSignalsAndSlots)
{
    /// Records the automatic mapping's loads of the current slot.
    struct AutomapRecorder : Korvane::WrapperLib::ParamMappingMgr
    {
        std::vector<std::string> loads;
        void LoadCurrentSlot(int32_t origin, bool withMappings, bool withMacros, uint32_t slot,
                             std::optional<uint64_t>) override
        {
            loads.push_back(std::to_string(origin) + (withMappings ? " 1" : " 0") + (withMacros ? " 1" : " 0") + " "
                            + std::to_string(slot));
        }
    };
    AutomapRecorder* mapping = nullptr;
    TestController* c = Open([&](TestController& controller) {
        auto owned = std::make_unique<AutomapRecorder>();
        mapping = owned.get();
        controller.SetParamMappingMgr(std::move(owned));
    });
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { c->LoadGui(false); });
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        for (const char* signal : {"CurrentGuiVariation", "CurrentGuiBuildInvalid", "CurrentSlotEdited", "SlotLoaded",
                                   "KeyPressedEchap", "SetAudioSettingsEnabled", "GuiLoaded", "CanOptimizeSize",
                                   "BaseViewLoaded", "UpOrDownArrowKeyPressed", "LeftOrRightArrowKeyPressed"})
            EXPECT_TRUE(root->HasSignal(signal)) << signal;
        for (const char* slot : {"OpenAudioSettings", "OpenAbout", "OptimizeSize", "Automap", "FocusSearchBar",
                                 "ZoomIn", "ZoomOut"})
            EXPECT_TRUE(root->HasSlot(slot)) << slot;
        std::vector<std::string> splash;
        root->CurrentGuiVariation.connect([&](const std::string& s) { splash.push_back(s); });
        root->SetInstrumentSplash("Quartonyx");
        root->SetInstrumentSplash("");
        EXPECT_EQ(splash, (std::vector<std::string> {"images/instrument_splash/Quartonyx.jpg", ""}));
        std::vector<int> arrows;
        root->UpOrDownArrowKeyPressed.connect([&](int v) { arrows.push_back(v); });
        root->LeftOrRightArrowKeyPressed.connect([&](int v) { arrows.push_back(10 + v); });
        EXPECT_TRUE(root->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        EXPECT_TRUE(root->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
        EXPECT_TRUE(root->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
        EXPECT_TRUE(root->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
        EXPECT_EQ(arrows, (std::vector<int> {1, 0, 11, 10}));
    });
    // The about panel opens through the view's slot.
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        auto* about = root->GetChildComponent("AboutPanel", true);
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(about->isVisible());
        Signals sender;
        VoidSignal openAbout;
        sender.RegisterSignal("Press", e_void_void, &openAbout);
        SignalConnector connector(sender, *root);
        ASSERT_TRUE(connector.CheckConnection("Press", "OpenAbout"));
        openAbout();
        EXPECT_TRUE(about->isVisible());

        VoidSignal automap;
        sender.RegisterSignal("Automap", e_void_void, &automap);
        ASSERT_TRUE(connector.CheckConnection("Automap", "Automap"));
        automap();
        EXPECT_EQ(mapping->loads, std::vector<std::string> {"2 1 1 0"}) << "the current slot's mapping, by the controller";
    });
    view->release();
}

namespace
{
struct ValueTextCase
{
    std::string unit;
    float min, max;
    int precision;
    std::vector<std::string> items;
    float value;
    std::string expected;
};
} // namespace

TEST(EditorValueText, MappedValuesWithPrecisionUnitsAndListEntries)
{
    const std::vector<ValueTextCase> cases {
        {"s-ms-prec-2-1", 0.0f, 10.0f, -1, {}, 0.15f, "1.50 s"},
        {"s-ms-prec-2-1", 0.0f, 10.0f, -1, {}, 0.025f, "250.0 ms"},
        {"s-ms", 0.0f, 10.0f, -1, {}, 0.2f, "2.000 s"},
        {"ms-s", 0.0f, 5000.0f, -1, {}, 0.008f, "40 ms"},
        {"ms-s", 0.0f, 5000.0f, -1, {}, 0.5f, "2.500 s"},
        {"%", 0.0f, 100.0f, 0, {}, 0.5f, "50 %"},
        {"Hz", 20.0f, 20000.0f, 0, {}, 1.0f, "20000 Hz"},
        {"", 0.0f, 1.0f, -1, {}, 0.25f, "0.250"},
        {"", 0.0f, 1.0f, -1, {"Off", "On"}, 0.49f, "Off"},
        {"", 0.0f, 1.0f, -1, {"Off", "On"}, 0.5f, "On"},
        {"", 0.0f, 1.0f, -1, {"Off", "On"}, 1.0f, "On"},
        {"st", 0.0f, 1.0f, -1, {"-12", "0", "+12"}, 0.5f, "0 st"},
    };
    for (const ValueTextCase& c : cases)
    {
        Korvane::WrapperLib::ParamDescriptor descriptor;
        descriptor.mUnit = c.unit;
        descriptor.mMapping.mMin = c.min;
        descriptor.mMapping.mMax = c.max;
        descriptor.mMapping.mPrecision = c.precision;
        descriptor.mItemList = c.items.empty() ? nullptr : &c.items;
        EXPECT_EQ(Korvane::WrapperLib::FormatParamValueText(descriptor, c.value), c.expected)
            << c.unit << " at " << c.value;
    }
}

TEST_F(EditorGuiTest, KeyCommandsOfTheEditorView)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        auto* v = c->GetPlugView();
        JucedViewComp* root = c->GetViewComp();
        const auto command = juce::ModifierKeys::commandModifier;
        const auto shift = juce::ModifierKeys::shiftModifier;
        // The search shortcut needs the preset browser, which this controller has not: the
        // failure is caught inside the key handling and the key counts as handled.
        bool handled = false;
        EXPECT_NO_THROW(handled = v->keyPressed(juce::KeyPress('f', command, 'f')));
        EXPECT_TRUE(handled);
        EXPECT_FALSE(v->keyPressed(juce::KeyPress('f', juce::ModifierKeys(command | shift), 'F')))
            << "command, shift and F is no command";
        // Escape without modifiers only.
        int escapes = 0;
        root->KeyPressedEchap.connect([&] { ++escapes; });
        EXPECT_TRUE(v->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        EXPECT_FALSE(v->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, shift, 0)));
        EXPECT_EQ(escapes, 1);
        // Zoom steps through the layout's resolutions (75%, 90%, 100%).
        EXPECT_EQ(root->getWidth(), 1272);
        EXPECT_TRUE(v->keyPressed(juce::KeyPress('-', command, '-')));
        EXPECT_EQ(root->getWidth(), 1144);
        EXPECT_TRUE(v->keyPressed(juce::KeyPress('+', command, '+')));
        EXPECT_EQ(root->getWidth(), 1272);
        EXPECT_FALSE(v->keyPressed(juce::KeyPress('-', juce::ModifierKeys::altModifier, '-')));
        // Developer keys need the developer mode file.
        EXPECT_FALSE(v->keyPressed(juce::KeyPress('r', shift, 'R')));
        EXPECT_FALSE(v->keyPressed(juce::KeyPress('d', shift, 'D')));
        // Logging for the session.
        EXPECT_TRUE(v->keyPressed(juce::KeyPress('l', juce::ModifierKeys(command | shift), 'L')));
        EXPECT_EQ(v->GetLastKeyMessage(), "Logs activated on this session.");
    });
    view->release();
}

// Control, shift and L start the session log in a file of its own on the desktop, the folder
// made for a user who has none yet; when no file can be made there the user is told so.
TEST_F(EditorGuiTest, LogKeyStartsALogOnTheDesktopOrSaysItCannot)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    // An empty configuration closes a log file an earlier test opened.
    const std::string noLog = (mFolder / "empty.log.conf").string();
    std::ofstream(noLog).close();
    const auto stopLogging = [&] {
        std::lock_guard<std::mutex> lock(CLog::GetInstance()->GetConfMutex());
        CLog::GetInstance()->ParseConfFile(noLog, "", false, false);
    };
    const std::filesystem::path home = mFolder / "home";
    struct Case
    {
        const char* what;
        const char* desktopVariable; // below the home; nullptr: unset
        const char* expectedMessage;
    };
    const Case cases[] = {
        {"no desktop folder yet", nullptr, "Logs activated on this session."},
        {"desktop where no file can be made", "a-file", "Log file could not be created."},
    };
    std::ofstream(home / "a-file") << "not a folder";
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        if (k.desktopVariable)
            setenv("XDG_DESKTOP_DIR", (home / k.desktopVariable).c_str(), 1);
        else
            unsetenv("XDG_DESKTOP_DIR");
        stopLogging();
        std::string message;
        bool open = false;
        OnMessageThread([&] {
            auto* v = c->GetPlugView();
            const auto keys = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
            EXPECT_TRUE(v->keyPressed(juce::KeyPress('l', juce::ModifierKeys(keys), 'L')));
            message = v->GetLastKeyMessage();
            open = CLog::GetInstance()->IsFileOpen();
        });
        EXPECT_EQ(message, k.expectedMessage);
        const std::string file = CLog::GetInstance()->GetOutputFile();
        stopLogging();
        if (k.desktopVariable == nullptr)
        {
            EXPECT_TRUE(open);
            EXPECT_EQ(file.rfind((home / "Desktop").string() + "/", 0), 0u) << file;
            EXPECT_NE(file.find("_Log.txt_"), std::string::npos) << file;
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
        else
            EXPECT_FALSE(open);
    }
    unsetenv("XDG_DESKTOP_DIR");
    view->release();
}

namespace
{
/// A preset browser that records the key commands it is asked for.
struct RecordingBrowser : Korvane::JuceKorvaneLib::PresetBrowserController
{
    std::vector<std::string> calls;
    void ClickBrowseButton() override { calls.push_back("browse button"); }
    void FocusSearchField() override { calls.push_back("search field"); }
    void ResetSearch() override { calls.push_back("reset search"); }
    void SetBrowseMode(int32_t mode, bool notify) override
    {
        calls.push_back("browse mode " + std::to_string(mode) + (notify ? " notify" : ""));
    }
    void SelectFilterListItem(int32_t index) override { calls.push_back("filter item " + std::to_string(index)); }
    void RunFilterQuery(int32_t kind, bool notify) override
    {
        calls.push_back("filter query " + std::to_string(kind) + (notify ? " notify" : ""));
    }
    void SaveShortcut(bool shift) override { calls.push_back(shift ? "save as" : "save"); }
};
} // namespace

TEST_F(EditorGuiTest, BrowserKeyCommandsReachThePresetBrowserAndKeyMessagesShowInTheMessageDisplay)
{
    // The product layout with a message display.
    const auto layout = mFolder / "Quartonyx Connect_gui.xml";
    std::string text;
    {
        std::ifstream in(layout);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto components = text.find("<components ");
    ASSERT_NE(components, std::string::npos);
    text.insert(components, R"(<sharedcomponents><messagemanager x="0" y="0" w="600" h="20"/></sharedcomponents>)");
    WriteLayout(text);

    TestController* c = Open([](TestController& controller) { controller.SetHostKind("Standalone Korvane"); });
    ASSERT_NE(c, nullptr);
    auto owned = std::make_unique<RecordingBrowser>();
    RecordingBrowser* browser = owned.get();
    OnMessageThread([&] { c->GetPresetManager()->SetPresetBrowserController(std::move(owned)); });
    ASSERT_EQ(c->GetPresetManager()->FindPresetBrowserController(), browser);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        auto* v = c->GetPlugView();
        const auto command = juce::ModifierKeys::commandModifier;
        const auto shift = juce::ModifierKeys::shiftModifier;
        const auto alt = juce::ModifierKeys::altModifier;
        struct Case
        {
            juce::KeyPress key;
            bool handled;
            std::vector<std::string> calls;
        };
        const Case cases[] = {
            {juce::KeyPress('f', command, 'f'), true, {"browse button", "search field"}},
            {juce::KeyPress('l', juce::ModifierKeys(command | alt), 'l'), true, {"reset search"}},
            {juce::KeyPress('3', juce::ModifierKeys(command | alt), '3'), true,
             {"browse button", "browse mode 2 notify", "filter item 2", "filter query 1 notify"}},
            {juce::KeyPress(juce::KeyPress::numberPad9, juce::ModifierKeys(command | alt), 0), true,
             {"browse button", "browse mode 2 notify", "filter item 8", "filter query 1 notify"}},
            {juce::KeyPress('0', juce::ModifierKeys(command | alt), '0'), false, {}},
            {juce::KeyPress('s', juce::ModifierKeys(command | alt), 's'), true, {"save"}},
            {juce::KeyPress('s', juce::ModifierKeys(command | alt | shift), 'S'), true, {"save as"}},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.key.getTextDescription().toStdString());
            browser->calls.clear();
            EXPECT_EQ(v->keyPressed(k.key), k.handled);
            EXPECT_EQ(browser->calls, k.calls);
        }
    });

    // Key messages go to the layout's message display.
    const uint32_t morph = Id("Morph");
    const double before = c->getParamNormalized(morph);
    OnMessageThread([&] { ASSERT_TRUE(c->SetParamValue(kOriginUser, morph, 0.75f)); });
    ASSERT_TRUE(c->GetUndoSystem()->CanUndo());
    OnMessageThread([&] {
        auto* v = c->GetPlugView();
        auto* messages = dynamic_cast<Korvane::JuceKorvaneLib::MessageManager*>(
            c->GetSlotUIBuilder(0).GetShared().mMessageManager);
        ASSERT_NE(messages, nullptr);
        const std::string step = c->GetUndoSystem()->GetTransactionName(1);
        EXPECT_TRUE(v->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 'z')));
        EXPECT_TRUE(messages->IsNotificationShown());
        EXPECT_EQ(messages->GetNotificationText(), "\"" + step + "\" Undone !");
        EXPECT_TRUE(v->keyPressed(juce::KeyPress('l', juce::ModifierKeys(juce::ModifierKeys::commandModifier
                                                                         | juce::ModifierKeys::shiftModifier), 'L')));
        EXPECT_EQ(messages->GetNotificationText(), "Logs activated on this session.");
    });
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), before) << "the key undid the step";
    view->release();
}

TEST_F(EditorGuiTest, StrictParameterNamesRefuseNamesTheSlotLacksAndTellTheirKindAndComponent)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        c->LoadGui(false);
        auto& builder = c->GetSlotUIBuilder(0);
        EXPECT_NE(builder.GetGuiMode() & JucedUIBuilder::kStrictParameterNames, 0u) << "the editor's builds are strict";
        builder.SetGuiMode(0);
        bool internal = true;
        EXPECT_EQ(builder.GetParamIdFromName("Knob", "No Such Parameter", internal), 0xFFFFFFFFu)
            << "without strict names an unknown name binds nothing";
        builder.SetGuiMode(JucedUIBuilder::kStrictParameterNames);
        internal = false;
        EXPECT_EQ(builder.GetParamIdFromName("Knob", "Morph", internal), Id("Morph"));
        EXPECT_FALSE(internal);
        const uint32_t learn = Id("MIDI Assign");
        ASSERT_TRUE(Korvane::WrapperLib::InternalParamIds::IsInternalParam(learn));
        EXPECT_EQ(builder.GetParamIdFromName("Knob", "MIDI Assign", internal), learn);
        EXPECT_TRUE(internal) << "a found name tells whether it is internal";
        for (const bool asked : {false, true})
        {
            internal = asked;
            try
            {
                builder.GetParamIdFromName("Cutoff Knob", "Cutof", internal);
                ADD_FAILURE() << "no error";
            }
            catch (const Korvane::CException& e)
            {
                EXPECT_NE(std::string(e.what()).find(std::string(asked ? "Internal" : "Vst")
                                                     + " Parameter (name:Cutof,idx:-1) not defined for component Cutoff Knob"),
                          std::string::npos)
                    << e.what();
            }
        }
    });
}

TEST_F(EditorGuiTest, TheParameterListingShowsHostParametersThenInternalOnesWithNegativeIds)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { ASSERT_TRUE(c->SetParamValue(kOriginUser, morph, 0.5f)); });
    auto readLines = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    auto pad = [](std::string text, std::size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    const auto path = mFolder / "param.txt";
    for (const bool helpers : {false, true})
    {
        SCOPED_TRACE(helpers ? "with the MIDI CC helpers" : "without the MIDI CC helpers");
        bool written = false;
        OnMessageThread([&] {
            c->LoadGui(false);
            written = c->GetSlotUIBuilder(0).DumpParameterInfos(helpers, path.string());
        });
        ASSERT_TRUE(written);
        const auto lines = readLines(path);
        ASSERT_FALSE(lines.empty());
        const std::string morphLine = "Param: " + pad("Morph", 20) + " - Id:" + pad(std::to_string(morph), 6) + " - Val: " + pad("0.5", 6);
        EXPECT_NE(std::find(lines.begin(), lines.end(), morphLine), lines.end()) << morphLine;
        std::size_t lastHost = 0, firstInternal = lines.size(), helperLines = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].rfind("Param: ", 0) != 0)
                continue;
            if (lines[i].find(" - Id:-") != std::string::npos)
                firstInternal = std::min(firstInternal, i);
            else
                lastHost = i;
            helperLines += lines[i].find("MIDI CC helper ") != std::string::npos ? 1 : 0;
        }
        EXPECT_LT(lastHost, firstInternal) << "internal parameters follow all host-visible ones";
        EXPECT_LT(firstInternal, lines.size());
        EXPECT_EQ(helperLines > 0, helpers);
    }
}

TEST_F(EditorGuiTest, TheProductLayoutPassesTheCaseCheckWhichEndsWithTheBuild)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto* images = Korvane::JuceKorvaneLib::KorvaneImageManager::GetInstance();
        auto* fonts = Korvane::JuceKorvaneLib::AFont::GetInstance();
        EXPECT_TRUE(c->LoadGui(true)) << c->GetGuiState().GuiError();
        EXPECT_FALSE(images->IsCaseCheckEnabled());
        EXPECT_FALSE(fonts->IsCaseCheckEnabled());
        EXPECT_EQ(images->GetCheckedCount() + fonts->GetCheckedCount(), 0u);
    });
}

TEST_F(EditorGuiTest, AKnobSelectsItsParameterForMidiLearnAndUnselectsIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    const uint32_t pw = Id("Vco1_Pw");
    ASSERT_NE(c->GetParamDescriptor(pw).mFlags & Korvane::WrapperLib::kMidiAssignable, 0u);
    OnMessageThread([&] {
        Knob* knob = FindKnob(c->GetViewComp(), "Vco1_Pw");
        ASSERT_NE(knob, nullptr);
        Signals sender;
        VoidSignal select, unselect;
        sender.RegisterSignal("Select", e_void_void, &select);
        sender.RegisterSignal("Unselect", e_void_void, &unselect);
        SignalConnector connector(sender, *knob);
        ASSERT_TRUE(connector.CheckConnection("Select", "SelectControllerForAssignment"));
        ASSERT_TRUE(connector.CheckConnection("Unselect", "UnselectControllerForAssignment"));
        EXPECT_FALSE(c->IsMidiAssignActive());
        select();
        EXPECT_TRUE(c->IsMidiAssignActive()) << "selecting turns MIDI learn on";
        EXPECT_EQ(c->GetMidiAssignTargetParamId(), pw);
        unselect();
        EXPECT_FALSE(c->IsMidiAssignActive());
    });
    view->release();
}

TEST(EditorUndoMessage, QuotedDescriptionShortenedFrom151Characters)
{
    using Korvane::WrapperLib::JucedBaseView;
    EXPECT_EQ(JucedBaseView::UndoMessageText("Cutoff", false), "\"Cutoff\" Undone !");
    EXPECT_EQ(JucedBaseView::UndoMessageText("Cutoff", true), "\"Cutoff\" Redone !");
    const std::string longText(200, 'x');
    EXPECT_EQ(JucedBaseView::UndoMessageText(longText, false), "\"" + std::string(146, 'x') + "...\" Undone !");
    EXPECT_EQ(JucedBaseView::UndoMessageText(std::string(149, 'y'), true), "\"" + std::string(149, 'y') + "\" Redone !");
}

TEST_F(EditorGuiTest, AnUnsupportedSampleRateShowsItsWarningInTheMessagePopupUntilOk)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, 768000.0};
    EXPECT_EQ(c->setupProcessing(setup), kResultOk);
    Drain(); // the warning is posted to the message thread
    OnMessageThread([&] {
        auto* popup = dynamic_cast<Korvane::JuceKorvaneLib::MessagePopup*>(
            c->GetViewComp()->GetChildComponent("MessagePopup", true));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Warning");
        EXPECT_EQ(popup->GetMessageComponent()->GetText(),
                  "This audio engine doesn't support sample rates higher than 384kHz. The sound can be degraded.");
        ASSERT_NE(popup->GetButton(0), nullptr);
        EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
        EXPECT_TRUE(popup->GetButton(0)->isVisible());
        EXPECT_FALSE(popup->GetButton(1)->isVisible());
        // The popup sits over the panel and is high enough for its text.
        EXPECT_GT(popup->GetMessageComponent()->getHeight(), 12);
        EXPECT_LE(popup->getBottom(), c->GetViewComp()->getHeight());
        popup->GetButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_FALSE(popup->isVisible());
    });
    view->release();
}

TEST_F(EditorGuiTest, AnUnsupportedRateSetUpWhileNoEditorWasOpenIsToldWhenTheEditorOpens)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 256, 768000.0};
    EXPECT_EQ(c->setupProcessing(setup), kResultOk);
    Drain();
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        auto* popup = c->GetViewComp()->GetChildComponent("MessagePopup", true);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
    });
    view->release();
    // Back at a supported rate, a new editor shows no warning.
    setup.sampleRate = 48000.0;
    EXPECT_EQ(c->setupProcessing(setup), kResultOk);
    OnMessageThread([&] {
        if (auto* popup = c->GetViewComp()->GetChildComponent("MessagePopup", true))
            popup->setVisible(false);
    });
    view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { EXPECT_FALSE(c->GetViewComp()->GetChildComponent("MessagePopup", true)->isVisible()); });
    view->release();
}

TEST_F(EditorGuiTest, ALayoutWithoutItsMessagePopupCannotShowTheWarning)
{
    WriteLayout("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">"
                "<smartcomponent title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/></components></rootnode>");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        try
        {
            c->ShowSampleRateWarning();
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "Mandatory component MessagePopup not found");
        }
    });
    view->release();
}
