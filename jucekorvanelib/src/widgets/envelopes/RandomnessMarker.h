#pragma once
// The passive decoration of a point that shows how far a randomisation may move it: soft cones
// that fade out above and below, and left and right of, the point.

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Its owner writes the fields directly, centres it on the point and repaints it; it takes no
/// mouse input. Message thread only.
class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    RandomnessMarker(const std::string& name, int index);

    void PaintContent(juce::Graphics& g) override;
    /// The marker places nothing: its layout does nothing.
    void UpdateLayout() override {}

    int mIndex;
    bool mHighlighted = false;
    juce::Colour mColour {0xFFFFFFFFu};
    /// The size of the point the cones start from, in pixels.
    int mDiameter = 0;
    /// Spreads as fractions of the marker's width and height.
    float mHorizontalAmount = 0.0f;
    float mVerticalAmount = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib
