// The copy icon: its status colours by element index, copy and paste modes with their tooltips,
// and the three pulses that end on the colours it had.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/buttons/CopyIcon.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class CopyIconTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    int Build(const std::string& attributes)
    {
        return LayoutFixture::Build(R"(<copyicon title="Copy" x="0" y="0" w="20" h="20" default-color="#FF101010"
          selected-color="#FF202020" active-color="#FF303030" default-circle-color="#FF404040"
          active-circle-color="#FF6496C8" )" + attributes + "/>");
    }
    CopyIcon& Icon() { return *Get<CopyIcon>("Copy"); }
};
} // namespace

TEST_F(CopyIconTest, StatusesColourTheIconOfTheirElementOnly)
{
    ASSERT_EQ(Build(R"(index="2" hover="2")"), 1) << mBuilder->GetLastError();
    auto& icon = Icon();
    EXPECT_EQ(icon.activeCircleColour.getARGB(), 0xFF4C7399u) << "100, 150, 200 darkened to 76, 115, 153";
    icon.UpdateStatus(0, 3);
    EXPECT_EQ(icon.GetStatus(), 0) << "element 0 is the icon of index 1";
    icon.UpdateStatus(1, 3);
    EXPECT_EQ(icon.GetStatus(), 3);
    EXPECT_EQ(icon.GetTextColour().getARGB(), 0xFF303030u);
    EXPECT_EQ(icon.mBackgroundColour.getARGB(), 0xFF4C7399u);
    icon.UpdateStatus(1, 7);
    EXPECT_EQ(icon.GetTextColour().getAlpha(), 0) << "an unknown status is transparent";
    EXPECT_EQ(icon.mBackgroundColour.getAlpha(), 0);
    EXPECT_EQ(icon.ColoursOf(2).second, icon.defaultCircleColour) << "\"hover\" 2 is not 1: no hover effect";
}

TEST_F(CopyIconTest, ModesSwitchTheTooltipAndThePulseEndsOnTheColoursItHad)
{
    ASSERT_EQ(Build(R"(tooltip-copy="Copy" tooltip-paste="Paste here")"), 1) << mBuilder->GetLastError();
    auto& icon = Icon();
    EXPECT_EQ(icon.mTooltip, "Copy");
    icon.UpdateStatus(0, 3);
    icon.SetCopyPasteMode(1);
    EXPECT_EQ(icon.mTooltip, "Cancel Copy/Paste") << "the icon of the element being copied";
    icon.SetCopyPasteMode(0);
    EXPECT_EQ(icon.GetStatus(), 0);
    EXPECT_EQ(icon.mTooltip, "Copy");

    const auto before = std::make_pair(icon.GetTextColour(), icon.mBackgroundColour);
    icon.StartPulse();
    EXPECT_TRUE(icon.isTimerRunning());
    int ticks = 0;
    while (icon.isTimerRunning() && ticks < 200)
    {
        icon.timerCallback();
        ++ticks;
    }
    EXPECT_EQ(ticks, 78) << "three pulses of 26 ticks";
    EXPECT_EQ(std::make_pair(icon.GetTextColour(), icon.mBackgroundColour), before);

    ASSERT_EQ(Build(R"(tooltip-copy="Copy")"), 1) << mBuilder->GetLastError();
    Icon().SetCopyPasteMode(1);
    EXPECT_EQ(Icon().mTooltip, "") << "one tooltip alone is not kept";
}
