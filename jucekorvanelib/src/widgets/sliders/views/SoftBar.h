#pragma once
// The vector-drawn linear view: a bar whose filled part shows the value.

#include "graphics/Gradient.h"
#include "graphics/ShadowEffect.h"
#include "widgets/sliders/ISlider.h"

namespace Korvane::JuceKorvaneLib
{

/// The "softbar" view. The inner bar is centred in the component; its size is a ratio of the
/// component's (pixel sizes and margins are turned into ratios once the children loaded). The
/// fill grows rightwards (horizontal) or upwards (vertical), from the centre when bipolar.
class SoftBar : public ISlider
{
public:
    enum ShadowPosition : int
    {
        kBarShadowAll = 0,
        kBarShadowForeground = 1,
        kBarShadowBackground = 2
    };
    SoftBar(const std::string& title, const ISliderAttribute& settings,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);

    std::string GetViewMapName() const override { return "softbar"; }
    /// Throws CException "Can't have both inner-width and margin-width for slider <name>" (and
    /// the same for the heights) and for an unknown shadow position.
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    static ShadowPosition ParseShadowPosition(const std::string& text, const std::string& context);
    void UpdateAfterChildrenLoading() override;
    bool IsBipolar() const override { return mBipolar; }
    juce::Rectangle<float> GetThumbBounds(float value, float length) const override;
    void PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float position, float length) override;
    void PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t, float position) override;
    /// The outline of the range low..high, inside the inner bar.
    void PaintRange(juce::Graphics& g, uint32_t a, uint32_t b, bool, bool, float low, float high) override;
    /// The range filled with a colour fading between its two alphas, then the value marker.
    void PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t id) override;
    /// Repaints only the marker areas of two values.
    void PaintOverlayA(float first, float second) override;
    /// The marker rectangle at a value ("marker-size" long along the bar).
    juce::Rectangle<float> MarkerBounds(float value) const;
    /// The rectangle of a span segment from `position` over the signed `length` (kept apart from
    /// the position by the span gap), `thickness` of the bar across.
    juce::Rectangle<float> SpanSegmentBounds(float position, float length, float thickness) const;
    /// The pointer is over another parameter's part that a feature reported.
    bool IsHovered() const override { return mHoverState == 2; }
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    /// The inner bar in component pixels.
    juce::Rectangle<float> InnerBounds() const;
    /// The value fill of a visual value (from the centre when bipolar, beyond the value with
    /// "reverse-bar-drawing").
    juce::Rectangle<float> FillBounds(float value) const;
    int GetHoverState() const { return mHoverState; }
    /// The default fill when "fg-gradient" is on without colours: the fill colour fading out
    /// towards the start of the bar.
    juce::ColourGradient DefaultFade(juce::Rectangle<float> inner, juce::Colour fill) const;

    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    float mSpanGap = 0.0f;
    float mMarkerSize = 1.0f;
    float mMainParamHandleSize = 0.0f;
    bool mBipolar = false;
    bool mBipolarEqualThickness = false;
    bool mFullPosition = true;
    juce::Colour mBarHoverColour {kUnsetColour};
    juce::Colour mCenterColour {kUnsetColour};
    bool mInnerCenter = false;
    juce::Colour mBorderHoverColour {kUnsetColour};
    int mHoverBehaviour = 0;
    bool mReverseBarDrawing = false;
    Gradient mFillGradient;
    ShadowEffect mInnerShadow;
    ShadowEffect mDropShadow;
    ShadowPosition mInnerShadowPosition = kBarShadowAll;
    ShadowPosition mDropShadowPosition = kBarShadowAll;

protected:
    void PaintView(juce::Graphics& g) override;
    bool ViewHandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    const AttributesMap& GetViewAttributesMap() const override;
    bool RegisterSlotImpl(const std::string& name) override;
    /// Fills the area with the current fill and casts the shadows its position allows.
    void DrawShapeWithShadows(juce::Graphics& g, const juce::Rectangle<float>& area, bool foreground);
    /// The rounded corner size and the border thickness as the drawable gives them.
    float CornerSize() const { return GetAbsoluteRadius(); }
    float BorderThicknessOrOne() const;

    bool IsBarHovered() const;

private:
    int mHoverState = 0;
    const DeclarativeUI::SShared* mShared = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
