#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>

#include <memory>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A component read from a layout node inside a 100 x 100 parent, with the build's shared state.
class EffectsTest : public ::testing::Test
{
protected:
    EffectsTest()
    {
        Tests::EnsureJuce();
        parent.setSize(100, 100);
    }
    SmartComponent* Read(const std::string& xml)
    {
        mBuffer.assign(xml.begin(), xml.end());
        mBuffer.push_back('\0');
        mDocument.parse<0>(mBuffer.data());
        auto* c = new SmartComponent("c");
        parent.addAndMakeVisible(c);
        SmartComponent::GetSmartComponentAttribute(mDocument.first_node(), c, shared);
        parent.AddChildComponent(c);
        return c;
    }
    /// The alpha of a pixel of the parent painted with its children.
    int Alpha(int x, int y) { return parent.createComponentSnapshot(parent.getLocalBounds()).getPixelAt(x, y).getAlpha(); }

    SmartComponent parent {"parent"};
    SShared shared;
    Tests::LogCapture log {{"gui", "internal"}};

private:
    std::vector<char> mBuffer;
    rapidxml::xml_document<char> mDocument;
};
} // namespace

TEST_F(EffectsTest, EffectsOfTheNodePaintAroundAndInsideTheComponent)
{
    auto* c = Read(R"(<c x="30" y="30" w="40" h="40" fx1="drop-shadow" fx1-drop-shadow-radius="6"
                         fx1-drop-shadow-allow-approximation="0" fx2="inner-shadow" fx2-inner-shadow-radius="6"/>)");
    ASSERT_NE(c->GetEffects(), nullptr);
    ASSERT_EQ(c->GetEffects()->mEffects.size(), 2u);
    // The paint bounds take in the drop shadow; an inner shadow adds nothing.
    EXPECT_EQ(c->GetPaintBounds(), juce::Rectangle<int>(24, 24, 52, 52));
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(30, 30, 40, 40));
    EXPECT_GT(Alpha(31, 50), 0);  // inner shadow along the inside of the edge
    EXPECT_EQ(Alpha(50, 50), 0);  // the middle stays clear
    EXPECT_EQ(Alpha(10, 10), 0);  // far outside
}

TEST_F(EffectsTest, ActivateSlotsSwitchEffectsByNumber)
{
    auto* c = Read(R"(<c x="30" y="30" w="40" h="40" fx1="inner-shadow" fx1-inner-shadow-radius="6"
                         fx2="inner-shadow" fx2-inner-shadow-radius="6" fx2-on="0"/>)");
    SmartComponent driver("driver");
    auto connect = [&](const std::string& slot) { return SignalConnector(driver, *c).CheckConnection("MouseClick", slot); };
    EXPECT_TRUE(connect("ActivateComponentFX_1"));
    EXPECT_TRUE(connect("ActivateComponentFX_2"));
    log.Clear();
    EXPECT_FALSE(connect("ActivateComponentFX_0"));
    EXPECT_FALSE(connect("ActivateComponentFX_3"));
    EXPECT_FALSE(connect("ActivateComponentFX_1x"));
    auto& fx = c->GetEffects()->mEffects;
    EXPECT_GT(Alpha(31, 50), 0);
    EXPECT_TRUE(fx[0]->HasCache());

    driver.mouseUp(Tests::MouseEventOn(driver)); // MouseClick 0: both off
    EXPECT_FALSE(fx[0]->mOn);
    EXPECT_FALSE(fx[1]->mOn);
    EXPECT_EQ(Alpha(31, 50), 0);
    EXPECT_TRUE(fx[0]->HasCache()); // switching off keeps the cached rendering

    driver.mouseDown(Tests::MouseEventOn(driver)); // MouseClick 1: both on, drawn afresh
    EXPECT_TRUE(fx[0]->mOn);
    EXPECT_TRUE(fx[1]->mOn);
    EXPECT_FALSE(fx[0]->HasCache());
    EXPECT_GT(Alpha(31, 50), 0);

    // Without effects the names are not built-in ones.
    SmartComponent plain("plain");
    EXPECT_FALSE(SignalConnector(driver, plain).CheckConnection("MouseClick", "ActivateComponentFX_1"));
    c->ActivateEffect(7, 1); // no such effect: nothing happens
}

TEST_F(EffectsTest, EffectsOverChildrenPaintAfterThem)
{
    auto* c = Read(R"(<c x="0" y="0" w="60" h="60" fx1="inner-shadow" fx1-inner-shadow-radius="8"
                         fx1-inner-shadow-over-children="1"/>)");
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 60, 60);
    child->mBackgroundColour = juce::Colour(0xFFFFFFFFu);
    c->addAndMakeVisible(child);
    c->AddChildComponent(child);
    const auto edge = parent.createComponentSnapshot(parent.getLocalBounds()).getPixelAt(1, 30);
    EXPECT_LT(edge.getBrightness(), 0.95f); // the shadow darkens the opaque child
    const auto middle = parent.createComponentSnapshot(parent.getLocalBounds()).getPixelAt(30, 30);
    EXPECT_EQ(middle.getARGB(), 0xFFFFFFFFu);

    c->SetEffects(nullptr);
    EXPECT_EQ(parent.createComponentSnapshot(parent.getLocalBounds()).getPixelAt(1, 30).getARGB(), 0xFFFFFFFFu);
}

TEST_F(EffectsTest, NodesWithoutEffectsKeepTheStackTheyHave)
{
    auto* c = Read(R"(<c x="0" y="0" w="10" h="10"/>)");
    EXPECT_EQ(c->GetEffects(), nullptr);
    EXPECT_EQ(c->GetPaintBounds(), c->getBounds());
}

TEST_F(EffectsTest, ALookAndFeelElementGivesTheComponentItsOwnLook)
{
    auto* c = Read(R"(<c x="0" y="0" w="10" h="10"><lookandfeel><colour name="combobox-text" value="#FF010203"/></lookandfeel></c>)");
    auto* look = c->GetOwnLookAndFeel();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(&c->getLookAndFeel(), look);
    EXPECT_EQ(c->findColour(juce::ComboBox::textColourId).getARGB(), 0xFF010203u);
    EXPECT_NE(parent.findColour(juce::ComboBox::textColourId).getARGB(), 0xFF010203u);

    // Replacing and dropping the own look leave the toolkit pointing at a living look.
    c->SetOwnLookAndFeel(std::make_unique<BaseLookAndFeel>("second"));
    EXPECT_EQ(&c->getLookAndFeel(), c->GetOwnLookAndFeel());
    c->SetOwnLookAndFeel(nullptr);
    EXPECT_EQ(&c->getLookAndFeel(), &parent.getLookAndFeel());
    EXPECT_EQ(Read(R"(<c x="0" y="0" w="10" h="10"/>)")->GetOwnLookAndFeel(), nullptr);
}
