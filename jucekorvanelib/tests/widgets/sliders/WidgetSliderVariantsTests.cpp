// The variants of the image-strip slider: the double slider over two parameters, the hoverable
// knob, and the OpenGL knob (its plan on the message thread and its pixels on a real context).

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"
#include "graphics/OpenGLTestSupport.h"

#include "widgets/sliders/plain/DoubleSlider.h"
#include "widgets/sliders/OpenGLSlider.h"

#include <atomic>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::Filled;
using KeyboardTest::ImageStripSlider;
using KeyboardTest::WritePng;

class SliderVariants : public ImageStripSlider
{
};

// ---- Double slider ------------------------------------------------------------------------------------

TEST_F(SliderVariants, ADoubleKnobDragsItsSecondParameterWithShiftOrCtrl)
{
    const std::string strip = Strip("knob_8", 8);
    ASSERT_NE(Build("<double_knob title=\"S\" param=\"Cutoff\" image=\"" + strip + "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\">"
                    "<multiple_params title=\"second\" param=\"Level\"/></double_knob>"),
              0)
        << mBuilder->GetLastError();
    auto* slider = Find<KJ::DoubleSlider>("S");
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 0.0f, -125.0f);
    EXPECT_NEAR(P(1).value, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(P(5).value, 0.0f);
    Drag(*slider, 0.0f, -125.0f, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(P(5).value, 0.5f, 1e-5f) << "shift: the second parameter, at the normal sensitivity";
    EXPECT_NEAR(P(1).value, 0.5f, 1e-5f);
    Drag(*slider, 0.0f, -125.0f, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR(P(5).value, 0.53125f, 1e-4f) << "ctrl: the second parameter, fine";
    EXPECT_EQ(slider->GetCurrentIndex(), 0) << "the first parameter is current again after the release";
    EXPECT_EQ(P(1).openEdits + P(5).openEdits, 0);
    EXPECT_EQ(P(1).writesOutsideGestures + P(5).writesOutsideGestures, 0);
}

TEST_F(SliderVariants, ADoubleClickOnADoubleFaderResetsBoth)
{
    P(5).defaultValue = 0.75f;
    ASSERT_NE(Build("<double_fader title=\"S\" param=\"Cutoff\" style=\"kVerticalBar\" x=\"0\" y=\"0\" w=\"20\" h=\"100\">"
                    "<multiple_params title=\"second\" param=\"Level\"/></double_fader>"),
              0)
        << mBuilder->GetLastError();
    auto* slider = Find<KJ::DoubleSlider>("S");
    ASSERT_NE(slider, nullptr);
    P(1).value = 0.9f;
    P(5).value = 0.1f;
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.25f);
    EXPECT_FLOAT_EQ(P(5).value, 0.75f);
    EXPECT_EQ(P(1).writesOutsideGestures + P(5).writesOutsideGestures, 0);
}

// ---- Hoverable knob ----------------------------------------------------------------------------------------

TEST_F(SliderVariants, AHoverableKnobTakesClicksInsideItsCircleOnly)
{
    const std::string normal = Strip("normal_4", 4, 50, 50);
    const std::string hover = Strip("hover_4", 4, 100, 100);
    ASSERT_NE(Build("<hoverable_knob title=\"S\" param=\"Cutoff\" image=\"" + normal + "\" hover-image=\"" + hover +
                    "\" hit-radius=\"0.25\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"/>"),
              0)
        << mBuilder->GetLastError();
    auto* knob = Find<KJ::HoverableSlider>("S");
    ASSERT_NE(knob, nullptr);
    EXPECT_FLOAT_EQ(knob->GetHitRadius(), 0.25f);
    EXPECT_TRUE(knob->hitTest(50, 74));
    EXPECT_FALSE(knob->hitTest(50, 76)) << "farther than 25 pixels from the centre";
    // Outside hover the normal frame (half as wide as the hover frame) fills the middle half.
    EXPECT_EQ(knob->GetCurrentImageName(), "image");
    EXPECT_EQ(knob->GetFrameBounds(), juce::Rectangle<int>(25, 25, 50, 50));
    knob->mouseEnter(At(*knob, {50, 50}, {50, 50}));
    EXPECT_EQ(knob->GetCurrentImageName(), "hover-image");
    EXPECT_EQ(knob->GetFrameBounds(), juce::Rectangle<int>(0, 0, 100, 100));
    knob->mouseExit(At(*knob, {150, 50}, {150, 50}));
    EXPECT_EQ(knob->GetCurrentImageName(), "image");
}

TEST_F(SliderVariants, AHoverableKnobNeedsItsHoverStrip)
{
    const std::string normal = Strip("normal_4", 4);
    EXPECT_EQ(Build("<hoverable_knob title=\"S\" param=\"Cutoff\" image=\"" + normal + "\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (hover-image) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

// ---- OpenGL knob --------------------------------------------------------------------------------------------

TEST_F(SliderVariants, TheOpenGLKnobPlansItsDrawingFromTheModelOnTheMessageThread)
{
    P(3).midiAssignable = true;
    mBuilder->GetShared().mNumericConstants["BIPOLAR"] = 1.0;
    ASSERT_NE(Build("<opengl_knob title=\"S\" param=\"Steps\" disc_color=\"#FFE8A33D\" bipolar=\"BIPOLAR - 1\""
                    " x=\"0\" y=\"0\" w=\"128\" h=\"128\"/>"),
              0)
        << mBuilder->GetLastError();
    auto* knob = Find<KJ::OpenGLSlider>("S");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(knob->IsOpenGLRendered());
    EXPECT_FALSE(knob->mBipolar);
    EXPECT_EQ(knob->mDiscColour, juce::Colour(0xFFE8A33Du));
    P(3).value = 0.6f;
    knob->UpdateViewFromModel(3);
    EXPECT_FLOAT_EQ(knob->GetPlan().position, 0.75f) << "5 values at 0.6: step 3";
    // The knob drags as the image-strip slider does.
    P(3).value = 0.0f;
    knob->UpdateViewFromModel(3);
    Drag(*knob, 0.0f, -250.0f);
    EXPECT_FLOAT_EQ(P(3).value, 1.0f);
    EXPECT_FLOAT_EQ(knob->GetPlan().position, 1.0f);
    // Without an OpenGL context the plan is drawn in software: the ring's top.
    const juce::Image picture = Render(*knob);
    EXPECT_EQ(picture.getPixelAt(64, 25).getAlpha(), 255);
    // MIDI learn: colours blend towards the overlay and the outline frames the knob.
    knob->GetMidiAssignable(KJ::DeclarativeUI::IViewControlled::kNoParam).SetLearnMode(true);
    const auto snapshot = knob->TakeSnapshot();
    EXPECT_NE(snapshot.overlayColour.getAlpha(), 0);
    EXPECT_TRUE(snapshot.outline);
    knob->setEnabled(false);
    EXPECT_FALSE(knob->GetPlan().outline) << "a disabled knob shows no outline";
}

TEST_F(SliderVariants, AnUnknownDiscColourStopsTheBuild)
{
    EXPECT_EQ(Build("<opengl_knob title=\"S\" param=\"Cutoff\" disc_color=\"not a colour\"/>"), 0);
}

/// Draws a 64-pixel knob on the render thread as its parent's walk would, and reads pixels back.
class KnobRenderer : public juce::OpenGLRenderer
{
public:
    explicit KnobRenderer(KJ::OpenGLSlider& knob) : mKnob(knob) {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        using namespace juce::gl;
        GLTest::BeginFrame(64, 64);
        glDisable(GL_BLEND);
        mKnob.RenderOpenGLWithinParentContext({});
        glFinish();
        // The projection's y grows upwards here (no parent flips the viewport).
        top = GLTest::ReadPixel(32, 12);
        deadZone = GLTest::ReadPixel(32, 55);
        corner = GLTest::ReadPixel(1, 32);
        done = true;
    }
    KJ::OpenGLSlider& mKnob;
    std::atomic<bool> done {false};
    std::atomic<juce::uint32> top {0}, deadZone {0}, corner {0};
};

TEST_F(SliderVariants, TheOpenGLKnobReachesThePixels)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_NE(Build("<opengl_knob title=\"S\" param=\"Cutoff\" disc_color=\"#FFFF0000\" x=\"0\" y=\"0\" w=\"64\" h=\"64\"/>"), 0)
        << mBuilder->GetLastError();
    auto* knob = Find<KJ::OpenGLSlider>("S");
    ASSERT_NE(knob, nullptr);
    P(1).value = 1.0f;
    knob->UpdateViewFromModel(1);
    KnobRenderer renderer(*knob);
    {
        GLTest::ContextOnWindow gl(renderer, 8);
        gl.WaitUntil([&] { return renderer.done.load(); });
    }
    if (!renderer.done)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_EQ(renderer.top.load(), 0xFF0000u) << "the full value band passes the top in the disc colour";
    EXPECT_EQ(renderer.deadZone.load(), 0x373737u);
    EXPECT_EQ(renderer.corner.load(), 0x000000u);
}

} // namespace
