#include "widgets/envelopes/RandomnessMarker.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{

RandomnessMarker::RandomnessMarker(const std::string& name, int index) : SmartComponent(name), mIndex(index)
{
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::PaintContent(juce::Graphics& g)
{
    if (mHorizontalAmount == 0.0f && mVerticalAmount == 0.0f)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = static_cast<float>(mDiameter);
    const float a = mHighlighted ? 0.5f : 0.3f;
    const juce::Colour inner = mColour.withAlpha(static_cast<uint8_t>(std::lround(a * 255.0f)));
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    auto gradient = [&](juce::Point<float> to) {
        return juce::ColourGradient(inner, centre, inner.withAlpha(static_cast<uint8_t>(0)), to, true);
    };
    constexpr float quarter = juce::MathConstants<float>::pi / 4.0f;
    const float v = mVerticalAmount * h;
    if (d < v)
    {
        juce::Path cone;
        cone.startNewSubPath(w / 2.0f, (h - v) / 2.0f);
        cone.addCentredArc(centre.x, centre.y, d / 2.0f, d / 2.0f, 0.0f, -quarter, quarter, false);
        cone.closeSubPath();
        g.setGradientFill(gradient({w / 2.0f, (h - v) / 2.0f}));
        g.fillPath(cone);
        cone.applyTransform(juce::AffineTransform::verticalFlip(h));
        g.fillPath(cone);
    }
    const float hs = mHorizontalAmount * w;
    if (d < hs)
    {
        juce::Path cone;
        cone.startNewSubPath((w - hs) / 2.0f, h / 2.0f);
        cone.addCentredArc(centre.x, centre.y, d / 2.0f, d / 2.0f, 0.0f, -3.0f * quarter, -quarter, false);
        cone.closeSubPath();
        g.setGradientFill(gradient({(w - hs) / 2.0f, h / 2.0f}));
        g.fillPath(cone);
        cone.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::pi, centre.x, centre.y));
        g.fillPath(cone);
    }
}

} // namespace Korvane::JuceKorvaneLib
