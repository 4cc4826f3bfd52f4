// The animation actions built from layouts: the function generator, the multiple-step
// component animator and the show and hide animation, on a hand-stepped clock or the message
// loop.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "actions/animation/Animation.h"
#include "actions/animation/AnimationClock.h"
#include "actions/animation/FunctionGenerator.h"
#include "actions/animation/MultipleStepComponentAnimator.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// The animations' clock, moved by hand; restored with the object.
class ManualClock
{
public:
    ManualClock() { AnimationClockSource() = [this] { return mNow; }; }
    ~ManualClock() { AnimationClockSource() = nullptr; }
    void Advance(int ms) { mNow += static_cast<int64_t>(ms) * 1000000; }

private:
    int64_t mNow = 1000000000;
};

class AnimationActionTest : public ::testing::Test
{
protected:
    AnimationActionTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(1000, 500);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        AddParameter(1, "Gen_Value");
        AddParameter(2, "Gen_Rate");
        AddParameter(3, "Anim_Position");
        AddParameter(4, "Anim_Disable");
    }
    BuilderTest::FakeParameter& AddParameter(uint32_t id, const std::string& name)
    {
        BuilderTest::FakeParameter& parameter = mBuilder->parameters[id];
        parameter.name = name;
        parameter.values = {"a", "b"};
        return parameter;
    }
    int Build(const std::string& actions, const std::string& components = kComponents)
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components +
                                                                  "</components><actions>" + actions + "</actions>")));
    }
    template <typename T>
    T* Action(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder->GetShared().FindAction(name));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    static constexpr const char* kComponents =
        "<smartcomponent title=\"Panel\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>"
        "<smartcomponent title=\"Drawer\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>"
        "<button title=\"Switch\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>";

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

std::string GeneratorElement(const std::string& type, const std::string& extra = "",
                      const std::string& times = "increment-time=\"10\" function-time=\"40\"")
{
    return "<function-generator title=\"Gen\" param=\"Gen_Value\" " + times + " function-type=\"" + type + "\" " +
           extra + "/>";
}
} // namespace

TEST_F(AnimationActionTest, AFunctionGeneratorRefusesTimesThatLeaveNoIncrementAndUnknownFunctions)
{
    struct Case
    {
        std::string times;
        std::string type;
        std::string error;
    };
    const Case cases[] = {
        {"increment-time=\"50\" function-time=\"100\"", "sine", "Invalid increment time for this action"},
        {"increment-time=\"50\" function-time=\"101\"", "sine", "Invalid increment time for this action"},
        {"increment-time=\"0\" function-time=\"100\"", "sine", "Invalid increment time for this action"},
        {"increment-time=\"-5\" function-time=\"100\"", "sine", "Invalid increment time for this action"},
        {"increment-time=\"abc\" function-time=\"0\"", "sine", "Invalid increment time for this action"},
        {"increment-time=\"10\" function-time=\"100\"", "Sine", "Invalid function type : Sine"},
        {"increment-time=\"10\"", "sine", "Attribute (function-time) required not defined"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build(GeneratorElement(c.type, "", c.times)), 0) << c.times;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_EQ(Build(GeneratorElement("sine", "", "increment-time=\"50\" function-time=\"102\"")), 1)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build(GeneratorElement("sine", "min-val=\"0.8\" max-val=\"0.2\"")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Invalid range : min is higher than max"), std::string::npos);
}

TEST_F(AnimationActionTest, AFunctionGeneratorWritesItsFunctionIntoTheParameterWithinZeroToOne)
{
    struct Case
    {
        std::string type;
        std::string extra;
        std::vector<float> values;
    };
    // Four increments per period: the first period runs through 0..4, later ones restart at 1.
    const Case cases[] = {
        {"square", "", {1, 0, 1, 0, 1, 0}},
        {"linear", "", {0, 0.25f, 0.5f, 0.75f, 1, 0, 0.25f}},
        {"linear", "reverse=\"1\"", {1, 0.75f, 0.5f, 0.25f, 0, 1, 0.75f}},
        {"sine", "", {0.5f, 1, 0.5f, 0, 0.5f, 0.5f, 1}},
        {"cosine", "", {1, 0.5f, 0, 0.5f, 1, 1, 0.5f}},
        // Around 0: the half below 0 is written as 0.
        {"pure-sine", "", {0, 1, 0, 0, 0, 0, 1}},
        {"pure-cosine", "", {1, 0, 0, 0, 1, 0, 0}},
        {"linear", "min-val=\"-0.5\" max-val=\"2\"", {0, 0.25f, 0.5f, 0.75f, 1}},
        {"linear", "min-val=\"0.2\" max-val=\"0.6\"", {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(GeneratorElement(c.type, c.extra)), 1) << mBuilder->GetLastError();
        auto* generator = Action<FunctionGenerator>("Gen");
        ASSERT_NE(generator, nullptr);
        for (std::size_t i = 0; i < c.values.size(); ++i)
        {
            generator->Step();
            EXPECT_NEAR(mBuilder->parameters[1].value, c.values[i], 1e-5f) << c.type << " " << c.extra << " " << i;
        }
    }
    ASSERT_EQ(Build(GeneratorElement("exponential")), 1);
    float previous = -1.0f;
    for (int i = 0; i < 5; ++i)
    {
        Action<FunctionGenerator>("Gen")->Step();
        EXPECT_GT(mBuilder->parameters[1].value, previous);
        previous = mBuilder->parameters[1].value;
    }
    ASSERT_EQ(Build(GeneratorElement("random")), 1);
    for (int i = 0; i < 50; ++i)
    {
        Action<FunctionGenerator>("Gen")->Step();
        EXPECT_GE(mBuilder->parameters[1].value, 0.0f);
        EXPECT_LT(mBuilder->parameters[1].value, 1.0f);
    }
}

TEST_F(AnimationActionTest, ASecondParameterSetsThePeriodAndFallsBackToSquareBelowTwoIncrements)
{
    const std::string twoParameters =
        "<function-generator title=\"Gen\" increment-time=\"10\" function-time=\"40\" function-type=\"linear\" "
        "max-time=\"50\"><multiple_params param=\"Gen_Value\"/><multiple_params param=\"Gen_Rate\"/>"
        "</function-generator>";
    ASSERT_EQ(Build(twoParameters), 1) << mBuilder->GetLastError();
    auto* generator = Action<FunctionGenerator>("Gen");
    ASSERT_NE(generator, nullptr);
    mBuilder->parameters[2].value = 0.0f;
    generator->Step();
    EXPECT_EQ(generator->GetNbIncrements(), 5);
    EXPECT_EQ(generator->GetFunctionType(), FunctionGenerator::kLinear);
    mBuilder->parameters[2].value = 1.0f;
    generator->Step();
    EXPECT_EQ(generator->GetNbIncrements(), 1);
    EXPECT_EQ(generator->GetFunctionType(), FunctionGenerator::kSquare);
    const float first = mBuilder->parameters[1].value;
    generator->Step();
    EXPECT_NE(mBuilder->parameters[1].value, first);

    EXPECT_EQ(Build("<function-generator title=\"Gen\" increment-time=\"10\" function-time=\"40\" "
                    "function-type=\"linear\"><multiple_params param=\"Gen_Value\"/><multiple_params param=\"Gen_Rate\"/>"
                    "<multiple_params param=\"Anim_Position\"/></function-generator>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("only 2 parameters can be used"), std::string::npos);
}

namespace
{
/// Two steps for the drawer: from the left half to the right half, then down.
const char* const kStepAnimatorElement =
    "<ms-component-animator title=\"Anim\" is-one-way=\"%ONEWAY%\">"
    "<multiple_params param=\"Anim_Position\"/><multiple_params param=\"Anim_Disable\"/>"
    "<smartcomponent title=\"Drawer\">"
    "<step initial-pos-x=\"0\" initial-pos-y=\"0\" initial-width=\"0.5\" initial-height=\"0.2\" final-pos-x=\"0.5\" "
    "final-pos-y=\"0\" final-width=\"0.5\" final-height=\"0.2\" time-ms=\"200\"/>"
    "<step initial-pos-x=\"0.5\" initial-pos-y=\"0\" initial-width=\"0.5\" initial-height=\"0.2\" "
    "final-pos-x=\"0.5\" final-pos-y=\"0.5\" final-width=\"0.5\" final-height=\"0.2\" time-ms=\"100\" "
    "easing=\"OutCubic\"/>"
    "<step final-pos-x=\"1\" no-start=\"1\"/>" // without a time: not a step
    "</smartcomponent></ms-component-animator>";

std::string StepAnimatorElement(bool oneWay)
{
    std::string text = kStepAnimatorElement;
    text.replace(text.find("%ONEWAY%"), 8, oneWay ? "1" : "0");
    return text;
}
} // namespace

TEST_F(AnimationActionTest, StepsPlayForwardInTimeWithTheirEasingAndReverseWhereTheyAre)
{
    ManualClock clock;
    ASSERT_EQ(Build(StepAnimatorElement(false)), 1) << mBuilder->GetLastError();
    auto* animator = Action<MultipleStepComponentAnimator>("Anim");
    ASSERT_NE(animator, nullptr);
    SmartComponent* drawer = Find("Drawer");
    std::vector<int> running, directions;
    int ended = 0;
    SignalInfo info;
    ASSERT_TRUE(animator->GetSignal("mscompanim_isrunning", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int v) { running.push_back(v); });
    ASSERT_TRUE(animator->GetSignal("mscompanim_ended", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++ended; });
    ASSERT_TRUE(animator->GetSignal("mscompanim_direction", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int v) { directions.push_back(v); });

    animator->Animate(1);
    EXPECT_EQ(directions, std::vector<int> {1});
    EXPECT_EQ(drawer->getBounds(), juce::Rectangle<int>(0, 0, 500, 100));
    EXPECT_TRUE(animator->IsRunning());
    clock.Advance(100);
    animator->Tick();
    EXPECT_EQ(drawer->getX(), 250);
    clock.Advance(101);
    animator->Tick();
    EXPECT_EQ(drawer->getX(), 500);
    // Second step: OutCubic, half way is 87.5 %.
    animator->Tick();
    clock.Advance(50);
    animator->Tick();
    EXPECT_EQ(drawer->getY(), 218);
    // Reversed where it is: back up through the first step.
    animator->Animate(0);
    clock.Advance(50);
    animator->Tick();
    EXPECT_EQ(drawer->getY(), 0);
    clock.Advance(1);
    animator->Tick();
    for (int i = 0; i < 3 && animator->IsRunning(); ++i)
    {
        clock.Advance(101);
        animator->Tick();
    }
    EXPECT_EQ(drawer->getX(), 0);
    EXPECT_FALSE(animator->IsRunning());
    EXPECT_EQ(ended, 1);
    ASSERT_FALSE(running.empty());
    EXPECT_EQ(running.back(), 0);
    EXPECT_EQ(directions, (std::vector<int> {1, 0}));
}

TEST_F(AnimationActionTest, DisabledOrOneWayAnimatorsJumpOrStayAndThePositionParameterWaitsForTheGui)
{
    ManualClock clock;
    ASSERT_EQ(Build(StepAnimatorElement(true)), 1) << mBuilder->GetLastError();
    auto* animator = Action<MultipleStepComponentAnimator>("Anim");
    ASSERT_NE(animator, nullptr);
    SmartComponent* drawer = Find("Drawer");
    const juce::Rectangle<int> start = drawer->getBounds();
    animator->Animate(0);
    EXPECT_EQ(drawer->getBounds(), start);
    EXPECT_FALSE(animator->IsRunning());

    mBuilder->parameters[4].value = 1.0f;
    animator->UpdateViewFromModel(4);
    ASSERT_TRUE(animator->IsDisabled());
    animator->Animate(1);
    // The last step's final rectangle at once.
    EXPECT_EQ(drawer->getBounds(), juce::Rectangle<int>(500, 250, 500, 100));
    EXPECT_FALSE(animator->IsRunning());

    mBuilder->parameters[4].value = 0.0f;
    animator->UpdateViewFromModel(4);
    mBuilder->parameters[3].value = 1.0f;
    animator->UpdateViewFromModel(3);
    // Loaded GUI: the position parameter starts the animation.
    EXPECT_TRUE(animator->IsRunning());
}

TEST_F(AnimationActionTest, AShowAnimationReachesItsEndStateInItsTimeOnTheMessageLoop)
{
    ASSERT_EQ(Build("<animation title=\"FadeIn\" component=\"Panel\" type=\"show\" time-ms=\"200\" nb-step=\"5\" "
                    "alpha-fading=\"1\"/>"),
              1)
        << mBuilder->GetLastError();
    auto* fade = Action<Animation>("FadeIn");
    ASSERT_NE(fade, nullptr);
    SmartComponent* panel = Find("Panel");
    // The first change passes unanimated.
    panel->setVisible(false);
    ASSERT_FALSE(panel->isVisible());
    int ended = 0;
    SignalInfo info;
    ASSERT_TRUE(fade->GetSignal("AnimationEnded", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++ended; });

    const auto start = std::chrono::steady_clock::now();
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getAlpha(), 0.0f);
    while (ended == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(panel->getAlpha(), 1.0f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

TEST_F(AnimationActionTest, AHideAnimationKeepsTheComponentUntilItsLastStepAndRefusesRepeatedRequests)
{
    ASSERT_EQ(Build("<animation title=\"FadeOut\" component=\"Panel\" type=\"hide\" time-ms=\"30\" nb-step=\"3\" "
                    "alpha-fading=\"1\"/>"),
              1)
        << mBuilder->GetLastError();
    auto* fade = Action<Animation>("FadeOut");
    ASSERT_NE(fade, nullptr);
    SmartComponent* panel = Find("Panel");
    // The first change passes unanimated.
    panel->setVisible(false);
    EXPECT_FALSE(panel->isVisible());
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
    panel->setVisible(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(fade->IsRunning());
    // A request equal to the last one starts nothing.
    panel->setVisible(false);
    fade->Tick();
    fade->Tick();
    EXPECT_TRUE(panel->isVisible());
    fade->Tick();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(fade->GetCurrentStep(), -1);

    // "CancelAnimation" swallows exactly one start.
    SignalInfo info;
    ASSERT_TRUE(fade->GetSlot("CancelAnimation", info));
    boost::any_cast<std::function<void()>>(info.value)();
    panel->setVisible(true);
    EXPECT_FALSE(panel->isVisible());
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AnimationActionTest, AnimationLayoutsThatWouldDivideByZeroAreRefused)
{
    struct Case
    {
        std::string element;
        std::string error;
    };
    const Case cases[] = {
        {"<animation title=\"A\" component=\"Panel\" type=\"show\" time-ms=\"100\" nb-step=\"1\"/>",
         "nb-step must be at least 2"},
        {"<animation title=\"A\" component=\"Panel\" type=\"show\" time-ms=\"100\" nb-step=\"0\"/>",
         "nb-step must be at least 2"},
        {"<animation title=\"A\" component=\"Panel\" type=\"show\" time-ms=\"0\" nb-step=\"4\" real-time=\"1\"/>",
         "time-ms must be at least 1"},
        {"<animation title=\"A\" component=\"Panel\" type=\"fade\" time-ms=\"100\" nb-step=\"4\"/>",
         "Type not known for animation fade. Enabled are show or hide"},
        {"<animation title=\"A\" component=\"Panel\" type=\"on\" time-ms=\"100\" nb-step=\"4\"/>",
         "A should be a button to have access to type on or off"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build(c.element), 0) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_EQ(Build("<animation title=\"A\" component=\"Switch\" type=\"on\" time-ms=\"100\" nb-step=\"4\"/>"), 1)
        << mBuilder->GetLastError();
}
