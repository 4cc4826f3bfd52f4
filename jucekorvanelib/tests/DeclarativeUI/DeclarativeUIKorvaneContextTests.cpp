#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <atomic>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class KorvaneContextTest : public ::testing::Test
{
protected:
    KorvaneContextTest() { Korvane::JuceKorvaneLib::Tests::EnsureJuce(); }
};
} // namespace

TEST_F(KorvaneContextTest, RenderImageGrowsOnlyAndFollowsTheOpenGLNeed)
{
    juce::Component view;
    view.setBounds(11, 0, 401, 100);
    KorvaneContext context;
    context.mView = &view;
    context.mRenderScale = 1.5f;
    context.UpdateRenderImage();
    EXPECT_FALSE(context.GetRenderImage().isValid()); // nothing renders with OpenGL yet
    context.mNeedsOpenGL = true;
    context.UpdateRenderImage();
    ASSERT_TRUE(context.GetRenderImage().isValid());
    EXPECT_EQ(context.GetRenderImage().getWidth(), 602);
    const auto first = context.GetRenderImage();
    view.setSize(300, 50);
    context.UpdateRenderImage();
    EXPECT_EQ(context.GetRenderImage(), first);
    view.setBounds(11, 0, 402, 100);
    context.UpdateRenderImage();
    EXPECT_NE(context.GetRenderImage(), first);
    context.mNeedsOpenGL = false;
    context.UpdateRenderImage();
    EXPECT_FALSE(context.GetRenderImage().isValid());
}

TEST_F(KorvaneContextTest, RenderImageHeldByTheRenderThreadSurvivesAReallocation)
{
    juce::Component view;
    view.setBounds(0, 0, 64, 32);
    KorvaneContext context;
    context.mView = &view;
    context.mNeedsOpenGL = true;
    context.UpdateRenderImage();
    juce::Image held = context.GetRenderImage();
    ASSERT_TRUE(held.isValid());
    held.setPixelAt(3, 3, juce::Colour(0xFF123456u));

    // The render thread keeps reading its copy while the message thread grows the image.
    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::thread renderer([&] {
        while (!stop)
        {
            const juce::Image image = context.GetRenderImage();
            if (image.isValid())
            {
                const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
                (void) data.getPixelColour(data.width - 1, data.height - 1);
                ++reads;
            }
        }
    });
    while (reads == 0)
        std::this_thread::yield();
    for (int width = 65; width < 200; ++width)
    {
        view.setSize(width, 32);
        context.UpdateRenderImage();
    }
    stop = true;
    renderer.join();
    EXPECT_EQ(context.GetRenderImage().getWidth(), 199);
    EXPECT_EQ(held.getWidth(), 64) << "a copy taken before keeps its own pixels";
    EXPECT_EQ(held.getPixelAt(3, 3).getARGB(), 0xFF123456u);
}

TEST_F(KorvaneContextTest, ClipStacksIntersectAndBalance)
{
    KorvaneContext context;
    context.mRenderScale = 2.0f;
    context.PushClip({0, 0, 10, 10});
    EXPECT_EQ(context.mViewportStack.back(), juce::Rectangle<int>(0, 0, 20, 20));
    context.PushClip({5, 5, 10, 10});
    EXPECT_EQ(context.mScissorStack.back(), juce::Rectangle<int>(10, 10, 10, 10));
    context.PushClip({50, 50, 1, 1});
    EXPECT_TRUE(context.mScissorStack.back().isEmpty());
    context.PopClip();
    context.PopClip();
    context.PopClip();
    EXPECT_TRUE(context.mScissorStack.empty());
    EXPECT_TRUE(context.mViewportStack.empty());
    EXPECT_EQ(KorvaneContext::ScaleOutwards({11, 0, 401, 1}, 1.5f), juce::Rectangle<int>(16, 0, 602, 2));
    EXPECT_EQ(KorvaneContext::ScaleOutwards({0x7FFFFFF0, 0, 16, 1}, 2.0f).getX(), 0x7FFFFFFF);
}

TEST_F(KorvaneContextTest, ReleasedProgramsAreNotSelectedByNameAfterwards)
{
    KorvaneContext context;
    context.mCurrentProgram = "common/Texture";
    context.ReleaseShaderPrograms();
    EXPECT_TRUE(context.mCurrentProgram.empty());
    EXPECT_TRUE(context.mPrograms.empty());
}

TEST_F(KorvaneContextTest, ComponentsShareTheirAncestorsContext)
{
    KorvaneContext context;
    SmartComponent root("root");
    root.SetContext(&context);
    auto* child = new SmartComponent("child");
    root.addAndMakeVisible(child);
    root.AddChildComponent(child);
    child->mOpenGLRendered = true;
    child->AttachToParentContext();
    EXPECT_EQ(child->GetContext(), &context);
    EXPECT_TRUE(context.mNeedsOpenGL);
    EXPECT_TRUE(root.HasOpenGLRendering());
    context.mZoomFactor = 2.0f;
    EXPECT_FLOAT_EQ(child->GetZoomFactor(), 2.0f);
}
