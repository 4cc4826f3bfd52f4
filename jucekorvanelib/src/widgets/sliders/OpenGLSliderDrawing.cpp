#include "widgets/sliders/OpenGLSliderDrawing.h"

#include "graphics/OpenGLGraphicalUtility.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
const juce::Colour kBaseRing {0xff252525};
const juce::Colour kDeadZone {0xff373737};
} // namespace

OpenGLSliderPlan PlanOpenGLSlider(const OpenGLSliderSnapshot& s)
{
    OpenGLSliderPlan plan;
    float p = std::isfinite(s.value) ? std::clamp(s.value, 0.0f, 1.0f) : 0.0f;
    if (s.nbDiscreteValues > 0)
    {
        const int n = s.nbDiscreteValues;
        const int k = std::clamp(static_cast<int>(std::trunc(p * static_cast<float>(n))), 0, n - 1);
        p = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    }
    if (s.styleReverse)
        p = 1.0f - p;
    const float a = 2.0f * kPi / 3.0f + p * 5.0f * kPi / 3.0f;
    plan.position = p;
    plan.angle = a;

    juce::Colour c1 = kBaseRing, c2 = kDeadZone, c3 = s.discColour;
    if (s.overlayColour.getAlpha() != 0)
    {
        const juce::Colour overlay = s.overlayColour.withAlpha(static_cast<juce::uint8>(255));
        c1 = c1.interpolatedWith(overlay, 0.5f);
        c2 = c2.interpolatedWith(overlay, 0.5f);
        c3 = c3.interpolatedWith(overlay, 0.5f);
    }
    const juce::Colour b = c3.interpolatedWith(c1, 0.7f);
    const float w = s.width;
    const juce::Point<float> c(0.5f * w, 0.53515625f * w);
    const auto sector = [&plan](int segments, juce::Colour inner, juce::Colour outer, juce::Point<float> centre, float r1,
                                float r2, float from, float to) {
        plan.sectors.push_back({segments, inner, outer, centre, r1, r2, from, to});
    };
    sector(40, c1, c1, c, 0.1953125f * w, 0.3671875f * w, 0.0f, 2.0f * kPi);
    sector(40, c2, c2, c, 0.1953125f * w, 0.3671875f * w, kPi / 3.0f, 2.0f * kPi / 3.0f);
    const float marker = 0.03125f * w;
    sector(15, c3, c3, {0.24609375f * w, 0.91796875f * w}, 0.0f, marker, 0.0f, 2.0f * kPi);
    sector(15, c3, c3, {0.75390625f * w, 0.91796875f * w}, 0.0f, marker, 0.0f, 2.0f * kPi);
    const auto band = [&](float from, float to) {
        sector(40, c1, b, c, 0.29296875f * w, 0.3203125f * w, from, to);
        sector(40, c3, c3, c, 0.3203125f * w, 0.3671875f * w, from, to);
    };
    const float top = 3.0f * kPi / 2.0f;
    if (s.bipolar)
    {
        if (p < 0.5f)
            band(a, top);
        else if (p > 0.5f)
            band(top, a);
        sector(15, c3, c3, {0.5f * w, 0.0390625f * w}, 0.0f, marker, 0.0f, 2.0f * kPi);
    }
    else
        band(2.0f * kPi / 3.0f, a);
    constexpr float kPointerWidth = 0.12566371f;
    sector(2, c3, c3, c, 0.25390625f * w, 0.3671875f * w, a - kPointerWidth * p, a + kPointerWidth * (1.0f - p));
    plan.outline = s.outline;
    return plan;
}

void DrawOpenGLSliderPlan(ScreenPainter& painter, const OpenGLSliderPlan& plan, float width, float height)
{
    painter.SetProjection(width, 0.0f, height);
    for (const auto& s : plan.sectors)
        painter.DrawRingSector(static_cast<std::size_t>(s.segments), s.inner, s.outer, s.centre, s.innerRadius,
                               s.outerRadius, s.fromAngle, s.toAngle);
    if (plan.outline)
    {
        painter.SetLineWidth(4.0f);
        painter.SetColour(juce::Colours::black);
        painter.Begin(ScreenPrimitive::kLineStrip);
        painter.Vertex(0.0f, 0.0f);
        painter.Vertex(0.0f, height);
        painter.Vertex(width, height);
        painter.Vertex(width, 0.0f);
        painter.Vertex(0.0f, 0.0f);
        painter.End();
    }
}

void RenderOpenGLSliderPlan(const OpenGLSliderPlan& plan, float width, float height)
{
    OpenGLGraphicalUtility::GLScreenPainter painter(-10.0f, 10.0f);
    DrawOpenGLSliderPlan(painter, plan, width, height);
}

} // namespace Korvane::JuceKorvaneLib
