// The knob mover built from a layout over the slider family: stand-ins on the overlay, the fake
// knobs' way from the middle to the real (quantised) values, the fades, and the layout errors.

#include "widgets/sliders/SliderTestSupport.h"

#include "actions/animation/KnobMover.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class KnobMoverTest : public SliderTest::SliderFixture
{
protected:
    int BuildMover(const std::string& mover)
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml",
            BuilderTest::Layout("<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
                                "<smartcomponent title=\"Overlay\" x=\"0\" y=\"0\" w=\"600\" h=\"400\"/>"
                                "<slider title=\"K1\" param=\"Steps\" x=\"10\" y=\"10\" w=\"50\" h=\"50\"/>"
                                "<smartcomponent title=\"Panel\" x=\"100\" y=\"10\" w=\"80\" h=\"40\"/>"
                                "</components><actions>" +
                                mover + "</actions>")));
    }
    KnobMover* Mover() { return dynamic_cast<KnobMover*>(mBuilder->GetShared().FindAction("Mover")); }
};

std::string MoverElement(const std::string& attributes, const std::string& children)
{
    return "<knob-mover title=\"Mover\" component=\"Overlay\" " + attributes + ">" + children + "</knob-mover>";
}
} // namespace

TEST_F(KnobMoverTest, AShowTurnsTheFakeKnobFromTheMiddleTowardsTheQuantisedValueAndFadesIn)
{
    ASSERT_EQ(BuildMover(MoverElement("time-ms=\"100\" nb-step=\"10\" type=\"show\"",
                                      "<knob title=\"K1\"/><smartcomponent title=\"Panel\"/>")),
              1)
        << mBuilder->GetLastError();
    KnobMover* mover = Mover();
    ASSERT_NE(mover, nullptr);
    ASSERT_EQ(mover->GetFakeSliders().size(), 1u);
    ASSERT_EQ(mover->GetFakeComponents().size(), 1u);
    FakeSlider& knob = *mover->GetFakeSliders()[0];
    FakeComponent& panel = *mover->GetFakeComponents()[0];
    EXPECT_EQ(knob.GetComponentName(), "Fake K1");
    SmartComponent* overlay = mBuilder->GetShared().FindComponent("Overlay");
    EXPECT_FALSE(overlay->isVisible());

    int lastSteps = 0, ended = 0;
    SignalInfo info;
    ASSERT_TRUE(mover->GetSignal("AnimationLastStep", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++lastSteps; });
    ASSERT_TRUE(mover->GetSignal("AnimationEnded", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++ended; });

    // Five steps: 0.7 shows as step 3 of 0..4.
    P(3).value = 0.7f;
    mover->StartAnimation();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(knob.isVisible());
    EXPECT_EQ(knob.getBounds(), Find("K1")->getBounds());
    EXPECT_FLOAT_EQ(knob.mStartValue, 0.5f);
    EXPECT_FLOAT_EQ(knob.mTargetValue, 0.75f);
    EXPECT_FLOAT_EQ(panel.getAlpha(), 0.0f);
    for (int tick = 0; tick < 9; ++tick)
        mover->Tick();
    EXPECT_EQ(lastSteps, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_NEAR(knob.mCurrentValue, 0.5f + 0.9f * 0.25f, 1e-5f);
    EXPECT_NEAR(panel.getAlpha(), 0.8f, 0.01f);
    mover->Tick();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(knob.isVisible());
    EXPECT_FLOAT_EQ(P(3).value, 0.7f);
    EXPECT_EQ(P(3).writes, 0);
}

TEST_F(KnobMoverTest, KnobMoverLayoutErrorsNameTheRule)
{
    const std::pair<std::string, std::string> cases[] = {
        {MoverElement("time-ms=\"100\" nb-step=\"10\" type=\"fade\"", ""),
         "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {MoverElement("time-ms=\"100\" nb-step=\"0\" type=\"show\"", ""), "nb-step must be at least 1"},
        {MoverElement("time-ms=\"100\" type=\"show\"", ""), "Attribute (nb-step) required not defined"},
        {MoverElement("time-ms=\"100\" nb-step=\"10\" type=\"show\"", "<knob title=\"Panel\"/>"),
         "The child component Panel is not a slider."},
        {MoverElement("time-ms=\"100\" nb-step=\"10\" type=\"show\"", "<knob title=\"K9\"/>"),
         "The child component K9 has not been found."},
        {MoverElement("time-ms=\"100\" nb-step=\"10\" type=\"show\"", "<dial title=\"K1\"/>"),
         "[Fake Animator] Unknown node dial"},
    };
    for (const auto& [element, error] : cases)
    {
        EXPECT_EQ(BuildMover(element), 0) << error;
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
}
