// The OpenGL-rendered components: invalidation of the cached texture, the blur's states and
// click settings, the adapter's context notification, and one real frame under Xvfb.
#include "lookandfeel/LookTestMain.h"
#include "graphics/BaseViewOpenGLAdapter.h"
#include "graphics/BlurableComponent.h"
#include "graphics/OpenGLRenderedSmartComponent.h"

#include <gtest/gtest.h>

#include <functional>

#include "OpenGLTestSupport.h"

#include <atomic>
#include <cstdlib>

using namespace Korvane::JuceKorvaneLib;
using DeclarativeUI::SmartComponent;
using namespace juce::gl;

namespace
{
class OpenGLComponents : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    template <typename T = SmartComponent>
    static T* AddChild(SmartComponent& parent, const std::string& name)
    {
        auto* child = new T(name);
        child->setBounds(0, 0, 10, 10);
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return child;
    }
};

/// Counts the hooks and the context notifications it receives.
class Layered : public OpenGLRenderedSmartComponent
{
public:
    using OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent;
    void RenderTopLayer() override { ++top; }
    void RenderBottomLayer() override { ++bottom; }
    /// Top half red, bottom half green.
    void PaintContent(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF00FF00u));
        g.setColour(juce::Colour(0xFFFF0000u));
        g.fillRect(0, 0, getWidth(), getHeight() / 2);
    }
    std::atomic<int> top {0};
    std::atomic<int> bottom {0};
};

class Counting : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void OpenGLContextCreated() override
    {
        ++created;
        SmartComponent::OpenGLContextCreated();
    }
    int created = 0;
};

TEST_F(OpenGLComponents, CachedTextureFollowsTheContextAndTheLayout)
{
    Layered component("gl");
    component.setSize(100, 50);
    component.setVisible(true);
    EXPECT_TRUE(component.IsOpenGLRendered());
    EXPECT_FALSE(component.HasOpenGLRendering());
    EXPECT_EQ(component.GetCachedTexture(), nullptr);
    component.RenderOpenGLWithinParentContext({});
    EXPECT_EQ(component.top + component.bottom, 0) << "nothing without a cached texture";

    component.OpenGLContextCreated();
    auto* texture = component.GetCachedTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(component.getCachedComponentImage(), texture);
    EXPECT_EQ(texture->GetDirtyRegion().getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    component.PaintDirtyRegions();
    EXPECT_TRUE(texture->GetDirtyRegion().isEmpty());
    EXPECT_EQ(component.GetPendingPatchCount(), 1u) << "the first paint hands over the whole component";

    component.repaint(5, 6, 7, 8);
    EXPECT_EQ(texture->GetDirtyRegion().getBounds(), juce::Rectangle<int>(5, 6, 7, 8))
        << "a partial repaint invalidates only that part";
    component.PaintDirtyRegions();
    EXPECT_EQ(component.GetPendingPatchCount(), 2u);

    component.setSize(200, 50);
    EXPECT_EQ(texture->GetDirtyRegion().getBounds(), juce::Rectangle<int>(0, 0, 200, 50))
        << "a layout change invalidates everything";
    component.PaintDirtyRegions();
    EXPECT_EQ(component.GetPendingPatchCount(), 1u) << "a new size replaces the patches of the old one";
    component.setSize(0, 50);
    EXPECT_TRUE(texture->GetDirtyRegion().isEmpty()) << "no area, nothing to repaint";
    component.PaintDirtyRegions();
    EXPECT_EQ(component.GetPendingPatchCount(), 0u);

    // Rendered while no OpenGL context is current: nothing drawn, both hooks called.
    component.RenderOpenGLWithinParentContext({});
    EXPECT_EQ(component.top, 1);
    EXPECT_EQ(component.bottom, 1);

    component.OpenGLContextClosing();
    EXPECT_EQ(component.GetCachedTexture(), nullptr);
    EXPECT_EQ(component.getCachedComponentImage(), nullptr);
    component.RenderOpenGLWithinParentContext({});
    EXPECT_EQ(component.top, 1);
}

TEST_F(OpenGLComponents, DirtyRegionsScaleOutwards)
{
    juce::RectangleList<int> region;
    region.add({1, 1, 3, 3});
    EXPECT_EQ(OpenGLRenderedSmartComponent::ScaleRegion(region, 1.5f).getBounds(), juce::Rectangle<int>(1, 1, 5, 5));
    EXPECT_EQ(OpenGLRenderedSmartComponent::ScaleRegion(region, 1.0f).getBounds(), juce::Rectangle<int>(1, 1, 3, 3));
    juce::RectangleList<int> huge;
    huge.add({0, 0, 0x7FFFFFFF, 10});
    const auto scaled = OpenGLRenderedSmartComponent::ScaleRegion(huge, 2.0f).getBounds();
    EXPECT_EQ(scaled.getX(), 0);
    EXPECT_EQ(scaled.getWidth(), 0x7FFFFFFF) << "saturates instead of wrapping";
}

TEST_F(OpenGLComponents, AdapterNotifiesItsChildrenOnce)
{
    BaseViewOpenGLAdapter adapter("Slot 1 View Comp");
    auto* child = AddChild<Counting>(adapter, "child");
    EXPECT_TRUE(adapter.IsOpenGLRendered());
    EXPECT_FALSE(adapter.IsContextNotified());
    adapter.RenderOpenGLWithinParentContext({});
    EXPECT_TRUE(adapter.IsContextNotified());
    EXPECT_EQ(child->created, 1);
    adapter.RenderOpenGLWithinParentContext({});
    EXPECT_EQ(child->created, 1) << "later frames do not notify again";
    adapter.OpenGLContextCreated();
    EXPECT_EQ(child->created, 2) << "a new context is passed on";
}

TEST_F(OpenGLComponents, BlurChangesAreReported)
{
    BlurableComponent blur("blur");
    blur.setSize(40, 30);
    blur.SetBlur(1, 4.0f);
    EXPECT_TRUE(blur.HasBlurChanged());
    EXPECT_TRUE(blur.IsSnapshotPending());
    blur.RefreshCachedImages();
    const juce::Image snapshot = blur.GetSnapshot();
    EXPECT_TRUE(snapshot.isValid());

    blur.SetBlur(1, 4.0f);
    EXPECT_FALSE(blur.HasBlurChanged()) << "same mode and amount";
    blur.SetBlur(1, 8.0f);
    EXPECT_TRUE(blur.HasBlurChanged());
    EXPECT_FLOAT_EQ(blur.GetBlurAmount(), 8.0f);
    blur.SetBlur(3, 8.0f);
    EXPECT_TRUE(blur.HasBlurChanged());
    EXPECT_EQ(blur.GetBlurMode(), 3);
    EXPECT_FALSE(blur.IsSnapshotPending()) << "a change of mode or amount takes no new snapshot";
    EXPECT_TRUE(blur.GetSnapshot().getPixelData() == snapshot.getPixelData());

    blur.ClearBlur();
    EXPECT_TRUE(blur.HasBlurChanged());
    EXPECT_EQ(blur.GetBlurMode(), 0);
    blur.ClearBlur();
    EXPECT_FALSE(blur.HasBlurChanged());
}

TEST_F(OpenGLComponents, BlurHidesChildrenAndClicksOnlyWhileItLasts)
{
    BlurableComponent blur("blur");
    blur.setSize(40, 30);
    auto* shown = AddChild(blur, "shown");
    auto* hiddenByLayout = AddChild(blur, "hidden");
    hiddenByLayout->setVisible(false);
    blur.setInterceptsMouseClicks(true, false);

    blur.SetBlur(2, 5.0f);
    bool self = true, children = true;
    blur.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_TRUE(shown->isVisible()) << "children stay until the snapshot is taken";
    blur.RefreshCachedImages();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(blur.IsSnapshotPending());

    blur.ClearBlur();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hiddenByLayout->isVisible()) << "a child the layout hid stays hidden";
    blur.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_FALSE(children);
}

TEST_F(OpenGLComponents, BlurWithoutAContextPaintsItsSnapshotBlurred)
{
    /// A red stripe from x 16 to 24.
    class Stripe : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        void PaintContent(juce::Graphics& g) override
        {
            g.setColour(juce::Colour(0xFFFF0000u));
            g.fillRect(16, 0, 8, getHeight());
        }
    };
    BlurableComponent blur("blur");
    blur.setSize(40, 30);
    auto* stripe = AddChild<Stripe>(blur, "stripe");
    stripe->setBounds(0, 0, 40, 30);
    blur.SetBlur(BlurableComponent::kHorizontal, 7.0f);
    blur.RefreshCachedImages();
    ASSERT_FALSE(stripe->isVisible()) << "the children give way to the snapshot";
    if (!blur.GetSnapshot().isValid())
        GTEST_SKIP() << "no display to take the snapshot on";
    const juce::Image picture = blur.createComponentSnapshot(blur.getLocalBounds(), false);
    const auto alpha = [&](int x) { return picture.getPixelAt(x, 15).getAlpha(); };
    EXPECT_GT(alpha(20), 100) << "the stripe shows";
    EXPECT_LT(alpha(20), 255) << "blurred";
    EXPECT_GT(alpha(13), 0) << "spread sideways";
    EXPECT_GE(picture.getPixelAt(20, 15).getRed(), 250);
    EXPECT_LT(alpha(2), 8) << "a blur along x reaches about its size";
}

TEST_F(OpenGLComponents, BlurClearedBeforeItsSnapshotLeavesTheComponentLive)
{
    BlurableComponent blur("blur");
    blur.setSize(40, 30);
    auto* child = AddChild(blur, "child");
    blur.setInterceptsMouseClicks(true, true);
    blur.SetBlur(1, 3.0f);
    blur.ClearBlur();
    blur.RefreshCachedImages();
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(blur.IsSnapshotPending());
    EXPECT_FALSE(blur.GetSnapshot().isValid());
    bool self = false, children = false;
    blur.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
}

TEST_F(OpenGLComponents, BlurModeZeroNeverLocksTheComponent)
{
    BlurableComponent blur("blur");
    blur.setSize(40, 30);
    auto* child = AddChild(blur, "child");
    blur.setInterceptsMouseClicks(true, true);
    blur.SetBlur(0, 2.0f);
    blur.RefreshCachedImages();
    blur.SetBlur(0, 3.0f);
    EXPECT_TRUE(child->isVisible());
    bool self = false, children = false;
    blur.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    EXPECT_EQ(blur.GetBlurMode(), 0);

    // Ending a running blur with mode 0 restores it like ClearBlur.
    blur.SetBlur(2, 3.0f);
    blur.RefreshCachedImages();
    EXPECT_FALSE(child->isVisible());
    blur.SetBlur(0, 3.0f);
    EXPECT_TRUE(blur.HasBlurChanged());
    EXPECT_TRUE(child->isVisible());
}

TEST_F(OpenGLComponents, ClearBlurOnAnIdleComponentKeepsTheLayoutsSettings)
{
    BlurableComponent blur("blur");
    auto* child = AddChild(blur, "child");
    child->setVisible(false);
    blur.setInterceptsMouseClicks(false, true);
    blur.ClearBlur();
    EXPECT_FALSE(blur.HasBlurChanged());
    EXPECT_FALSE(child->isVisible());
    bool self = true, children = false;
    blur.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST_F(OpenGLComponents, BlurableAnswersForItsChildren)
{
    BlurableComponent empty("empty");
    EXPECT_TRUE(empty.HasOpenGLRendering()) << "without children its own flag";
    BlurableComponent parent("parent");
    auto* plain = AddChild(parent, "plain");
    EXPECT_FALSE(parent.HasOpenGLRendering());
    auto* nested = AddChild<BlurableComponent>(parent, "nested");
    nested->setVisible(false);
    EXPECT_TRUE(parent.HasOpenGLRendering()) << "any child, visible or not";
    juce::ignoreUnused(plain);
}

// ---- One real frame (Mesa under Xvfb in the test run) ----------------------------------------

class ComponentRenderer : public juce::OpenGLRenderer
{
public:
    explicit ComponentRenderer(Layered& component) : mComponent(component) {}
    void newOpenGLContextCreated() override { mComponent.OpenGLContextCreated(); }
    void openGLContextClosing() override { mComponent.OpenGLContextClosing(); }
    void renderOpenGL() override
    {
        GLTest::BeginFrame(64, 64, false);
        mComponent.RenderOpenGLWithinParentContext({});
        glFinish();
        mPixel = GLTest::ReadPixel(10, 10);
        mTopPixel = GLTest::ReadPixel(10, 60);
        mFrameBufferWidth = mComponent.GetFrameBufferWidth();
        ++mFrames;
    }
    std::atomic<int> mFrames {0};
    std::atomic<juce::uint32> mPixel {0};
    std::atomic<juce::uint32> mTopPixel {0};
    std::atomic<int> mFrameBufferWidth {0};

private:
    Layered& mComponent;
};

TEST_F(OpenGLComponents, FrameShowsThePaintedComponentAndFollowsItsSize)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Layered component("gl");
    component.setSize(64, 64);
    ComponentRenderer renderer(component);
    GLTest::ContextOnWindow gl(renderer);
    // The render thread draws frames on its own while the message thread installs the texture
    // and paints the component into it: frames counted alone may all come before the painting.
    // Each wait therefore lasts until the frame shows what is expected (or a few seconds pass).
    auto waitFrames = [&](int frames, const std::function<bool()>& shown) {
        const int target = renderer.mFrames + frames;
        gl.WaitUntil([&] { return renderer.mFrames >= target && shown(); });
    };
    waitFrames(3, [&] { return renderer.mPixel == 0x00FF00u && renderer.mTopPixel == 0xFF0000u; });
    const bool rendered = renderer.mFrames >= 3;
    const juce::uint32 pixel = renderer.mPixel;
    const juce::uint32 topPixel = renderer.mTopPixel;
    const int widthBefore = renderer.mFrameBufferWidth;
    component.setSize(32, 64);
    waitFrames(3, [&] { return renderer.mFrameBufferWidth == 32; });
    const int widthAfter = renderer.mFrameBufferWidth;
    gl.Close();
    if (!rendered)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(pixel, 0x00FF00u) << "the component's painting reached the screen through its texture";
    EXPECT_EQ(topPixel, 0xFF0000u) << "upright";
    EXPECT_EQ(widthBefore, 64);
    EXPECT_EQ(widthAfter, 32) << "a new size rebuilds the frame buffer";
    EXPECT_GE(component.top, 3);
    EXPECT_GE(component.bottom, 3);
}
} // namespace
