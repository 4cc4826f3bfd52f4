#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "graphics/OpenGLTestSupport.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace juce::gl;

namespace
{
/// Renders the root's component tree with the OpenGL walk and reads back two pixels.
class TreeRenderer : public juce::OpenGLRenderer
{
public:
    TreeRenderer(SmartComponent& root, KorvaneContext& context) : mRoot(root), mContext(context) {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override { mContext.ReleaseShaderPrograms(); }
    void renderOpenGL() override
    {
        const float scale = static_cast<float>(mContext.mOpenGLContext->getRenderingScale());
        mContext.mRenderScale = scale;
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, juce::roundToInt(scale * mRoot.getWidth()), juce::roundToInt(scale * mRoot.getHeight()));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mRoot.RenderOpenGL({0, 0});
        glDisable(GL_SCISSOR_TEST);
        // GL rows count from the bottom: the child sits in the root's top-left quarter.
        mInside = GLTest::ReadPixel(juce::roundToInt(8 * scale), juce::roundToInt((64 - 8) * scale));
        mOutside = GLTest::ReadPixel(juce::roundToInt(48 * scale), juce::roundToInt((64 - 48) * scale));
        ++mFrames;
    }
    std::atomic<int> mFrames {0};
    std::atomic<uint32_t> mInside {0};
    std::atomic<uint32_t> mOutside {0};

private:
    SmartComponent& mRoot;
    KorvaneContext& mContext;
};
} // namespace

TEST(DeclarativeUIOpenGL, ComponentTreeRendersItsOverlayInsideTheChildsScissor)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    SmartComponent root("root");
    root.setSize(64, 64);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 32, 32);
    child->mOpenGLOverlayColour = juce::Colour(0xFFFF0000u);
    root.addAndMakeVisible(child);
    root.AddChildComponent(child);

    KorvaneContext context;
    context.mView = &root;
    TreeRenderer renderer(root, context);
    {
        // The context has a window of its own and the tree stays off the desktop: this renderer
        // walks the tree without the message manager's lock, so nothing may paint the tree on
        // the message thread meanwhile.
        GLTest::ContextOnWindow gl(renderer, 0, nullptr, [&](juce::OpenGLContext& opengl) {
            context.mOpenGLContext = &opengl;
            root.SetContext(&context);
            child->AttachToParentContext();
        });
        gl.WaitUntil([&] { return renderer.mFrames.load() >= 2; });
    }
    if (renderer.mFrames.load() == 0)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(renderer.mInside.load(), 0xFF0000u);
    EXPECT_EQ(renderer.mOutside.load(), 0x000000u);
    EXPECT_TRUE(context.mScissorStack.empty());
}
