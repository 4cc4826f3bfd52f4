#include "widgets/sliders/IUncontrolledSlider.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& e)
{
    mDragging = true;
    mDragValue = GetValue();
    mLastPointerY = e.getScreenPosition().y;
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!mDragging)
        return;
    const int y = e.getScreenPosition().y;
    const int d = y - mLastPointerY;
    mLastPointerY = y;
    float v = mDragValue - kValuePerPixel * static_cast<float>(d);
    const float lowest = mBipolar ? -1.0f : 0.0f;
    v = v < lowest ? lowest : std::min(v, 1.0f);
    SetValue(v);
    mDragValue = v;
    repaint();
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    mDragValue = GetValue();
}

juce::Rectangle<float> IUncontrolledSlider::BarBounds(float v) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float a = std::fabs(v);
    if (mOrientation != 0)
    {
        if (!mBipolar)
            return {0.0f, h - a * h, w, a * h};
        const float half = a * h / 2.0f;
        return v > 0.0f ? juce::Rectangle<float>(0.0f, h / 2.0f - half, w, half) : juce::Rectangle<float>(0.0f, h / 2.0f, w, half);
    }
    if (!mBipolar)
        return {0.0f, 0.0f, a * w, h};
    const float half = a * w / 2.0f;
    return v > 0.0f ? juce::Rectangle<float>(w / 2.0f, 0.0f, half, h) : juce::Rectangle<float>(w / 2.0f - half, 0.0f, half, h);
}

void IUncontrolledSlider::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    g.setColour(mFillColour);
    g.fillRect(BarBounds(GetValue()));
    // The border and the text stay over the bar.
    if (mBorder)
        DrawBorder(g, mBorderColour, std::max(GetAbsoluteThickness(), 0.1f), {});
    DrawText(g, mEllipsize);
}

} // namespace Korvane::JuceKorvaneLib
