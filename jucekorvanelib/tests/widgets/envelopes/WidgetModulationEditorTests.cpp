// The modulation editors over slot and matrix parameters, the draggable sources and their
// container: routing a dragged source onto a destination (a trial inside one host gesture, kept
// on a drop, taken back on every other ending), the hover protocol, the knob layout, the
// destination rows and groups, and the refused layouts.

#include "support/ExceptionText.h"
#include "widgets/sliders/SliderTestSupport.h"

#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SignalInfo.h"
#include "widgets/MenuRunner.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/modulation/ModulationEditors.h"
#include "widgets/modulation/ModulationManager.h"
#include "widgets/sliders/ISlider.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

std::string Param(const std::string& title, const std::string& param)
{
    return "<multiple_params title=\"" + title + "\" param=\"" + param + "\"/>";
}

/// Two sources, two destinations with two slots each: amounts of destination d, slot s at
/// 100 + 2 d + s ("Amt<d><s>"), selectors at 200 + 2 d + s (none, source 1, source 2).
class ModulationEditorTest : public SliderTest::SliderFixture
{
protected:
    ModulationEditorTest()
    {
        for (uint32_t d = 0; d < 2; ++d)
            for (uint32_t s = 0; s < 2; ++s)
            {
                const std::string suffix = std::to_string(d) + std::to_string(s);
                P(100 + 2 * d + s).name = "Amt" + suffix;
                P(100 + 2 * d + s).value = 0.5f;
                P(200 + 2 * d + s).name = "Sel" + suffix;
                P(200 + 2 * d + s).items = {"None", "Src1", "Src2"};
            }
    }

    static std::string SlotParams()
    {
        return Param("dest0-amount-first", "Amt00") + Param("dest0-src-first", "Sel00")
            + Param("dest1-amount-first", "Amt10") + Param("dest1-src-first", "Sel10");
    }
    static std::string Destination(int index)
    {
        const std::string n = "Dest" + std::to_string(index);
        return "<modulation_drag_dest title=\"" + n + "\" dest-index=\"" + std::to_string(index)
            + "\" source-editor-name=\"SE\" x=\"" + std::to_string(10 + 100 * index)
            + "\" y=\"200\" w=\"60\" h=\"60\"><slider view=\"softknob\" type=\"modulation\" title=\"" + n
            + " Knob\" param=\"Cutoff\" x=\"0\" y=\"0\" w=\"60\" h=\"60\">" + Param("mod-amount", "Amt00")
            + "</slider></modulation_drag_dest>";
    }
    static std::string SourceEditor(const std::string& extra = {}, int knobs = 2)
    {
        std::string knobsXml;
        for (int i = 1; i <= knobs; ++i)
            knobsXml += "<slider view=\"softknob\" title=\"SE Amount " + std::to_string(i)
                + "\" param=\"Amt00\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        return "<source-editor-with-slots title=\"SE\" nb-src=\"2\" nb-dest=\"2\" src-limit=\"2\" "
               "src-colors=\"#FFFF0000,#FF00FF00\" knob-size=\"40\" space-between-knobs=\"4\" margin=\"6\" "
               "bg-margin=\"5\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" hide=\"1\" "
            + extra + ">" + SlotParams() + "<smartcomponent title=\"SE Background\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
            + knobsXml + "</source-editor-with-slots>";
    }
    static std::string DestinationEditor(const std::string& names = "Cutoff,Reso")
    {
        std::string rows;
        for (int c = 1; c <= 2; ++c)
        {
            const std::string r = "DE Dest " + std::to_string(c);
            rows += "<smartcomponent title=\"" + r + " Container\" x=\"0\" y=\"" + std::to_string(20 * (c - 1))
                + "\" w=\"100\" h=\"20\"><smartcomponent title=\"" + r
                + " Text\" x=\"0\" y=\"0\" w=\"50\" h=\"20\"/><slider view=\"softbar\" title=\"" + r
                + " Amount\" param=\"Amt00\" x=\"50\" y=\"0\" w=\"50\" h=\"20\"/></smartcomponent>";
        }
        return "<destination-editor-with-slots title=\"DE\" nb-src=\"2\" nb-dest=\"2\" src-limit=\"2\" "
               "source-editor-name=\"SE\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" hide=\"1\" dest-names=\""
            + names + "\">" + SlotParams() + rows + "</destination-editor-with-slots>";
    }
    static std::string Sources()
    {
        return "<modulation_drag_source title=\"Src1\" source-index=\"0\" destination-editor-name=\"DE\" x=\"10\" "
               "y=\"10\" w=\"40\" h=\"20\"/><modulation_drag_source title=\"Src2\" source-index=\"1\" "
               "destination-editor-name=\"DE\" x=\"60\" y=\"10\" w=\"40\" h=\"20\"/>";
    }
    /// The whole gallery inside a container.
    bool BuildRouting(const std::string& sourceEditorExtra = {})
    {
        const int built = Build("<draggable_modulation_container title=\"Box\" x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
                                + Sources() + Destination(0) + Destination(1) + SourceEditor(sourceEditorExtra)
                                + DestinationEditor()
                                + "<tab-modulation-drag-target title=\"Tab\" x=\"300\" y=\"10\" w=\"40\" h=\"20\"/>"
                                + "</draggable_modulation_container>");
        if (built == 0)
            mError = mBuilder->GetLastError();
        return built != 0;
    }
    template <typename T>
    T& Get(const std::string& title)
    {
        auto* found = Find<T>(title);
        EXPECT_NE(found, nullptr) << title;
        return *found;
    }
    juce::DragAndDropTarget::SourceDetails Dragged(const std::string& source)
    {
        return juce::DragAndDropTarget::SourceDetails(juce::var(), Find<juce::Component>(source), {});
    }
    /// Every parameter of the routing without an open gesture and without a write outside one.
    void ExpectGesturesClosed(const std::string& where)
    {
        for (auto& [id, p] : mBuilder->params)
        {
            EXPECT_EQ(p.openEdits, 0) << where << ": " << p.name;
            EXPECT_EQ(p.writesOutsideGestures, 0) << where << ": " << p.name;
        }
    }
    std::string mError;
};

TEST(ModulationSlotNames, SlotsDeriveTheirNamesAndIdsFromTheFirstSlot)
{
    using KJ::ModulationSlotsParamController;
    DUI::ParamAttributesWithExpectedNames fifteen;
    for (uint32_t i = 0; i < 15; ++i)
        fifteen.ids.push_back(10 * i);
    const auto with = ModulationSlotsParamController::GetParamAttributesWithExpectedNames(fifteen, 4, 3, 2);
    ASSERT_EQ(with.expectedNames.size(), 27u);
    EXPECT_EQ(with.expectedNames[0], "src0-activated");
    EXPECT_EQ(with.expectedNames[3], "dest0-amount-first");
    EXPECT_EQ(with.expectedNames[26], "dest3-INTERNAL-bypass-1");
    EXPECT_EQ(with.ids[15], 31u) << "slot 1 of destination 0: its slot-0 amount plus 1";
    EXPECT_EQ(with.ids[16], 41u);

    DUI::ParamAttributesWithExpectedNames eight;
    eight.ids.assign(8, 7);
    const auto without = ModulationSlotsParamController::GetParamAttributesWithExpectedNames(eight, 4, 3, 2);
    ASSERT_EQ(without.expectedNames.size(), 16u);
    EXPECT_EQ(without.expectedNames[0], "dest0-amount-first");
    EXPECT_EQ(without.expectedNames[9], "dest0-INTERNAL-src-1");
    EXPECT_EQ(ModulationSlotsParamController::GetParamAttributesWithExpectedNames(eight, 4, 3, 1).expectedNames.size(), 8u)
        << "one slot: nothing derived";

    DUI::ParamAttributesWithExpectedNames nine;
    nine.ids.assign(9, 7);
    EXPECT_NE(KJ::Tests::ErrorOf([&] { ModulationSlotsParamController::GetParamAttributesWithExpectedNames(nine, 4, 3, 2); })
                  .find("[ModulationSlotsParamController] Must declare 8 or  15 param ids"),
              std::string::npos);
    EXPECT_EQ(KJ::MatrixCellId(1000, 3, 2, 8, 4, "SourceEditorWithMatrix"), 1019);
    EXPECT_EQ(KJ::MatrixCellId(1000, 9, 2, 8, 4, "SourceEditorWithMatrix"), -1);
    EXPECT_EQ(KJ::MatrixCellId(1000, 1, 4, 8, 4, "SourceEditorWithMatrix"), -1);
    EXPECT_EQ(KJ::MatrixCellId(0xFFFFFFFFu, 1, 1, 8, 4, "SourceEditorWithMatrix"), -1);
}

TEST_F(ModulationEditorTest, ADraggedSourceIsTriedOnADestinationKeptOnADropAndTakenBackOnLeaving)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    auto& dest = Get<KJ::ModulationDragDestComponent>("Dest0");
    auto& editor = Get<KJ::SourceEditorWithSlots>("SE");
    EXPECT_EQ(editor.GetRegisteredCount(0), 1u);
    EXPECT_EQ(editor.GetAmountKnobs().size(), 2u);

    dest.itemDragEnter(Dragged("Src2"));
    EXPECT_FLOAT_EQ(P(200).value, 1.0f) << "slot 0 selects source 2 (index 2 of 3)";
    EXPECT_FLOAT_EQ(P(100).value, 0.625f);
    EXPECT_EQ(P(100).openEdits, 1) << "the trial writes inside one host gesture";
    EXPECT_EQ(P(200).openEdits, 1);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetShownAmounts().size(), 1u);
    EXPECT_TRUE(editor.GetShownAmounts()[0].isPending);
    EXPECT_EQ(editor.GetShownAmounts()[0].sourceColour, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(editor.getWidth(), 40 + 2 * 4 + 2 * 6 + 2 * 5) << "one knob: ks + 2 sp + 2 mg + 2 bm";

    dest.itemDragExit(Dragged("Src2"));
    EXPECT_FLOAT_EQ(P(100).value, 0.5f) << "leaving takes the trial back";
    EXPECT_FLOAT_EQ(P(200).value, 0.0f);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(P(100).edits, 1);
    ExpectGesturesClosed("exit");

    dest.itemDragEnter(Dragged("Src1"));
    dest.itemDropped(Dragged("Src1"));
    EXPECT_FLOAT_EQ(P(100).value, 0.625f) << "a drop keeps the routing";
    EXPECT_FLOAT_EQ(P(200).value, 0.5f);
    EXPECT_FALSE(editor.GetPreviewAmount().has_value());
    ExpectGesturesClosed("drop");

    dest.itemDragEnter(Dragged("Src1"));
    EXPECT_FLOAT_EQ(P(101).value, 0.5f) << "a source routed here already is not assigned again";
    dest.itemDragExit(Dragged("Src1"));
    EXPECT_FLOAT_EQ(P(100).value, 0.625f) << "and leaving takes nothing back";

    dest.itemDragEnter(Dragged("Src2"));
    EXPECT_FLOAT_EQ(P(101).value, 0.625f) << "the next free slot";
    EXPECT_FLOAT_EQ(P(201).value, 1.0f);
    dest.itemDropped(Dragged("Src2"));
    P(102).value = 0.5f;
    dest.itemDragEnter(Dragged("Src2"));
    EXPECT_FALSE(editor.GetPreviewAmount().has_value()) << "every slot used: nothing assigned";
    ExpectGesturesClosed("full");
}

TEST_F(ModulationEditorTest, ATrialEndsWithItsDragOnEveryPath)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    auto& box = Get<KJ::DraggableModulationContainer>("Box");
    auto& editor = Get<KJ::SourceEditorWithSlots>("SE");
    auto* dest = Find<KJ::ModulationDragDestComponent>("Dest1");
    ASSERT_NE(dest, nullptr);

    dest->itemDragEnter(Dragged("Src1"));
    EXPECT_FLOAT_EQ(P(102).value, 0.625f);
    box.DragEnded(Find<juce::Component>("Src1"));
    EXPECT_FLOAT_EQ(P(102).value, 0.5f) << "a drag that ended without exit or drop leaves no trial";
    EXPECT_FALSE(editor.IsTrialGestureOpen());
    ExpectGesturesClosed("drag end");

    dest->itemDragEnter(Dragged("Src1"));
    Get<DUI::SmartComponent>("Box").DeleteChildComponent(dest);
    EXPECT_FLOAT_EQ(P(102).value, 0.5f) << "a destination that goes takes its trial with it";
    EXPECT_EQ(editor.GetRegisteredCount(1), 0u) << "and is no longer registered";
    editor.ShowAmountOnDestinations(1, 0, 102);
    ExpectGesturesClosed("deleted destination");

    Get<KJ::ModulationDragDestComponent>("Dest0").itemDragEnter(Dragged("Src1"));
    EXPECT_EQ(P(100).openEdits, 1);
    mRoot.RemoveAllChildComponents();
    ExpectGesturesClosed("GUI gone");
    EXPECT_FLOAT_EQ(P(100).value, 0.5f);
}

TEST_F(ModulationEditorTest, TheEditorOpensOnHoverAndClosesWhenBothOwnerAndEditorAreLeft)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    auto& editor = Get<KJ::SourceEditorWithSlots>("SE");
    auto& dest = Get<KJ::ModulationDragDestComponent>("Dest0");
    P(200).value = 0.5f; // source 1 routed at 0.75
    P(100).value = 0.75f;

    dest.onGroupMouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                            &dest, &dest, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_TRUE(editor.isTimerRunning(KJ::ModulationEditor::kOpenTimer));
    editor.timerCallback(KJ::ModulationEditor::kOpenTimer);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.getBounds().getCentreX(), dest.getBounds().getCentreX()) << "centred on the owner";
    EXPECT_EQ(editor.getY(), dest.getBottom() - 5 - 1) << "below it, overlapping it by the bg margin";
    EXPECT_EQ(editor.GetAmountKnobs()[0]->GetParamIdFromIdx(0), 100u);
    EXPECT_FALSE(editor.GetAmountKnobs()[1]->isVisible());

    editor.onGroupMouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                              &editor, &editor, juce::Time(), {}, juce::Time(), 1, false));
    dest.onGroupMouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                           &dest, &dest, juce::Time(), {}, juce::Time(), 1, false));
    editor.timerCallback(KJ::ModulationEditor::kCloseTimer);
    EXPECT_TRUE(editor.isVisible()) << "moved from the owner into the editor: it stays";

    editor.GroupExitAt(dest.getBounds().getCentre());
    EXPECT_FALSE(editor.isTimerRunning(KJ::ModulationEditor::kCloseTimer)) << "back onto the owner: no close check";
    editor.GroupExitAt({500, 20});
    EXPECT_TRUE(editor.isTimerRunning(KJ::ModulationEditor::kCloseTimer));
    editor.timerCallback(KJ::ModulationEditor::kCloseTimer);
    EXPECT_FALSE(editor.isVisible()) << "left both: closed";
    editor.timerCallback(KJ::ModulationEditor::kCloseTimer);
    EXPECT_FALSE(editor.isVisible());

    // Hovering a knob shows its modulation on the destination's display.
    editor.RefreshAndShow();
    editor.KnobEntered(editor.GetAmountKnobs()[0].getComponent());
    editor.timerCallback(KJ::SourceEditorBase::kKnobHoverTimer);
    auto& knob = Get<KJ::ISlider>("Dest0 Knob");
    EXPECT_EQ(knob.GetParamIdFromIdx(1), 100u);
    editor.KnobLeft(editor.GetAmountKnobs()[0].getComponent());
}

TEST_F(ModulationEditorTest, KnobsAreLaidOutInRowsWithIncompleteRowsCentred)
{
    // Seven sources on one destination with seven slots.
    for (uint32_t s = 0; s < 7; ++s)
    {
        P(300 + s).name = "A" + std::to_string(s);
        P(300 + s).value = 0.8f;
        P(400 + s).name = "S" + std::to_string(s);
        P(400 + s).items = {"0", "1", "2", "3", "4", "5", "6", "7"};
        P(400 + s).value = (static_cast<float>(s) + 1.5f) / 8.0f;
    }
    struct Case
    {
        int perRow, shown;
        std::vector<int> xs; // knob x positions (ks 10, sp 2, mg 0, bm 0)
        std::vector<int> ys;
    } cases[] = {
        {5, 7, {2, 14, 26, 38, 50, 2, 14}, {2, 2, 2, 2, 2, 14, 14}},
        {4, 6, {2, 14, 26, 38, 14, 26}, {2, 2, 2, 2, 14, 14}},
        {4, 7, {2, 14, 26, 38, 8, 20, 32}, {2, 2, 2, 2, 14, 14, 14}},
        {3, 4, {2, 14, 26, 14}, {2, 2, 2, 14}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.perRow) + " per row, " + std::to_string(c.shown) + " shown");
        mRoot.RemoveAllChildComponents();
        for (uint32_t s = 0; s < 7; ++s)
            P(300 + s).value = static_cast<int>(s) < c.shown ? 0.8f : 0.5f;
        std::string knobs;
        for (int i = 1; i <= 7; ++i)
            knobs += "<slider view=\"softknob\" title=\"M Amount " + std::to_string(i) + "\" param=\"A0\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>";
        ASSERT_NE(Build("<source-editor-with-slots title=\"M\" nb-src=\"7\" nb-dest=\"1\" src-limit=\"7\" "
                        "src-colors=\"red,red,red,red,red,red,red\" knob-size=\"10\" space-between-knobs=\"2\" margin=\"0\" "
                        "max-knob-per-row=\"" + std::to_string(c.perRow) + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\">"
                        + Param("dest0-amount-first", "A0") + Param("dest0-src-first", "S0") + knobs
                        + "</source-editor-with-slots>"),
                  0)
            << mBuilder->GetLastError();
        auto& editor = Get<KJ::SourceEditorWithSlots>("M");
        editor.RefreshAndShow();
        ASSERT_EQ(editor.GetShownAmounts().size(), static_cast<std::size_t>(c.shown));
        for (int i = 0; i < c.shown; ++i)
        {
            EXPECT_EQ(editor.GetAmountKnobs()[static_cast<std::size_t>(i)]->getX(), c.xs[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(editor.GetAmountKnobs()[static_cast<std::size_t>(i)]->getY(), c.ys[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST_F(ModulationEditorTest, TheDestinationEditorListsTheRoutesOfItsSourceAndMarksTheirGroups)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    auto& editor = Get<KJ::DestinationEditorWithSlots>("DE");
    P(200).value = 0.5f; // slot 0 of destination 0: source 1
    P(100).value = 0.7f;
    P(203).value = 0.5f; // slot 1 of destination 1: source 1
    P(103).value = 0.3f;
    P(201).value = 1.0f; // source 2, neutral amount: not a route
    auto rows = editor.GetDestinationsOfSource(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].destName, "Cutoff");
    EXPECT_EQ(rows[1].amountId, 103);
    EXPECT_EQ(rows[1].switchId, -1);
    EXPECT_EQ(editor.GetSourceOffOnParam(0), -1);
    EXPECT_TRUE(editor.GetDestinationsOfSource(1).empty());

    auto& source = Get<KJ::ModulationDragSource>("Src1");
    editor.OwnerEntered(source);
    editor.RefreshAndShow();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.getY(), source.getBottom()) << "directly below the source";
    EXPECT_EQ(editor.GetRows()[1].text->GetText(), "Reso");
    EXPECT_EQ(editor.GetRows()[1].amount->GetParamIdFromIdx(0), 103u);
    editor.AmountBarHovered(editor.GetRows()[0].amount.getComponent(), true);
    EXPECT_EQ(Get<KJ::ISlider>("Dest0 Knob").GetParamIdFromIdx(1), 100u) << "the hovered route shown on its destination";
    editor.SetDestName("Drive", 5);
    EXPECT_EQ(editor.GetDestNames()[1], "Reso");
}

TEST_F(ModulationEditorTest, DestinationGroupsFollowTheirDeclarations)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    mRoot.RemoveAllChildComponents();
    const std::string groups = "<content><dest-group id=\"7\" name=\"Filter\" dests=\"0, 1\"/>"
                               "<dest-group name=\"Next\" dest-from=\"3\" dest-to=\"5\" dest-from2=\"8\" dest-to2=\"9\"/>"
                               "<dest-group id=\"5\" dest-from=\"3\" dest-to=\"3\" dest-from2=\"10\" dest-to2=\"11\" parent=\"2\" dests=\"1\"/>"
                               "</content>";
    std::string layout = DestinationEditor();
    layout.insert(layout.find("</destination-editor-with-slots>"), groups);
    ASSERT_NE(Build(layout), 0) << mBuilder->GetLastError();
    auto& editor = Get<KJ::DestinationEditorWithSlots>("DE");
    EXPECT_EQ(editor.GetGroups().at(7), "Filter");
    EXPECT_EQ(editor.GetGroups().at(8), "Next") << "an id after 7 without its own is 8";
    EXPECT_EQ(editor.GetGroupsOf(4), (std::set<uint8_t> {8}));
    EXPECT_EQ(editor.GetGroupsOf(9), (std::set<uint8_t> {8})) << "the second range pair is read after a used first";
    EXPECT_TRUE(editor.GetGroupsOf(10).empty()) << "an empty first range ends the scan";
    EXPECT_EQ(editor.GetGroupsOf(1), (std::set<uint8_t> {2, 5, 7})) << "a parent joins the groups";

    // Contents made by the layout's conditions count; those left out do not.
    mRoot.RemoveAllChildComponents();
    layout = DestinationEditor();
    layout.insert(layout.find("</destination-editor-with-slots>"),
                  "<if constant=\"1\"><content><dest-group id=\"3\" dests=\"0\"/></content></if>"
                  "<if constant=\"0\"><content><dest-group id=\"4\" dests=\"1\"/></content></if>");
    ASSERT_NE(Build(layout), 0) << mBuilder->GetLastError();
    auto& generated = Get<KJ::DestinationEditorWithSlots>("DE");
    EXPECT_EQ(generated.GetGroupsOf(0), (std::set<uint8_t> {3}));
    EXPECT_TRUE(generated.GetGroupsOf(1).empty());
}

TEST_F(ModulationEditorTest, RefusedLayoutsNameTheirReason)
{
    struct Case
    {
        std::string layout, error;
    } cases[] = {
        {SourceEditor("max-knob-per-row=\"0\""), "max-knob-per-row must be at least 1"},
        {"<source-editor-with-slots title=\"SE\" nb-src=\"2\" nb-dest=\"2\" src-colors=\"red\">" + SlotParams()
             + "</source-editor-with-slots>",
         "must define a color for each source through the attribute src-colors"},
        {"<source-editor-with-slots title=\"SE\" nb-src=\"257\" nb-dest=\"2\" src-colors=\"red\"/>", "nb-src"},
        {"<source-editor-with-slots title=\"SE\" nb-src=\"2\" nb-dest=\"2\" src-colors=\"red,red\" src-bipolar=\"2\">"
             + SlotParams() + "</source-editor-with-slots>",
         "[SourceEditorBase] source index 2 out of range"},
        // Three slots: slot 2 of destination 1 would be ids 104 and 204, which the set lacks.
        {"<source-editor-with-slots title=\"SE\" nb-src=\"2\" nb-dest=\"2\" src-limit=\"3\" src-colors=\"red,red\">"
             + SlotParams() + "</source-editor-with-slots>",
         "is not a parameter"},
        {"<source-editor-with-slots title=\"SE\" nb-src=\"2\" nb-dest=\"2\" src-colors=\"red,red\">"
             + Param("dest0-amount-first", "Amt00") + "</source-editor-with-slots>",
         "Must declare 4 or  8 param ids"},
        {DestinationEditor("One"), "dest-names: Must declare 2 destination names. Only 1"},
        {"<modulation_drag_source title=\"S\" source-index=\"0\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"><modulation_drag_source_display title=\"a\" x=\"0\" "
         "y=\"0\" w=\"5\" h=\"5\"/><modulation_drag_source_display title=\"b\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
         "</modulation_drag_source>",
         "Several ModulationDragSourceDisplay"},
        {"<modulation_drag_source title=\"S\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>", "source-index"},
    };
    for (const auto& c : cases)
    {
        mRoot.RemoveAllChildComponents();
        EXPECT_EQ(Build(c.layout), 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ModulationEditorTest, ASourceStartsOneDragAfterItsDelayAndReportsItsEnd)
{
    ASSERT_TRUE(BuildRouting()) << mError;
    auto& source = Get<KJ::ModulationDragSource>("Src1");
    EXPECT_EQ(source.GetContainer(), Find<KJ::DraggableModulationContainer>("Box"));
    EXPECT_EQ(source.GetDestinationEditor(), Find<KJ::DestinationEditorBase>("DE"));
    std::vector<std::string> heard;
    DUI::SignalInfo info;
    ASSERT_TRUE(source.GetSignal("IsDragging", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect(
        [&](int flag) { heard.push_back("dragging " + std::to_string(flag)); });
    ASSERT_TRUE(Get<KJ::DraggableModulationContainer>("Box").GetSignal("FocusedSrc", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect(
        [&](int src) { heard.push_back("focused " + std::to_string(src)); });
    const auto at = source.getLocalBounds().getCentre().toFloat();
    const auto drag = juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                       1.0f, 0, 0, 0, 0, &source, &source, juce::Time(), at, juce::Time(), 1, true);
    source.mouseDrag(drag);
    EXPECT_TRUE(source.isTimerRunning(KJ::ModulationDragSource::kDragStartTimer));
    source.mouseUp(drag);
    EXPECT_FALSE(source.isTimerRunning(KJ::ModulationDragSource::kDragStartTimer)) << "released within 150 ms: no drag";
    EXPECT_EQ(heard, (std::vector<std::string> {"focused -1", "dragging 0"})) << "released away from the source";
    source.mouseDrag(drag);
    source.timerCallback(KJ::ModulationDragSource::kDragStartTimer);
    EXPECT_TRUE(source.IsDragging());
    EXPECT_EQ(heard.back(), "dragging 1");
    source.mouseDrag(drag);
    EXPECT_FALSE(source.isTimerRunning(KJ::ModulationDragSource::kDragStartTimer)) << "dragging: no second start";
    Get<KJ::DraggableModulationContainer>("Box").DragEnded(&source);
    EXPECT_FALSE(source.IsDragging());
    EXPECT_EQ(heard.back(), "focused -1") << "the drag ended away from the source";

    auto& tab = *Find<KJ::TabModulationDragTarget>("Tab");
    int dwelt = 0;
    ASSERT_TRUE(tab.GetSignal("IsDraggedOverByASource", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_void>*>(info.value)->connect([&] { ++dwelt; });
    tab.itemDragEnter(Dragged("Src2"));
    EXPECT_TRUE(tab.IsDwelling());
    tab.itemDragExit(Dragged("Src2"));
    EXPECT_FALSE(tab.IsDwelling()) << "left before 300 ms: nothing";
    tab.itemDragEnter(Dragged("Src2"));
    tab.timerCallback();
    tab.timerCallback();
    EXPECT_EQ(dwelt, 2) << "each dwell of 300 ms emits once";
    EXPECT_FALSE(tab.isInterestedInDragSource(Dragged("Box")));
}

TEST_F(ModulationEditorTest, MatrixEditorsReadAndWriteOneCellPerPair)
{
    for (uint32_t c = 0; c < 4; ++c)
    {
        P(500 + c).name = "Cell" + std::to_string(c);
        P(500 + c).value = 0.5f;
    }
    P(600).name = "CurSrc";
    P(600).items = {"None", "S1", "S2"};
    P(601).name = "CurDest";
    P(601).items = {"None", "D1", "D2"};
    ASSERT_NE(Build("<source-editor-with-matrix title=\"MX\" nb-src=\"2\" nb-dest=\"5\" src-colors=\"red,blue\" x=\"0\" y=\"0\" w=\"9\" h=\"9\">"
                    + Param("first-amount", "Cell0") + Param("current-mod-src", "CurSrc") + Param("current-mod-dest", "CurDest")
                    + "<slider view=\"softknob\" title=\"MX Amount 1\" param=\"Cell0\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
                    + "</source-editor-with-matrix><destination-editor-with-matrix title=\"DX\" nb-src=\"2\" nb-dest=\"2\" "
                      "dest-names=\"Cutoff,Reso\" x=\"0\" y=\"0\" w=\"9\" h=\"9\">"
                    + Param("first-amount", "Cell0") + "</destination-editor-with-matrix>"),
              0)
        << mBuilder->GetLastError();
    auto& source = Get<KJ::SourceEditorWithMatrix>("MX");
    EXPECT_EQ(source.mNbDest, 2u) << "the current-destination parameter sets the count";
    EXPECT_EQ(source.Cell(KJ::SourceEditorWithMatrix::kFirstAmount, 1, 1), 503);
    P(503).value = 0.8f;
    EXPECT_FALSE(source.AssignSource(1, 1).has_value()) << "a routed pair is not tried again";
    EXPECT_FLOAT_EQ(P(503).value, 0.8f) << "so its amount is never lost";
    P(503).value = 0.5f;
    auto assigned = source.AssignSource(1, 1);
    ASSERT_TRUE(assigned.has_value());
    source.SetPreviewAmount(assigned);
    EXPECT_FLOAT_EQ(P(503).value, 0.625f);
    EXPECT_EQ(P(503).openEdits, 1);
    source.SetCurrentIndexForTest(1);
    source.RebuildShownAmounts();
    ASSERT_EQ(source.GetShownAmounts().size(), 1u) << "its getter moves over the cells meanwhile";
    source.UnassignSource(*assigned);
    source.SetPreviewAmount(std::nullopt);
    EXPECT_FLOAT_EQ(P(503).value, 0.5f);
    ExpectGesturesClosed("matrix trial");
    EXPECT_FALSE(source.AssignSource(2, 1).has_value()) << "a source out of range writes nothing";

    P(600).value = 0.5f;
    source.UpdateViewFromModel(600);
    EXPECT_TRUE(source.IsSuppressed());
    P(600).value = 0.0f;
    source.UpdateViewFromModel(600);
    EXPECT_FALSE(source.IsSuppressed());

    auto& dest = Get<KJ::DestinationEditorWithMatrix>("DX");
    dest.SetDestNames({"Cutoff"}); // as a renaming slot may leave them
    P(501).value = 0.7f; // source 1 on destination 0
    P(503).value = 0.7f; // source 1 on destination 1: without a name, never listed
    const auto rows = dest.GetDestinationsOfSource(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].amountId, 501);
    EXPECT_EQ(rows[0].destName, "Cutoff");
}
} // namespace

namespace
{
/// Two sources and two destinations: amounts of pair (s, d) at 700 + s + 2 d, activated
/// switches at 710 + s + 2 d, sidechain sources at 740 + s + 2 d and their amounts at
/// 750 + s + 2 d, the current source (720) and destination (721).
class ModulationManagerTest : public SliderTest::SliderFixture
{
protected:
    ModulationManagerTest()
    {
        for (uint32_t c = 0; c < 4; ++c)
        {
            P(700 + c).name = "Pair" + std::to_string(c);
            P(700 + c).value = 0.5f;
            P(710 + c).name = "On" + std::to_string(c);
            P(710 + c).value = 1.0f;
            P(740 + c).name = "Side" + std::to_string(c);
            P(740 + c).items = {"None", "LFO", "Env"};
            P(750 + c).name = "ScAmt" + std::to_string(c);
            Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(P(750 + c).mapping, "linear", 1, 0.0f, 1.0f);
        }
        P(720).name = "CurSrc";
        P(720).items = {"None", "LFO", "Env"};
        P(721).name = "CurDest";
        P(721).items = {"None", "Cutoff", "Reso"};
    }
    /// The manager over the fixture's components; `parameters` replaces its parameter list,
    /// `constants` goes before the components.
    int BuildManager(const std::string& attributes, const std::string& children = {}, const std::string& extraComponents = {},
                     const std::optional<std::string>& parameters = std::nullopt, const std::string& constants = {})
    {
        const std::string components = extraComponents +
            "<slider view=\"softbar\" type=\"modulation\" title=\"D0\" param=\"Cutoff\" x=\"0\" y=\"0\" w=\"60\" h=\"20\">"
            + Param("mod-amount", "Pair0") + "</slider>"
            + "<slider view=\"softbar\" type=\"modulation\" title=\"D1\" param=\"Level\" x=\"0\" y=\"30\" w=\"60\" h=\"20\">"
            + Param("mod-amount", "Pair0") + "</slider>"
            + "<buttoncontrolled title=\"Sel0\" param=\"CurDest\" x=\"100\" y=\"0\" w=\"40\" h=\"20\"/>"
            + "<buttoncontrolled title=\"Src0\" param=\"CurSrc\" x=\"200\" y=\"0\" w=\"40\" h=\"20\"/>"
            + "<buttoncontrolled title=\"Src1\" param=\"CurSrc\" x=\"250\" y=\"0\" w=\"40\" h=\"20\"/>"
            + "<slider view=\"softknob\" title=\"Amt0\" param=\"Pair0\" x=\"200\" y=\"40\" w=\"40\" h=\"40\"/>"
            + "<slider view=\"softknob\" title=\"Amt1\" param=\"Pair1\" x=\"250\" y=\"40\" w=\"40\" h=\"40\"/>";
        const std::string manager = "<modulationmanager title=\"MM\" " + attributes + ">"
            + parameters.value_or(Param("first-amount", "Pair0") + Param("current-mod-src", "CurSrc")
                                  + Param("current-mod-dest", "CurDest") + Param("first-activated", "On0"))
            + (children.empty() ? "<dest title=\"D0\" select=\"Sel0\"/><dest title=\"D1\"/>"
                                  "<src title=\"Src0\" amount=\"Amt0\"/><src title=\"Src1\" amount=\"Amt1\"/>"
                                : children)
            + "</modulationmanager>";
        const int built = mBuilder->BuildUI(mFolder.Write(
            "gui.xml", BuilderTest::Layout(constants + "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">" + components
                                           + "</components><actions>" + manager + "</actions>")));
        mManager = dynamic_cast<KJ::ModulationManager*>(mBuilder->GetShared().FindAction("MM"));
        return built;
    }
    template <typename T>
    T& Get(const std::string& title)
    {
        auto* found = Find<T>(title);
        EXPECT_NE(found, nullptr) << title;
        return *found;
    }
    void SetCurrent(uint32_t id, float value)
    {
        P(id).value = value;
        mManager->UpdateViewFromModel(id);
    }
    KJ::ModulationManager* mManager = nullptr;
};

TEST_F(ModulationManagerTest, TheCurrentSourceRetargetsEveryDestinationAndExcludesTheCurrentDestination)
{
    ASSERT_NE(BuildManager("allow-rm-popup=\"1\""), 0) << mBuilder->GetLastError();
    ASSERT_NE(mManager, nullptr);
    EXPECT_EQ(mManager->GetPairParamId(700, 1, 1), 703);
    EXPECT_EQ(mManager->GetPairParamId(700, 2, 1), -1) << "outside the grid";
    SetCurrent(720, 1.0f);
    EXPECT_EQ(mManager->GetCurrentSrc(), 1) << "1.0 of three values: source 2";
    EXPECT_EQ(Get<KJ::ISlider>("D1").GetParamIdFromIdx(1), 703u) << "destination 2 shows source 2's amount";
    EXPECT_EQ(Get<KJ::ISlider>("D0").GetParamIdFromIdx(1), 701u);
    SetCurrent(720, 0.1f);
    EXPECT_EQ(mManager->GetCurrentSrc(), -1) << "k = 0: no source";

    SetCurrent(720, 0.5f);
    SetCurrent(721, 0.5f);
    EXPECT_EQ(mManager->GetCurrentDest(), 0);
    EXPECT_FLOAT_EQ(P(720).value, 0.0f) << "choosing a destination clears the source";
    EXPECT_EQ(P(720).openEdits, 0);
    EXPECT_EQ(Get<KJ::ISlider>("Amt1").GetParamIdFromIdx(0), 701u) << "source 2's amount control edits destination 1";
}

TEST_F(ModulationManagerTest, TheRemovalMenuListsTheRoutesAndItsChoiceReturnsThemToNeutral)
{
    ASSERT_NE(BuildManager("allow-rm-popup=\"1\""), 0) << mBuilder->GetLastError();
    ASSERT_NE(mManager, nullptr);
    EXPECT_EQ(KJ::GetMenuItemTexts(mManager->BuildRemovalMenu(0, mManager->ListedSources(0))),
              (std::vector<std::string> {"No modulation assigned"}));
    P(700).value = 0.8f;
    P(701).value = 0.2f;
    const auto listed = mManager->ListedSources(0);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(KJ::GetMenuItemTexts(mManager->BuildRemovalMenu(0, listed)),
              (std::vector<std::string> {"Modulators", "Remove LFO", "Remove Env", "-", "Mute All", "Unmute All", "Remove All"}));
    mManager->ApplyRemovalChoice(0, listed, 3);
    EXPECT_FLOAT_EQ(P(710).value, 0.0f) << "Mute All";
    EXPECT_FLOAT_EQ(P(711).value, 0.0f);
    mManager->ApplyRemovalChoice(0, listed, 2);
    EXPECT_FLOAT_EQ(P(701).value, 0.5f) << "Remove Env: back to the neutral amount";
    EXPECT_FLOAT_EQ(P(711).value, 1.0f) << "and switched on again";
    EXPECT_FLOAT_EQ(P(700).value, 0.8f);
    for (const auto& [id, p] : mBuilder->params)
        EXPECT_EQ(p.writesOutsideGestures, 0) << p.name;

    // A right click on the select component opens the menu without a modal loop.
    KJ::SetPopupMenuRunner([](const juce::PopupMenu& menu) {
        EXPECT_EQ(KJ::GetMenuItemTexts(menu)[1], "Remove LFO");
        return 1;
    });
    auto& select = Get<DUI::SmartComponent>("Sel0");
    const auto click = juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                        1.0f, 0, 0, 0, 0, &select, &select, juce::Time(), {}, juce::Time(), 1, false);
    mManager->onSmartComponentClicked(&select, click);
    KJ::SetPopupMenuRunner(nullptr);
    EXPECT_FLOAT_EQ(P(700).value, 0.5f);
}

TEST_F(ModulationManagerTest, ADestinationThatGoesIsForgottenAndOnlyOneSourceKeepsTheCurrentOne)
{
    ASSERT_NE(BuildManager({}, "<dest title=\"D0\" only-one-src=\"1\"/><dest title=\"D1\"/><src title=\"Src0\"/><src title=\"Src1\"/>"), 0)
        << mBuilder->GetLastError();
    P(700).value = 0.8f;
    P(701).value = 0.7f;
    SetCurrent(720, 1.0f);
    auto& d0 = Get<DUI::SmartComponent>("D0");
    mManager->onSmartComponentClicked(&d0, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                                            &d0, &d0, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FLOAT_EQ(P(700).value, 0.5f) << "the other source back to neutral";
    EXPECT_FLOAT_EQ(P(701).value, 0.7f);
    mRoot.DeleteChildComponent(&d0);
    mManager->ShowDestination(0);
    mManager->ApplySourceToDestinations(0, -1);
    EXPECT_TRUE(mManager->ListedSources(0).size() == 1u);

    struct Case
    {
        std::string children, error;
    } cases[] = {
        {"<dest title=\"Nope\"/><src/><src/>", "MM: Component Nope not found."},
        {"<dest title=\"D0;D0\"/><dest/><src/><src/>", "already used in another select or in another title"},
        {"<dest title=\"D0\" group=\"1,2,3,4\"/><dest/><src/><src/>", "dests are currently limited to 3 groups maximum."},
        {"<dest title=\"Sel0\"/><dest/><src/><src/>", "doesn't have a parameter for modulation amount."},
        {"<dest/><dest/><src/>", "should have 2 values"},
        {"<dest/><dest/><src title=\"Sel0\"/><src/>",
         "MM: src 0: component Sel0 should be a buttoncontrolled connected to the current-mod-src param."},
        {"<dest/><dest/><src/><src/><misc group=\"1\"/>", "MM: src: Component misc not found."},
        {"<dest/><dest/><src/><src/><misc title=\"Sel0\"/>", "misc: Attribute (group) required not defined"},
        {"<dest/><dest/><src/><src/><slot title=\"S\" transfer-to-group=\"1\" type=\"float\"/>",
         "MM: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {"<dest/><dest/><src/><src/><slot title=\"S\" transfer-to-group=\"1\"/>", "MM: slot \"type\" must be"},
        {"<dest/><dest/><src/><src/><slot title=\"S\" type=\"int\"/>", "S: Attribute (transfer-to-group) required not defined"},
        {"<dest/><dest/><src/><src/><signal title=\"G\" from-group=\"1\" type=\"void\" combine=\"Or\"/>",
         "MM: signal \"type\" only supports \"int\"."},
        {"<dest/><dest/><src/><src/><signal title=\"G\" from-group=\"1\" type=\"int\" combine=\"or\"/>",
         "MM: signal \"combine\" method must be \"Or\" or \"And\"."},
        {"<dest/><dest/><src/><src/><misc title=\"Sel0\" group=\"1\"/><slot title=\"S\" transfer-to-group=\"1\" "
         "slot=\"NoSuchSlot\" type=\"int\"/>",
         "failed to connect to children slots"},
        {"<dest select=\"Src0\"/><dest/><src/><src/>",
         "MM: dest 0: 'select' component Src0 should be a buttoncontrolled connected to the current-mod-dest param."},
    };
    for (const auto& c : cases)
    {
        mRoot.RemoveAllChildComponents();
        EXPECT_EQ(BuildManager({}, c.children), 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ModulationManagerTest, SelectButtonsWriteTheirPositionAndTheViewsStartFromTheParameters)
{
    P(720).value = 1.0f; // source 2 already current
    P(730).name = "Assigned0";
    P(731).name = "Assigned1";
    const std::string assignedDest =
        "<slider view=\"softbar\" type=\"modulation\" title=\"DA\" param=\"Cutoff\" x=\"0\" y=\"60\" w=\"60\" h=\"20\">"
        + Param("mod-amount", "Pair0") + Param("assigned", "Assigned0") + "</slider>";
    ASSERT_NE(BuildManager({}, "<dest title=\"D0\" select=\"Sel0\"/><dest title=\"DA\"/><src title=\"Src0\" amount=\"Amt0\"/>"
                               "<src title=\"Src1\" amount=\"Amt1\"/>",
                           assignedDest,
                           Param("first-amount", "Pair0") + Param("current-mod-src", "CurSrc")
                               + Param("current-mod-dest", "CurDest") + Param("first-dest-assigned", "Assigned0")),
              0)
        << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(Get<KJ::ButtonControlled>("Src0").mStateOnValue, 0.5f) << "source 1 of 2: value 1 of 0 … 2";
    EXPECT_FLOAT_EQ(Get<KJ::ButtonControlled>("Src1").mStateOnValue, 1.0f);
    EXPECT_FLOAT_EQ(Get<KJ::ButtonControlled>("Sel0").mStateOnValue, 0.5f);
    EXPECT_TRUE(Get<KJ::ButtonControlled>("Src1").GetToggleState()) << "the current source's button shows on";
    EXPECT_FALSE(Get<KJ::ButtonControlled>("Src0").GetToggleState());
    EXPECT_EQ(mManager->GetCurrentSrc(), 1) << "read at construction";
    EXPECT_EQ(Get<KJ::ISlider>("DA").GetParamIdFromIdx(1), 703u) << "destination 2 shows source 2 at once";
    EXPECT_EQ(Get<KJ::ISlider>("DA").GetParamIdFromIdx(2), 731u) << "its assigned entry points at destination 2's";

    // The per-destination block must end inside the parameters (two destinations from 731: 732 is none).
    mRoot.RemoveAllChildComponents();
    EXPECT_EQ(BuildManager({}, "<dest/><dest/><src/><src/>", {},
                           Param("first-amount", "Pair0") + Param("current-mod-src", "CurSrc")
                               + Param("first-dest-assigned", "Assigned1")),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("MM: first-dest-assigned block ends past the parameters (id 732)"), std::string::npos)
        << mBuilder->GetLastError();

    // A select component that is no button is heard as it is: a popup click opens its removal menu.
    mRoot.RemoveAllChildComponents();
    ASSERT_NE(BuildManager("allow-rm-popup=\"1\"", "<dest title=\"D0\" select=\"Amt0\"/><dest title=\"D1\"/><src/><src/>"), 0)
        << mBuilder->GetLastError();
    int menus = 0;
    KJ::SetPopupMenuRunner([&menus](const juce::PopupMenu& menu) {
        ++menus;
        EXPECT_EQ(KJ::GetMenuItemTexts(menu), (std::vector<std::string> {"No modulation assigned"}));
        return 0;
    });
    auto& knob = Get<DUI::SmartComponent>("Amt0");
    mManager->onSmartComponentClicked(&knob, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                              juce::ModifierKeys::rightButtonModifier, 1.0f, 0, 0, 0, 0, &knob,
                                                              &knob, juce::Time(), {}, juce::Time(), 1, false));
    KJ::SetPopupMenuRunner(nullptr);
    EXPECT_EQ(menus, 1);

    // Without a current-destination parameter the select components are neither checked nor heard.
    mRoot.RemoveAllChildComponents();
    ASSERT_NE(BuildManager({}, "<dest title=\"D0\" select=\"Src0\"/><dest title=\"D1\"/><src/><src/>", {},
                           Param("first-amount", "Pair0") + Param("current-mod-src", "CurSrc")),
              0)
        << mBuilder->GetLastError();
}

TEST_F(ModulationManagerTest, TitlesAndGroupsGoThroughTheLayoutsConstants)
{
    const std::string constants = "<constants><string name=\"FIRST_DEST\" value=\"D0\"/><string name=\"SOURCE\" value=\"Src1\"/>"
                                  "<double name=\"BASE\" value=\"2\"/></constants>";
    const std::string panel = "<smartcomponent title=\"Panel\" x=\"300\" y=\"100\" w=\"20\" h=\"20\"/>";
    ASSERT_NE(BuildManager({}, "<dest title=\"FIRST_DEST\"/><dest title=\"D1\" group=\"3\"/><src/><src title=\"SOURCE\" group=\"3\"/>"
                               "<misc title=\"Panel\" group=\"7\"/>"
                               "<slot title=\"Hide\" transfer-to-group=\"BASE+1,7\" slot=\"CloseComponentVoid\" type=\"void\"/>",
                           panel, std::nullopt, constants),
              0)
        << mBuilder->GetLastError();
    SetCurrent(720, 1.0f);
    EXPECT_EQ(Get<KJ::ISlider>("D0").GetParamIdFromIdx(1), 701u) << "the substituted title is destination 1";
    DUI::SignalInfo info;
    ASSERT_TRUE(mManager->GetSlot("Hide", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_FALSE(Get<DUI::SmartComponent>("Src1").isVisible()) << "group 2 + 1";
    EXPECT_FALSE(Get<DUI::SmartComponent>("D1").isVisible());
    EXPECT_FALSE(Get<DUI::SmartComponent>("Panel").isVisible()) << "group 7";
    EXPECT_TRUE(Get<DUI::SmartComponent>("D0").isVisible()) << "no group";
}

TEST_F(ModulationManagerTest, SlotsAndSignalsPassThroughTheComponentsOfTheirGroups)
{
    const std::string extra = "<smartcomponent title=\"PanelA\" x=\"300\" y=\"100\" w=\"20\" h=\"20\"/>"
                              "<smartcomponent title=\"PanelB\" x=\"330\" y=\"100\" w=\"20\" h=\"20\"/>"
                              "<button title=\"T1\" monostable=\"0\" x=\"300\" y=\"150\" w=\"20\" h=\"20\"/>"
                              "<button title=\"T2\" monostable=\"0\" x=\"330\" y=\"150\" w=\"20\" h=\"20\"/>";
    ASSERT_NE(BuildManager({}, "<dest title=\"D0\" select=\"Sel0\" group=\"1,3\"/><dest title=\"D1\"/>"
                               "<src title=\"Src0\" amount=\"Amt0\" group=\"3\"/><src title=\"Src1\" amount=\"Amt1\"/>"
                               "<misc title=\"PanelA\" group=\"3\"/><misc title=\"PanelB\" group=\"4\"/>"
                               "<misc title=\"T1\" group=\"5\"/><misc title=\"T2\" group=\"5\"/>"
                               "<slot title=\"Hide\" transfer-to-group=\"3\" slot=\"CloseComponentVoid\" type=\"void\"/>"
                               "<slot title=\"Show\" transfer-to-group=\"3,4\" slot=\"OpenOrClose\" type=\"int\"/>"
                               "<slot title=\"Label\" transfer-to-group=\"4\" slot=\"SetText\" type=\"string\"/>"
                               "<signal title=\"AnyOn\" from-group=\"5\" signal=\"ToggleStateChanged\" type=\"int\" combine=\"Or\"/>"
                               "<signal title=\"AllOn\" from-group=\"5\" signal=\"ToggleStateChanged\" type=\"int\" combine=\"And\"/>",
                           extra),
              0)
        << mBuilder->GetLastError();
    DUI::SignalInfo info;
    ASSERT_TRUE(mManager->GetSlot("Hide", info));
    boost::any_cast<std::function<void()>>(info.value)();
    struct Shown
    {
        const char* title;
        bool visible;
    };
    auto expectShown = [&](std::initializer_list<Shown> expected, const char* where) {
        for (const auto& e : expected)
            EXPECT_EQ(Get<DUI::SmartComponent>(e.title).isVisible(), e.visible) << where << ": " << e.title;
    };
    expectShown({{"Src0", false}, {"D0", false}, {"PanelA", false}, {"PanelB", true}, {"Src1", true}, {"D1", true},
                 {"Sel0", true}},
                "void slot to group 3");
    ASSERT_TRUE(mManager->GetSlot("Show", info));
    boost::any_cast<std::function<void(int)>>(info.value)(0);
    expectShown({{"PanelB", false}, {"D1", true}}, "int slot 0 to groups 3 and 4");
    boost::any_cast<std::function<void(int)>>(info.value)(1);
    expectShown({{"Src0", true}, {"D0", true}, {"PanelA", true}, {"PanelB", true}}, "int slot 1");
    ASSERT_TRUE(mManager->GetSlot("Label", info));
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("Hello");
    EXPECT_EQ(Get<DUI::SmartComponent>("PanelB").GetText(), "Hello");

    std::vector<int> anyOn, allOn;
    ASSERT_TRUE(mManager->GetSignal("AnyOn", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect([&](int v) { anyOn.push_back(v); });
    ASSERT_TRUE(mManager->GetSignal("AllOn", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect([&](int v) { allOn.push_back(v); });
    auto& t1 = Get<KJ::Button>("T1");
    auto& t2 = Get<KJ::Button>("T2");
    t1.SetToggleState(true);
    t2.SetToggleState(true);
    t1.SetToggleState(false);
    t2.SetToggleState(false);
    EXPECT_EQ(anyOn, (std::vector<int> {1, 0})) << "Or: on with the first, off once both are off";
    EXPECT_EQ(allOn, (std::vector<int> {0, 1, 0})) << "And: on only while both are";
    // The manager's slot of the same name re-emits on its signal.
    ASSERT_TRUE(mManager->GetSlot("AnyOn", info));
    boost::any_cast<std::function<void(int)>>(info.value)(7);
    EXPECT_EQ(anyOn.back(), 7);

    // The manager goes first: the grouped components stay usable.
    ASSERT_EQ(mBuilder->GetShared().mActions.erase("MM"), 1u);
    t1.SetToggleState(true);
    EXPECT_EQ(anyOn.back(), 7);
}

TEST_F(ModulationEditorTest, TheBackgroundsBorderAndCornersFollowTheZoom)
{
    P(300).name = "A0";
    P(300).value = 0.8f;
    P(400).name = "S0";
    P(400).items = {"0", "1"};
    P(400).value = 0.75f;
    struct Case
    {
        std::string border;
        float zoom, thickness, corner;
    } cases[] = {
        {"border=\"1\" border-thickness=\"2\" rounded-corners-size=\"4\"", 1.0f, 2.0f, 4.0f},
        {"border=\"1\" border-thickness=\"2\" rounded-corners-size=\"4\"", 2.0f, 4.0f, 8.0f},
        {"border=\"1\" border-thickness=\"2\" rounded-corners-size=\"4\"", 1.5f, 3.0f, 6.0f},
        {"rounded-corners-size=\"4\"", 2.0f, 0.0f, 8.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.border + " at zoom " + std::to_string(c.zoom));
        mRoot.RemoveAllChildComponents();
        ASSERT_NE(Build("<source-editor-with-slots title=\"M\" nb-src=\"1\" nb-dest=\"1\" src-limit=\"1\" src-colors=\"red\" "
                        "knob-size=\"10\" space-between-knobs=\"2\" margin=\"3\" bg-margin=\"4\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">"
                        + Param("dest0-amount-first", "A0") + Param("dest0-src-first", "S0")
                        + "<smartcomponent title=\"M Background\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" " + c.border + "/>"
                        + "<slider view=\"softknob\" title=\"M Amount 1\" param=\"A0\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
                        + "</source-editor-with-slots>"),
                  0)
            << mBuilder->GetLastError();
        auto& editor = Get<KJ::SourceEditorWithSlots>("M");
        EXPECT_FLOAT_EQ(editor.mBgBorderThickness, c.thickness / c.zoom) << "captured at zoom 1";
        EXPECT_FLOAT_EQ(editor.mBgCornerSize, 4.0f);
        DUI::KorvaneContext context;
        context.mZoomFactor = c.zoom;
        editor.SetContext(&context);
        editor.RefreshAndShow();
        auto& background = Get<DUI::SmartComponent>("M Background");
        const int expectedWidth = static_cast<int>(10 * c.zoom) + 2 * static_cast<int>(2 * c.zoom) + 2 * static_cast<int>(3 * c.zoom);
        EXPECT_EQ(background.getWidth(), expectedWidth);
        EXPECT_NEAR(background.GetAbsoluteThickness(), c.thickness, 1e-4f);
        EXPECT_NEAR(background.GetAbsoluteRadius(), c.corner, 1e-4f);
        editor.SetContext(nullptr);
    }
}

TEST_F(ModulationManagerTest, ASourceFeedingASidechainCountsAsAssignedToTheCurrentDestination)
{
    const std::string controls = "<slider view=\"softknob\" title=\"SC1\" param=\"Side1\" x=\"300\" y=\"0\" w=\"20\" h=\"20\"/>"
                                 "<slider view=\"softknob\" title=\"SCA1\" param=\"ScAmt1\" x=\"330\" y=\"0\" w=\"20\" h=\"20\"/>";
    ASSERT_NE(BuildManager("signal-assigned-to-dst=\"1\"",
                           "<dest title=\"D0\" select=\"Sel0\"/><dest title=\"D1\"/><src title=\"Src0\" amount=\"Amt0\"/>"
                           "<src title=\"Src1\" amount=\"Amt1\" sidechain=\"SC1\" sc-amount=\"SCA1\"/>",
                           controls,
                           Param("first-amount", "Pair0") + Param("current-mod-src", "CurSrc") + Param("current-mod-dest", "CurDest")
                               + Param("first-sidechain", "Side0") + Param("first-sidechain-amount", "ScAmt0")),
              0)
        << mBuilder->GetLastError();
    std::vector<std::pair<int, int>> assigned;
    DUI::SignalInfo info;
    ASSERT_TRUE(mManager->GetSignal("SrcAssignedToCurrentDst", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int_int>*>(info.value)->connect([&](int flag, int s) { assigned.emplace_back(flag, s); });
    SetCurrent(721, 0.5f);
    ASSERT_EQ(mManager->GetCurrentDest(), 0);
    EXPECT_EQ(Get<KJ::ISlider>("SC1").GetParamIdFromIdx(0), 741u) << "source 2's sidechain on destination 1";
    EXPECT_EQ(assigned, (std::vector<std::pair<int, int>> {{0, 0}, {0, 1}}));

    // Source 2 takes source 1 as its sidechain with a non-zero amount: its control tells the manager.
    assigned.clear();
    P(741).value = 0.5f;
    P(751).value = 0.4f;
    ASSERT_TRUE(Get<DUI::SmartComponent>("SC1").GetSignal("ParameterValueChangedWithParamId", info));
    (*boost::any_cast<DUI::SignalOf<DUI::e_void_int_float>*>(info.value))(741, 0.5f);
    EXPECT_EQ(assigned, (std::vector<std::pair<int, int>> {{1, 0}, {0, 1}})) << "source 1 feeds a sidechain";
    assigned.clear();
    P(751).value = 0.0f;
    ASSERT_TRUE(Get<DUI::SmartComponent>("SCA1").GetSignal("ParameterValueChangedWithParamId", info));
    (*boost::any_cast<DUI::SignalOf<DUI::e_void_int_float>*>(info.value))(751, 0.0f);
    EXPECT_EQ(assigned, (std::vector<std::pair<int, int>> {{0, 0}, {0, 1}})) << "a zero sidechain amount counts for nothing";
}
} // namespace
