#pragma once
// The OpenGL knob: the image-strip slider's binding and mouse handling, drawn with OpenGL.

#include "widgets/sliders/plain/Slider.h"
#include "widgets/sliders/OpenGLSliderDrawing.h"

#include <mutex>

namespace Korvane::JuceKorvaneLib
{

/// The OpenGL knob's own settings: "disc_color" (transparent black when absent) and "bipolar".
struct SOpenGLSliderAttribute
{
    juce::Colour mDiscColour {0x00000000};
    bool mBipolar = false;
};

/// The "opengl_knob" element: a rotary knob drawn inside its parent's OpenGL context (a dark
/// ring with a lighter dead zone, the value band and pointer in the disc colour, end markers,
/// an optional bipolar display and the assignment outline). Binding, drags, double clicks and
/// the reset are the image-strip slider's; it paints nothing in software.
///
/// The drawing is planned on the message thread (every model update, resize, enablement or
/// paint pass) and carried out on the render thread from the last plan alone.
class OpenGLSlider : public Slider, public SOpenGLSliderAttribute
{
public:
    /// Parameter attributes, slider attributes, "disc_color" (colour syntax) and "bipolar" (an
    /// expression, true when not 0), both also from the predefined style; then the binding.
    /// Throws CException for every configuration error.
    static std::unique_ptr<OpenGLSlider> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);

    OpenGLSlider(const std::string& name, const SSliderAttribute& attributes, const SOpenGLSliderAttribute& look,
                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    /// What the knob would draw now (message thread).
    OpenGLSliderSnapshot TakeSnapshot();
    /// The plan the render thread draws next.
    OpenGLSliderPlan GetPlan() const;

    void UpdateViewFromModel(uint32_t paramId) override;
    /// Draws the last plan in the current OpenGL context (render thread); nothing without one.
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void PaintContent(juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;

private:
    /// The plan and the size it was made for, under the plan's lock.
    OpenGLSliderPlan TakePlan(float& width, float& height) const;
    void RefreshPlan();

    mutable std::mutex mPlanLock;
    OpenGLSliderPlan mPlan;
    float mPlanWidth = 0.0f;
    float mPlanHeight = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib
