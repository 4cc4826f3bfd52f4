// A window built from a fixture layout on a real display (Xvfb in the test run): the components
// placed and painted, a click firing a connection, a resolution switch resizing the window and
// its content, and a broken layout answered by the error screen.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;
using BuilderTest::QuietViewComp;

namespace
{

const char* const kWindowLayout = R"X(
  <resolutions><r name="100%" w="400" h="300"/><r name="150%" w="600" h="450"/></resolutions>
  <constants><double name="PAD_W" value="80"/></constants>
  <predefined-styles><predefined-style title="Pad" w="PAD_W" h="60" bg-color="FF2060C0"/></predefined-styles>
  <components x="0" y="0">
    <smartcomponent title="Header" x="0" y="0" w="400" h="40" bg-color="FF203040" text="Quartonyx" text-color="FFFFFFFF"/>
    <smartcomponent title="Panel" x="10" y="50" w="380" h="240" bg-color="FF404040">
      <for src="I" from="0" to="3">
        <smartcomponent title="Pad I" x="I*90+10" y="20" predefined-style="Pad"/>
      </for>
      <smartcomponent title="Lamp" x="10" y="120" w="360" h="100" bg-color="FF000000">
        <graphics>
          <drawable title="Badge" x="300" y="10" w="50" h="30" bg-color="FFC02020"/>
          <line title="Rule" x1="0" y1="80" x2="360" y2="80" line-color="FF20C020" line-thickness="4"/>
        </graphics>
      </smartcomponent>
    </smartcomponent>
  </components>
  <actions>
    <connect src="Pad 2" signal="MouseClick" dest="Header" slot="SetText('pad 2')"/>
    <connect src="Pad 2" signal="MouseClick" dest="Lamp" slot="SetBgColor('FFE0C020')"/>
  </actions>)X";

/// The colour at a point of a snapshot, opaque.
juce::uint32 Rgb(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB() | 0xFF000000u; }

void SavePng(const juce::Image& image, const std::string& name)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, stream);
    std::cout << "snapshot: " << path.string() << "\n";
}

class BuilderWindow : public ::testing::Test
{
protected:
    BuilderWindow() : mRoot("JUCED_VIEW_COMP")
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    ~BuilderWindow() override
    {
        if (mView != nullptr)
        {
            mView->removeFromDesktop();
            mView->removeChildComponent(&mRoot);
        }
    }
    /// Builds the layout, then shows the view with the built GUI in a window of its own.
    int BuildOnScreen(const std::string& layout)
    {
        const int result = mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(layout)));
        mView = std::make_unique<BaseView>(mBuilder.get(), &mRoot, result == 1);
        mView->setSize(mRoot.getWidth(), mRoot.getHeight());
        mRoot.SetBaseView(mView.get());
        mView->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mView->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        return result;
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    juce::Image Snapshot() { return mView->createComponentSnapshot(mView->getLocalBounds(), true, 1.0f); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    QuietViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::unique_ptr<BaseView> mView;
};

TEST_F(BuilderWindow, FixtureLayoutIsPlacedPaintedAndConnected)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_EQ(BuildOnScreen(kWindowLayout), 1) << mBuilder->GetLastError();
    ASSERT_TRUE(mView->isShowing());
    // View component, Header, Panel, Pad 0..3, Lamp.
    EXPECT_EQ(mBuilder->GetShared().mComponents.size(), 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Find("Pad " + std::to_string(i))->getBounds(), juce::Rectangle<int>(i * 90 + 10, 20, 80, 60)) << i;

    juce::Image shot = Snapshot();
    SavePng(shot, "qnx-builder-window.png");
    EXPECT_EQ(Rgb(shot, 390, 20), 0xFF203040u) << "header";
    EXPECT_EQ(Rgb(shot, 15, 280), 0xFF404040u) << "panel";
    EXPECT_EQ(Rgb(shot, 10 + 200 + 5, 50 + 20 + 30), 0xFF2060C0u) << "pad 2";
    EXPECT_EQ(Rgb(shot, 100, 50 + 120 + 50), 0xFF000000u) << "lamp";
    EXPECT_EQ(Rgb(shot, 10 + 10 + 325, 50 + 120 + 25), 0xFFC02020u) << "the lamp's extra drawable";
    EXPECT_EQ(Rgb(shot, 10 + 10 + 100, 50 + 120 + 80), 0xFF20C020u) << "the lamp's line";
    bool headerText = false;
    for (int x = 0; x < 400 && !headerText; ++x)
        for (int y = 5; y < 35 && !headerText; ++y)
            headerText = shot.getPixelAt(x, y).getBrightness() > 0.9f;
    EXPECT_TRUE(headerText) << "the header's text is drawn";

    SmartComponent* pad = Find("Pad 2");
    pad->mouseDown(Tests::MouseEventOn(*pad));
    EXPECT_EQ(Find("Header")->GetText(), "pad 2");
    shot = Snapshot();
    SavePng(shot, "qnx-builder-window-clicked.png");
    EXPECT_EQ(Rgb(shot, 100, 50 + 120 + 50), 0xFFE0C020u) << "the lamp follows the click";
}

TEST_F(BuilderWindow, ResolutionSwitchResizesTheWindowContent)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_EQ(BuildOnScreen(kWindowLayout), 1) << mBuilder->GetLastError();
    mBuilder->SetResolution("150%");
    EXPECT_EQ(mRoot.getWidth(), 600);
    EXPECT_EQ(mRoot.getHeight(), 450);
    mView->setSize(600, 450);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    const auto panel = Find("Panel")->getBounds();
    EXPECT_EQ(panel, juce::Rectangle<int>(15, 75, 570, 360)) << "placed again at the new scale";
    const juce::Image shot = Snapshot();
    SavePng(shot, "qnx-builder-window-150.png");
    EXPECT_EQ(Rgb(shot, 590, 30), 0xFF203040u) << "the header spans the wider window";
    mBuilder->SetResolution("100%");
    EXPECT_EQ(Find("Panel")->getBounds(), juce::Rectangle<int>(10, 50, 380, 240));
}

TEST_F(BuilderWindow, BrokenLayoutShowsTheErrorScreen)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    mFolder.Write("broken.xml", "<rootnode><components");
    ASSERT_EQ(BuildOnScreen(R"(<constants><xmlfile filename="broken.xml"/></constants>
        <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/></components>)"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("broken.xml"), std::string::npos) << mBuilder->GetLastError();
    EXPECT_EQ(mRoot.alerts, 1);
    EXPECT_FALSE(mView->IsGuiLoaded());
    const juce::Image shot = Snapshot();
    SavePng(shot, "qnx-builder-window-error.png");
    int black = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            black += Rgb(shot, x, y) == 0xFF000000u;
    EXPECT_GT(black, shot.getWidth() * shot.getHeight() / 10) << "the error box is drawn over the view";
}
} // namespace
