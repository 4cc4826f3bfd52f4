// The component flasher: fade in, hold and fade out of a colour attribute, in timer steps.

#include "UIActionTestSupport.h"

#include "actions/animation/ComponentFlasher.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::ComponentFlasher;
using Korvane::JuceKorvaneLib::ComponentFlasherAttributes;
using UIActionTest::ActionWindow;

namespace
{
const juce::Colour kBlack(0xFF000000u);
const juce::Colour kWhite(0xFFFFFFFFu);

/// The flash ratio of a colour between black and white (its red component over 255).
float RatioOf(juce::Colour colour) { return static_cast<float>(colour.getRed()) / 255.0f; }

class FlasherTest : public ::testing::Test
{
protected:
    FlasherTest() : mComponent("Pad") { mComponent.mForegroundColour = kBlack; }
    juce::Colour Colour() const { return mComponent.mForegroundColour; }
    SmartComponent mComponent;
};

/// The colour attribute the tests flash: the foreground colour of every smart component.
std::string ColourAttribute() { return "fg-color"; }
} // namespace

TEST_F(FlasherTest, FadesInHoldsAndFadesOutInSteps)
{
    const std::string attribute = ColourAttribute();
    ComponentFlasherAttributes settings;
    settings.flashColour = kWhite;
    settings.fadeInSteps = 2;
    settings.holdSteps = 0;
    settings.fadeOutSteps = 4;
    settings.refreshRate = 20;
    ComponentFlasher flasher("F", settings);
    mComponent.mForegroundColour = kBlack;
    flasher.AddComponent(&mComponent, attribute, juce::Colours::transparentWhite);
    flasher.StartFlash();
    EXPECT_EQ(flasher.GetTimerIntervalMs(), 50);
    std::vector<float> ratios {RatioOf(Colour())};
    while (flasher.IsFlashing() && ratios.size() < 20)
    {
        flasher.Step();
        ratios.push_back(RatioOf(Colour()));
    }
    const std::vector<float> expected {0.0f, 0.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    ASSERT_EQ(ratios.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ratios[i], expected[i], 0.01f) << i;
}

TEST_F(FlasherTest, AColourSetElsewhereEndsTheFlashOfThatComponent)
{
    const std::string attribute = ColourAttribute();
    ComponentFlasherAttributes settings;
    settings.fadeOutSteps = 4;
    ComponentFlasher flasher("F", settings);
    mComponent.mForegroundColour = kBlack;
    flasher.AddComponent(&mComponent, attribute, juce::Colours::transparentWhite);
    flasher.StartFlash();
    const juce::Colour mine(0xFF336699u);
    mComponent.mForegroundColour = mine;
    flasher.Step();
    EXPECT_EQ(Colour(), mine);
    EXPECT_FALSE(flasher.GetTargets().at(&mComponent).flashing);
}

TEST_F(FlasherTest, FinishRestoresAndUnknownComponentsAreIgnored)
{
    const std::string attribute = ColourAttribute();
    ComponentFlasherAttributes settings;
    settings.holdSteps = 5;
    ComponentFlasher flasher("F", settings);
    mComponent.mForegroundColour = kBlack;
    flasher.AddComponent(&mComponent, attribute, juce::Colour(0x80FFFFFFu));
    EXPECT_NEAR(flasher.GetTargets().at(&mComponent).flashAlpha, 0.502f, 0.001f);
    Korvane::JuceKorvaneLib::Tests::CallSlot(flasher, "FlashComponentsInt", 42);
    EXPECT_NEAR(RatioOf(Colour()), 0.5f, 0.01f) << "half strength";
    Korvane::JuceKorvaneLib::Tests::CallSlot(flasher, "FinishFlash");
    EXPECT_EQ(Colour(), kBlack);
    EXPECT_FALSE(flasher.IsFlashing());
    SmartComponent stranger("Stranger");
    flasher.FlashComponent(&stranger);
    EXPECT_FALSE(flasher.IsFlashing());
}

TEST(FlasherAction, StepsComeFromTheElementsDurationsAndRate)
{
    struct Case
    {
        const char* attributes;
        uint32_t fadeIn, hold, fadeOut;
    };
    const Case cases[] = {{R"~(refresh-rate="10" fade-in="100" hold="200" fade-out="300")~", 1, 2, 3},
                          {R"~(fade-out="40")~", 0, 0, 1},
                          {"", 0, 0, 20}};
    for (const auto& c : cases)
    {
        ActionWindow window;
        ASSERT_EQ(window.Build(R"~(<smartcomponent title="Pad" x="0" y="0" w="5" h="5"/>)~",
                               std::string(R"~(<component-flasher title="F" )~") + c.attributes + "/>"),
                  1)
            << window.Error();
        auto* flasher = window.ActionOf<ComponentFlasher>("F");
        EXPECT_EQ(flasher->fadeInSteps, c.fadeIn) << c.attributes;
        EXPECT_EQ(flasher->holdSteps, c.hold) << c.attributes;
        EXPECT_EQ(flasher->fadeOutSteps, c.fadeOut) << c.attributes;
    }
}

TEST(FlasherAction, ConfigurationErrors)
{
    const std::pair<std::string, const char*> cases[] = {
        {R"~(<component-flasher title="F" refresh-rate="0"/>)~", "refresh-rate must be between 1 and 1000"},
        {R"~(<component-flasher title="F" fade-out="-10"/>)~", "fade-out must be between 0 and 3600000"},
        {R"~(<component-flasher title="F"><smartcomponent title="Z" flash-type="x"/></component-flasher>)~",
         "[ComponentFlasher] Unknown component Z"},
        {R"~(<component-flasher title="F"><smartcomponent title="Pad"/></component-flasher>)~",
         "Attribute (flash-type) required not defined"},
        {R"~(<component-flasher title="F"><smartcomponent title="Pad" flash-type="nothing"/></component-flasher>)~",
         "[ComponentFlasher] Unknown flash-type in component-flasher F: nothing"},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(R"~(<smartcomponent title="Pad" x="0" y="0" w="5" h="5"/>)~", element), 0) << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}
