// The accessibility handler of components: role, texts from the component, and the press action
// that acts as the Return key.

#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
struct Clicks : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

TEST(BuilderAccessibility, PressActsAsOneReturnKeyPress)
{
    Tests::EnsureJuce();
    SmartComponent component("Button");
    component.setSize(20, 20);
    component.SetClickOnReturnKey(true);
    Clicks listener;
    component.AddListener(&listener);
    component.SetAccessibilityTexts("Play", "Starts playback", "Press to play", false);

    const std::unique_ptr<juce::AccessibilityHandler> owned = component.createAccessibilityHandler();
    juce::AccessibilityHandler* handler = owned.get();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(dynamic_cast<SmartComponent::SmartComponentAH*>(handler), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::unspecified);
    EXPECT_EQ(handler->getTitle(), "Play");
    EXPECT_EQ(handler->getDescription(), "Starts playback");
    EXPECT_EQ(handler->getHelp(), "Press to play");
    EXPECT_EQ(handler->getTextInterface(), nullptr);
    EXPECT_EQ(handler->getValueInterface(), nullptr);

    ASSERT_TRUE(handler->getActions().contains(juce::AccessibilityActionType::press));
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(listener.clicks, 1);

    component.setEnabled(false);
    handler->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_EQ(listener.clicks, 1);
    component.RemoveListener(&listener);
}
} // namespace
