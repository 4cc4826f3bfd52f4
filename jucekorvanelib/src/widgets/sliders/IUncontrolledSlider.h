#pragma once
// The base of the sliders bound to no parameter (a MIDI assignment's bounds, a voice's dispersion).

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib
{

/// A bar dragged up and down (0.01 per pixel, whatever its orientation) over a value its subclass
/// holds: 0..1, or -1..1 when bipolar. Drawn as a bar from the bottom (vertical) or the left
/// (horizontal), or from the middle when bipolar. Message thread only.
class IUncontrolledSlider : public DeclarativeUI::SmartComponent
{
public:
    static constexpr float kValuePerPixel = 0.01f;

    explicit IUncontrolledSlider(const std::string& name) : SmartComponent(name) {}

    virtual float GetValue() const = 0;
    virtual void SetValue(float value) = 0;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    /// The value's bar in the component for a value.
    juce::Rectangle<float> BarBounds(float value) const;

    bool mBipolar = false;
    /// 0: a horizontal bar; anything else a vertical one.
    int32_t mOrientation = 1;
    juce::Colour mFillColour {0xffffffff};
    bool mDragging = false;
    float mDragValue = 0.0f;
    int32_t mLastPointerY = 0;

protected:
    void PaintContent(juce::Graphics& g) override;
};

} // namespace Korvane::JuceKorvaneLib
