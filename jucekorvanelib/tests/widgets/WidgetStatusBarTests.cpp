// The status, progress and circular bars: texts of the progress, polling only while needed, a
// progress written from another thread, and the parameter-bound bars that hide after the end.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/indicators/ProgressBar.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class StatusBarTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    StatusBarTest() { mBuilder->parameters[11] = {"Progress", {}, 0.0f}; }
    static void CallSlot(SmartComponent& c, const std::string& slot, double value)
    {
        SignalInfo info;
        ASSERT_TRUE(c.GetSlot(slot, info)) << slot;
        boost::any_cast<std::function<void(double)>>(info.value)(value);
    }
};
} // namespace

TEST(StatusBarText, PercentagesRoundToTheNearestAndIndeterminateValuesShowNone)
{
    const struct
    {
        double value;
        bool percent;
        const char* prefix;
        const char* text;
    } cases[] = {{0.5, true, "", "50%"},         {0.004, true, "", "0%"},     {0.995, true, "", "100%"},
                 {0.125, true, "", "13%"},       {-1.0, true, "", ""},        {0.25, true, "Saving", "Saving: 25%"},
                 {-1.0, true, "Saving", "Saving: "}, {0.25, false, "Done", "Done"}, {1.5, true, "", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(IStatusBar::ProgressText(c.value, c.percent, c.prefix), c.text) << c.value << " " << c.prefix;
}

TEST_F(StatusBarTest, SetProgressShowsThePercentageAndPollsOnlyWhileIndeterminate)
{
    ASSERT_EQ(Build(R"(<progressbar title="Bar" x="0" y="0" w="200" h="10" concatenate-percent-and-status="1"/>
                       <progressbar title="Hidden" x="0" y="20" w="200" h="10" full-hide="1"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* bar = Get<ProgressBar>("Bar");
    ASSERT_NE(bar, nullptr);
    CallSlot(*bar, "SetProgress", 0.5);
    EXPECT_EQ(bar->GetText(), "50%");
    EXPECT_TRUE(bar->IsRunning());
    EXPECT_FALSE(bar->IsPolling());
    CallSlot(*bar, "SetProgress", -1.0);
    EXPECT_EQ(bar->GetText(), "");
    EXPECT_TRUE(bar->IsPolling()) << "the sweep moves with time";
    bar->Stop();
    EXPECT_FALSE(bar->IsRunning());
    EXPECT_FALSE(bar->IsPolling());

    // A stopped bar with "full-hide" paints nothing, not even its background.
    auto* hidden = Get<ProgressBar>("Hidden");
    hidden->mBackgroundColour = juce::Colours::red;
    juce::Image canvas(juce::Image::ARGB, 200, 10, true);
    {
        juce::Graphics g(canvas);
        hidden->PaintContent(g);
    }
    EXPECT_EQ(canvas.getPixelAt(100, 5).getAlpha(), 0);

    // The sweep: a block of 40 % of the width, left to right every 2 s.
    EXPECT_EQ(ProgressBar::FilledSpan(0.25, 200.0f, 0), juce::Range<float>(0.0f, 50.0f));
    const auto sweep = ProgressBar::FilledSpan(-1.0, 200.0f, 1000000);
    EXPECT_FLOAT_EQ(sweep.getStart(), 60.0f);
    EXPECT_FLOAT_EQ(sweep.getEnd(), 140.0f);
}

TEST_F(StatusBarTest, AProgressWrittenOnAnotherThreadIsReadByPollingAndOutlivesItsWriter)
{
    ASSERT_EQ(Build(R"(<progressbar title="Bar" x="0" y="0" w="200" h="10"/>)"), 1) << mBuilder->GetLastError();
    auto* bar = Get<ProgressBar>("Bar");
    {
        auto progress = std::make_shared<std::atomic<double>>(0.0);
        bar->Start(progress, true, {});
        EXPECT_TRUE(bar->IsPolling()) << "an outside progress is polled";
        std::thread worker([progress] { progress->store(0.42); });
        worker.join();
    } // the writer's handle is gone; the bar keeps the value alive
    bar->timerCallback(IStatusBar::kPollTimer);
    EXPECT_EQ(bar->GetText(), "42%");
}

TEST_F(StatusBarTest, AParameterBoundBarShowsTheStatusAtTheEndAndStopsLater)
{
    ASSERT_EQ(Build(R"(<progressbar title="Bar" x="0" y="0" w="200" h="10" param="Progress" time-to-hide="20"/>)"), 1)
        << mBuilder->GetLastError();
    auto* bar = dynamic_cast<StatusBarControlled<ProgressBar>*>(Get<ProgressBar>("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mTimeToHideMs, 20);
    mBuilder->parameters[11].value = 0.3f;
    bar->UpdateViewFromModel(11);
    EXPECT_EQ(bar->GetText(), "30%");
    EXPECT_TRUE(bar->IsRunning());
    mBuilder->parameters[11].value = 1.0f;
    bar->mStatusText = "Done";
    bar->UpdateViewFromModel(11);
    EXPECT_EQ(bar->GetText(), "Done");
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kHideTimer));
    bar->timerCallback(IStatusBar::kHideTimer);
    EXPECT_FALSE(bar->IsRunning());

    // Hidden, it only stores the values.
    bar->setVisible(false);
    mBuilder->parameters[11].value = 0.6f;
    bar->UpdateViewFromModel(11);
    EXPECT_DOUBLE_EQ(bar->mOwnProgress, 0.6f);
    EXPECT_FALSE(bar->IsRunning());
}

TEST_F(StatusBarTest, TheToolkitBarAndTheCircularBarAreBuiltFromTheirElements)
{
    ASSERT_EQ(Build(R"(<statusbar title="Status" x="0" y="0" w="200" h="12"/>
                       <circularstatusbar title="Circle" x="0" y="20" w="40" h="40" radius="15" thickness="3"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* status = Get<StatusBar>("Status");
    ASSERT_NE(status, nullptr);
    CallSlot(*status, "SetProgress", 0.5);
    ASSERT_NE(status->GetToolkitBar(), nullptr);
    EXPECT_EQ(status->GetToolkitBar()->getBounds(), juce::Rectangle<int>(0, 1, 199, 10));
    status->Stop();
    EXPECT_EQ(status->GetToolkitBar(), nullptr);
    auto* circle = Get<CircularStatusBar>("Circle");
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->mRadius, 15.0f);

    EXPECT_NE(Build(R"(<circularstatusbar title="Circle" x="0" y="20" w="40" h="40" radius="15"/>)"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (thickness) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}
