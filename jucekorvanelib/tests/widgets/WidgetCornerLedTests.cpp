// The corner handles and their size limits, the window-resizer button and the LED.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/windows/CornerHandles.h"
#include "widgets/indicators/Led.h"
#include "widgets/windows/WindowResizer.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;

namespace
{
class CornerLedTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    CornerLedTest() { mBuilder->parameters[5] = {"Light", {}, 0.0f}; }
    int Build(const std::string& elements)
    {
        return LayoutFixture::Build(elements, {}, R"(<predefined-styles><predefined-style title="wide"
          width-resize="300" image="missing.png"/></predefined-styles>)");
    }
    template <typename T>
    T& Get(const std::string& name)
    {
        return *LayoutFixture::Get<T>(name);
    }
};
} // namespace

TEST(SizeLimits, RequestsAreClampedAndKeepTheAspectRatio)
{
    SSizeLimits limits;
    limits.minWidth = 300;
    limits.maxWidth = 1500;
    limits.minHeight = 200;
    limits.maxHeight = 800;
    const struct
    {
        double ratio;
        int currentW, currentH, w, h;
        int expectedW, expectedH;
    } cases[] = {
        {0.0, 1200, 800, 2000, 100, 1500, 200},   // no ratio: each side clamped alone
        {1.5, 1200, 800, 1000, 900, 1200, 800},   // wider now than asked: width from the clamped height 800
        {1.5, 1200, 800, 100, 100, 300, 200},     // narrower: height from the width, then clamped back
        {1.5, 1000, 1000, 900, 900, 900, 600},    // square now: the height follows the width
        {1.5, 1200, 0, 900, 600, 900, 600},       // no current height: the width leads
        {1.5, 1200, 800, 0, 0, 300, 200},         // an empty request still respects the minimum
    };
    for (const auto& c : cases)
    {
        limits.fixedAspectRatio = c.ratio;
        const auto r = limits.Constrain({0, 0, c.w, c.h}, c.currentW, c.currentH);
        EXPECT_EQ(r.getWidth(), c.expectedW) << c.w << "x" << c.h << " ratio " << c.ratio;
        EXPECT_EQ(r.getHeight(), c.expectedH) << c.w << "x" << c.h << " ratio " << c.ratio;
    }
    // The unlimited maximum stays unlimited.
    SSizeLimits open;
    open.fixedAspectRatio = 1.5;
    EXPECT_EQ(open.Constrain({0, 0, 1000, 900}, 1200, 800), juce::Rectangle<int>(0, 0, 1350, 900));
}

TEST(ScaleCorner, TheNearestResolutionWinsAndTheEarlierOnATie)
{
    const std::vector<int> widths {900, 1200, 1500};
    EXPECT_EQ(ScaleCornerComponent::NearestResolution(widths, 1200.0f, 1000.0f / 1200.0f), 0u);
    EXPECT_EQ(ScaleCornerComponent::NearestResolution(widths, 1200.0f, 1050.0f / 1200.0f), 0u);
    EXPECT_EQ(ScaleCornerComponent::NearestResolution(widths, 1200.0f, 1500.0f / 1500.0f), 1u)
        << "an open window resizer of 300 makes the compared width 1500";
    EXPECT_EQ(ScaleCornerComponent::NearestResolution({}, 1200.0f, 1.0f), 0u);
}

TEST(ScaleCorner, DraggingScalesTheParentBetweenAQuarterAndItsSizeAtThePress)
{
    SmartComponent parent("Editor");
    parent.setBounds(0, 0, 1200, 800);
    ScaleCornerComponent handle("Corner", nullptr);
    parent.addAndMakeVisible(handle);
    handle.setBounds(1180, 780, 20, 20);
    handle.UpdateAfterChildrenLoading();
    EXPECT_FLOAT_EQ(handle.GetReferenceWidth(), 1200.0f);
    const juce::Point<float> press(10.0f, 10.0f);
    handle.mouseDown(MouseAt(handle, press, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(parent.mFrozen) << "the parent is drawn from its image while it scales";
    handle.mouseDrag(MouseAt(handle, press + juce::Point<float>(-2000.0f, -2000.0f),
                             juce::ModifierKeys::leftButtonModifier, juce::Time::getCurrentTime(), press));
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    handle.mouseDrag(MouseAt(handle, press + juce::Point<float>(500.0f, 500.0f), juce::ModifierKeys::leftButtonModifier,
                             juce::Time::getCurrentTime(), press));
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(0, 0, 1200, 800)) << "never above the size at the press";
    handle.mouseDrag(MouseAt(handle, press + juce::Point<float>(-300.0f, 0.0f), juce::ModifierKeys::leftButtonModifier,
                             juce::Time::getCurrentTime(), press));
    EXPECT_EQ(parent.getHeight() * 3, parent.getWidth() * 2) << "3 : 2 kept";
    handle.mouseUp(MouseAt(handle, press));
    EXPECT_FALSE(parent.mFrozen);
    EXPECT_EQ(handle.getRight(), parent.getWidth()) << "the handle stays in the corner";
    EXPECT_EQ(handle.getBottom(), parent.getHeight());

    // A parent without height gives no ratio to keep (and no division by zero).
    parent.setBounds(0, 0, 400, 0);
    handle.mouseDown(MouseAt(handle, press, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(handle.GetLimits().fixedAspectRatio, 0.0);
}

TEST_F(CornerLedTest, AHorizontalResizeHandleNeverChangesTheHeight)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="Panel" x="0" y="0" w="400" h="300">
        <resizablecornercomponent title="Corner" x="380" y="280" w="20" h="20" mode="horizontal"
          min-width="100" min-height="50" max-height="350"/></smartcomponent>)"),
              1)
        << mBuilder->GetLastError();
    auto& handle = Get<ResizableCornerComponent>("Corner");
    auto& panel = Get<SmartComponent>("Panel");
    EXPECT_TRUE(handle.horizontal);
    EXPECT_EQ(handle.maximumHeight, 350);
    const juce::Point<float> press(5.0f, 5.0f);
    handle.mouseDown(MouseAt(handle, press, juce::ModifierKeys::leftButtonModifier));
    handle.mouseDrag(MouseAt(handle, press + juce::Point<float>(-500.0f, 90.0f), juce::ModifierKeys::leftButtonModifier,
                             juce::Time::getCurrentTime(), press));
    EXPECT_EQ(panel.getWidth(), 100) << "down to the minimum width";
    EXPECT_EQ(panel.getHeight(), 300);
    EXPECT_EQ(handle.getRight(), 100) << "the handle follows the corner";
    EXPECT_EQ(handle.getBottom(), 300);

    EXPECT_NE(Build(R"(<resizablecornercomponent title="Bad" x="0" y="0" w="20" h="20" min-width="3 +* 4"/>)"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("3 +* 4"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(CornerLedTest, AWindowResizerGrowsTheViewOncePerChangeOfState)
{
    ASSERT_EQ(Build(R"(<windowresizerbutton title="Wide" x="0" y="0" w="40" h="20" predefined-style="wide"/>
                       <windowresizerbutton title="Tall" x="50" y="0" w="40" h="20" height-resize="20*2"/>)"),
              1)
        << mBuilder->GetLastError();
    auto& wide = Get<WindowResizerButton>("Wide");
    EXPECT_EQ(wide.widthResize, 300) << "from the predefined style";
    EXPECT_EQ(Get<WindowResizerButton>("Tall").heightResize, 40);
    mRoot.GetKorvaneContext().mZoomFactor = 1.5f;
    mRoot.SetSize(600, 400);
    wide.SetToggleState(true);
    EXPECT_EQ(mRoot.getWidth(), 1050);
    EXPECT_EQ(mRoot.GetRequestedHeight(), 400);
    wide.SetToggleState(true);
    wide.onSmartComponentStateChanged(&wide);
    wide.ResizeWindow();
    EXPECT_EQ(mRoot.getWidth(), 1050) << "the same state reported again resizes nothing";
    wide.SetToggleState(false);
    EXPECT_EQ(mRoot.getWidth(), 600);
    wide.onSmartComponentStateChanged(&wide);
    EXPECT_EQ(mRoot.getWidth(), 600);
}

TEST(WindowResizer, WithoutAViewTheResizeWaitsAndUsesTheStateWantedThen)
{
    KorvaneContext context;
    WindowResizerButton button("Wide", 1, {300, 0});
    button.SetContext(&context);
    button.AddListener(&button);
    button.SetToggleState(true);
    EXPECT_TRUE(button.IsResizePending());
    button.SetToggleState(false);
    button.timerCallback();
    EXPECT_FALSE(button.IsResizePending()) << "on then off before any view: nothing to do";
    EXPECT_FALSE(button.IsGrowthApplied());

    ViewComp view("JUCED_VIEW_COMP");
    view.SetSize(500, 300);
    button.SetToggleState(true);
    context.mView = &view;
    button.timerCallback();
    EXPECT_EQ(view.getWidth(), 800);
    EXPECT_TRUE(button.IsGrowthApplied());
}

TEST_F(CornerLedTest, TheLedLightsWithItsParameterOnlyOnceItHasAValue)
{
    ASSERT_EQ(Build(R"(<led title="Lamp" x="0" y="0" w="20" h="10" param="Light" bg-color="#FF000000"
                        fg-color="#FFFF0000"/>
                       <led title="Styled" x="30" y="0" w="20" h="10" param="Light" predefined-style="wide"/>)"),
              1)
        << mBuilder->GetLastError();
    auto& led = Get<Led>("Lamp");
    EXPECT_FALSE(led.HasValue());
    EXPECT_TRUE(Get<Led>("Styled").GetImage("image").isNull()) << "an image of the style is not the LED's";
    juce::Image canvas(juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g(canvas);
        led.PaintContent(g);
    }
    EXPECT_EQ(canvas.getPixelAt(10, 5).getAlpha(), 0) << "blank before the first value";

    mBuilder->parameters[5].value = 0.5f;
    led.UpdateViewFromModel(5);
    EXPECT_TRUE(led.HasValue());
    {
        juce::Graphics g(canvas);
        led.PaintContent(g);
    }
    const auto centre = canvas.getPixelAt(10, 5);
    EXPECT_GT(centre.getRed(), 100) << "the inner disc is half red over black";
    EXPECT_LT(centre.getRed(), 160);
    EXPECT_EQ(Led::InnerDisc(20.0f, 10.0f), juce::Rectangle<float>(3.0f, 3.0f, 14.0f, 4.0f));
    const struct
    {
        float value;
        int alpha;
    } alphas[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {1.7f, 255}, {std::nanf(""), 0}};
    for (const auto& a : alphas)
        EXPECT_EQ(Led::LampAlpha(a.value), a.alpha) << a.value;

    EXPECT_NE(Build(R"(<led title="Broken" x="0" y="0" w="20" h="10" param="Light" image="nowhere.png"/>)"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image nowhere.png for Led Broken"), std::string::npos)
        << mBuilder->GetLastError();
}
