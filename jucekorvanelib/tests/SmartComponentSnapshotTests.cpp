// Snapshots of components with OpenGL content, the OpenGL walk's placement of rotated and frozen
// children, and frame requests, on a real context (Mesa under Xvfb in the test run).
#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "OpenGLTestSupport.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr juce::uint32 kBlue = 0xFF0000FFu;
constexpr juce::uint32 kRed = 0xFFFF0000u;

/// An OpenGL widget that fills its scissor rectangle with opaque blue and records the scissor
/// rectangle of each frame it draws.
class GLSquare : public SmartComponent
{
public:
    explicit GLSquare(const std::string& name) : SmartComponent(name) { mOpenGLRendered = true; }
    void RenderOpenGLWithinParentContext(juce::Point<int>) override
    {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::lock_guard<std::mutex> lock(mLock);
        mScissors.push_back(GetContext()->mScissorStack.back());
    }
    std::vector<juce::Rectangle<int>> Scissors()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mScissors;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mScissors.clear();
    }

private:
    std::mutex mLock;
    std::vector<juce::Rectangle<int>> mScissors;
};

template <typename T>
T* AddChild(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds)
{
    auto* child = new T(name);
    child->setBounds(bounds);
    parent.addAndMakeVisible(child);
    parent.AddChildComponent(child);
    return child;
}

/// Draws the root's tree with the OpenGL walk, as a view does, and counts its frames.
class TreeRenderer : public juce::OpenGLRenderer
{
public:
    TreeRenderer(SmartComponent& root, KorvaneContext& context) : mRoot(root), mContext(context) {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        mContext.mRenderScale = static_cast<float>(mContext.mOpenGLContext->getRenderingScale());
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mContext.PushClip(mRoot.getLocalBounds());
        mRoot.RenderOpenGL({0, 0});
        mContext.PopClip();
        ++mFrames;
    }
    std::atomic<int> mFrames {0};

private:
    SmartComponent& mRoot;
    KorvaneContext& mContext;
};

/// A 128 × 128 root on its own window with an OpenGL context: a red panel at (16, 16, 40, 40)
/// holds a blue OpenGL square at its top-left corner (20 × 20).
class GLTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLTest::HasDisplay())
            GTEST_SKIP() << "no X display";
        Tests::EnsureJuce();
        root.setSize(128, 128);
        panel = AddChild<SmartComponent>(root, "panel", {16, 16, 40, 40});
        panel->mBackgroundColour = juce::Colour(kRed);
        square = AddChild<GLSquare>(*panel, "square", {0, 0, 20, 20});
        context.mView = &root;
        window = std::make_unique<GLTest::ContextOnWindow>(renderer, 0, &root, [&](juce::OpenGLContext& opengl) {
            // Frames only on request, and under the message manager's lock (as a view's frames
            // that paint components), so the tests may change the tree between frames.
            opengl.setContinuousRepainting(false);
            opengl.setComponentPaintingEnabled(true);
            context.mOpenGLContext = &opengl;
            root.SetContext(&context);
            panel->AttachToParentContext();
            square->AttachToParentContext();
        });
        context.UpdateRenderImage();
        if (!WaitForFrames(1))
            GTEST_SKIP() << "no OpenGL context could be created on this display";
    }
    void TearDown() override
    {
        if (window != nullptr)
            window->Close();
        root.SetContext(nullptr);
    }

    /// Runs the message loop until the renderer has drawn `count` more frames (asking for them).
    bool WaitForFrames(int count, bool ask = true)
    {
        const int target = renderer.mFrames.load() + count;
        for (int i = 0; i < 250 && renderer.mFrames.load() < target; ++i)
        {
            if (ask)
                window->context.triggerRepaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return renderer.mFrames.load() >= target;
    }

    SmartComponent root {"root"};
    SmartComponent* panel = nullptr;
    GLSquare* square = nullptr;
    KorvaneContext context;
    TreeRenderer renderer {root, context};
    std::unique_ptr<GLTest::ContextOnWindow> window;
};
} // namespace

TEST_F(GLTreeTest, SnapshotShowsTheOpenGLWidgetsOverThePainting)
{
    ASSERT_TRUE(context.GetRenderImage().isValid()) << "an OpenGL widget makes the view keep a render image";
    const juce::Image image = panel->CreateSnapshotImage();
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 40, 40));
    struct Case
    {
        int x, y;
        juce::uint32 colour;
    };
    for (const Case& c : {Case {2, 2, kBlue}, Case {18, 18, kBlue}, Case {2, 21, kRed}, Case {21, 2, kRed},
                          Case {38, 38, kRed}})
        EXPECT_EQ(image.getPixelAt(c.x, c.y).getARGB(), c.colour) << "at " << c.x << ", " << c.y;

    // A frozen panel refreshes its image from the same snapshot.
    panel->mFrozen = true;
    panel->mRefreshRequested = true;
    root.RefreshCachedImages();
    EXPECT_FALSE(panel->mRefreshRequested);
    EXPECT_TRUE(panel->mFrozen);
    EXPECT_EQ(panel->mFrozenImage.getPixelAt(2, 2).getARGB(), kBlue);

    // Without the view's OpenGL context the snapshot is the painting alone.
    panel->mFrozen = false;
    context.mOpenGLContext = nullptr;
    EXPECT_EQ(panel->CreateSnapshotImage().getPixelAt(2, 2).getARGB(), kRed);
}

TEST_F(GLTreeTest, SnapshotPassesDrawNothingWithoutOpenGLContent)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    auto* plain = AddChild<SmartComponent>(root, "plain", {60, 60, 20, 20});
    plain->mBackgroundColour = juce::Colour(kRed);
    const std::vector<Case> cases {
        {"a tree without OpenGL widgets", [] {}},
        {"no component needs OpenGL", [&] { context.mNeedsOpenGL = false; }},
    };
    for (const auto& c : cases)
    {
        c.change();
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g(image);
            plain->RenderGLIntoSnapshot(g, plain->getLocalBounds(), 1.0);
            root.RenderRootGLIntoSnapshot(g); // not a view root
        }
        EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0u) << c.what;
    }
}

TEST_F(GLTreeTest, RotatedChildrenGetAScissorEnlargedByTheirTurnedExtent)
{
    // 40 × 20 turned by 90 degrees: ex = 10.5 and ey = 30.5 around its centre.
    auto* turned = AddChild<GLSquare>(root, "turned", {40, 50, 40, 20});
    turned->AttachToParentContext();
    turned->mRotation = 90.0f;
    turned->Forget();
    ASSERT_TRUE(WaitForFrames(2));
    const auto scissors = turned->Scissors();
    ASSERT_FALSE(scissors.empty());
    EXPECT_EQ(scissors.back(), juce::Rectangle<int>(40 - 10, 128 - 50 - 20 - 30, 40 + 20, 20 + 60));

    turned->mRotation = 0.0f;
    turned->Forget();
    ASSERT_TRUE(WaitForFrames(2));
    ASSERT_FALSE(turned->Scissors().empty());
    EXPECT_EQ(turned->Scissors().back(), juce::Rectangle<int>(40, 128 - 50 - 20, 40, 20));
}

TEST_F(GLTreeTest, FrozenComponentsAndTheirChildrenRenderNothing)
{
    square->Forget();
    ASSERT_TRUE(WaitForFrames(2));
    EXPECT_FALSE(square->Scissors().empty());

    panel->mFrozen = true;
    ASSERT_TRUE(WaitForFrames(1));
    square->Forget();
    ASSERT_TRUE(WaitForFrames(2));
    EXPECT_TRUE(square->Scissors().empty()) << "the frozen panel's image holds the square";
    EXPECT_TRUE(panel->IsInsideCachedImage());
    EXPECT_TRUE(square->IsInsideCachedImage());
}

TEST_F(GLTreeTest, TriggerGLRepaintAsksTheViewForAFrame)
{
    EXPECT_EQ(square->GetContext(), &context);
    const int before = renderer.mFrames.load();
    square->TriggerGLRepaint();
    EXPECT_TRUE(WaitForFrames(1, false)) << "a frame follows the request without continuous repainting";
    EXPECT_GT(renderer.mFrames.load(), before);

    // Without an OpenGL holder (or without a context at all) the request is ignored.
    context.mOpenGLContext = nullptr;
    square->TriggerGLRepaint();
    SmartComponent loose("loose");
    loose.TriggerGLRepaint();
}

TEST(ViewSnapshotOpenGL, RootSnapshotDrawsWhatTheViewRendersUnderItsPainting)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    GLTest::IgnoreXErrors();
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(64, 64);
    auto* square = AddChild<GLSquare>(root, "square", {0, 0, 32, 32});
    BaseView view(nullptr, &root, true);
    view.setSize(64, 64);
    view.addToDesktop(0);
    view.setVisible(true);
    root.SetBaseView(&view);
    root.AttachToParentContext();
    square->AttachToParentContext();
    for (int i = 0; i < 250 && !root.HasRendered(); ++i)
    {
        if (auto* opengl = root.GetOpenGLContext())
            opengl->triggerRepaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    if (!root.HasRendered())
    {
        root.ReleaseOpenGLContext();
        view.removeFromDesktop();
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    }
    root.GetKorvaneContext().UpdateRenderImage();

    // The renderer's pass alone: the square where it is, nothing elsewhere.
    juce::Image rendered(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(rendered);
        root.RenderRootGLIntoSnapshot(g);
        square->RenderRootGLIntoSnapshot(g); // only the view root draws the renderer's pass
    }
    EXPECT_EQ(rendered.getPixelAt(5, 5).getARGB(), kBlue);
    EXPECT_EQ(rendered.getPixelAt(50, 50).getAlpha(), 0);

    // The whole snapshot: the view's painting with the square over it.
    const juce::Image painted = root.createComponentSnapshot(root.getLocalBounds());
    const juce::Image snapshot = root.CreateSnapshotImage();
    EXPECT_EQ(snapshot.getPixelAt(5, 5).getARGB(), kBlue);
    EXPECT_EQ(snapshot.getPixelAt(50, 50).getARGB(), painted.getPixelAt(50, 50).getARGB());

    root.ReleaseOpenGLContext();
    root.SetBaseView(nullptr);
    view.removeChildComponent(&root);
    view.removeFromDesktop();
}
