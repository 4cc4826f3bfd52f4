// Text tooltips: components that carry a "tooltip" text show it on the view's message manager or
// on the tooltip bubble while the mouse is on them, and hide it on exit, deletion and teardown.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/tooltips/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class TextTooltips : public ::testing::Test
{
protected:
    TextTooltips()
    {
        Tests::EnsureJuce();
        root.setSize(200, 100);
        component = std::make_unique<SmartComponent>("button");
        component->setBounds(10, 10, 40, 20);
        component->mTooltip = "Saves the preset";
        root.addAndMakeVisible(component.get());
    }
    void Enter(TextTooltipManager& manager, SmartComponent& c) { manager.onSmartComponentMouseEnter(&c, Tests::MouseEventOn(c)); }
    void Exit(TextTooltipManager& manager, SmartComponent& c) { manager.onSmartComponentMouseExit(&c, Tests::MouseEventOn(c)); }

    SmartComponent root {"root"};
    std::unique_ptr<SmartComponent> component;
};
} // namespace

TEST_F(TextTooltips, MessageManagerShowsTheTextAndThePopupLineWhenAsked)
{
    MessageManager display {"Message Manager"};
    root.addChildComponent(display);
    TextTooltipManager manager(&display);
    EXPECT_TRUE(manager.Register(component.get()));
    EXPECT_FALSE(manager.Register(component.get()));
    EXPECT_FALSE(manager.Register(nullptr));

    Enter(manager, *component);
    EXPECT_EQ(manager.GetCurrentComponent(), component.get());
    EXPECT_TRUE(manager.isTimerRunning());
    EXPECT_TRUE(display.IsNotificationShown());
    EXPECT_EQ(display.GetNotificationText(), "Saves the preset");
    EXPECT_TRUE(display.GetPopupInfos().empty()) << "no popup line unless the text popup is active";
    Exit(manager, *component);
    EXPECT_FALSE(display.IsNotificationShown());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(manager.isTimerRunning());

    display.textPopupActive = true;
    SmartComponent stranger("stranger");
    Enter(manager, stranger);
    EXPECT_FALSE(display.tooltipAvailable) << "a component the manager does not watch";
    Enter(manager, *component);
    EXPECT_TRUE(display.tooltipAvailable);
    ASSERT_EQ(display.GetPopupInfos().size(), 1u);
    EXPECT_EQ(display.GetPopupInfos()[0].text, "Saves the preset");
    // The refresh follows a changed text.
    component->mTooltip = "Saves the preset as";
    manager.timerCallback();
    EXPECT_EQ(display.GetNotificationText(), "Saves the preset as");
}

TEST_F(TextTooltips, BubbleShowsBesideTheComponentAndHidesAfterItsDeadline)
{
    Tooltip bubble;
    root.addChildComponent(bubble);
    TextTooltipManager manager(&bubble);
    manager.Register(component.get());
    Enter(manager, *component);
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.GetText(), "Saves the preset");
    int width = 0, height = 0;
    bubble.getContentSize(width, height);
    EXPECT_GT(width, 16);
    EXPECT_GT(height, 16);
    EXPECT_LE(width, 256 + 16);

    Exit(manager, *component);
    EXPECT_NE(bubble.GetHideDeadline(), 0u) << "the bubble hides 50 ms later";
    bubble.HideAfter(0);
    EXPECT_EQ(bubble.GetHideDeadline(), 0u) << "a delay of 0 cancels the scheduled hide";
    bubble.CheckDeadline();
    EXPECT_TRUE(bubble.isVisible());
    uint32_t now = 1000;
    bubble.SetClock([&now] { return now; });
    bubble.HideAfter(5);
    now += 4;
    bubble.CheckDeadline();
    EXPECT_TRUE(bubble.isVisible()) << "before its deadline";
    now += 1;
    bubble.CheckDeadline();
    EXPECT_FALSE(bubble.isVisible()) << "at its deadline";
}

TEST_F(TextTooltips, DeletedComponentsAndTargetsAreForgotten)
{
    auto display = std::make_unique<MessageManager>("Message Manager");
    root.addChildComponent(*display);
    auto manager = std::make_unique<TextTooltipManager>(display.get());
    manager->Register(component.get());
    Enter(*manager, *component);
    component.reset();
    EXPECT_EQ(manager->GetWatchedCount(), 0u);
    EXPECT_EQ(manager->GetCurrentComponent(), nullptr);
    EXPECT_FALSE(display->IsNotificationShown());

    // A target that went first is never touched; a manager that goes first stops listening.
    SmartComponent other("other");
    other.mTooltip = "x";
    manager->Register(&other);
    display.reset();
    Enter(*manager, other);
    EXPECT_EQ(manager->GetDisplayTarget(), nullptr);
    manager.reset();
    other.setBounds(0, 0, 5, 5); // no listener left to call
}
