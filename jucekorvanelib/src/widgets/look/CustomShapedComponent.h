#pragma once
// A component whose surface is an outline given point by point in the layout file.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Layout element "custom-shaped-component". A closed outline is filled with the background
/// colour, stroked with the border and clips the text, the foreground colour and the children;
/// an open outline is a stroked line with a chosen end cap. Corners are rounded by the
/// toolkit's path rounding or, with "cubic-rounded-corners", by a cubic rule made for outlines of
/// horizontal and vertical edges. The outline is kept relative to the size and follows every
/// resize. Hit testing stays rectangular. Message thread only.
class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    enum EndCap : int32_t
    {
        kButt = 0,
        kSquare = 1,
        kRounded = 2
    };

    /// Reads "closed-shape", "end-cap-style", "cubic-rounded-corners" (element, then style) and
    /// the "point" children ("x" and "y" required expressions). Throws CException.
    static std::unique_ptr<CustomShapedComponent> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared);

    CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points, bool closedShape);

    /// Builds the outline relative to the current size, then lays out.
    void UpdateAfterChildrenLoading() override;
    /// Rebuilds the outline at the current size.
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    /// A closed outline also clips the children.
    std::optional<juce::Path> GetChildrenClipPath() const override;
    SShape GetShape() const override;
    SShape GetInnerShape() const override;

    const juce::Path& GetRelativePath() const { return mRelativePath; }
    const juce::Path& GetScaledPath() const { return mScaledPath; }
    bool IsClosedShape() const { return mClosedShape; }
    bool HasCubicRoundedCorners() const { return mCubicRoundedCorners; }
    int32_t GetEndCapStyle() const { return mEndCapStyle; }
    void SetCubicRoundedCorners(bool value) { mCubicRoundedCorners = value; }
    void SetEndCapStyle(int32_t style) { mEndCapStyle = style; }

    /// Corner radius in pixels: the drawable's corner size made absolute.
    float GetCornerRadius() const;
    /// Border thickness in pixels (0 without border flag).
    float GetBorderPixelThickness() const;

private:
    juce::PathStrokeType BorderStroke(float width) const;

    std::vector<juce::Point<float>> mPoints;
    juce::Path mRelativePath;
    juce::Path mScaledPath;
    bool mClosedShape;
    bool mCubicRoundedCorners = false;
    int32_t mEndCapStyle = kButt;
};

} // namespace Korvane::JuceKorvaneLib
