#pragma once
// Two variants of the image-strip slider: one control over two parameters, and a knob with a
// hover strip and a round hit area.

#include "widgets/sliders/plain/Slider.h"

namespace Korvane::JuceKorvaneLib
{

/// The "double_knob" and "double_fader" elements: shows and drags the first parameter; a press
/// with ctrl, the right button or shift acts on the second until its release; a double click
/// resets both (one gesture each). Message thread.
class DoubleSlider : public Slider
{
public:
    /// As Slider::Create, binding every parameter of the node. Throws CException.
    static std::unique_ptr<DoubleSlider> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    using Slider::Slider;

    /// Makes parameter 0 or 1 the only one bound for reading and writing; an index the slider
    /// has no parameter for is ignored. Throws CException for "discrete-value-offset" on a
    /// continuous parameter.
    void SelectParam(int index);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    float GetDragSensitivity(const juce::MouseEvent& e) override;
};

/// The "hoverable_knob" element: frames of "image", or of "hover-image" while the pointer is
/// over it, and a circular hit area scaled by "hit-radius". Message thread.
class HoverableSlider : public Slider
{
public:
    /// As Slider::Create with the strips "image" and the required "hover-image". Throws CException.
    static std::unique_ptr<HoverableSlider> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    using Slider::Slider;

    const std::string& GetCurrentImageName() const { return mCurrentImageName; }
    float GetHitRadius() const { return mHitRadius; }
    /// Where the current frame is drawn: the normal strip centred at the hover strip's scale.
    juce::Rectangle<int> GetFrameBounds() const;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void PaintContent(juce::Graphics& g) override;

private:
    std::string mCurrentImageName {"image"};
    float mHitRadius = 1.0f;
};

} // namespace Korvane::JuceKorvaneLib
