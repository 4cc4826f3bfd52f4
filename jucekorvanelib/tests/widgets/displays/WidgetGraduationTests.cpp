// The graduation: marks of a mapping's values along the axis, crowded marks left out, and a step
// that could never reach the end refused.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/GeneralWidgetTestSupport.h"

#include "widgets/indicators/GraduationComponent.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class GraduationTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    int Build(const std::string& attributes)
    {
        return LayoutFixture::Build(R"(<graduation title="Scale" x="0" y="0" w="40" h="100" )" + attributes + "/>");
    }
    GraduationComponent& Scale() { return *Get<GraduationComponent>("Scale"); }
    std::vector<std::pair<int, int>> Marks()
    {
        std::vector<std::pair<int, int>> marks;
        for (const auto& [pos, value] : Scale().GetGraduations())
            marks.emplace_back(juce::roundToInt(pos), juce::roundToInt(value * 100.0f));
        return marks;
    }
};
} // namespace

TEST_F(GraduationTest, MarksCloserThanTheMinimumDistanceAreLeftOutButBothEndsStay)
{
    ASSERT_EQ(Build(""), 1) << mBuilder->GetLastError();
    const std::vector<std::pair<int, int>> spaced {{100, 0}, {80, 20}, {60, 40}, {40, 60}, {20, 80}, {0, 100}};
    EXPECT_EQ(Marks(), spaced);
    ASSERT_EQ(Build(R"(min-distance="5" factor="100")"), 1) << mBuilder->GetLastError();
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 11u);
    EXPECT_EQ(marks[1], std::make_pair(90, 1000)) << "factor 100 changes the values, not the places";
    ASSERT_EQ(Build(R"(style="top-to-bottom" mapping-min="10" mapping-max="0" graduation-step="2")"), 1)
        << mBuilder->GetLastError();
    EXPECT_EQ(Marks().front(), std::make_pair(0, 1000)) << "a falling range steps downwards";
    EXPECT_EQ(Marks().back(), std::make_pair(100, 0));
}

TEST_F(GraduationTest, AStepThatCannotAdvanceIsRefusedAndATinyOneStaysBounded)
{
    for (const char* step : {"0", "-0.1"})
    {
        EXPECT_NE(Build(std::string("graduation-step=\"") + step + "\""), 1) << step;
        EXPECT_NE(mBuilder->GetLastError().find("graduation-step must be above 0"), std::string::npos)
            << mBuilder->GetLastError();
    }
    ASSERT_EQ(Build(R"(graduation-step="0.0000001" min-distance="0")"), 1) << mBuilder->GetLastError();
    EXPECT_LE(Scale().GetGraduations().size(), static_cast<std::size_t>(GraduationComponent::kMaxSteps) + 2);
    EXPECT_EQ(Marks().back(), std::make_pair(0, 100)) << "the end mark at the scale's end, not where the walk stopped";
    EXPECT_NE(Build(R"(style="sideways")"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Graduation component Scale: unknown style 'sideways'."), std::string::npos);
}
