// The knob: built from its layout element and bound to its parameter, edits by click and drag as
// one gesture each, and the value arithmetic of drags and list steps.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "widgets/sliders/plain/Knob.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class KnobTest : public ::testing::Test
{
protected:
    KnobTest() : mRoot("root")
    {
        Tests::EnsureJuce();
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        mBuilder->parameters[3] = {"Mode", {"Low", "Band", "High"}, 0.0f};
    }
    int Build(const std::string& element)
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(
                                                              "<components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + element + "</components>")));
    }
    /// A press, optional drag and release of the left button at the knob's centre.
    static void Press(Knob& knob, int dragY)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> centre = knob.getLocalBounds().getCentre().toFloat();
        const auto time = juce::Time::getCurrentTime();
        auto event = [&](juce::Point<float> at, bool down, bool dragged) {
            return juce::MouseEvent(source, at, down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 1.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, time, centre, time, 1, dragged);
        };
        knob.mouseDown(event(centre, true, false));
        if (dragY != 0)
            knob.mouseDrag(event(centre + juce::Point<float>(0.0f, static_cast<float>(dragY)), true, true));
        knob.mouseUp(event(centre + juce::Point<float>(0.0f, static_cast<float>(dragY)), false, dragY != 0));
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    SmartComponent mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(KnobTest, AClickStepsAListParameterAndADragSetsItEachAsOneGesture)
{
    ASSERT_NE(Build("<knob title=\"K\" param=\"Mode\" x=\"10\" y=\"10\" w=\"70\" h=\"72\"/>"), 0) << mBuilder->GetLastError();
    auto* knob = dynamic_cast<Knob*>(mRoot.GetChildComponent("K", true));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetParamId(), 3u);
    auto& mode = mBuilder->parameters[3];
    Press(*knob, 0);
    EXPECT_FLOAT_EQ(mode.value, 0.5f) << "entry 1 of 3 is written as 1 / 2";
    EXPECT_EQ(mode.edits, 1);
    Press(*knob, 0);
    EXPECT_FLOAT_EQ(mode.value, 1.0f);
    Press(*knob, 0);
    EXPECT_FLOAT_EQ(mode.value, 0.0f) << "the last entry wraps to the first";
    EXPECT_EQ(mode.edits, 3);
    // Dragging 150 pixels up over a 200-pixel range lands on the last entry.
    Press(*knob, -150);
    EXPECT_FLOAT_EQ(mode.value, 1.0f);
    EXPECT_EQ(mode.edits, 4);
    EXPECT_EQ(mode.openEdits, 0) << "every gesture is closed";
}

TEST_F(KnobTest, AKnobWithoutAKnownParameterStopsTheBuildNamingIt)
{
    EXPECT_EQ(Build("<knob title=\"K\" param=\"Nothing\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("knob K: unknown parameter Nothing"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build("<knob title=\"K\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("knob K: attribute param required"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST(KnobValues, DragsClampAndListStepsWrap)
{
    EXPECT_FLOAT_EQ(Knob::DraggedValue(0.5f, 0, -100, 200.0f, false), 1.0f);
    EXPECT_FLOAT_EQ(Knob::DraggedValue(0.5f, 0, -40, 200.0f, false), 0.7f);
    EXPECT_FLOAT_EQ(Knob::DraggedValue(0.5f, 40, 0, 200.0f, false), 0.7f) << "right counts as up";
    EXPECT_FLOAT_EQ(Knob::DraggedValue(0.5f, 0, -40, 200.0f, true), 0.52f) << "fine steps are ten times smaller";
    EXPECT_FLOAT_EQ(Knob::DraggedValue(0.1f, 0, 500, 200.0f, false), 0.0f);
    EXPECT_FLOAT_EQ(Knob::NextListValue(0.0f, 4), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Knob::NextListValue(1.0f, 4), 0.0f);
    EXPECT_FLOAT_EQ(Knob::NextListValue(0.3f, 1), 0.0f);
    EXPECT_FLOAT_EQ(Knob::AngleOf(0.0f), -Knob::AngleOf(1.0f));
    EXPECT_FLOAT_EQ(Knob::AngleOf(0.5f), 0.0f) << "the middle points up";
    EXPECT_FLOAT_EQ(Knob::AngleOf(std::nanf("")), Knob::AngleOf(0.0f));
}
