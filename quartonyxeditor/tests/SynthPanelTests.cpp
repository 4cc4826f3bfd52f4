// The product's own layout built by the product's controller: the whole panel of the synthesizer.
// Every parameter the host sees has exactly one control, the layered ones edit their A and B
// layers (a knob both of them, an envelope curve the morphed value that its link spreads over
// them), and the matrix finds all of its pieces.

#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"
#include "controller/QuartonyxOutputMidiManager.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "../../jucekorvanelib/tests/DeclarativeUI/DeclarativeUITestSupport.h"
#include "gui/MorphedWidgets.h"
#include "gui/PanelMenus.h"
#include "gui/QtnxMatrix.h"

#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "GUI/JucedViewComp.h"
#include "widgets/envelopes/ADSREnvelope.h"
#include "widgets/filterScreen/IFilterScreen.h"
#include "widgets/pads/XYParameterPin.h"
#include "widgets/sequencers/Ribbon.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/text/ParamLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using SynthTest::SynthControllerTest;

namespace
{
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class SynthPanelTest : public SynthControllerTest
{
protected:
    void SetUp() override
    {
        SynthControllerTest::SetUp();
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        const std::filesystem::path resources = std::string(QNX_SOURCE_DIR) + "/resources";
        for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                                   "Quartonyx Connect_midi.xml"})
            std::filesystem::copy_file(resources / layout, mFolder / layout);
        std::filesystem::copy(resources / "fonts", mFolder / "fonts");
        std::filesystem::copy(resources / "images", mFolder / "images");
        // The tutorials' layout that the panel includes.
        std::filesystem::copy(resources / "gui_xml", mFolder / "gui_xml", std::filesystem::copy_options::recursive);
    }

    /// Every component below `component` that edits parameters, with the names of its parameters.
    static void CollectControls(QuartonyxController& c, juce::Component& component,
                                std::vector<std::pair<juce::Component*, std::vector<std::string>>>& out)
    {
        for (juce::Component* child : component.getChildren())
        {
            if (auto* controlled = dynamic_cast<IViewControlled*>(child))
            {
                std::vector<std::string> names;
                for (const auto& entry : controlled->GetEntries())
                    if (entry.paramId != IViewControlled::kNoParam)
                        names.push_back(c.GetParamName(static_cast<int32_t>(entry.paramId)));
                if (!names.empty() && dynamic_cast<QtnxMatrix*>(child) == nullptr)
                    out.emplace_back(child, std::move(names));
            }
            CollectControls(c, *child, out);
        }
    }

    /// The parameter a control stands for: its first parameter, or the stem of a pair of layers.
    static std::string ControlledName(const std::vector<std::string>& names)
    {
        const std::string& first = names.front();
        if (EndsWith(first, "_A") && names.size() > 1 && names[1] == first.substr(0, first.size() - 2) + "_B")
            return first.substr(0, first.size() - 2);
        return first;
    }

    /// The plug-in connected to the synthesizer, its start-up exchange done and NRPN edits
    /// allowed, with the panel built; null (after a failure) when any step fails.
    QuartonyxController* OpenConnectedPanel()
    {
        QuartonyxController* c = OpenActiveConnected();
        if (c == nullptr)
            return nullptr;
        if (!WaitFor([&] { return c->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000))
        {
            ADD_FAILURE() << "the synthesizer takes no NRPN edits";
            return nullptr;
        }
        bool built = false;
        OnMessageThread([&] { built = c->LoadGui(false); });
        if (!built)
        {
            ADD_FAILURE() << c->GetGuiState().GuiError();
            return nullptr;
        }
        return c;
    }

    /// The 16-bit word of the synthesizer's edit buffer that an NRPN number writes; -1 for none.
    int EditBufferWord(int nrpn)
    {
        const auto slot = mSynth.Slot(127, 127);
        const int offset = Korvane::Simulator::NrpnMap::WordOffset(nrpn);
        if (offset < 0)
            return -1;
        return slot.data[static_cast<std::size_t>(offset)] | (slot.data[static_cast<std::size_t>(offset) + 1] << 8);
    }
};
} // namespace

TEST_F(SynthPanelTest, EveryParameterTheHostSeesHasExactlyOneControlAndLayeredOnesEditTheirLayers)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    bool built = false;
    OnMessageThread([&] { built = c->LoadGui(false); });
    ASSERT_TRUE(built) << c->GetGuiState().GuiError();

    const std::string links =
        juce::File(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect_actions.xml").loadFileAsString().toStdString();
    ASSERT_FALSE(links.empty());
    std::map<std::string, int> controls;
    std::map<std::string, std::vector<std::string>> paramsOf;
    std::set<std::string> onCurves;
    OnMessageThread([&] {
        std::vector<std::pair<juce::Component*, std::vector<std::string>>> found;
        CollectControls(*c, *c->GetViewComp(), found);
        for (const auto& [component, names] : found)
        {
            // A filter's response screen is a second view of its cutoff and resonance knobs: its
            // drag writes the parameter the host sees, whose morph link moves the layers.
            if (dynamic_cast<JuceKorvaneLib::IFilterScreen*>(component) != nullptr)
                continue;
            // A parameter's label only shows its value.
            if (dynamic_cast<JuceKorvaneLib::ParamLabel*>(component) != nullptr)
                continue;
            // The matrix amount box's amount is a second view of its slot's amount: like the
            // response screens it writes the parameter the host sees, whose morph link moves the layers.
            if (auto* smart = dynamic_cast<JuceKorvaneLib::DeclarativeUI::SmartComponent*>(component);
                smart != nullptr && smart->GetComponentName().rfind("M_Amount_Panel_Value_", 0) == 0)
            {
                EXPECT_NE(links.find("<param title=\"param_automation\" name=\"Matrix_ConnectionAmt_SLOT\"/>"), std::string::npos);
                continue;
            }
            // The morph pad's pin moves two parameters at once, an envelope curve its times and levels.
            const bool curve = dynamic_cast<JuceKorvaneLib::ADSREnvelope*>(component) != nullptr;
            if (curve || dynamic_cast<JuceKorvaneLib::XYParameterPin*>(component) != nullptr)
            {
                for (const std::string& name : names)
                {
                    ++controls[name];
                    if (curve)
                        onCurves.insert(name);
                }
                continue;
            }
            const std::string name = ControlledName(names);
            ++controls[name];
            paramsOf[name] = names;
        }
    });

    std::vector<std::string> hostVisible;
    for (int32_t i = 0; i < c->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        ASSERT_EQ(c->getParameterInfo(i, info), Steinberg::kResultOk);
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0)
            continue;
        std::string name = c->GetParamName(static_cast<int32_t>(info.id));
        // The host's MIDI input (controllers, MPE, program changes) is no panel parameter.
        bool midiInput = false;
        for (const char* prefix : {"MIDI CC helper", "MPE_", "VST3_", "VST_ProgramChange"})
            midiInput = midiInput || name.rfind(prefix, 0) == 0;
        if (midiInput)
            continue;
        // A performance control's host twin is moved by the control of the internal parameter.
        if (EndsWith(name, "_AUTO"))
            name.resize(name.size() - 5);
        hostVisible.push_back(name);
    }
    ASSERT_GT(hostVisible.size(), 160u);

    for (const std::string& name : hostVisible)
    {
        EXPECT_EQ(controls[name], 1) << name << " should have exactly one control";
        // A parameter with layers is edited on both of them.
        if (c->GetFunParamNameToId(0)(name + "_A") != 0xFFFFFFFFu)
        {
            if (onCurves.count(name) != 0)
            {
                // The curve writes the parameter the host sees; its morph link moves the layers.
                EXPECT_NE(links.find("<param title=\"param_a\" name=\"" + name + "_A\"/><param title=\"param_b\" name=\"" + name +
                                     "_B\"/><param title=\"param_automation\" name=\"" + name + "\"/>"),
                          std::string::npos)
                    << name;
                continue;
            }
            const auto& names = paramsOf[name];
            EXPECT_NE(std::find(names.begin(), names.end(), name + "_A"), names.end()) << name;
            EXPECT_NE(std::find(names.begin(), names.end(), name + "_B"), names.end()) << name;
        }
    }
}

TEST_F(SynthPanelTest, ThePanelsWidgetsAreTheProductsOwnAndTheMatrixFindsAllItsPieces)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    OnMessageThread([&] {
        auto* root = c->GetViewComp();
        // List parameters are morphed combo boxes, on/off ones morphed buttons, the rest sliders.
        EXPECT_NE(dynamic_cast<MorphedCombobox*>(root->GetChildComponent("Steiner_Slope", true)), nullptr);
        EXPECT_NE(dynamic_cast<MorphedButton*>(root->GetChildComponent("Lfo3_Retrig", true)), nullptr);
        EXPECT_NE(dynamic_cast<JuceKorvaneLib::ISlider*>(root->GetChildComponent("Vco1_Pw", true)), nullptr);
        // The ribbon is a touch strip that springs back to the centre.
        EXPECT_NE(dynamic_cast<JuceKorvaneLib::Ribbon*>(root->GetChildComponent("Ribbon", true)), nullptr);

        auto* matrix = dynamic_cast<QtnxMatrix*>(root->GetChildComponent("Matrix", true));
        ASSERT_NE(matrix, nullptr);
        // A click on a cell takes slot 0, shows its amount over the cell and asks for its amounts.
        matrix->ClickCell(2, 11);
        EXPECT_EQ(matrix->GetConnection(0), std::make_pair(2, 11));
        EXPECT_TRUE(matrix->IsAmountRequestPending());
        EXPECT_NEAR(c->GetParamFloatValue(Id(c, "Matrix_ConnectionMap_0")), 0.5f + 267.0f / 16384.0f, 1e-6f);
        EXPECT_NEAR(c->GetParamFloatValue(Id(c, "CnxCounter")), 1.0f / 64.0f, 1e-6f);
        auto* amount = root->GetChildComponent("M_Amount_Nb_0", true);
        auto* cell = root->GetChildComponent("M_Matrix_Amounts_Display_Src_2_Dest_11", true);
        ASSERT_NE(amount, nullptr);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(amount->isVisible());
        EXPECT_EQ(amount->getPosition(), cell->getPosition());
        auto* panel = root->GetChildComponent("M_Amount_Panel_Nb_0", true);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->getBounds().intersects(cell->getBounds())) << "the amount box leaves its cell in view";
        // Its amount is a slider of the slot's amount; Mute keeps the connection, Remove frees it.
        EXPECT_NE(dynamic_cast<JuceKorvaneLib::ISlider*>(root->GetChildComponent("M_Amount_Panel_Value_0", true)), nullptr);
        matrix->ClickMute(0);
        EXPECT_EQ(matrix->GetConnection(0), std::make_pair(2, 11));
        EXPECT_TRUE(matrix->IsMuted(0));
        EXPECT_NEAR(c->GetParamFloatValue(Id(c, "Matrix_ConnectionAmt_0_A")), 0.5f, 1e-6f);
        matrix->ClickRemove(0);
        EXPECT_EQ(matrix->GetConnection(0), std::make_pair(-1, -1));
        EXPECT_FALSE(amount->isVisible());
        EXPECT_NEAR(c->GetParamFloatValue(Id(c, "Matrix_ConnectionMap_0")), 8191.0f / 16384.0f, 1e-6f);
    });
}

TEST_F(SynthPanelTest, AMatrixCellConnectsOnTheSynthesizerWhichAnswersTheNewConnectionsAmounts)
{
    QuartonyxController* c = OpenConnectedPanel();
    ASSERT_NE(c, nullptr);
    // The synthesizer's amounts of slot 0, which the plug-in does not know yet; A and B equal,
    // so that the second answer equals the first.
    ASSERT_EQ(mSynth.Command("poke 86 12288"), "ok");
    ASSERT_EQ(mSynth.Command("poke 1110 12288"), "ok");
    QtnxMatrix* matrix = nullptr;
    OnMessageThread([&] {
        matrix = dynamic_cast<QtnxMatrix*>(c->GetViewComp()->GetChildComponent("Matrix", true));
        ASSERT_NE(matrix, nullptr);
        matrix->ClickCell(2, 11);
    });
    ASSERT_NE(matrix, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !matrix->IsAmountRequestPending(); }, 4000)) << "both answers came";
    EXPECT_NEAR(Value(c, "Matrix_ConnectionAmt_0_A"), 12288.0f / 16383.0f, 1e-4f);
    EXPECT_NEAR(Value(c, "Matrix_ConnectionAmt_0_B"), 12288.0f / 16383.0f, 1e-4f);
    // The connection reached the synthesizer's modulation routing (block 4, word 0).
    const int word = EditBufferWord(4096);
    ASSERT_GE(word, 0);
    EXPECT_NEAR((word >> 2) / 16383.0, 0.5 + 267.0 / 16384.0, 1.0 / 8192.0);
}

// The synthesizer answers a new connection with the amounts the plug-in holds already (0 %):
// nothing is written. A layer written again would go to the processors, which then hold the
// connection's layers against a current change for a while: the user's drag of the amount right
// after the answer would never reach the synthesizer.
TEST_F(SynthPanelTest, AnswersWithTheAmountsThePlugInHoldsWriteNoLayer)
{
    QuartonyxController* c = OpenConnectedPanel();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(mSynth.Command("poke 86 0"), "ok");
    ASSERT_EQ(mSynth.Command("poke 1110 0"), "ok");
    ASSERT_FLOAT_EQ(Value(c, "Matrix_ConnectionAmt_0_A"), 0.0f);
    ASSERT_FLOAT_EQ(Value(c, "Matrix_ConnectionAmt_0_B"), 0.0f);
    struct LayerWrites : WrapperLib::IParamListener
    {
        void onParamChanged(uint32_t, const WrapperLib::ParamValue&, int) override { ++count; }
        int count = 0;
    };
    auto writes = std::make_unique<LayerWrites>();
    QtnxMatrix* matrix = nullptr;
    OnMessageThread([&] {
        c->AddParamListener(Id(c, "Matrix_ConnectionAmt_0_A"), writes.get());
        c->AddParamListener(Id(c, "Matrix_ConnectionAmt_0_B"), writes.get());
        matrix = dynamic_cast<QtnxMatrix*>(c->GetViewComp()->GetChildComponent("Matrix", true));
        ASSERT_NE(matrix, nullptr);
        matrix->ClickCell(2, 11);
    });
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !matrix->IsAmountRequestPending(); }, 4000)) << "both answers came";
    int seen = -1;
    OnMessageThread([&] {
        seen = writes->count;
        writes.reset(); // its registrations go with it, on the thread that notifies it
    });
    EXPECT_EQ(seen, 0);
}

TEST_F(SynthPanelTest, TheMorphedComboBoxOfAListParameterEditsItsLayersApart)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    const float a = Value(c, "Steiner_Slope_A");
    OnMessageThread([&] {
        auto* mode = dynamic_cast<MorphedCombobox*>(c->GetViewComp()->GetChildComponent("Steiner_Slope", true));
        ASSERT_NE(mode, nullptr);
        std::vector<std::string> items;
        SetPanelMenuRunner([&](const juce::PopupMenu& menu) {
            juce::PopupMenu::MenuItemIterator it(menu, true);
            while (it.next())
                if (it.getItem().itemID != 0)
                    items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
            // "Edit B", third mode: ids 2n + 1 ... 3n with n = 4 modes.
            return 2 * 4 + 3;
        });
        mode->ShowEditMenu();
        SetPanelMenuRunner(nullptr);
        EXPECT_NE(std::find(items.begin(), items.end(), "11 High Pass"), items.end());
    });
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_B"), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_A"), a) << "A is left alone";
    // The first block sets both layers.
    OnMessageThread([&] {
        auto* mode = dynamic_cast<MorphedCombobox*>(c->GetViewComp()->GetChildComponent("Steiner_Slope", true));
        SetPanelMenuRunner([](const juce::PopupMenu&) { return 4; });
        mode->ShowEditMenu();
        SetPanelMenuRunner(nullptr);
    });
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_A"), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_B"), 1.0f);
}

TEST_F(SynthPanelTest, EveryListsItemsFitTheirMorphedComboBox)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    OnMessageThread([&] {
        // A text wider than the box's text area is drawn cut ("Tempo Sy").
        std::vector<juce::Component*> pending {c->GetViewComp()};
        int checked = 0;
        while (!pending.empty())
        {
            juce::Component* component = pending.back();
            pending.pop_back();
            for (int i = 0; i < component->getNumChildComponents(); ++i)
                pending.push_back(component->getChildComponent(i));
            auto* combo = dynamic_cast<MorphedCombobox*>(component);
            if (combo == nullptr)
                continue;
            const float room = static_cast<float>(combo->GetTextArea().getWidth());
            for (const std::string& item : c->GetParamDescriptor(combo->GetParamIdFromIdx(0)).GetItems())
            {
                EXPECT_LE(combo->GetFont().getStringWidthFloat(juce::String::fromUTF8(item.c_str())), room)
                    << combo->GetComponentName() << ": " << item;
                ++checked;
            }
        }
        EXPECT_GT(checked, 20);
    });
}

namespace
{
/// The lines of a layout, each the characters of the glyphs on it, whitespace left out.
std::vector<std::string> LinesOf(juce::GlyphArrangement glyphs)
{
    std::map<int, std::string> lines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (!glyphs.getGlyph(i).isWhitespace())
            lines[static_cast<int>(glyphs.getGlyph(i).getBaselineY())] +=
                juce::String::charToString(glyphs.getGlyph(i).getCharacter()).toStdString();
    std::vector<std::string> texts;
    for (const auto& [y, text] : lines)
        texts.push_back(text);
    return texts;
}
} // namespace

TEST(MorphedComboboxText, ATextOnTwoLinesBreaksBetweenItsWordsWhereTheToolkitBreaksInsideOne)
{
    Korvane::JuceKorvaneLib::Tests::EnsureJuce();
    // The room beside the disc at 75 %: "Tempo" fits, "Tempo " does not.
    const juce::Font font(11.0f);
    const juce::String text("Tempo Sync");
    const float width = font.getStringWidthFloat("Tempo") + 0.25f;
    ASSERT_GT(font.getStringWidthFloat("Tempo "), width);
    ASSERT_TRUE(MorphedCombobox::WordsFit(font, text.toStdString(), width));
    const juce::Justification centred(juce::Justification::centred);
    juce::GlyphArrangement toolkit;
    toolkit.addFittedText(font, text, 0.0f, 0.0f, width, 24.0f, centred, 2, 1.0f);
    const std::vector<std::string> broken = LinesOf(toolkit);
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(broken.front(), "Temp") << "the toolkit's own layout breaks inside the word";
    juce::GlyphArrangement lines = MorphedCombobox::LayoutWordLines(font, text, {0.0f, 0.0f, width, 24.0f}, centred, 2);
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string> {"Tempo", "Sync"}));
    const juce::Rectangle<float> bounds = lines.getBoundingBox(0, -1, true);
    EXPECT_LE(bounds.getRight(), width + 0.01f);
    EXPECT_GE(bounds.getY(), 0.0f);
    EXPECT_LE(bounds.getBottom(), 24.01f);
    // A box too low for two lines at the font's height: each line takes its share.
    EXPECT_EQ(LinesOf(MorphedCombobox::LayoutWordLines(font, text, {0.0f, 0.0f, width, 16.0f}, centred, 2)),
              (std::vector<std::string> {"Tempo", "Sync"}));
    // Words beyond the last line's room are shortened there, never broken.
    const std::vector<std::string> three =
        LinesOf(MorphedCombobox::LayoutWordLines(font, "Tempo Sync Free", {0.0f, 0.0f, width, 24.0f}, centred, 2));
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], "Tempo");
}

TEST_F(SynthPanelTest, TheMorphedComboBoxSendsTheSynthesizerOnlyTheLayerItEdits)
{
    QuartonyxController* c = OpenConnectedPanel();
    ASSERT_NE(c, nullptr);
    // The words of the edit buffer that Steiner Slope's layers go to (NRPN 27 for A, 1051 for B).
    const int wordA = EditBufferWord(27);
    const int wordB = EditBufferWord(1051);
    ASSERT_GE(wordA, 0);
    ASSERT_GE(wordB, 0);
    const float a = Value(c, "Steiner_Slope_A");
    ASSERT_NE(Value(c, "Steiner_Slope_B"), 2.0f / 3.0f) << "the edit must change B";
    OnMessageThread([&] {
        auto* mode = dynamic_cast<MorphedCombobox*>(c->GetViewComp()->GetChildComponent("Steiner_Slope", true));
        ASSERT_NE(mode, nullptr);
        // "Edit B", third of the four modes.
        SetPanelMenuRunner([](const juce::PopupMenu&) { return 2 * 4 + 3; });
        mode->ShowEditMenu();
        SetPanelMenuRunner(nullptr);
    });
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_B"), 2.0f / 3.0f);
    EXPECT_TRUE(WaitFor([&] { return EditBufferWord(1051) != wordB; }, 3000)) << "B's NRPN reached the synthesizer";
    EXPECT_FLOAT_EQ(Value(c, "Steiner_Slope_A"), a);
    EXPECT_EQ(EditBufferWord(27), wordA) << "A's word is left alone";
}

// An Alt-clicked panel knob in the widget editor: found in the shipped layout and previewed alone,
// although the layout's shared readout hangs on a section that the preview does not build.
TEST_F(SynthPanelTest, TheWidgetEditorPreviewsAPanelKnobOfTheShippedLayout)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors(); // Xvfb without a window manager lacks some window atoms
    bool built = false;
    bool found = false;
    bool previewed = false;
    std::string error;
    OnMessageThread([&] {
        built = c->LoadGui(false);
        if (!built)
            return;
        JuceKorvaneLib::Debug::WidgetEditorWindow window(c->GetPresetManager());
        if (!window.Build())
        {
            error = window.GetError();
            return;
        }
        window.setVisible(false);
        JuceKorvaneLib::Debug::WidgetEditorAdvancedPanel& advanced = *window.GetWidgetEditor().GetAdvancedPanel();
        advanced.SetModuleName("Quartonyx Connect");
        juce::Component knob("Vco1_Coarse");
        advanced.Inspect(&knob);
        found = advanced.IsComponentFound();
        previewed = advanced.GetPreviewer()->GetPreviewRoot() != nullptr &&
                    advanced.GetPreviewer()->GetPreviewRoot()->GetChildComponent("Vco1_Coarse", false) != nullptr;
        error = advanced.GetPreviewer()->GetMessage();
    });
    ASSERT_TRUE(built) << c->GetGuiState().GuiError();
    EXPECT_TRUE(found);
    EXPECT_TRUE(previewed) << error;
}

TEST_F(SynthPanelTest, PopupMenusTakeTheSizeOfTheToolbarsTexts)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError(); });
    OnMessageThread([&] {
        auto* button = c->GetViewComp()->GetChildComponent("Toolbar_Preset_Preset", true);
        ASSERT_NE(button, nullptr);
        // The menu behind the preset button (and every other menu of the editor) lists its items
        // no taller than the button, in a font near its 13 points.
        JuceKorvaneLib::ALookAndFeel& look = *JuceKorvaneLib::ALookAndFeel::GetInstance();
        int width = 0;
        int height = 0;
        look.getIdealPopupMenuItemSize("Sound Effects", false, 0, width, height);
        EXPECT_GT(height, 12);
        EXPECT_LE(height, button->getHeight());
        EXPECT_LT(look.getPopupMenuFont().getHeight(), 18.0f);
        EXPECT_LT(width, button->getWidth());
    });
}
