// Snapshots of components with OpenGL content, the OpenGL walk's placement of rotated and frozen
// children, and frame requests, on a real context (Mesa under Xvfb in the test run).
#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "graphics/OpenGLViewTestSupport.h"
#include "TestColours.h"
#include "graphics/BlurableComponent.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using namespace juce::gl;

namespace
{
using TestColours::kBlue;
using TestColours::kGreen;
using TestColours::kRed;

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
class SnapshotTreeRenderer : public juce::OpenGLRenderer
{
public:
    SnapshotTreeRenderer(SmartComponent& root, KorvaneContext& context) : mRoot(root), mContext(context) {}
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
    SnapshotTreeRenderer renderer {root, context};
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

TEST_F(GLTreeTest, TheOpenGLPassFollowsTheScaleOfTheImageItDrawsInto)
{
    // The square covers the panel's top-left 20 × 20 component pixels: 40 × 40 image pixels at
    // scale 2, 10 × 10 at scale 0.5.
    struct Case
    {
        double scale;
        int inside, outside;
    };
    for (const Case& c : {Case {2.0, 38, 42}, Case {1.0, 18, 22}, Case {0.5, 8, 12}})
    {
        const int size = static_cast<int>(40 * c.scale);
        juce::Image image(juce::Image::ARGB, size, size, true);
        {
            juce::Graphics g(image);
            panel->RenderGLIntoSnapshot(g, panel->getLocalBounds(), c.scale);
        }
        EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), kBlue) << "scale " << c.scale;
        EXPECT_EQ(image.getPixelAt(c.inside, c.inside).getARGB(), kBlue) << "scale " << c.scale;
        EXPECT_EQ(image.getPixelAt(c.outside, c.outside).getAlpha(), 0) << "scale " << c.scale;
        EXPECT_EQ(image.getPixelAt(1, c.outside).getAlpha(), 0) << "scale " << c.scale;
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

namespace
{
/// Records, each time it is painted, whether the view was taking a snapshot and what the view's
/// render target was.
class PaintProbe : public SmartComponent
{
public:
    PaintProbe(const std::string& name, ViewComp& view) : SmartComponent(name), mView(view) {}
    void PaintContent(juce::Graphics& g) override
    {
        SmartComponent::PaintContent(g);
        duringSnapshot.push_back(mView.IsTakingSnapshot());
        targets.push_back(mView.GetRenderTarget());
    }
    std::vector<bool> duringSnapshot;
    std::vector<juce::Component*> targets;

private:
    ViewComp& mView;
};

struct TestBackground : SmartComponent, IOpenGLBackground
{
    using SmartComponent::SmartComponent;
    juce::Component* GetRenderTarget() override { return this; }
};

/// A 64 × 64 view in its base view on the desktop with its own OpenGL context (component
/// painting on, as in the editor) and a blue OpenGL square at (0, 0, 32, 32).
class ViewOpenGLTest : public GLTest::ViewOnDesktopTest<ViewComp>
{
protected:
    void AddContent() override { square = AddChild<GLSquare>(root, "square", {0, 0, 32, 32}); }
    void SetUp() override
    {
        ViewOnDesktopTest::SetUp();
        if (IsSkipped())
            return;
        GLTest::ForceOpenGL(root);
        root.AttachToParentContext();
        square->AttachToParentContext();
        if (!PumpUntil([&] { return root.HasRendered(); }))
            GTEST_SKIP() << "no OpenGL context could be created on this display";
        root.GetKorvaneContext().UpdateRenderImage();
    }
    /// Runs the message loop, asking the view for frames, until `done` answers true or `rounds`
    /// rounds of 20 ms (about five seconds by default) have passed; answers `done` at the end.
    bool PumpUntil(const std::function<bool()>& done, int rounds = 250)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            root.repaint();
            if (auto* opengl = root.GetOpenGLContext())
                opengl->triggerRepaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return done();
    }

    GLSquare* square = nullptr;
};
} // namespace

TEST_F(ViewOpenGLTest, RootSnapshotDrawsWhatTheViewRendersUnderItsPainting)
{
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
}

TEST_F(ViewOpenGLTest, TheViewDrawsNoFrameOfItsOwnWhileASnapshotOfItIsTaken)
{
    root.SetTakingSnapshot(true);
    square->Forget();
    PumpUntil([] { return false; }, 25);
    EXPECT_TRUE(square->Scissors().empty()) << "frames asked for during the snapshot draw nothing";

    // The snapshot's own pass of the view still draws.
    juce::Image rendered(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(rendered);
        root.RenderRootGLIntoSnapshot(g);
    }
    EXPECT_EQ(rendered.getPixelAt(5, 5).getARGB(), kBlue);

    root.SetTakingSnapshot(false);
    square->Forget();
    EXPECT_TRUE(PumpUntil([&] { return !square->Scissors().empty(); })) << "frames again after the snapshot";
}

TEST_F(ViewOpenGLTest, FramesThatPaintComponentsRefreshFrozenImagesFirst)
{
    auto* panel = AddChild<SmartComponent>(root, "panel", {32, 32, 32, 32});
    panel->mBackgroundColour = juce::Colour(kRed);
    auto* inner = AddChild<GLSquare>(*panel, "inner", {0, 0, 16, 16});
    panel->AttachToParentContext();
    inner->AttachToParentContext();
    juce::Image stale(juce::Image::ARGB, 32, 32, true);
    stale.clear(stale.getBounds(), juce::Colour(kGreen));
    panel->mFrozenImage = stale;
    panel->mFrozen = true;
    panel->mRefreshRequested = true;

    ASSERT_TRUE(PumpUntil([&] { return !panel->mRefreshRequested; })) << "a frame ran the refresh pass";
    EXPECT_TRUE(panel->mFrozen);
    EXPECT_EQ(panel->mFrozenImage.getPixelAt(24, 24).getARGB(), kRed) << "the painting, taken anew";
    EXPECT_EQ(panel->mFrozenImage.getPixelAt(4, 4).getARGB(), kBlue) << "with its OpenGL widgets";
}

TEST_F(ViewOpenGLTest, ASlidingPageIsTakenBeforeTheNextFrameAndShownBlurred)
{
    auto* page = AddChild<BlurableComponent>(root, "page", {32, 0, 32, 32});
    page->mBackgroundColour = juce::Colour(kRed);
    auto* inner = AddChild<GLSquare>(*page, "inner", {0, 0, 16, 16});
    page->AttachToParentContext();
    inner->AttachToParentContext();
    ASSERT_TRUE(PumpUntil([&] { return !inner->Scissors().empty(); }));

    page->SetBlur(BlurableComponent::kHorizontal, 2.0f);
    ASSERT_TRUE(PumpUntil([&] { return !page->IsSnapshotPending(); })) << "a frame took the page's snapshot";
    const juce::Image snapshot = page->GetSnapshot();
    ASSERT_TRUE(snapshot.isValid());
    EXPECT_EQ(snapshot.getPixelAt(4, 4).getARGB(), kBlue) << "the page's OpenGL widget is in its snapshot";
    EXPECT_EQ(snapshot.getPixelAt(24, 24).getARGB(), kRed);
    EXPECT_FALSE(inner->isVisible()) << "only the blurred snapshot is seen";
    EXPECT_TRUE(PumpUntil([&] { return page->IsTextureLoaded(); })) << "the blur draws the snapshot";

    page->ClearBlur();
    EXPECT_TRUE(inner->isVisible());
}

TEST(ViewSnapshotFlag, SetOnlyWhileTheViewIsTakenAndTheRenderTargetFollowsIt)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(40, 40);
    TestBackground background("Bg");
    auto* probe = new PaintProbe("probe", root);
    probe->setBounds(0, 0, 20, 20);
    root.addAndMakeVisible(probe);
    root.AddChildComponent(probe);

    EXPECT_EQ(root.GetRenderTarget(), &root) << "no background";
    root.SetOpenGLBackground(&background);
    EXPECT_EQ(root.GetRenderTarget(), &background);
    EXPECT_FALSE(root.IsTakingSnapshot());

    ASSERT_TRUE(root.CreateSnapshotImage().isValid());
    ASSERT_FALSE(probe->duringSnapshot.empty());
    EXPECT_TRUE(probe->duringSnapshot.back());
    EXPECT_EQ(probe->targets.back(), &root) << "while the view is taken it renders itself";
    EXPECT_FALSE(root.IsTakingSnapshot());
    EXPECT_EQ(root.GetRenderTarget(), &background);

    // A snapshot of a child leaves the view's flag alone.
    probe->CreateSnapshotImage();
    EXPECT_FALSE(probe->duringSnapshot.back());
    EXPECT_EQ(probe->targets.back(), &background);
    root.SetOpenGLBackground(nullptr);
}

namespace
{
/// A 60 × 40 root painted into an image, as a window paints its tree, with a 20 × 20 red panel
/// at (10, 10).
class PaintingPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLTest::HasDisplay())
            GTEST_SKIP() << "no X display (snapshots take the display's scale)";
        Tests::EnsureJuce();
        root.setSize(60, 40);
        panel = AddChild<SmartComponent>(root, "panel", {10, 10, 20, 20});
        panel->mBackgroundColour = juce::Colour(kRed);
    }
    juce::Image PaintRoot() { return root.createComponentSnapshot(root.getLocalBounds()); }

    SmartComponent root {"root"};
    SmartComponent* panel = nullptr;
};
} // namespace

TEST_F(PaintingPathTest, PaintingATreeRefreshesTheRequestedFrozenImagesFirst)
{
    struct Case
    {
        const char* what;
        bool frozen, requested;
        juce::uint32 shown;
    };
    for (const Case& c : {Case {"frozen, refresh requested", true, true, kRed},
                          Case {"frozen, no refresh requested", true, false, kGreen},
                          Case {"live", false, true, kRed}})
    {
        juce::Image stale(juce::Image::ARGB, 20, 20, true);
        stale.clear(stale.getBounds(), juce::Colour(kGreen));
        panel->mFrozenImage = stale;
        panel->mFrozen = c.frozen;
        panel->mRefreshRequested = c.requested;
        EXPECT_EQ(root.HasCachedImageRefreshPending(), c.frozen && c.requested) << c.what;
        EXPECT_EQ(PaintRoot().getPixelAt(20, 20).getARGB(), c.shown) << c.what;
        EXPECT_FALSE(root.HasCachedImageRefreshPending()) << c.what;
    }

    // A hidden frozen component waits until it is shown.
    panel->mFrozen = true;
    panel->mRefreshRequested = true;
    panel->setVisible(false);
    EXPECT_FALSE(root.HasCachedImageRefreshPending());
    PaintRoot();
    EXPECT_TRUE(panel->mRefreshRequested);
}

TEST_F(PaintingPathTest, PaintingATreeTakesThePendingBlurSnapshots)
{
    auto* page = AddChild<BlurableComponent>(root, "page", {30, 0, 30, 40});
    page->mBackgroundColour = juce::Colour(kRed);
    auto* badge = AddChild<SmartComponent>(*page, "badge", {0, 0, 10, 10});
    badge->mBackgroundColour = juce::Colour(kGreen);
    page->SetBlur(BlurableComponent::kVertical, 3.0f);
    EXPECT_TRUE(root.HasCachedImageRefreshPending());

    PaintRoot();
    EXPECT_FALSE(page->IsSnapshotPending());
    const juce::Image snapshot = page->GetSnapshot();
    ASSERT_TRUE(snapshot.isValid());
    EXPECT_EQ(snapshot.getPixelAt(5, 5).getARGB(), kGreen);
    EXPECT_EQ(snapshot.getPixelAt(20, 30).getARGB(), kRed);
    EXPECT_FALSE(badge->isVisible());
    page->ClearBlur();
    EXPECT_TRUE(badge->isVisible());
}

TEST_F(PaintingPathTest, ARootThatIsItselfBlurredIsTakenOnce)
{
    // Its snapshot paints it again: that painting must not start another pass.
    BlurableComponent page("page");
    page.setSize(30, 30);
    page.mBackgroundColour = juce::Colour(kRed);
    page.SetBlur(BlurableComponent::kHorizontal, 2.0f);
    const juce::Image painted = page.createComponentSnapshot(page.getLocalBounds());
    EXPECT_FALSE(page.IsSnapshotPending());
    EXPECT_EQ(page.GetSnapshot().getPixelAt(15, 15).getARGB(), kRed);
    EXPECT_EQ(painted.getPixelAt(15, 15).getARGB(), kRed);
}

TEST_F(PaintingPathTest, TheWaitingCountForgetsWhatIsDeletedTakenOutOrEndedWhileItWaits)
{
    const int before = CachedImageRefreshMark::Count();
    auto frozenWaiting = [&]() -> SmartComponent* {
        auto* frozen = AddChild<SmartComponent>(root, "frozen", {0, 0, 10, 10});
        frozen->mFrozen = true;
        frozen->mRefreshRequested = true;
        return frozen;
    };
    auto blurWaiting = [&]() -> SmartComponent* {
        auto* page = AddChild<BlurableComponent>(root, "page", {0, 0, 10, 10});
        page->SetBlur(BlurableComponent::kVertical, 2.0f);
        return page;
    };
    auto deleteIt = [&](SmartComponent* waiting) { root.DeleteChildComponent(waiting); };
    auto takeOutThenDelete = [&](SmartComponent* waiting) {
        root.RemoveChildComponent(waiting);
        root.removeChildComponent(waiting);
        EXPECT_FALSE(root.HasCachedImageRefreshPending()) << "no longer in the tree";
        delete waiting;
    };
    struct Case
    {
        const char* what;
        std::function<SmartComponent*()> wait;
        std::function<void(SmartComponent*)> end;
    };
    const std::vector<Case> cases {
        {"a frozen image deleted", frozenWaiting, deleteIt},
        {"a blur snapshot deleted", blurWaiting, deleteIt},
        {"a frozen image taken out of the tree", frozenWaiting, takeOutThenDelete},
        {"a blur snapshot taken out of the tree", blurWaiting, takeOutThenDelete},
        {"a freeze ended", frozenWaiting, [](SmartComponent* waiting) { waiting->mFrozen = false; }},
        {"a refresh taken back", frozenWaiting, [](SmartComponent* waiting) { waiting->mRefreshRequested = false; }},
        {"a blur cleared", blurWaiting,
         [](SmartComponent* waiting) { static_cast<BlurableComponent*>(waiting)->ClearBlur(); }},
        {"a refresh the painting took", frozenWaiting, [&](SmartComponent*) { PaintRoot(); }},
        {"a snapshot the painting took", blurWaiting, [&](SmartComponent*) { PaintRoot(); }},
    };
    for (const auto& c : cases)
    {
        SmartComponent* waiting = c.wait();
        EXPECT_EQ(CachedImageRefreshMark::Count(), before + 1) << c.what;
        EXPECT_TRUE(root.HasCachedImageRefreshPending()) << c.what;
        c.end(waiting);
        EXPECT_EQ(CachedImageRefreshMark::Count(), before) << c.what;
        EXPECT_FALSE(root.HasCachedImageRefreshPending()) << c.what;
    }
    // Two waiting: the one left keeps the tree waiting.
    SmartComponent* first = frozenWaiting();
    blurWaiting();
    root.DeleteChildComponent(first);
    EXPECT_TRUE(root.HasCachedImageRefreshPending());
    PaintRoot();
    EXPECT_EQ(CachedImageRefreshMark::Count(), before);
}
