// The view root: the GUI holder's slot and signal, the error report of a failed build (popup or
// error screen), the copy list of layout files and the delayed rebuild.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"
#include "graphics/OpenGLTestSupport.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/SignalConnector.h"

#include <Resources.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;
using BuilderTest::QuietViewComp;

namespace
{

class Popup : public SmartComponent, public IMessagePopup
{
public:
    Popup() : SmartComponent("MessagePopup") { setVisible(false); }
    void Reset() override {}
    void SetTitle(const std::string& t) override { title = t; }
    void SetMessage(const std::string& m) override { message = m; }
    void FitToText() override { ++fits; }
    void SetButton(int index, const std::string& text, std::function<bool()> action, bool, bool) override
    {
        buttons[index] = text;
        actions[index] = std::move(action);
    }
    std::string title, message;
    int fits = 0;
    std::map<int, std::string> buttons;
    std::map<int, std::function<bool()>> actions;
};

class ViewTest : public ::testing::Test
{
protected:
    ViewTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    /// Share of the pixels of the area that are (nearly) the colour.
    static double Share(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int hits = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt(x, y);
                hits += std::abs(p.getRed() - colour.getRed()) < 8 && std::abs(p.getGreen() - colour.getGreen()) < 8 &&
                        std::abs(p.getBlue() - colour.getBlue()) < 8;
            }
        return static_cast<double>(hits) / area.getWidth() / area.getHeight();
    }
    static juce::Image PaintErrorScreen(BaseView& view)
    {
        juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        view.PaintDebugOutline(g);
        return image;
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    QuietViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

TEST_F(ViewTest, SetOpenGLRenderingZeroEnablesAnyOtherValueStops)
{
    Tests::EnsureJuce();
    Signals sender;
    SignalOf<e_void_int> signal;
    sender.RegisterSignal("S", e_void_int, &signal);
    SignalConnector connector(sender, mRoot);
    ASSERT_TRUE(connector.CheckConnection("S", "SetOpenGLRendering"));
    signal(1);
    EXPECT_FALSE(mRoot.IsRenderingAllowed());
    signal(0);
    EXPECT_TRUE(mRoot.IsRenderingAllowed());
    signal(2);
    EXPECT_FALSE(mRoot.IsRenderingAllowed());
    EXPECT_TRUE(mRoot.HasSignal("GuiWillRebuild"));
    EXPECT_TRUE(mRoot.isOpaque());
}

TEST_F(ViewTest, FailedBuildWithMessagePopupShowsTheErrorThere)
{
    ComponentFactory::AddComponent("qnxtest-popup", [](ComponentCreation&) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<Popup>();
    });
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(R"(<components x="0" y="0">
        <qnxtest-popup w="10" h="10" x="0" y="0" title="MessagePopup"/><label w="10" h="10" x="0" y="0" title="L"/><label w="10" h="10" x="0" y="0" title="L"/></components>)"))),
              0);
    auto* popup = dynamic_cast<Popup*>(mRoot.GetChildComponent("MessagePopup", true));
    ASSERT_NE(popup, nullptr);
    BaseView view(mBuilder.get(), &mRoot, false);
    view.setSize(400, 300);
    mRoot.SetBaseView(&view);
    EXPECT_EQ(popup->title, "Error on GUI loading");
    EXPECT_EQ(popup->message.rfind("Component L already found.", 0), 0u);
    EXPECT_EQ(popup->fits, 1);
    EXPECT_EQ(popup->buttons[0], "Ok");
    EXPECT_EQ(popup->buttons[1], "Reinstall");
    popup->actions[1]();
    EXPECT_EQ(mRoot.webPages, 1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(view.IsGuiLoaded());
    EXPECT_EQ(mRoot.alerts, 0);
    EXPECT_EQ(mRoot.getParentComponent(), &view);
}

TEST_F(ViewTest, FailedBuildWithoutPopupDrawsTheErrorScreen)
{
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\"><nowidget w=\"10\" h=\"10\" x=\"0\" y=\"0\" title=\"W\"/></components>"))), 0);
    BaseView view(mBuilder.get(), &mRoot, true);
    view.setSize(400, 320);
    mRoot.SetBaseView(&view);
    EXPECT_EQ(mRoot.alerts, 1);
    EXPECT_FALSE(view.IsGuiLoaded());
    const juce::Image image = PaintErrorScreen(view);
    // Outside the box: white under half-transparent black (grey); inside: black, with white text.
    EXPECT_GT(Share(image, {0, 0, 90, 70}, juce::Colour(0xFF7F7F7F)), 0.95);
    EXPECT_GT(Share(image, {110, 200, 180, 30}, juce::Colours::black), 0.95);
    EXPECT_GT(Share(image, {100, 80, 200, 40}, juce::Colours::white), 0.01);
    EXPECT_GT(Share(image, {100, 120, 200, 40}, juce::Colours::white), 0.01);
}

TEST_F(ViewTest, LoadedViewDrawsNoErrorScreenAndUnknownErrorWithoutBuilder)
{
    BaseView loaded(nullptr, nullptr, true);
    loaded.setSize(200, 200);
    EXPECT_GT(Share(PaintErrorScreen(loaded), {0, 0, 200, 200}, juce::Colours::white), 0.99);

    BaseView failed(nullptr, nullptr, false);
    failed.setSize(200, 200);
    const juce::Image image = PaintErrorScreen(failed);
    EXPECT_GT(Share(image, {0, 0, 40, 40}, juce::Colour(0xFF7F7F7F)), 0.95);
    // Text below the title line: "Unkwown error".
    EXPECT_GT(Share(image, {60, 80, 100, 30}, juce::Colours::white), 0.005);
}

TEST_F(ViewTest, OpenGLBackgroundIsTheNamedComponent)
{
    struct Background : SmartComponent, IOpenGLBackground
    {
        using SmartComponent::SmartComponent;
        juce::Component* GetRenderTarget() override { return this; }
    };
    ComponentFactory::AddComponent("qnxtest-background", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<Background>(c.title);
    });
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(R"(<components x="0" y="0" opengl-bg="Bg">
        <smartcomponent w="10" h="10" x="0" y="0" title="Holder"><qnxtest-background w="10" h="10" x="0" y="0" title="Bg"/></smartcomponent></components>)"))),
              1)
        << mBuilder->GetLastError();
    EXPECT_EQ(mRoot.GetOpenGLBackground(), dynamic_cast<IOpenGLBackground*>(mBuilder->GetShared().FindComponent("Bg")));
}

TEST(ViewCompTimings, FrameIntervalAndOpenGLVersion)
{
    EXPECT_EQ(ViewComp::FrameIntervalMs(50), 20);
    EXPECT_EQ(ViewComp::FrameIntervalMs(0), 0);
    EXPECT_EQ(ViewComp::FrameIntervalMs(3), 333);
    EXPECT_FALSE(ViewComp::IsUsableOpenGLVersion("1.4 Mesa"));
    EXPECT_TRUE(ViewComp::IsUsableOpenGLVersion("2.1 Mesa"));
    EXPECT_TRUE(ViewComp::IsUsableOpenGLVersion("4.5 (Compatibility Profile) Mesa"));
    EXPECT_FALSE(ViewComp::IsUsableOpenGLVersion(""));
}

// ----- OpenGL set-up on a real context (Mesa under Xvfb in the test run) -----

TEST(ViewCompOpenGL, SetUpFindsTheVersionRendersAndReleasesTheContext)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    GLTest::IgnoreXErrors();
    QuietViewComp root("JUCED_VIEW_COMP");
    root.setSize(64, 64);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 32, 32);
    child->mOpenGLOverlayColour = juce::Colour(0xFFFF0000u);
    root.addAndMakeVisible(child);
    root.AddChildComponent(child);
    BaseView view(nullptr, &root, true);
    view.setSize(64, 64);
    view.addToDesktop(0);
    view.setVisible(true);

    GLTest::ForceOpenGL(root);
    root.AttachToParentContext();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "no context without a content view";
    root.SetBaseView(&view);
    EXPECT_EQ(root.getParentComponent(), &view);
    root.AttachToParentContext();
    juce::OpenGLContext* context = root.GetOpenGLContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(root.GetKorvaneContext().mOpenGLContext, context);
    // The render thread reports the version once its native context exists.
    for (int i = 0; i < 250 && view.GetOpenGLVersion().empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const std::string version = view.GetOpenGLVersion();
    if (version.empty())
    {
        root.ReleaseOpenGLContext();
        view.removeFromDesktop();
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    }
    context = root.GetOpenGLContext();
    ASSERT_NE(context, nullptr) << "version " << version;
    EXPECT_TRUE(ViewComp::IsUsableOpenGLVersion(version)) << version;
    EXPECT_EQ(root.GetKorvaneContext().mOpenGLContext, context);
    EXPECT_EQ(root.GetKorvaneContext().mView, &root);
    EXPECT_EQ(context->getRenderingScale() > 0.0, true);

    for (int i = 0; i < 250 && !root.HasRendered(); ++i)
    {
        context->triggerRepaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    EXPECT_TRUE(root.HasRendered()) << "frames reach the component tree";
    EXPECT_TRUE(root.GetKorvaneContext().mScissorStack.empty()) << "every clip pushed by a frame is popped";

    // A second set-up replaces the context; a release forgets it.
    root.AttachToParentContext();
    EXPECT_NE(root.GetOpenGLContext(), nullptr);
    root.ReleaseOpenGLContext();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr);
    EXPECT_EQ(root.GetKorvaneContext().mOpenGLContext, nullptr);
    EXPECT_FALSE(root.HasRendered()) << "closing the context ends the rendered state";
    root.SetBaseView(nullptr);
    view.removeChildComponent(&root);
    view.removeFromDesktop();
}

// An OpenGL background keeps frames coming with no repaint of the components, and the frames walk
// the component tree while the message thread moves, shows and hides components: every walk runs
// while the render thread holds the message manager's lock.
TEST(ViewCompOpenGL, BackgroundFramesWalkTheTreeOnlyUnderTheMessageLock)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    GLTest::IgnoreXErrors();
    struct Background : SmartComponent, IOpenGLBackground
    {
        using SmartComponent::SmartComponent;
        juce::Component* GetRenderTarget() override { return this; }
    };
    /// Counts the walks that reach it and those made without the message manager's lock.
    struct Probe : SmartComponent
    {
        using SmartComponent::SmartComponent;
        void RenderOpenGL(juce::Point<int> offset) override
        {
            const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            if (manager == nullptr || !manager->currentThreadHasLockedMessageManager())
                ++unlocked;
            ++walks;
            SmartComponent::RenderOpenGL(offset);
        }
        std::atomic<int> walks {0};
        std::atomic<int> unlocked {0};
    };
    QuietViewComp root("JUCED_VIEW_COMP");
    root.setSize(64, 64);
    auto* background = new Background("bg");
    background->setBounds(0, 0, 64, 64);
    root.addAndMakeVisible(background);
    root.AddChildComponent(background);
    auto* probe = new Probe("probe");
    probe->setBounds(0, 0, 32, 32);
    root.addAndMakeVisible(probe);
    root.AddChildComponent(probe);
    auto* mover = new SmartComponent("mover");
    mover->setBounds(32, 32, 16, 16);
    mover->mOpenGLOverlayColour = juce::Colour(0xFF00FF00u);
    root.addAndMakeVisible(mover);
    root.AddChildComponent(mover);
    root.SetOpenGLBackground(background);
    BaseView view(nullptr, &root, true);
    if (!GLTest::AttachOpenGL(root, view))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    const auto waitForWalks = [&](int count) {
        for (int i = 0; i < 250 && probe->walks.load() < count; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return probe->walks.load() >= count;
    };

    EXPECT_TRUE(waitForWalks(probe->walks.load() + 10)) << "the background alone keeps the frames coming";
    for (int step = 0; step < 20; ++step)
    {
        mover->setVisible(step % 2 == 0);
        mover->setBounds(32 + step % 8, 32, 16 - step % 4, 16);
        ASSERT_TRUE(waitForWalks(probe->walks.load() + 2)) << "step " << step;
    }
    EXPECT_EQ(probe->unlocked.load(), 0) << "of " << probe->walks.load() << " walks";
    EXPECT_TRUE(root.GetKorvaneContext().mScissorStack.empty());

    root.ReleaseOpenGLContext();
    root.SetOpenGLBackground(nullptr);
    root.SetBaseView(nullptr);
    view.removeChildComponent(&root);
    view.removeFromDesktop();
}

// ----- Copy list and rebuild -----

class CopyListTest : public ::testing::Test
{
protected:
    CopyListTest()
    {
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(mFolder.path);
    }
    ~CopyListTest() override { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::TempFolder mOutside;
    std::string mSavedResources;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(CopyListTest, LinesAreSplitAtTheFirstSemicolon)
{
    mFolder.Write("tmp/xml_files.txt", "src/a.xml;dst/a.xml;more\nno separator\nsrc/b.xml;one\nsrc/b.xml;two\n");
    BaseView view(nullptr, nullptr, true);
    const auto& list = view.GetXmlCopyList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at("src/a.xml"), (std::set<std::string> {"dst/a.xml;more"}));
    EXPECT_EQ(list.at("src/b.xml"), (std::set<std::string> {"one", "two"}));
}

TEST_F(CopyListTest, CopiesAreRefreshedOnlyInDeveloperModeAndInsideTheResources)
{
    const std::string source = mFolder.Write("src/gui.xml", "<new/>");
    const std::string inside = mFolder.Write("gui_xml/gui.xml", "<old/>");
    const std::string outside = mOutside.Write("victim.txt", "keep me");
    mFolder.Write("tmp/xml_files.txt", source + ";" + inside + "\n" + source + ";" + outside + "\n" + source + ";" +
                                           mFolder.path + "/../" + std::filesystem::path(mOutside.path).filename().string() +
                                           "/victim.txt\n");
    BaseView view(nullptr, nullptr, true);
    view.SetDeveloperMode(false);
    view.RemoveCopiedXmlFiles();
    EXPECT_EQ(ReadAll(inside), "<old/>");

    view.SetDeveloperMode(true);
    view.RemoveCopiedXmlFiles();
    EXPECT_EQ(ReadAll(inside), "<new/>");
    EXPECT_EQ(ReadAll(outside), "keep me");
}

TEST_F(CopyListTest, RebuildRunsOnceAfterTheDelay)
{
    Tests::EnsureJuce();
    struct CountingView : BaseView
    {
        using BaseView::BaseView;
        void Rebuild() override { ++rebuilds; }
        int rebuilds = 0;
    };
    QuietViewComp viewComponent("JUCED_VIEW_COMP");
    CountingView view(nullptr, &viewComponent, true);
    int signals = 0;
    Signals* owner = &viewComponent;
    SignalInfo info;
    ASSERT_TRUE(owner->GetSignal("GuiWillRebuild", info));
    boost::any_cast<SignalOf<e_void_void>*>(info.value)->connect([&] { ++signals; });
    view.StartRebuild();
    view.StartRebuild();
    EXPECT_EQ(signals, 2);
    EXPECT_TRUE(view.IsRebuildPending());
    EXPECT_EQ(view.rebuilds, 0);
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (view.rebuilds == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(view.rebuilds, 1);
    EXPECT_FALSE(view.IsRebuildPending());
}
} // namespace
