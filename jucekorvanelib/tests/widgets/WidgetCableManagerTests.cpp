// The patch-cable manager and its jacks: wiring, cables drawn from the parameters, drags between
// jacks, jack menus, hidden jacks, sub-menus and configuration errors.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/cables/CableJacks.h"
#include "widgets/cables/CableManager.h"
#include "widgets/MenuRunner.h"
#include "widgets/tooltips/MessageManager.h"

#include "DeclarativeUI/SignalInfo.h"

#include <boost/any.hpp>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KeyboardTest::ImageStripSlider;

class CableManagerTest : public ImageStripSlider
{
protected:
    CableManagerTest()
    {
        for (uint32_t id : {20u, 21u})
        {
            Fresh(id, id == 20 ? "Src1" : "Src2");
            P(id).items = {"Off", "Osc", "Noise"};
        }
    }
    /// Inputs "CM In 1" (Src1, at 10,10) and "CM In 2" (Src2, at 10,60), outputs "CM Out 1"
    /// (Osc, at 150,10) and "CM Out 2" (Noise, at 150,60), all 20 x 20; none-index 0.
    KJ::CableManager* BuildPanel(const std::string& attributes = {}, const std::string& children = {},
                                 const std::string& in1 = " none-index=\"0\" bypass-index=\"1\"",
                                 const std::string& before = {})
    {
        const int built = Build(
            "<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"2\" nb-outputs=\"2\" none-index=\"0\"" + attributes +
            " x=\"0\" y=\"0\" w=\"200\" h=\"100\"><multiple_params title=\"b\" param=\"Src2\"/>" + children +
            "<cableinput title=\"CM In 1\" param=\"Src1\"" + in1 + " x=\"10\" y=\"10\" w=\"20\" h=\"20\"/>"
            "<cableinput title=\"CM In 2\" param=\"Src2\" x=\"10\" y=\"60\" w=\"20\" h=\"20\"/>"
            "<cableoutput title=\"CM Out 1\" out-target=\"Osc\" cable-color=\"#FF00FF00\" x=\"150\" y=\"10\" w=\"20\" h=\"20\"/>"
            "<cableoutput title=\"CM Out 2\" out-target=\"Noise\" cable-color=\"#FFFF0000\" x=\"150\" y=\"60\" w=\"20\" h=\"20\"/>"
            "</cablemanager>",
            before);
        EXPECT_NE(built, 0) << mBuilder->GetLastError();
        return built != 0 ? Find<KJ::CableManager>("CM") : nullptr;
    }
    KJ::DeclarativeUI::SmartComponent* Jack(const std::string& name) { return Find<KJ::DeclarativeUI::SmartComponent>("CM " + name); }
    /// A left-button drag from the centre of one jack to the centre of another, released there.
    void DragCable(const std::string& from, const std::string& to)
    {
        auto* a = Jack(from);
        auto* b = Jack(to);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        const juce::Point<float> start = a->getLocalBounds().getCentre().toFloat();
        const juce::Point<float> end = a->getLocalPoint(b, b->getLocalBounds().getCentre()).toFloat();
        a->mouseDown(At(*a, start, start));
        a->mouseDrag(At(*a, (start + end) / 2.0f, start, juce::ModifierKeys::leftButtonModifier, true));
        a->mouseDrag(At(*a, end, start, juce::ModifierKeys::leftButtonModifier, true));
        a->mouseUp(At(*a, end, start, {}, true));
    }
    /// Presses "In 1" at (10, 10) and drags it to (90, 50), not released.
    void PressAndDragIn1()
    {
        auto* in1 = Jack("In 1");
        ASSERT_NE(in1, nullptr);
        const juce::Point<float> start(10.0f, 10.0f);
        in1->mouseDown(At(*in1, start, start));
        in1->mouseDrag(At(*in1, {90.0f, 50.0f}, start, juce::ModifierKeys::leftButtonModifier, true));
    }
    /// Releases the drag of PressAndDragIn1 where it ended.
    void ReleaseIn1()
    {
        auto* in1 = Jack("In 1");
        ASSERT_NE(in1, nullptr);
        in1->mouseUp(At(*in1, {90.0f, 50.0f}, {10.0f, 10.0f}, {}, true));
    }
    static bool Shown(KJ::PatchCable* cable) { return cable != nullptr && cable->GetStyle().isVisible(); }
};

TEST_F(CableManagerTest, TheParametersDecideWhichCablesHang)
{
    auto* cm = BuildPanel();
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->GetCable(0)->GetStyle().getName(), "Cable Input 1");
    EXPECT_FALSE(Shown(cm->GetCable(0))) << "index 0 is the none index";
    struct Case
    {
        float value;
        int index;
        bool shown;
    } cases[] = {{0.5f, 1, true}, {1.0f, 2, true}, {0.2f, 0, false}, {7.0f, 2, true}, {-3.0f, 0, false}};
    for (const auto& c : cases)
    {
        P(20).value = c.value;
        cm->UpdateViewFromModel(20);
        EXPECT_EQ(cm->CurrentIndex(0), c.index) << c.value;
        EXPECT_EQ(Shown(cm->GetCable(0)), c.shown) << c.value;
    }
    P(20).value = 1.0f;
    P(21).value = 1.0f;
    cm->UpdateLayout();
    EXPECT_TRUE(Shown(cm->GetCable(0)) && Shown(cm->GetCable(1))) << "one output feeds both inputs";
    const auto& points = cm->GetCable(1)->GetPoints();
    EXPECT_EQ(points.front().position, juce::Point<double>(20.0, 70.0)) << "from the input's centre";
    EXPECT_EQ(points.back().position, juce::Point<double>(160.0, 70.0)) << "to the output's centre";
    EXPECT_EQ(cm->GetCable(1)->GetStyle().mThickness, 20) << "the first input jack's width";
}

TEST_F(CableManagerTest, DraggingACableFromAnOutputToAnInputConnectsIt)
{
    auto* cm = BuildPanel();
    ASSERT_NE(cm, nullptr);
    DragCable("Out 2", "In 1");
    EXPECT_FLOAT_EQ(P(20).value, 1.0f) << "In 1 now reads Noise";
    EXPECT_TRUE(Shown(cm->GetCable(0)));
    EXPECT_EQ(cm->GetDragMode(), KJ::CableManager::kIdle);
    EXPECT_FALSE(cm->GetDragCable().GetStyle().isVisible());
    EXPECT_EQ(P(20).openEdits, 0);
    EXPECT_EQ(P(20).writesOutsideGestures, 0);

    DragCable("Out 1", "Out 2");
    EXPECT_FLOAT_EQ(P(20).value, 1.0f) << "an output dropped on an output connects nothing";
    DragCable("In 2", "Out 1");
    EXPECT_FLOAT_EQ(P(21).value, 0.5f) << "a free input dragged to an output";
    DragCable("In 1", "In 2");
    EXPECT_FLOAT_EQ(P(20).value, 0.0f) << "the carried cable leaves In 1";
    EXPECT_FLOAT_EQ(P(21).value, 1.0f) << "and lands on In 2 with its source";
}

TEST_F(CableManagerTest, ACarriedCableDroppedNowhereLeavesTheInputUnplugged)
{
    auto* cm = BuildPanel();
    ASSERT_NE(cm, nullptr);
    P(20).value = 0.5f;
    cm->UpdateViewFromModel(20);
    PressAndDragIn1();
    EXPECT_EQ(cm->GetDragMode(), KJ::CableManager::kCarryingSource);
    EXPECT_FLOAT_EQ(P(20).value, 0.0f) << "unplugged at once";
    EXPECT_TRUE(Jack("In 2")->mBorder) << "the candidate jacks are marked";
    EXPECT_EQ(cm->GetDragCable().GetPoints().back().position, juce::Point<double>(100.0, 60.0));
    ReleaseIn1();
    EXPECT_FLOAT_EQ(P(20).value, 0.0f);
    EXPECT_FALSE(Jack("In 2")->mBorder);

    // A drag ends when the manager is hidden mid-way.
    PressAndDragIn1();
    cm->setVisible(false);
    EXPECT_EQ(cm->GetDragMode(), KJ::CableManager::kIdle);
    EXPECT_FALSE(cm->GetDragCable().GetStyle().isVisible());
}

TEST_F(CableManagerTest, JackMenusOfferTheirConnectionsAndRemoveConnectionResets)
{
    auto* cm = BuildPanel("", "<output-submenu title=\"Sources\" display-order=\"1_2\"/><input-submenu title=\"Inputs\" display-order=\"1_0\"/>",
                          " bypass-index=\"1\"");
    ASSERT_NE(cm, nullptr);
    // In 1 has no none index of its own: "Remove Connection" shows, and the manager's none index
    // is at exactly 0 with a bypass index, so the bypass shows too.
    auto menu = cm->BuildInputMenu(0);
    EXPECT_NE(KJ::FindMenuItem(menu, {"Sources", "Noise"}), nullptr);
    EXPECT_NE(KJ::FindMenuItem(menu, {"Remove Connection"}), nullptr);
    EXPECT_NE(KJ::FindMenuItem(menu, {"Bypass Default Connection"}), nullptr);
    cm->HandleInputMenu(0, 2 + KJ::CableManager::kMenuItemOffset);
    EXPECT_FLOAT_EQ(P(20).value, 1.0f);
    EXPECT_TRUE(KJ::FindMenuItem(cm->BuildInputMenu(0), {"Sources", "Noise"})->isTicked);
    cm->HandleInputMenu(0, KJ::CableManager::kRemoveItem);
    EXPECT_FLOAT_EQ(P(20).value, 0.0f) << "a jack without a none index resets to the manager's, not to -1/(n-1)";
    EXPECT_FALSE(Shown(cm->GetCable(0)));
    cm->HandleInputMenu(0, KJ::CableManager::kBypassItem);
    EXPECT_FLOAT_EQ(P(20).value, 0.5f);

    // The output menu: its inputs, and "Remove Connections" for all it feeds.
    P(21).value = 0.5f;
    cm->UpdateViewFromModel(21);
    auto outMenu = cm->BuildOutputMenu(1);
    EXPECT_NE(KJ::FindMenuItem(outMenu, {"Inputs", "Src2"}), nullptr);
    EXPECT_NE(KJ::FindMenuItem(outMenu, {"Remove Connections"}), nullptr);
    cm->HandleOutputMenu(1, KJ::CableManager::kRemoveItem);
    EXPECT_FLOAT_EQ(P(20).value, 0.0f);
    EXPECT_FLOAT_EQ(P(21).value, 0.0f);
    EXPECT_EQ(KJ::FindMenuItem(cm->BuildOutputMenu(1), {"Remove Connections"}), nullptr);
    cm->HandleOutputMenu(2, 1 + KJ::CableManager::kMenuItemOffset);
    EXPECT_FLOAT_EQ(P(21).value, 1.0f);

    // Items and sub-menus switched off by the slots' rules.
    auto menus = cm->GetInputSubMenus();
    KJ::CableManager::SetItemEnabled(menus, 1, false);
    KJ::CableManager::SetItemEnabled(menus, 2, false);
    KJ::CableManager::SetItemEnabled(menus, -1, false);
    EXPECT_TRUE(menus[0].items[0].enabled);
    EXPECT_FALSE(menus[0].items[1].enabled);
}

TEST_F(CableManagerTest, HidingAJackWhileThePanelShowsUnplugsIt)
{
    auto* cm = BuildPanel();
    ASSERT_NE(cm, nullptr);
    P(20).value = 1.0f;
    P(21).value = 1.0f;
    cm->onSmartComponentShown(Jack("In 1"), false);
    EXPECT_FLOAT_EQ(P(20).value, 1.0f) << "the panel is not on screen: nothing changes";
    KJ::Tests::IgnoreXErrors();
    juce::Component window;
    window.setBounds(0, 0, 640, 400);
    window.addAndMakeVisible(mRoot);
    window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible(true);
    ASSERT_TRUE(cm->isShowing());
    cm->onSmartComponentShown(Jack("In 1"), false);
    EXPECT_FLOAT_EQ(P(20).value, 0.0f);
    cm->onSmartComponentShown(Jack("Out 2"), false);
    EXPECT_FLOAT_EQ(P(21).value, 0.0f) << "an output gone unplugs every input it fed";
    window.removeChildComponent(&mRoot);
}

TEST_F(CableManagerTest, ConfigurationErrorsStopTheBuild)
{
    struct Case
    {
        std::string layout;
        std::string message;
    } cases[] = {
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-outputs=\"2\" none-index=\"0\"/>", "Attribute (nb-inputs) required not defined"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"2\" nb-outputs=\"2\" none-index=\"0\"/>",
         "The number of cable inputs does not match the number of parameters"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"x\" none-index=\"0\"/>", "nb-outputs is not a whole number: x"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\" gravity=\"9.8g\"/>",
         "gravity is not a number: 9.8g"},
        {"<cablemanager title=\"CM\" param=\"Cutoff\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\"/>", "discrete"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\">"
         "<output-submenu title=\"S\" display-order=\"0_5\"/></cablemanager>",
         "display-order 0_5 attribute on component CM not well formed (idxVstX_idxVstY_...)"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\">"
         "<output-submenu title=\"S\" display-order=\"3\"/></cablemanager>",
         "display-order 3 attribute on component CM out of order for indexParam 3"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\"/>",
         "Cable Manager - Cable input not found: CM In 1"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"1\" none-index=\"0\">"
         "<cableinput title=\"CM In 1\" param=\"Src1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/><cableoutput title=\"CM Out 1\" out-target=\"Nope\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/></cablemanager>",
         "Cable Manager - Target : Nope, for cable ouput: CM Out 1 not found in the cable manager out target list"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\">"
         "<cableinput title=\"CM In 1\" param=\"Src1\" none-index=\"1.5\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/></cablemanager>",
         "none-index is not a whole number: 1.5"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"0\" none-index=\"0\">"
         "<stackable_cableinput title=\"CM In 1\" param=\"Src1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/></cablemanager>",
         "stackable_cableinput CM In 1: two parameters required"},
        {"<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"1\" none-index=\"0\">"
         "<cableinput title=\"CM In 1\" param=\"Src1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/><cableoutput title=\"CM Out 1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/></cablemanager>",
         "cableoutput CM Out 1: Attribute (out-target) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.layout), 0) << c.layout;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(CableManagerTest, StackableJacksCountTheirCablesDrawTheirRingAndServeAsPlainJacks)
{
    ASSERT_NE(Build("<cablemanager title=\"CM\" param=\"Src1\" nb-inputs=\"1\" nb-outputs=\"1\" none-index=\"0\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
                    "<stackable_cableinput title=\"CM In 1\" param=\"Src1\" x=\"10\" y=\"10\" w=\"60\" h=\"30\"><multiple_params title=\"b\" param=\"Src2\"/></stackable_cableinput>"
                    "<stackable_cableoutput title=\"CM Out 1\" out-target=\"Noise\" stack-max=\"1+1\" x=\"150\" y=\"60\" w=\"20\" h=\"20\"/>"
                    "</cablemanager>"),
              0)
        << mBuilder->GetLastError();
    auto* in = Find<KJ::StackableCableInput>("CM In 1");
    auto* out = Find<KJ::StackableCableOutput>("CM Out 1");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(in->mSecondParamId, 21u);
    EXPECT_EQ(out->AddConnection(), 0);
    EXPECT_EQ(out->AddConnection(), 1);
    EXPECT_FALSE(out->CanAddConnection()) << "stack-max 2";
    out->RemoveConnection();
    EXPECT_TRUE(out->CanAddConnection());
    EXPECT_EQ(in->GetConnectionCount(), 0);
    EXPECT_EQ(in->AddConnection(), 0);
    EXPECT_EQ(in->AddConnection(), 0);
    EXPECT_EQ(in->GetConnectionCount(), 1);

    DUI::SignalInfo slot;
    ASSERT_TRUE(in->GetSlot("SetHighlightColor", slot));
    auto& set = boost::any_cast<std::function<void(const std::string&)>&>(slot.value);
    set("ff00ff00");
    EXPECT_EQ(in->mHighlightColour, 0xFF00FF00u);
    EXPECT_EQ(Render(*in).getPixelAt(30, 5).getAlpha(), 0) << "no ring while its flag is off";
    in->mRing = true;
    const juce::Image ring = Render(*in);
    EXPECT_GT(ring.getPixelAt(30, 5).getGreen(), 200) << "the ring's top, in the square (20, 5) of side 20";
    EXPECT_EQ(ring.getPixelAt(30, 15).getAlpha(), 0);
    set("zz");
    EXPECT_EQ(in->mHighlightColour, 0x00FFFFFFu);

    DragCable("Out 1", "In 1");
    EXPECT_FLOAT_EQ(P(20).value, 1.0f) << "the manager takes them as plain jacks";
}

// ---- End to end -----------------------------------------------------------------------------------------

TEST_F(CableManagerTest, DraggingFromOut2ToIn1SetsTheInputAndRemoveConnectionResetsIt)
{
    auto* cm = BuildPanel("", "<output-submenu title=\"Sources\" display-order=\"1_2\"/>");
    ASSERT_NE(cm, nullptr);
    DragCable("Out 2", "In 1");
    EXPECT_FLOAT_EQ(P(20).value, 1.0f);
    ASSERT_TRUE(Shown(cm->GetCable(0)));
    for (int t = 0; t < 20; ++t)
        cm->Tick(1000 + 25 * t);
    juce::Image screen(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(screen);
        mRoot.paintEntireComponent(g, false);
    }
    int reddish = 0;
    for (int x = 40; x < 140; ++x)
        for (int y = 0; y < 100; ++y)
            reddish += screen.getPixelAt(x, y).getRed() > 100 && screen.getPixelAt(x, y).getGreen() < 80 ? 1 : 0;
    EXPECT_GT(reddish, 50) << "the cable hangs in Out 2's colour between the jacks";
    // "Remove Connection" from In 1's menu.
    const juce::PopupMenu inputMenu = cm->BuildInputMenu(0); // the item found lives in the menu
    const auto* remove = KJ::FindMenuItem(inputMenu, {"Remove Connection"});
    ASSERT_NE(remove, nullptr);
    cm->HandleInputMenu(0, remove->itemID);
    EXPECT_FLOAT_EQ(P(20).value, 0.0f);
    EXPECT_FALSE(Shown(cm->GetCable(0)));
}

} // namespace

TEST_F(CableManagerTest, TheMessageDisplayStaysBlankWhileACableIsDraggedFromAnInput)
{
    auto* cm = BuildPanel({}, {}, " none-index=\"0\" bypass-index=\"1\"",
                          "<sharedcomponents><messagemanager x=\"0\" y=\"380\" w=\"400\" h=\"20\"/></sharedcomponents>");
    ASSERT_NE(cm, nullptr);
    auto* display = dynamic_cast<KJ::MessageManager*>(mBuilder->GetShared().mMessageManager);
    ASSERT_NE(display, nullptr);
    display->ShowNotification("Osc level");
    P(20).value = 0.5f;
    cm->UpdateViewFromModel(20);
    PressAndDragIn1();
    EXPECT_TRUE(cm->IsMessageDisplayLocked());
    EXPECT_TRUE(display->IsNotificationLocked());
    EXPECT_EQ(display->GetNotificationText(), "") << "blank during the drag";
    display->ShowNotification("In 2");
    display->HideMessages();
    EXPECT_EQ(display->GetNotificationText(), "") << "others wait until the drop";
    EXPECT_TRUE(display->IsNotificationShown());
    ReleaseIn1();
    EXPECT_FALSE(cm->IsMessageDisplayLocked());
    EXPECT_FALSE(display->IsNotificationLocked());
    EXPECT_FALSE(display->IsNotificationShown());
    display->ShowNotification("Noise level");
    EXPECT_EQ(display->GetNotificationText(), "Noise level");

    // A drag from an output leaves the display alone; a drag cut short by a disable releases it.
    DragCable("Out 1", "In 2");
    EXPECT_FALSE(display->IsNotificationLocked());
    PressAndDragIn1();
    ASSERT_TRUE(display->IsNotificationLocked());
    cm->setEnabled(false);
    EXPECT_FALSE(display->IsNotificationLocked());
}
