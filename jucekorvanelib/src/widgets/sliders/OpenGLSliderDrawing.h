#pragma once
// The OpenGL knob's drawing, planned on the message thread from a snapshot of its state and
// carried out on the render thread from the plan alone.

#include "graphics/ScreenPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// What the knob draws from, read on the message thread (the render thread never reads the
/// parameter or the assignment overlay, which walk the component tree).
struct OpenGLSliderSnapshot
{
    float width = 0.0f;
    float height = 0.0f;
    /// The parameter's normalised value and its number of values (0 or less: continuous).
    float value = 0.0f;
    int nbDiscreteValues = 0;
    bool styleReverse = false;
    bool bipolar = false;
    juce::Colour discColour {0x00000000};
    /// The assignment overlay's colour (transparent: none) and whether its outline shows.
    juce::Colour overlayColour {0x00000000};
    bool outline = false;
};

/// One ring sector between two radii (a radius 0 fills a disc sector), coloured from the first
/// colour at the inner radius to the second at the outer one; angles from the x axis towards y.
struct OpenGLRingSector
{
    int segments = 40;
    juce::Colour inner;
    juce::Colour outer;
    juce::Point<float> centre;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float fromAngle = 0.0f;
    float toAngle = 0.0f;
};

struct OpenGLSliderPlan
{
    std::vector<OpenGLRingSector> sectors;
    /// A 4-pixel black frame round the component (assignment mode).
    bool outline = false;
    /// The value after steps and reverse, and its angle.
    float position = 0.0f;
    float angle = 0.0f;
};

/// The knob's sectors in drawing order: base ring, dead zone, end markers, value band (bipolar:
/// from the top), centre marker when bipolar, pointer.
OpenGLSliderPlan PlanOpenGLSlider(const OpenGLSliderSnapshot& snapshot);
/// Draws a plan through `painter`, in a projection of the component's size.
void DrawOpenGLSliderPlan(ScreenPainter& painter, const OpenGLSliderPlan& plan, float width, float height);
/// Draws a plan in the current OpenGL context (render thread), in a projection of the
/// component's size.
void RenderOpenGLSliderPlan(const OpenGLSliderPlan& plan, float width, float height);

} // namespace Korvane::JuceKorvaneLib
