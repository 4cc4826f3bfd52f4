// The main GUI built from the product's layout through the controller's UI builder: widgets bound
// to the controller's parameters, edits as host gestures, host changes moving the widgets, the
// error screen of a broken layout, and the root's signals and slots.

#include "ControllerTestSupport.h"
#include "EditorTestSupport.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedGuiParamController.h"
#include "Params/ParamDescriptor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "dialogs/MessagePopup.h"
#include "widgets/AboutPanel.h"
#include "widgets/Button.h"
#include "widgets/Knob.h"

#include "DeclarativeUI/SignalConnector.h"

#include <algorithm>
#include <fstream>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::JuceKorvaneLib::Knob;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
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

TEST_F(EditorGuiTest, TheProductLayoutBuildsItsPanelWithKnobsBoundToTheParameters)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    bool built = false;
    OnMessageThread([&] { built = c->LoadGui(false); });
    ASSERT_TRUE(built) << c->GetGuiError();
    EXPECT_TRUE(c->GetGuiError().empty());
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
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiError(); });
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
    c->setComponentHandler(&handler);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiError(); });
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
    c->setComponentHandler(nullptr);
}

TEST_F(EditorGuiTest, ABrokenLayoutShowsTheErrorScreenAndTheViewStillOpens)
{
    WriteLayout("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">"
                "<knob title=\"K\" param=\"NoSuchParameter\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/></components></rootnode>");
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(c->GetGuiError().find("Vst Parameter (name:NoSuchParameter,idx:-1) not defined for component K"),
              std::string::npos)
        << c->GetGuiError();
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
    TestController* c = Open();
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
