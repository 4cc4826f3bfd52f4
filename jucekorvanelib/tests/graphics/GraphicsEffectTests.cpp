#include "CException.h"
#include "lookandfeel/LookTestMain.h"
#include "graphics/ADrawable.h"
#include "graphics/ComponentFX.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using LookTest::Xml;

namespace
{
/// A component with a drawable, as the declarative UI's components are.
class Owner : public juce::Component, public IComponentFXOwner
{
public:
    Owner() : drawable("owner") {}
    juce::Component& GetFXComponent() override { return *this; }
    const ADrawable& GetFXDrawable() const override { return drawable; }
    float GetZoomFactor() const override { return zoom; }
    void resized() override { drawable.SetSize(getWidth(), getHeight()); }
    ADrawable drawable;
    float zoom = 1.0f;
};

class Effects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LookTest::EnsureJuce();
        owner.setBounds(20, 20, 40, 40);
    }
    std::unique_ptr<ComponentFXStack> Create(const std::string& xml)
    {
        doc = std::make_unique<Xml>(xml);
        return ComponentFXStack::Create(owner, doc->Root(), nullptr, shared);
    }
    juce::Image PaintLayer(ComponentFXStack& stack, int layer)
    {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        g.setOrigin(owner.getPosition());
        juce::Rectangle<int> area = owner.getBounds();
        for (auto& fx : stack.mEffects)
            area = area.getUnion(fx->GetBounds());
        area = area - owner.getPosition();
        for (auto& fx : stack.mEffects)
            if (fx->GetLayer() == layer)
                fx->Paint(g, area);
        return image;
    }
    Owner owner;
    SShared shared;
    std::unique_ptr<Xml> doc;
};

TEST_F(Effects, StackReading)
{
    EXPECT_EQ(Create(R"(<c fx2="drop-shadow"/>)"), nullptr);
    auto stack = Create(R"(<c fx1="drop-shadow" fx1-drop-shadow="0" fx1-drop-shadow-radius="6" fx1-drop-shadow-offset="2,3"
                              fx2="inner-shadow" fx2-inner-shadow-over-children="1" fx2-use-cache="0"
                              fx2-inner-shadow-allow-approximation="0"
                              fx3="dual-inner-shadow" fx3-on="false" fx3-dual-inner-shadow-over-children="1"
                              fx3-dual-inner-shadow-allow-approximation="0" fx5="drop-shadow"/>)");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->mEffects.size(), 3u);
    auto* drop = dynamic_cast<ComponentDropShadow*>(stack->mEffects[0].get());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->mShadow.enabled);
    EXPECT_EQ(drop->mShadow.offset, juce::Point<int>(2, 3));
    EXPECT_EQ(drop->GetBounds(), juce::Rectangle<int>(16, 17, 52, 52));
    EXPECT_EQ(stack->mEffects[1]->GetLayer(), 2);
    EXPECT_FALSE(stack->mEffects[1]->mUseCache);
    EXPECT_FALSE(stack->mEffects[2]->mOn);
    EXPECT_TRUE(drop->mAllowApproximation);
    auto* inner = dynamic_cast<ComponentInnerShadow*>(stack->mEffects[1].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->mAllowApproximation);
    auto* dual = dynamic_cast<ComponentDualInnerShadow*>(stack->mEffects[2].get());
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->GetLayer(), 2);
    EXPECT_FALSE(dual->mAllowApproximation);
    try
    {
        Create(R"(<c fx1="glow"/>)");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("[ComponentFXStack] Unknown fx type : glow"), std::string::npos) << e.what();
    }
    try
    {
        Create(R"(<c fx1="drop-shadow" fx1-drop-shadow-offset="1,2,3"/>)");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"1,2,3\"."),
                  std::string::npos);
    }
    EXPECT_THROW(Create(R"(<c fx1="drop-shadow" fx1-drop-shadow-offset="4"/>)"), CException);
}

TEST_F(Effects, DropShadowPaintsAroundTheOwnerOnly)
{
    auto stack = Create(R"(<c fx1="drop-shadow" fx1-drop-shadow-radius="6" fx1-drop-shadow-allow-approximation="0"/>)");
    const juce::Image image = PaintLayer(*stack, 0);
    EXPECT_EQ(image.getPixelAt(40, 40).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(61, 40).getAlpha(), 0);
    EXPECT_TRUE(stack->mEffects[0]->HasCache());
    owner.setTopLeftPosition(21, 20); // a move alone drops the cache
    EXPECT_FALSE(stack->mEffects[0]->HasCache());
}

TEST_F(Effects, ZeroRadiusTransparentOrOffDrawNothing)
{
    owner.zoom = 0.1f;
    auto stack = Create(R"(<c fx1="drop-shadow" fx1-drop-shadow-radius="6" fx2="drop-shadow" fx2-drop-shadow-radius="8"
                              fx2-drop-shadow-color="#00000000" fx3="drop-shadow" fx3-drop-shadow-radius="80" fx3-on="0"/>)");
    EXPECT_EQ(stack->mEffects[0]->GetBounds().getWidth(), 42); // 0.6 draws nothing, the bounds still grow by 1
    const juce::Image image = PaintLayer(*stack, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST_F(Effects, InnerShadowStaysInside)
{
    owner.drawable.mRoundedCorners = ADrawable::All;
    owner.drawable.mCornerSize = 0.5f; // a circle
    auto stack = Create(R"(<c fx1="inner-shadow" fx1-inner-shadow-radius="6"/>)");
    const juce::Image image = PaintLayer(*stack, 1);
    EXPECT_EQ(image.getPixelAt(19, 40).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(22, 40).getAlpha(), 0);
    EXPECT_LT(image.getPixelAt(40, 40).getAlpha(), 5);
}
} // namespace
