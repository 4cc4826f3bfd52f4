#pragma once
// The two soft knob variants: with images at its centre, and with a thumb sliding on its ring.

#include "widgets/sliders/views/SoftKnob.h"

namespace Korvane::JuceKorvaneLib
{

/// The "softimageknob" view: a soft knob whose centre is an image ("center-image", and
/// "center-hover-image" for the centre hover look), with an optional "span-hover-image" while
/// the pointer is over the ring.
class SoftImageKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    std::string GetViewMapName() const override { return "softimageknob"; }
    /// Throws CException "Can't find <attribute> <name> for component <component>".
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;

    juce::Colour mBgImageColour {kUnsetColour};
    juce::Colour mSpanHoverImageColour {kUnsetColour};
    bool mHasSpanHoverImage = false;
    juce::Rectangle<int> mCenterImageBounds {0, 0, -1, -1};

protected:
    bool RegisterSlotImpl(const std::string& name) override;
    void PaintBackgroundImage(juce::Graphics& g) override;
    void PaintCenter(juce::Graphics& g, bool centreHoverLook, bool enabled) override;
};

/// The "slidingknob" view: a soft knob whose value is a thumb of "thumb-angle" radians on the
/// ring, placed by "thumb-position" ("standard", "centered", "left", "right").
class SlidingKnob : public SoftKnob
{
public:
    enum ThumbPosition : int
    {
        kThumbStandard = 0,
        kThumbCentered = 1,
        kThumbLeft = 2,
        kThumbRight = 3
    };
    using SoftKnob::SoftKnob;
    std::string GetViewMapName() const override { return "slidingknob"; }
    /// Throws CException "<name>: SlidingKnob can't be bipolar." and for an unknown position.
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    /// Where the thumb starts on the sweep for a value.
    float ThumbStart(float value) const;

    float mThumbAngle = 0.15707964f;
    ThumbPosition mThumbPosition = kThumbStandard;

protected:
    void PaintView(juce::Graphics& g) override;
};

/// The "curveslopeslider" view: a quadratic curve across the component bent by the value
/// ("rising" from bottom-left to top-right; a rising curve is always drawn reversed).
class CurveSlopeSlider : public ISlider
{
public:
    using ISlider::ISlider;
    std::string GetViewMapName() const override { return "slider"; }
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    /// The curve's start, control and end points for a parameter value at zoom 1.
    std::array<juce::Point<float>, 3> CurvePoints(float value) const;

    bool mRising = true;
    float mMargin = 6.0f;
    float mCurveSize = 4.0f;

protected:
    void PaintView(juce::Graphics& g) override;
};

} // namespace Korvane::JuceKorvaneLib
