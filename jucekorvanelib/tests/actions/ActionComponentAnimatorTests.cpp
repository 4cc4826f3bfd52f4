// The component animator built from a layout: the line-up slide, the toggle between two fixed
// positions, turning back mid-move, the parent's pending shrink, and the refused timings.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "actions/animation/AnimationClock.h"
#include "actions/animation/ComponentAnimator.h"

#include <gtest/gtest.h>

// No using-directive for the library: its layout action would hide the layouts of the tests.
using Korvane::JuceKorvaneLib::AnimationClockSource;
using Korvane::JuceKorvaneLib::ComponentAnimator;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using Korvane::JuceKorvaneLib::DeclarativeUI::ViewComp;

namespace
{
/// The animations' clock, moved by hand.
class AnimatorClock
{
public:
    AnimatorClock() { AnimationClockSource() = [this] { return mNow; }; }
    ~AnimatorClock() { AnimationClockSource() = nullptr; }
    void Advance(int ms) { mNow += static_cast<int64_t>(ms) * 1000000; }

private:
    int64_t mNow = 5000000000;
};

class ComponentAnimatorTest : public ::testing::Test
{
protected:
    ComponentAnimatorTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& animator)
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\"><smartcomponent title=\"Bar\" x=\"0\" y=\"0\" w=\"400\" "
                              "h=\"100\"><smartcomponent title=\"A\" x=\"0\" y=\"0\" w=\"50\" h=\"20\"/>"
                              "<smartcomponent title=\"B\" x=\"200\" y=\"0\" w=\"50\" h=\"20\"/></smartcomponent>"
                              "</components><actions>" +
                              animator + "</actions>")));
    }
    ComponentAnimator* Animator() { return dynamic_cast<ComponentAnimator*>(mBuilder->GetShared().FindAction("Slide")); }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(ComponentAnimatorTest, AComponentWithTwoPositionsTogglesAndTurnsBackWhereItIs)
{
    AnimatorClock clock;
    ASSERT_EQ(Build("<component-animator title=\"Slide\" component=\"Bar\" horizontal=\"1\">"
                    "<smartcomponent title=\"A\" time-ms=\"100\" nb-step=\"10\" initial-pos-x=\"0\" "
                    "initial-pos-y=\"0\" final-pos-x=\"0.5\" final-pos-y=\"0.5\"/></component-animator>"),
              1)
        << mBuilder->GetLastError();
    ComponentAnimator* animator = Animator();
    ASSERT_NE(animator, nullptr);
    // Loading sized the bar to its item; the positions are fractions of its size now.
    Find("Bar")->setSize(400, 100);
    SmartComponent* a = Find("A");
    a->setTopLeftPosition(4, 3);
    animator->AnimateLayout();
    ASSERT_TRUE(animator->IsAnimating());
    animator->Tick();
    clock.Advance(50);
    animator->Tick();
    EXPECT_EQ(a->getPosition(), juce::Point<int>(100, 25));
    // A second "animate" turns the move back from where it is.
    animator->AnimateLayout();
    clock.Advance(50);
    animator->Tick();
    EXPECT_EQ(a->getPosition(), juce::Point<int>(0, 0));
    clock.Advance(1);
    animator->Tick();
    EXPECT_FALSE(animator->IsAnimating());
    EXPECT_EQ(a->getPosition(), juce::Point<int>(0, 0));

    // Far from the initial position: back to it.
    a->setTopLeftPosition(150, 40);
    animator->AnimateLayout();
    animator->Tick();
    clock.Advance(101);
    animator->Tick();
    clock.Advance(1);
    animator->Tick();
    EXPECT_EQ(a->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(animator->IsAnimating());
}

TEST_F(ComponentAnimatorTest, TheParentGrowsAtOnceButShrinksOnlyWhenAMoveEnds)
{
    AnimatorClock clock;
    ASSERT_EQ(Build("<component-animator title=\"Slide\" component=\"Bar\" horizontal=\"1\">"
                    "<smartcomponent title=\"A\" time-ms=\"100\" nb-step=\"10\" final-pos-x=\"0.5\"/>"
                    "</component-animator>"),
              1)
        << mBuilder->GetLastError();
    ComponentAnimator* animator = Animator();
    SmartComponent* bar = Find("Bar");
    bar->setSize(400, 100);
    animator->ResizeParent(500, 120);
    EXPECT_EQ(bar->getWidth(), 500);
    animator->ResizeParent(300, 120);
    EXPECT_EQ(bar->getWidth(), 500);
    animator->AnimateLayout();
    animator->Tick();
    clock.Advance(101);
    animator->Tick();
    EXPECT_EQ(bar->getWidth(), 300);
}

TEST_F(ComponentAnimatorTest, TimingsThatWouldDivideByZeroAndUnknownChildrenAreRefused)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<component-animator title=\"Slide\" component=\"Bar\"><smartcomponent title=\"A\" time-ms=\"0\" "
         "nb-step=\"10\"/></component-animator>",
         "time-ms and nb-step must be at least 1"},
        {"<component-animator title=\"Slide\" component=\"Bar\"><smartcomponent title=\"A\" time-ms=\"100\" "
         "nb-step=\"x\"/></component-animator>",
         "time-ms and nb-step must be at least 1"},
        {"<component-animator title=\"Slide\" component=\"Bar\"><item title=\"A\"/></component-animator>",
         "Unknown node item"},
    };
    for (const auto& [element, error] : cases)
    {
        EXPECT_EQ(Build(element), 0) << error;
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
}
