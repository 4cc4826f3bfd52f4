#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdlib>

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
        unsigned char inside[4] = {};
        unsigned char outside[4] = {};
        // GL rows count from the bottom: the child sits in the root's top-left quarter.
        glReadPixels(juce::roundToInt(8 * scale), juce::roundToInt((64 - 8) * scale), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
        glReadPixels(juce::roundToInt(48 * scale), juce::roundToInt((64 - 48) * scale), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
        mInside = static_cast<uint32_t>(inside[0]) << 16 | static_cast<uint32_t>(inside[1]) << 8 | inside[2];
        mOutside = static_cast<uint32_t>(outside[0]) << 16 | static_cast<uint32_t>(outside[1]) << 8 | outside[2];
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
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    Tests::IgnoreXErrors();
    SmartComponent root("root");
    root.setSize(64, 64);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 32, 32);
    child->mOpenGLOverlayColour = juce::Colour(0xFFFF0000u);
    root.addAndMakeVisible(child);
    root.AddChildComponent(child);

    KorvaneContext context;
    juce::OpenGLContext gl;
    context.mView = &root;
    context.mOpenGLContext = &gl;
    root.SetContext(&context);
    child->AttachToParentContext();
    TreeRenderer renderer(root, context);
    gl.setRenderer(&renderer);
    gl.setComponentPaintingEnabled(false);
    root.addToDesktop(0);
    root.setVisible(true);
    gl.attachTo(root);
    for (int i = 0; i < 300 && renderer.mFrames.load() < 2; ++i)
    {
        gl.triggerRepaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }
    gl.detach();
    root.removeFromDesktop();
    if (renderer.mFrames.load() == 0)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(renderer.mInside.load(), 0xFF0000u);
    EXPECT_EQ(renderer.mOutside.load(), 0x000000u);
    EXPECT_TRUE(context.mScissorStack.empty());
}
