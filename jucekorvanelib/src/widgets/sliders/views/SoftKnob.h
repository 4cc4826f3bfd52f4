#pragma once
// The vector-drawn rotary view: a ring whose arc shows the value, an optional centre disc with a
// value mark and a text, a background ring, marks, hover looks and ring shadows.

#include "graphics/Gradient.h"
#include "graphics/ShadowEffect.h"
#include "widgets/sliders/ISlider.h"

namespace Korvane::JuceKorvaneLib
{

/// The "softknob" view. Angles are radians clockwise from twelve o'clock; a sweep position p in
/// 0..1 lies at Angle(p) = (angle + left angle) × p − left angle. Sizes given as fractions refer to
/// the half size S = min(W/2, H/2) (radius) and to the radius unit U = S × radius (thicknesses,
/// centre size). The centre and the ring are separate hover zones when a feature claims the ring
/// for another parameter.
class SoftKnob : public ISlider
{
public:
    enum RingShadowPosition : int
    {
        kShadowAll = 0,
        kShadowForeground = 1,
        kShadowBackground = 2
    };
    enum CenterShadowPosition : int
    {
        kUnderEverything = 0,
        kOverOutlines = 1,
        kOverOutlinesRing = 2
    };
    enum HoverZone : int
    {
        kZoneCenter = 0,
        kZoneRing = 1,
        kZoneWhole = 2
    };

    SoftKnob(const std::string& title, const ISliderAttribute& settings,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);

    std::string GetViewMapName() const override { return "softknob"; }
    /// Reads the view's attributes; throws CException for contradictory or out-of-range ones.
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    static RingShadowPosition ParseRingShadowPosition(const std::string& text, const std::string& context);
    static CenterShadowPosition ParseCenterShadowPosition(const std::string& text, const std::string& context);

    bool IsBipolar() const override { return mBipolar; }
    juce::Rectangle<float> GetThumbBounds(float value, float size) const override;
    void PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float position, float length) override;
    /// The thin guide on the ring's centre line between two sweep positions (the show-span-outline
    /// look): one pixel wide, or drawn with the look's glow when `glow` is above 0.
    void PaintSpanOutline(juce::Graphics& g, juce::Colour colour, float glow, float from, float to);
    void PaintRange(juce::Graphics& g, uint32_t a, uint32_t b, bool endMarks, bool halo, float from, float to) override;
    void PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t, float position) override;
    /// A value marker, then a trail fading from the range's low to its high end.
    void PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t id) override;
    /// Repaints only the marker areas of two positions.
    void PaintOverlayA(float first, float second) override;
    /// Repaints only the ring areas the two spans (low..high) cover.
    void PaintOverlayB(const RangeRecord& first, const RangeRecord& second) override;
    /// The area a value marker at the position covers, grown by the ring band, in whole pixels
    /// within the knob (empty when outside).
    juce::Rectangle<int> MarkerRepaintArea(float position) const;
    /// The value marker's arc on the ring's centre line ("value-marker-width" long).
    juce::Path MarkerPath(float position) const;
    /// The area the ring's centre line over a span covers, grown by half the ring band.
    juce::Rectangle<float> SpanRepaintArea(float from, float to) const;
    bool IsValueShown() const override;
    /// Enabled and the pointer over the ring zone.
    bool IsHovered() const override { return IsEnabledWithAncestors() && mHoverZone == kZoneRing; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // Geometry.
    float SweepAngle(float position) const { return (mAngle + mLeftAngle) * position - mLeftAngle; }
    float HalfSize() const { return static_cast<float>(std::min(getWidth() / 2, getHeight() / 2)); }
    /// normal + (hover − normal) × hover amount with the hover animation, else the pair's member
    /// for the current hover state.
    float HoverAware(float normal, float hover) const;
    bool IsHoverLook() const;
    float RadiusUnit() const { return HalfSize() * HoverAware(mRadius, mHoverRadius); }
    float RingThickness() const { return HoverAware(mRingThickness, mHoverRingThickness); }
    float CenterRadius() const { return RadiusUnit() * HoverAware(mCenterSize, mHoverCenterSize); }
    /// The clamped visual value of the painted parameter.
    float ValuePosition();
    bool HasCenter() const { return mHasCenter; }
    int GetHoverZone() const { return mHoverZone; }
    /// The number of dots a discrete ring draws up to `end` (a sweep position); at least one
    /// dot, never more than the sweep has pixels.
    int DiscreteDotCount(float radius);

    /// The ring primitive: an arc of the sweep from `start` over the signed `length` at radius
    /// factor f with thickness t (fractions of the radius unit), filled or outlined.
    struct Ring
    {
        juce::Colour colour;
        bool fill = true;
        bool clamp = true;
        float start = 0.0f;
        float length = 0.0f;
        float f = 1.0f;
        float t = 0.4f;
        float strokeWidth = 1.0f;
        float glow = 0.0f;
        /// Filled with this gradient (laid along the arc when `fit`) instead of the colour.
        const Gradient* gradient = nullptr;
        bool fit = false;
    };
    /// The 3D outline's gradient: the outline colour with two transparent bands over the sweep.
    Gradient MakeOutline3DGradient() const;
    virtual void PaintRing(juce::Graphics& g, const Ring& ring);

    /// One of the three outlines around the centre disc: a plain colour, or a two-colour
    /// gradient across the disc (derived from the centre colour by the contrast when not given).
    struct OutlineGroup
    {
        float width = 0.0f;
        float contrast = 0.1f;
        bool gradient = false;
        float gradientAngle = 0.0f;
        bool gradientFollowsValue = false;
        float gradientSize = 1.0f;
        juce::Colour gradientStart {kUnsetColour};
        juce::Colour gradientEnd {kUnsetColour};
        juce::Colour colour {kUnsetColour};
        juce::Colour hoverColour {kUnsetColour};
    };

    // Fields (attribute names in the comments of the reader).
    float mAngle = 2.6703539f;
    float mLeftAngle = 2.6703539f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    bool mRingRoundedCorners = false;
    float mRingOutlineThickness = 0.0f;
    juce::Colour mRingOutlineColour {0xFF808080u};
    bool mRingOutline3D = false;
    bool mRingDiscrete = false;
    int mRingDiscreteCount = 0;
    float mRingDiscreteDotSize = 10.0f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    bool mBipolar = false;
    bool mReverseRingDrawing = false;
    bool mHoverColourOnRing = true;
    bool mHasCenter = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    float mValueMarkerWidth = 0.03f;
    bool mValueMarkerRounded = false;
    float mBackgroundSpanMin = 0.0f;
    float mBackgroundSpanMax = 1.0f;
    float mShadowOffsetX = 4.0f;
    float mShadowOffsetY = 4.0f;
    float mCenterShadowSize = 0.0f;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    CenterShadowPosition mCenterShadowPosition = kUnderEverything;
    CenterShadowPosition mCenterPosition = kOverOutlinesRing;
    juce::Colour mRingHoverColour {kUnsetColour};
    OutlineGroup mCenterOutline;
    OutlineGroup mCenterOuterOutline;
    OutlineGroup mCenterExtraOutline;
    Gradient mRingGradient;
    bool mRingGradientFit = true;
    bool mCenterGradientOn = false;
    Gradient mCenterGradient;
    float mHitTestRadius = 0.0f;
    bool mFeaturesInterceptCenter = false;
    int mHoverZone = kZoneWhole;
    float mCenterSize = 0.0f;
    float mHoverCenterSize = 0.0f;
    juce::Colour mCenterColour {kUnsetColour};
    juce::Colour mCenterHoverColour {kUnsetColour};
    juce::Colour mCenterValueColour {kUnsetColour};
    juce::Colour mCenterValueMinColour {kUnsetColour};
    juce::Colour mCenterValueMaxColour {kUnsetColour};
    juce::Colour mMaxAngleColour {kUnsetColour};
    float mBipolarSideOpacity = 1.0f;
    juce::Colour mShadowColour {0x90000000u};
    juce::Colour mShadowHoverColour {0x90000000u};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mCenterTextDisplay = false;
    bool mCenterTextShowsValue = false;
    bool mCenterTextShowsUnit = false;
    bool mCenterTextUsesMapping = true;
    bool mCenterTextAutoRotate = false;
    std::string mCenterText;
    juce::Colour mCenterTextColour {0xFFFFFFFFu};
    float mCenterTextSize = 20.0f;
    bool mRoundedCenterValue = false;
    bool mCenterNoise = false;
    float mCenterNoiseAlpha = 1.0f;
    bool mCenterValueAsIcon = false;
    juce::Font mIconFont;
    std::string mCenterValueIconText;
    juce::Colour mCenterValueIconColour {kUnsetColour};
    float mCenterValueIconSize = 20.0f;
    float mCenterValueIconPosition = 1.0f;
    juce::Font mCenterTextFont;
    ShadowEffect mCenterValueDropShadow;
    juce::Colour mBorderHoverColour {kUnsetColour};
    ShadowEffect mRingInnerShadow;
    ShadowEffect mRingDropShadow;
    RingShadowPosition mRingInnerShadowPosition = kShadowAll;
    RingShadowPosition mRingDropShadowPosition = kShadowAll;

protected:
    void PaintView(juce::Graphics& g) override;
    bool ViewHitTest(int x, int y) override;
    bool ViewHandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    const AttributesMap& GetViewAttributesMap() const override;
    bool RegisterSlotImpl(const std::string& name) override;

    virtual void PaintBackgroundImage(juce::Graphics& g);
    virtual void PaintCenter(juce::Graphics& g, bool centreHoverLook, bool enabled);
    virtual void PaintCenterText(juce::Graphics& g);
    virtual void PaintCenterShadow(juce::Graphics& g, bool hovered, juce::Colour centre);
    virtual void PaintBackgroundRing(juce::Graphics& g);
    virtual void PaintCenterValue(juce::Graphics& g, juce::Colour overlay);
    virtual void PaintCenterOuterOutlines(juce::Graphics& g, bool hovered, juce::Colour centre);
    void PaintCenterOutline(juce::Graphics& g, const OutlineGroup& outline, float width, juce::Colour base, bool hovered);
    /// The sector between two angles from the inner proportion of the radius to the radius.
    virtual void AddRingSegment(juce::Path& path, float x, float y, float w, float h, float a0, float a1,
                                float innerProportion);
    /// Reads one outline group; `hoverFallsBack` makes an absent hover colour the plain one.
    static OutlineGroup ReadOutlineGroup(const class SliderReader& r, const std::string& prefix, bool gradient,
                                         bool hoverFallsBack, juce::Colour startDefault);
    /// The value arc (unless the display state hides it).
    virtual void PaintValueArc(juce::Graphics& g);
    void ApplyShadow(juce::Graphics& g, const ShadowEffect& effect, const juce::Path& path, bool roundEnds, float width);
    /// Colour B laid over A (B alone when A is transparent), under the disable colour when disabled.
    juce::Colour SpanColour(uint32_t a, uint32_t b) const;
    juce::Path CenterDisc() const;
    juce::Point<float> PointAt(float radius, float angle) const;
    static bool Visible(juce::Colour c) { return c.getAlpha() != 0; }
    void DeriveHasCenter();
};

} // namespace Korvane::JuceKorvaneLib
