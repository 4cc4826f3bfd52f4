// The shadow and glow wrappers: attributes, scaling with the height, the visibility rule and
// what they paint.
#include "CException.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "support/ExceptionText.h"
#include "lookandfeel/LookTestMain.h"
#include "widgets/buttons/Button.h"
#include "widgets/look/Glower.h"
#include "widgets/look/Shadower.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using DeclarativeUI::SmartComponent;
using LookTest::Xml;

namespace
{
using Korvane::JuceKorvaneLib::Tests::ErrorOf;

class Wrappers : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    std::unique_ptr<Shadower> MakeShadower(const std::string& xml, int height = 40)
    {
        docs.push_back(std::make_unique<Xml>(xml));
        auto shadower = Shadower::Create(docs.back()->Root(), "wrap", shared);
        shadower->setBounds(0, 0, 100, height);
        return shadower;
    }
    /// Adds a child at (10, 10, 20, 20) to the wrapper's child table and toolkit children.
    template <typename T, typename... Args>
    T* AddChild(SmartComponent& parent, Args&&... args)
    {
        auto* child = new T(std::forward<Args>(args)...);
        child->setBounds(10, 10, 20, 20);
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return child;
    }

    DeclarativeUI::SShared shared;
    std::vector<std::unique_ptr<Xml>> docs;
};

TEST_F(Wrappers, ShadowerDefaultsScaleWithTheHeight)
{
    auto shadower = MakeShadower("<shadower/>");
    AddChild<SmartComponent>(*shadower, "child");
    shadower->UpdateAfterChildrenLoading();
    shadower->setSize(100, 80);
    const juce::DropShadow shadow = shadower->GetShadow();
    EXPECT_EQ(shadow.radius, 8);
    EXPECT_EQ(shadow.offset, juce::Point<int>(4, 4));
    EXPECT_EQ(shadow.colour.getAlpha(), 102);
    EXPECT_EQ(shadow.colour.withAlpha(1.0f), juce::Colours::black);
    EXPECT_FALSE(shadower->GetClipShadow());
    EXPECT_EQ(shadower->GetToggleMode(), 1);
}

TEST_F(Wrappers, ShadowerAttributesAndLimits)
{
    auto shadower = MakeShadower(R"(<shadower radius="0.1" off-x="-2" off-y="6" alpha="1.5" clip-shadow="1" toggle-mode="2"/>)");
    AddChild<SmartComponent>(*shadower, "child");
    shadower->UpdateAfterChildrenLoading();
    const juce::DropShadow shadow = shadower->GetShadow();
    EXPECT_EQ(shadow.radius, 1) << "a radius under one pixel still draws with radius 1";
    EXPECT_EQ(shadow.offset, juce::Point<int>(-2, 6));
    EXPECT_EQ(shadow.colour.getAlpha(), 255);
    EXPECT_TRUE(shadower->GetClipShadow());
    EXPECT_EQ(shadower->GetToggleMode(), 2);

    auto transparent = MakeShadower(R"(<shadower alpha="-1"/>)");
    EXPECT_EQ(transparent->GetShadow().colour.getAlpha(), 0);

    EXPECT_NE(ErrorOf([&] { MakeShadower(R"(<shadower toggle-mode="3000000000"/>)"); }).find("too big"),
              std::string::npos);
}

TEST_F(Wrappers, ShadowerNeedsExactlyOneChild)
{
    auto none = MakeShadower("<shadower/>");
    EXPECT_NE(ErrorOf([&] { none->UpdateAfterChildrenLoading(); }).find("Shadower component wrap must have only one child."),
              std::string::npos);
    auto two = MakeShadower("<shadower/>");
    AddChild<SmartComponent>(*two, "a");
    AddChild<SmartComponent>(*two, "b");
    EXPECT_NE(ErrorOf([&] { two->UpdateAfterChildrenLoading(); }).find("must have only one child."), std::string::npos);
}

TEST_F(Wrappers, ShadowerOfZeroHeightStaysFinite)
{
    auto shadower = MakeShadower("<shadower/>", 0);
    AddChild<SmartComponent>(*shadower, "child");
    shadower->UpdateAfterChildrenLoading();
    EXPECT_TRUE(std::isfinite(shadower->GetRadius()));
    EXPECT_TRUE(std::isfinite(shadower->GetOffsetX()));
    EXPECT_EQ(shadower->GetShadow().radius, 4);
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    shadower->PaintContent(g);
}

struct ToggleCase
{
    int mode;
    bool shownWhileOn;
    bool shownWhileOff;
};

class ShadowerToggle : public Wrappers, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(ShadowerToggle, FollowsTheButtonState)
{
    const auto& c = GetParam();
    auto shadower = MakeShadower("<shadower toggle-mode=\"" + std::to_string(c.mode) + "\"/>");
    auto* button = AddChild<Button>(*shadower, "button", uint8_t(1));
    shadower->UpdateAfterChildrenLoading();
    EXPECT_TRUE(shadower->IsShadowVisible()) << "keeps its initial visibility until the child reports";
    button->SetToggleState(true);
    EXPECT_EQ(shadower->IsShadowVisible(), c.shownWhileOn);
    button->SetToggleState(false);
    EXPECT_EQ(shadower->IsShadowVisible(), c.shownWhileOff);
    button->setVisible(false);
    shadower->onSmartComponentShown(button, false);
    EXPECT_FALSE(shadower->IsShadowVisible()) << "a hidden child never has a shadow";
}

INSTANTIATE_TEST_SUITE_P(Modes, ShadowerToggle,
                         ::testing::Values(ToggleCase {1, false, true}, ToggleCase {2, true, false},
                                           ToggleCase {0, true, true}));

TEST_F(Wrappers, ShadowerIgnoresToggleModeOfAPlainChild)
{
    auto shadower = MakeShadower("<shadower toggle-mode=\"1\"/>");
    auto* child = AddChild<SmartComponent>(*shadower, "child");
    shadower->UpdateAfterChildrenLoading();
    shadower->onSmartComponentStateChanged(child);
    EXPECT_TRUE(shadower->IsShadowVisible());
    child->setVisible(false);
    shadower->onSmartComponentShown(child, false);
    EXPECT_FALSE(shadower->IsShadowVisible());
    child->setVisible(true);
    shadower->onSmartComponentShown(child, true);
    EXPECT_TRUE(shadower->IsShadowVisible());
}

TEST_F(Wrappers, ShadowerPaintsUnderTheChildAndClipsOnRequest)
{
    for (const bool clip : {false, true})
    {
        auto shadower = MakeShadower(std::string("<shadower radius=\"4\" off-x=\"4\" off-y=\"4\" alpha=\"1\" clip-shadow=\"") +
                                     (clip ? "1" : "0") + "\"/>");
        AddChild<SmartComponent>(*shadower, "child");
        shadower->UpdateAfterChildrenLoading();
        juce::Image image(juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g(image);
            shadower->PaintContent(g);
        }
        EXPECT_GT(image.getPixelAt(32, 32).getAlpha(), 60) << "shadow below and right of the child, clip " << clip;
        EXPECT_EQ(image.getPixelAt(80, 5).getAlpha(), 0) << "nothing far from the child";
        EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0) << "the child's rectangle is left out";
    }
}

TEST_F(Wrappers, GlowerRequiresItsAttributes)
{
    docs.push_back(std::make_unique<Xml>(R"(<glower glow-color="#FF0000"/>)"));
    EXPECT_NE(ErrorOf([&] { Glower::Create(docs.back()->Root(), "glow", shared); }).find("glow-thickness"),
              std::string::npos);
    docs.push_back(std::make_unique<Xml>(R"(<glower glow-thickness="4"/>)"));
    const std::string missingColour = ErrorOf([&] { Glower::Create(docs.back()->Root(), "glow", shared); });
    EXPECT_NE(missingColour.find("glow-color"), std::string::npos);
    EXPECT_NE(missingColour.find("glow"), std::string::npos);
}

TEST_F(Wrappers, GlowerFollowsTheChildsCornersAndTheHeight)
{
    docs.push_back(std::make_unique<Xml>(R"(<glower glow-thickness="4" glow-color="#FF00FF00"/>)"));
    auto glower = Glower::Create(docs.back()->Root(), "glow", shared);
    glower->setBounds(0, 0, 60, 40);
    auto* child = AddChild<SmartComponent>(*glower, "child");
    child->mRoundedCorners = ADrawable::Top;
    child->mCornerSize = 0.25f; // of the child's width: 5 pixels
    glower->UpdateAfterChildrenLoading();
    EXPECT_FLOAT_EQ(glower->GetPixelThickness(), 4.0f);

    const juce::Path path = glower->GetGlowPath();
    EXPECT_FALSE(path.contains(10.4f, 10.4f)) << "top-left corner rounded";
    EXPECT_FALSE(path.contains(29.6f, 10.4f)) << "top-right corner rounded";
    EXPECT_TRUE(path.contains(10.4f, 29.6f)) << "bottom corners square";
    EXPECT_TRUE(path.contains(29.6f, 29.6f));

    juce::Image image(juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g(image);
        glower->PaintContent(g);
    }
    EXPECT_GT(image.getPixelAt(20, 8).getAlpha(), 0) << "glow just outside the child";
    EXPECT_EQ(image.getPixelAt(55, 38).getAlpha(), 0);

    child->mRoundedCorners = 0;
    EXPECT_TRUE(glower->GetGlowPath().contains(10.4f, 10.4f));

    glower->setSize(60, 80);
    EXPECT_FLOAT_EQ(glower->GetPixelThickness(), 8.0f) << "the glow follows the height";
}

TEST_F(Wrappers, GlowerNeedsExactlyOneChild)
{
    docs.push_back(std::make_unique<Xml>(R"(<glower glow-thickness="4" glow-color="#FF00FF00"/>)"));
    auto glower = Glower::Create(docs.back()->Root(), "glow", shared);
    glower->setBounds(0, 0, 60, 40);
    EXPECT_NE(ErrorOf([&] { glower->UpdateAfterChildrenLoading(); }).find("Glower component glow must have only one child."),
              std::string::npos);
    juce::Image image(juce::Image::ARGB, 60, 40, true);
    juce::Graphics g(image);
    glower->PaintContent(g);
}
} // namespace
