// Parameter tooltips on the view's message manager: the notification line of each description
// mode, the popup lines, the refresh while the mouse stays, and hiding on exit, deletion and
// disabled tooltips.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"
#include "widgets/tooltips/TooltipComponent.h"

#include <CException.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A parameter widget whose tooltip lines are fixed texts.
class TooltipView : public SmartComponent, public IViewControlled
{
public:
    explicit TooltipView(const std::string& name) : SmartComponent(name), IViewControlled(nullptr, {}, this) {}
    void UpdateViewFromModel(uint32_t) override {}
    void GetTooltipInfos(std::vector<SParamTooltipInfo>& infos) override
    {
        infos.clear();
        SParamTooltipInfo info;
        info.name = name;
        info.text = value;
        infos.push_back(info);
    }
    void GetTooltipDescriptionInfos(std::vector<SParamTooltipInfo>& infos) override
    {
        infos.clear();
        SParamTooltipInfo info;
        info.name = name;
        info.text = description;
        infos.push_back(info);
    }
    std::string name = "Cutoff";
    std::string value = "1.2 kHz";
    std::string description = "Filter frequency";
};

class ParamTooltips : public ::testing::Test
{
protected:
    ParamTooltips()
    {
        Tests::EnsureJuce();
        view = std::make_unique<TooltipView>("knob");
        manager.Register(view.get(), view.get());
        root.setSize(600, 400);
        root.addChildComponent(display);
    }
    void Enter(SmartComponent& c) { manager.onSmartComponentMouseEnter(&c, Tests::MouseEventOn(c)); }

    SmartComponent root {"root"};
    MessageManager display {"Message Manager"};
    ParamTooltipManager manager {"Tooltip_Listener", &display};
    std::unique_ptr<TooltipView> view;
};

TEST_F(ParamTooltips, NotificationLineOfEachDescriptionMode)
{
    struct Case
    {
        int mode;
        const char* value;
        const char* description;
        const char* expected;
    };
    const Case cases[] = {
        {0, "1.2 kHz", "Filter frequency", "Cutoff"},
        {1, "1.2 kHz", "Filter frequency", "Cutoff: Filter frequency"},
        {2, "1.2 kHz", "Filter frequency", "Cutoff: 1.2 kHz [Filter frequency]"},
        {2, "1.2 kHz", "", "Cutoff: 1.2 kHz"},
        {1, "1.2 kHz", "", "Cutoff"},
        {2, "", "Filter frequency", "Cutoff [Filter frequency]"},
    };
    for (const auto& c : cases)
    {
        view->value = c.value;
        view->description = c.description;
        display.mShowDescription = c.mode;
        manager.ShowTooltipFor(view.get());
        EXPECT_TRUE(display.IsNotificationShown());
        EXPECT_EQ(display.GetNotificationText(), c.expected) << "mode " << c.mode;
        EXPECT_EQ(display.GetNotification().GetText(), c.expected) << "shown by the label over the manager";
    }
}

TEST_F(ParamTooltips, EnteringShowsAtOnceAndTheRefreshFollowsTheValue)
{
    display.mShowDescription = 2;
    Enter(*view);
    EXPECT_EQ(manager.GetCurrentComponent(), view.get());
    EXPECT_TRUE(manager.isTimerRunning());
    EXPECT_EQ(display.GetNotificationText(), "Cutoff: 1.2 kHz [Filter frequency]");
    view->value = "2.4 kHz";
    manager.timerCallback(); // one refresh tick
    EXPECT_EQ(display.GetNotificationText(), "Cutoff: 2.4 kHz [Filter frequency]");

    manager.onSmartComponentMouseExit(view.get(), Tests::MouseEventOn(*view));
    EXPECT_FALSE(display.IsNotificationShown());
    EXPECT_FALSE(manager.isTimerRunning());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
}

TEST_F(ParamTooltips, PopupLinesOnlyWhenTheWidgetAsksForThem)
{
    Enter(*view);
    EXPECT_FALSE(display.tooltipAvailable);
    EXPECT_FALSE(display.IsPopupShown());

    view->mTooltipAsPopup = true;
    SmartComponent container("container");
    view->mTooltipContainer = &container;
    Enter(*view);
    EXPECT_TRUE(display.tooltipAvailable);
    ASSERT_TRUE(display.IsPopupShown());
    ASSERT_EQ(display.GetPopupInfos().size(), 1u);
    EXPECT_EQ(display.GetPopupInfos()[0].text, "1.2 kHz");

    view->mTooltipWithDescription = false;
    display.HideMessages();
    Enter(*view);
    EXPECT_FALSE(display.IsNotificationShown()) << "no notification without param-tooltip-desc";
    EXPECT_TRUE(display.IsPopupShown());
}

TEST_F(ParamTooltips, PopupLinesAppearInTheBubbleBesideTheWidget)
{
    display.setSize(400, 300);
    display.addAndMakeVisible(view.get());
    view->setBounds(100, 100, 40, 40);
    view->mTooltipAsPopup = true;
    Enter(*view);
    TooltipComponent& bubble = display.GetTooltipBubble();
    // The bubble waits for the widget's showing delay, then the next refresh shows it.
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_TRUE(bubble.isTimerRunning());
    bubble.timerCallback();
    manager.timerCallback();
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.getParentComponent(), &display);
    EXPECT_EQ(bubble.GetText(), "1.2 kHz");
    const float h = static_cast<float>(bubble.getHeight());
    const float text = std::ceil(bubble.mFont.getStringWidthFloat("1.2 kHz"));
    EXPECT_EQ(bubble.getWidth(), static_cast<int>(std::max(2.0f * h, 0.7f * h + text) + h * 0.33333334f));
    EXPECT_EQ(bubble.getX(), 100 + 40 + 5) << "right of the widget";
    EXPECT_EQ(bubble.getY(), 100 + 20 - bubble.getHeight() / 2) << "centred on it";
    EXPECT_EQ(bubble.mBackgroundColour, bubble.mBubbleColour);
    display.HideMessages();
    EXPECT_FALSE(bubble.isVisible());
}

TEST(TooltipBubble, SizeSideTextAndContent)
{
    Tests::EnsureJuce();
    SmartComponent parent("parent");
    parent.setSize(300, 200);
    SmartComponent target("target");
    target.setBounds(250, 50, 30, 20);
    parent.addAndMakeVisible(target);
    TooltipComponent bubble("bubble");
    parent.addChildComponent(bubble);
    bubble.setSize(10, 30);
    bubble.mTarget = &target;

    SParamTooltipInfo info;
    info.text = "50 %";
    info.paramName = "Cutoff";
    info.valueText = "0.500000";
    SParamTooltipInfo preferred = info;
    preferred.flag = true;
    preferred.text = "preferred";
    preferred.colour = juce::Colour(0xFF00FF00u);

    bubble.SetInfos({info, preferred});
    EXPECT_EQ(bubble.GetText(), "preferred");
    EXPECT_EQ(bubble.GetTextColour(), juce::Colour(0xFF00FF00u));
    EXPECT_TRUE(bubble.mOnLeft) << "it would cross the parent's right edge";
    EXPECT_EQ(bubble.getRight(), 250 - 5);
    EXPECT_NEAR(bubble.GetAbsoluteRadius(), 0.15f * 30.0f, 1e-3f);

    bubble.SetInfos({info});
    EXPECT_EQ(bubble.GetText(), "50 %");
    EXPECT_EQ(bubble.GetTextColour(), bubble.mDefaultTextColour);
    EXPECT_TRUE(bubble.mOnLeft) << "the side sticks until a manager frees it";
    target.setTopLeftPosition(10, 50);
    const auto before = bubble.getBounds();
    bubble.SetInfos({info});
    EXPECT_EQ(bubble.getBounds(), before) << "the same text twice changes nothing";

    bubble.mTooltipMode = true;
    bubble.SetInfos({info});
    EXPECT_EQ(bubble.GetText(), "50 % [Cutoff:0.500000]");

    // A content component shows the entry in its children instead of the bubble.
    SmartComponent content("panel");
    content.setSize(80, 40);
    auto* name = new SmartComponent("panel_param_name");
    auto* value = new SmartComponent("panel_param_value");
    content.AddChildComponent(name);
    content.AddChildComponent(value);
    bubble.SetContent(&content);
    bubble.SetInfos({info});
    EXPECT_EQ(bubble.getWidth(), 80);
    EXPECT_EQ(bubble.getHeight(), 40);
    EXPECT_EQ(value->GetText(), "50 %");
    EXPECT_TRUE(bubble.GetText().empty());
    bubble.SetContent(nullptr);
    EXPECT_FALSE(content.isVisible());
    EXPECT_EQ(bubble.GetContent(), nullptr);
    bubble.removeChildComponent(&content);
}

TEST_F(ParamTooltips, DisabledTooltipsAndInactivePopupsShowNothing)
{
    Enter(*view);
    ASSERT_TRUE(display.IsNotificationShown());
    view->mTooltipEnabled = false;
    manager.timerCallback();
    EXPECT_FALSE(display.IsNotificationShown()) << "a disabled tooltip hides the messages";

    view->mTooltipEnabled = true;
    display.popupActive = false;
    Enter(*view);
    EXPECT_FALSE(display.IsNotificationShown());

    TooltipView stranger("stranger");
    display.popupActive = true;
    manager.onSmartComponentMouseEnter(&stranger, Tests::MouseEventOn(stranger));
    EXPECT_FALSE(display.IsNotificationShown()) << "a component that is not watched";
}

TEST_F(ParamTooltips, DeletingTheShownWidgetHidesAndForgetsIt)
{
    Enter(*view);
    ASSERT_TRUE(display.IsNotificationShown());
    view.reset();
    EXPECT_FALSE(display.IsNotificationShown());
    EXPECT_TRUE(manager.GetControlledWidgets().empty());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(manager.isTimerRunning());
}

TEST(ParamTooltipTarget, ATargetThatWentFirstIsNotTouched)
{
    Tests::EnsureJuce();
    SmartComponent root("root");
    auto display = std::make_unique<MessageManager>("Message Manager");
    root.addChildComponent(*display);
    TooltipView view("knob");
    ParamTooltipManager manager("Tooltip_Listener", display.get());
    manager.Register(&view, &view);
    manager.onSmartComponentMouseEnter(&view, Tests::MouseEventOn(view));
    display.reset();
    EXPECT_EQ(manager.GetDisplayTarget(), nullptr);
    manager.timerCallback();
    manager.HideTooltipAfter(0);
}
} // namespace

TEST_F(ParamTooltips, BubbleSitsAtTheWidgetsTooltipOffsetsAndWaitsItsDelay)
{
    display.setSize(400, 300);
    display.addAndMakeVisible(view.get());
    view->setBounds(100, 100, 40, 40);
    view->mTooltipAsPopup = true;
    TooltipComponent& bubble = display.GetTooltipBubble();
    const struct
    {
        int offsetX, offsetXLeft, offsetY;
        bool onLeft;
        int expectedX; // -1: left of the widget, computed from the bubble's width
        int expectedDy;
    } cases[] = {
        {0, 0, 0, false, 145, 0},
        {12, 0, 0, false, 157, 0},
        {0, 0, 9, false, 145, 9},
        {0, -7, 0, true, -1, 0},
    };
    for (const auto& c : cases)
    {
        display.HideMessages();
        view->mTooltipOffsetX = c.offsetX;
        view->mTooltipOffsetXLeft = c.offsetXLeft;
        view->mTooltipOffsetY = c.offsetY;
        view->mTooltipOnLeft = c.onLeft;
        view->mTooltipDelay = 500;
        Enter(*view);
        EXPECT_EQ(bubble.getTimerInterval(), 500) << "the widget's tooltip-delay-ms";
        bubble.timerCallback();
        manager.timerCallback();
        ASSERT_TRUE(bubble.isVisible());
        const int expectedX = c.expectedX >= 0 ? c.expectedX : 100 - 5 + c.offsetXLeft - bubble.getWidth();
        EXPECT_EQ(bubble.getX(), expectedX) << c.offsetX << " " << c.offsetXLeft << " " << c.onLeft;
        EXPECT_EQ(bubble.getY(), 100 + 20 + c.expectedDy - bubble.getHeight() / 2) << c.offsetY;
    }
}

TEST(MessageManagerTooltipRoot, TheBubbleShowsInItsNamedRootOrTheGivenOneAndAMissingRootThrows)
{
    Tests::EnsureJuce();
    SmartComponent root("root");
    auto* panel = new SmartComponent("Panel");
    root.AddChildComponent(panel);
    auto* area = new SmartComponent("Popup Area");
    panel->AddChildComponent(area);

    // The layout names the root through a string constant.
    SShared shared;
    shared.mStringConstants["POPUP_ROOT"] = "Popup Area";
    rapidxml::xml_document<char> document;
    char text[] = "<messagemanager tooltip-root=\"POPUP_ROOT\"/>";
    document.parse<0>(text);
    auto named = MessageManager::Create(document.first_node(), "Message Manager", shared);
    EXPECT_EQ(named->tooltipRootName, "Popup Area");
    named->SetTooltipRoot(root);
    EXPECT_EQ(named->GetTooltipRoot(), area);
    EXPECT_EQ(named->GetTooltipBubble().getParentComponent(), area);

    MessageManager plain("Message Manager");
    plain.SetTooltipRoot(*panel);
    EXPECT_EQ(plain.GetTooltipRoot(), panel);
    EXPECT_EQ(plain.GetTooltipBubble().getParentComponent(), panel);

    MessageManager lost("Message Manager");
    lost.tooltipRootName = "Nowhere";
    try
    {
        lost.SetTooltipRoot(root);
        ADD_FAILURE() << "no exception";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("The tooltip root Nowhere has not been found."), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(lost.GetTooltipRoot(), nullptr);
    EXPECT_EQ(lost.GetTooltipBubble().getParentComponent(), &lost) << "the bubble stays where it was";

    // The manager takes its bubble along when it goes; a root that went first leaves nothing behind.
    const int children = area->getNumChildComponents();
    named.reset();
    EXPECT_EQ(area->getNumChildComponents(), children - 1);
    {
        auto shortLived = std::make_unique<SmartComponent>("short");
        plain.SetTooltipRoot(*shortLived);
    }
    EXPECT_EQ(plain.GetTooltipRoot(), nullptr);
}
