#include "widgets/sliders/views/SoftKnob.h"

#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/AttributesMap.h"
#include "graphics/ADrawable.h"
#include "graphics/AngularGradient.h"
#include "graphics/SoftwareShadow.h"
#include "widgets/sliders/SliderReader.h"

#include <CException.h>
#include <CLog.h>

#include <cmath>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kSizeSum = 0.94f;
constexpr float kDefaultRingThickness = 0.4f;
constexpr float kSpanGap = 0.0125f;
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
/// The maker's icon font and its default value glyph.
constexpr const char* kKnobIconFont = "Korvane.ttf";
constexpr const char* kKnobValueIconGlyph = "\xEE\xA4\x93";

/// An alpha scaled by a factor, rounded half to even and kept within 0..255.
juce::uint8 KnobScaledAlpha(juce::uint8 alpha, float factor)
{
    return static_cast<juce::uint8>(std::clamp(static_cast<int>(std::nearbyint(alpha * factor)), 0, 255));
}

/// A toolkit gradient whose stops are mirrored (p -> 1 - p) when asked and then compressed into
/// the first `fraction` of the turn, closed by a stop at 1 in the last colour.
juce::ColourGradient KnobFittedAngular(const juce::ColourGradient& source, bool mirrored, float fraction)
{
    juce::ColourGradient result;
    result.point1 = source.point1;
    result.point2 = source.point2;
    const int n = source.getNumColours();
    if (n == 0)
        return source;
    for (int i = 0; i < n; ++i)
    {
        const int k = mirrored ? n - 1 - i : i;
        const double position = mirrored ? 1.0 - source.getColourPosition(k) : source.getColourPosition(k);
        result.addColour(juce::jlimit(0.0, 1.0, position * fraction), source.getColour(k));
    }
    result.addColour(1.0, source.getColour(mirrored ? 0 : n - 1));
    return result;
}

/// The sizing rule of one (centre size, ring thickness) pair: the two fill 0.94 of the radius
/// unit when one of them is not given.
void ApplyKnobSizingRule(float& centre, float& ring)
{
    if (centre == 0.0f && ring == 0.0f)
    {
        ring = kDefaultRingThickness;
        centre = kSizeSum - kDefaultRingThickness;
    }
    else if (centre == 0.0f)
        centre = kSizeSum - ring;
    else if (ring == 0.0f)
        ring = kSizeSum - centre;
}

const char* CenterShadowPositionName(SoftKnob::CenterShadowPosition p)
{
    return p == SoftKnob::kUnderEverything ? "under-everything" : p == SoftKnob::kOverOutlines ? "over-outlines" : "over-outlines-ring";
}

const char* RingShadowPositionName(SoftKnob::RingShadowPosition p)
{
    return p == SoftKnob::kShadowAll ? "all" : p == SoftKnob::kShadowForeground ? "foreground" : "background";
}

/// The ten run-time entries of one centre outline group, in the reader's order.
void AddOutlineGroupEntries(AttributesMap& m, const std::string& prefix, SoftKnob::OutlineGroup SoftKnob::*group,
                            bool gradientDefault)
{
    using K = SoftKnob;
    using C = juce::Colour;
    using G = SoftKnob::OutlineGroup;
    const auto floatEntry = [&](const std::string& name, float G::*field, double initial) {
        m.Def<K>(name, [group, field](const K& k) { return (k.*group).*field; },
                 [group, field](K& k, float v) { (k.*group).*field = v; }, initial);
    };
    const auto colourEntry = [&](const std::string& name, C G::*field) {
        m.Def<K>(name, [group, field](const K& k) { return (k.*group).*field; },
                 [group, field](K& k, C c) { (k.*group).*field = c; }, C(SoftKnob::kUnsetColour));
    };
    const auto boolEntry = [&](const std::string& name, bool G::*field, bool initial) {
        m.Def<K>(name, [group, field](const K& k) { return (k.*group).*field; },
                 [group, field](K& k, bool v) { (k.*group).*field = v; }, initial);
    };
    floatEntry(prefix, &G::width, 0.0);
    floatEntry(prefix + "-contrast", &G::contrast, 0.1);
    boolEntry(prefix + "-gradient", &G::gradient, gradientDefault);
    boolEntry(prefix + "-gradient-follow-value", &G::gradientFollowsValue, false);
    floatEntry(prefix + "-gradient-size", &G::gradientSize, 1.0);
    floatEntry(prefix + "-gradient-angle", &G::gradientAngle, 0.0);
    colourEntry(prefix + "-gradient-start-color", &G::gradientStart);
    colourEntry(prefix + "-gradient-end-color", &G::gradientEnd);
    colourEntry(prefix + "-color", &G::colour);
    colourEntry(prefix + "-hover-color", &G::hoverColour);
}

BaseLookAndFeel* KnobLook(const juce::Component& c) { return dynamic_cast<BaseLookAndFeel*>(&c.getLookAndFeel()); }
} // namespace

SoftKnob::SoftKnob(const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : ISlider(title, settings, generator, paramIds)
{
    mRingInnerShadow.enabled = false;
    mRingInnerShadow.inner = true;
    mRingDropShadow.enabled = false;
    mCenterValueDropShadow.enabled = false;
    mCenterValueIconText = kKnobValueIconGlyph;
}

SoftKnob::RingShadowPosition SoftKnob::ParseRingShadowPosition(const std::string& text, const std::string& context)
{
    return static_cast<RingShadowPosition>(
        SliderReader::Choice(text, {"all", "foreground", "background"}, context + ": unknown ring shadow position : '"));
}

SoftKnob::CenterShadowPosition SoftKnob::ParseCenterShadowPosition(const std::string& text, const std::string& context)
{
    return static_cast<CenterShadowPosition>(SliderReader::Choice(
        text, {"under-everything", "over-outlines", "over-outlines-ring"}, context + ": unknown center-shadow-position : '"));
}

void SoftKnob::DeriveHasCenter()
{
    const juce::Colour unset(kUnsetColour);
    mHasCenter = !(mCenterColour == unset && mCenterHoverColour == unset && mCenterValueColour == unset);
}

void SoftKnob::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    const std::string& element = r.Element();
    mAngle = r.Float("angle", mAngle);
    mLeftAngle = r.Float("left-angle", mAngle);
    mRadius = r.Float("radius", mRadius);
    mHoverRadius = r.Float("hover-radius", mRadius);
    mRingThickness = r.Float("ring-thickness", mRingThickness);
    mRingGradient.ReadFromNode(&node, r.Style(), shared, GetComponentName(), "ring-");
    mRingGradientFit = r.Bool("ring-gradient-fit", mRingGradientFit);
    mRingRoundedCorners = r.Bool("ring-rounded-corners", mRingRoundedCorners);
    mRingDiscrete = r.Bool("ring-discrete", mRingDiscrete);
    mRingDiscreteCount = r.Int("ring-discrete-nb-values", mRingDiscreteCount);
    mRingDiscreteDotSize = r.Float("ring-discrete-values-radius", mRingDiscreteDotSize);
    mRingOutlineThickness = r.Float("ring-outline-thickness", mRingOutlineThickness);
    mRingOutline3D = r.Bool("ring-outline-3D", mRingOutline3D);
    mRingOutlineColour = r.Colour("ring-outline-color", mRingOutlineColour);
    mRingHoverColour = r.Colour("ring-hover-color", mRingHoverColour);
    mHoverRingThickness = r.Float("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = r.Float("inner-ring-thickness", mInnerRingThickness);
    mBipolar = r.Bool("bipolar", mBipolar);
    mReverseRingDrawing = r.Bool("reverse-ring-drawing", mReverseRingDrawing);
    if (mBipolar && mReverseRingDrawing)
        KORVANE_THROW(element + ": bipolar and reverse-ring-drawing can't be used at the same time.");
    mShowSpanOutline = r.Bool("show-span-outline", mShowSpanOutline);
    mSpanGlow = r.Float("span-glow", mSpanGlow);
    mSpanHoverGlow = r.Float("span-hover-glow", mSpanGlow);
    mValueMarkerWidth = r.Float("value-marker-width", mValueMarkerWidth);
    mValueMarkerRounded = r.Bool("value-marker-rounded", mValueMarkerRounded);
    mBackgroundSpanMin = r.Float("background-value-span-min", mBackgroundSpanMin);
    if (!(mBackgroundSpanMin >= 0.0f && mBackgroundSpanMin < 1.0f))
        KORVANE_THROW(element + ": value of background-value-span-min should be in [0;1[");
    mBackgroundSpanMax = r.Float("background-value-span-max", mBackgroundSpanMax);
    if (!(mBackgroundSpanMax > 0.0f && mBackgroundSpanMax <= 1.0f))
        KORVANE_THROW(element + ": value of background-value-span-max should be in ]0;1]");
    if (!(mBackgroundSpanMax > mBackgroundSpanMin))
        KORVANE_THROW(element + ": value of background-value-span-min should be strictly less than value of background-value-span-max");
    if (mRingOutline3D && (mBackgroundSpanMin != 0.0f || mBackgroundSpanMax != 1.0f))
        KORVANE_THROW(element + ": background-value-span-min and background-value-span-max must cover the whole sweep"
                                " with ring-outline-3D");
    mCenterColour = r.Colour("center-color", mCenterColour);
    mCenterGradientOn = r.Bool("center-gradient", mCenterGradientOn);
    mCenterGradient.ReadFromNode(&node, r.Style(), shared, GetComponentName(), "center-");
    mCenterHoverColour = r.Colour("center-hover-color", mCenterColour);
    if (mCenterHoverColour == juce::Colour(kUnsetColour))
        mCenterHoverColour = mCenterColour;
    mCenterValueColour = r.Colour("center-value-color", mCenterValueColour);
    mCenterValueMinColour = r.Colour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = r.Colour("center-value-max-color", mCenterValueColour);
    mCenterValueThickness = r.Float("center-value-thickness", mCenterValueThickness);
    mCenterValueWidth = r.Float("center-value-width", mCenterValueWidth);
    mCenterValueStart = r.Float("center-value-start", mCenterValueStart);
    mCenterTextDisplay = r.Bool("center-text-display", mCenterTextDisplay);
    mCenterTextShowsValue = r.Bool("center-text-display-value", mCenterTextShowsValue);
    mCenterTextShowsUnit = r.Bool("center-text-value-unit-display", mCenterTextShowsUnit);
    mCenterTextUsesMapping = r.Bool("center-text-value-display-mapping", mCenterTextUsesMapping);
    mCenterTextAutoRotate = r.Bool("center-text-auto-rotate", mCenterTextAutoRotate);
    mCenterTextSize = r.Float("center-text-size", mCenterTextSize);
    mCenterTextColour = r.Colour("center-text-color", mCenterTextColour);
    mCenterText = r.Text("center-text", mCenterText);
    mCenterTextFont = r.FontNamed("center-text-font", kKnobIconFont);
    mIconFont = SliderReader::LoadFontOrDefault(kKnobIconFont);
    mCenterValueAsIcon = r.Bool("center-value-display-as-icon", mCenterValueAsIcon);
    mCenterValueIconColour = r.Colour("center-value-icon-color", mCenterValueIconColour);
    mCenterValueIconText = r.Text("center-value-icon-text", mCenterValueIconText);
    mCenterValueIconSize = r.Float("center-value-icon-size", mCenterValueIconSize);
    mCenterValueIconPosition = r.Float("center-value-icon-position", mCenterValueIconPosition);
    mHitTestRadius = r.Float("hittest-radius", mHitTestRadius);
    mRoundedCenterValue = r.Bool("rounded-center-value", mRoundedCenterValue);
    mCenterSize = r.Float("center-size", mCenterSize);
    mHoverCenterSize = r.Float("hover-center-size", mCenterSize);
    DeriveHasCenter();
    ApplyKnobSizingRule(mCenterSize, mRingThickness);
    ApplyKnobSizingRule(mHoverCenterSize, mHoverRingThickness);
    mCenterOutline = ReadOutlineGroup(r, "center-outline", true, true, juce::Colour(kUnsetColour));
    mCenterOuterOutline = ReadOutlineGroup(r, "center-outer-outline", false, false, juce::Colour(kUnsetColour));
    mCenterExtraOutline = ReadOutlineGroup(r, "center-extra-outline", false, false, mCenterOuterOutline.gradientStart);
    mCenterShadow = r.Bool("center-shadow", mCenterShadow);
    mCenterHoverShadow = r.Bool("center-hover-shadow", mCenterShadow);
    mCenterShadowPosition = ParseCenterShadowPosition(r.Text("center-shadow-position", "under-everything"), element);
    mCenterPosition = ParseCenterShadowPosition(r.Text("center-position", "over-outlines-ring"), element);
    mShadowColour = r.Colour("shadow-color", mShadowColour);
    mShadowOffsetX = r.Float("shadow-offset-x-factor", mShadowOffsetX);
    mShadowOffsetY = r.Float("shadow-offset-y-factor", mShadowOffsetY);
    mCenterShadowSize = r.Float("center-shadow-size", mCenterShadowSize);
    mShadowHoverColour = r.Colour("shadow-hover-color", mShadowColour);
    mBorderHoverColour = r.Colour("border-hover-color", mBorderHoverColour);
    mHoverColourOnRing = r.Bool("hover-color-on-ring", mHoverColourOnRing);
    mMaxAngleColour = r.Colour("max-angle-color", mMaxAngleColour);
    mBipolarSideOpacity = r.Float("bipolar-side-opacity", mBipolarSideOpacity);
    mCenterNoise = r.Bool("center-noise", mCenterNoise);
    if (mCenterNoise)
    {
        const std::string texture = r.RequiredText("center-noise-texture");
        if (!SetImage("center-noise-texture", texture, true))
            KLOG("gui", kLogError, element, ": noise texture not found: ", texture);
        mCenterNoiseAlpha = r.Float("center-noise-alpha", 1.0f);
    }
    mFeaturesInterceptCenter = r.Bool("features-intercept-center", mFeaturesInterceptCenter);
    mRingInnerShadowPosition = ParseRingShadowPosition(r.Text("ring-inner-shadow-position", "all"), element);
    mRingDropShadowPosition = ParseRingShadowPosition(r.Text("ring-drop-shadow-position", "all"), element);
    mRingInnerShadow.ReadFromXml(&node, r.Style(), shared, "ring-inner-");
    mRingInnerShadow.inner = true;
    mRingDropShadow.ReadFromXml(&node, r.Style(), shared, "ring-drop-");
    mRingDropShadow.inner = false;
    mCenterValueDropShadow.ReadFromXml(&node, r.Style(), shared, "center-value-drop-");
    mCenterValueDropShadow.inner = false;
}

SoftKnob::OutlineGroup SoftKnob::ReadOutlineGroup(const SliderReader& r, const std::string& prefix, bool gradient,
                                                  bool hoverFallsBack, juce::Colour startDefault)
{
    const auto name = [&prefix](const char* suffix) { return prefix + suffix; };
    OutlineGroup o;
    o.width = r.Float(prefix.c_str(), 0.0f);
    o.colour = r.Colour(name("-color").c_str(), o.colour);
    o.hoverColour = r.Colour(name("-hover-color").c_str(), hoverFallsBack ? o.colour : o.hoverColour);
    o.contrast = r.Float(name("-contrast").c_str(), o.contrast);
    o.gradient = r.Bool(name("-gradient").c_str(), gradient);
    o.gradientFollowsValue = r.Bool(name("-gradient-follow-value").c_str(), false);
    o.gradientSize = r.Float(name("-gradient-size").c_str(), 1.0f);
    o.gradientAngle = r.Float(name("-gradient-angle").c_str(), 0.0f);
    o.gradientStart = r.Colour(name("-gradient-start-color").c_str(), startDefault);
    o.gradientEnd = r.Colour(name("-gradient-end-color").c_str(), o.gradientEnd);
    return o;
}

const AttributesMap& SoftKnob::GetViewAttributesMap() const
{
    static const AttributesMap map = [this] {
        using K = SoftKnob;
        using C = juce::Colour;
        AttributesMap m("softknob", ISlider::GetViewAttributesMap());
        m.DefReadWrite("angle", &K::mAngle, 2.6703539)
            .DefReadWrite("radius", &K::mRadius, 1.0)
            .DefReadWrite("ring-thickness", &K::mRingThickness, 0.4)
            .DefReadWrite("ring-rounded-corners", &K::mRingRoundedCorners, false)
            .DefReadWrite("ring-discrete", &K::mRingDiscrete, false)
            .DefReadWrite("ring-discrete-nb-values", &K::mRingDiscreteCount, 0)
            .DefReadWrite("ring-discrete-values-radius", &K::mRingDiscreteDotSize, 10.0)
            .DefReadWrite("ring-outline-thickness", &K::mRingOutlineThickness, 0.0)
            .DefReadWrite("ring-outline-3D", &K::mRingOutline3D, false)
            .DefReadWrite("ring-outline-color", &K::mRingOutlineColour, C(0xFF808080u))
            .DefReadWrite("inner-ring-thickness", &K::mInnerRingThickness, 0.133)
            .DefReadWrite("show-span-outline", &K::mShowSpanOutline, false)
            .DefReadWrite("span-glow", &K::mSpanGlow, 0.0)
            .DefReadWrite("span-hover-glow", &K::mSpanHoverGlow, 0.0)
            .DefReadWrite("value-marker-width", &K::mValueMarkerWidth, 0.03)
            .DefReadWrite("value-marker-rounded", &K::mValueMarkerRounded, false)
            .DefReadWrite("bipolar", &K::mBipolar, false)
            .DefReadWrite("center-size", &K::mCenterSize, 0.0)
            .Def<K>("center-color", [](const K& k) { return k.mCenterColour; },
                    [](K& k, C c) {
                        k.mCenterColour = c;
                        k.DeriveHasCenter();
                    },
                    C(kUnsetColour))
            .Def<K>("center-hover-color", [](const K& k) { return k.mCenterHoverColour; },
                    [](K& k, C c) {
                        k.mCenterHoverColour = c;
                        k.DeriveHasCenter();
                    },
                    C(kUnsetColour))
            .Def<K>("center-value-color", [](const K& k) { return k.mCenterValueColour; },
                    [](K& k, C c) {
                        k.mCenterValueColour = c;
                        k.DeriveHasCenter();
                    },
                    C(kUnsetColour))
            .DefReadWrite("center-value-min-color", &K::mCenterValueMinColour, C(kUnsetColour))
            .DefReadWrite("center-gradient", &K::mCenterGradientOn, false)
            .DefReadWrite("center-value-max-color", &K::mCenterValueMaxColour, C(kUnsetColour))
            .DefReadWrite("center-value-thickness", &K::mCenterValueThickness, 0.2)
            .DefReadWrite("center-value-width", &K::mCenterValueWidth, 0.6)
            .DefReadWrite("center-value-start", &K::mCenterValueStart, 0.0)
            .DefReadWrite("center-value-display-as-icon", &K::mCenterValueAsIcon, false)
            .DefReadWrite("center-value-icon-text", &K::mCenterValueIconText, std::string(kKnobValueIconGlyph))
            .DefReadWrite("center-value-icon-color", &K::mCenterValueIconColour, C(kUnsetColour))
            .DefReadWrite("center-value-icon-position", &K::mCenterValueIconPosition, 1.0)
            .DefReadWrite("center-text-display", &K::mCenterTextDisplay, false)
            .DefReadWrite("center-text-display-value", &K::mCenterTextShowsValue, false)
            .DefReadWrite("center-text-value-unit-display", &K::mCenterTextShowsUnit, false)
            .DefReadWrite("center-text-value-display-mapping", &K::mCenterTextUsesMapping, true)
            .DefReadWrite("center-text-auto-rotate", &K::mCenterTextAutoRotate, false)
            .DefReadWrite("center-text", &K::mCenterText, std::string())
            .DefReadWrite("center-text-size", &K::mCenterTextSize, 20.0)
            .DefReadWrite("center-text-color", &K::mCenterTextColour, C(0xFFFFFFFFu))
            .DefReadWrite("rounded-center-value", &K::mRoundedCenterValue, false)
            .DefReadWrite("center-shadow", &K::mCenterShadow, false)
            .DefReadWrite("center-hover-shadow", &K::mCenterHoverShadow, false)
            .Def<K>("center-shadow-position", [](const K& k) { return CenterShadowPositionName(k.mCenterShadowPosition); },
                    [](K& k, const std::string& text) { k.mCenterShadowPosition = ParseCenterShadowPosition(text, "softknob"); },
                    std::string("under-everything"))
            .Def<K>("center-position", [](const K& k) { return CenterShadowPositionName(k.mCenterPosition); },
                    [](K& k, const std::string& text) { k.mCenterPosition = ParseCenterShadowPosition(text, "softknob"); },
                    std::string("over-outlines-ring"));
        AddOutlineGroupEntries(m, "center-outline", &K::mCenterOutline, true);
        AddOutlineGroupEntries(m, "center-outer-outline", &K::mCenterOuterOutline, false);
        AddOutlineGroupEntries(m, "center-extra-outline", &K::mCenterExtraOutline, false);
        m            .DefReadWrite("border-hover-color", &K::mBorderHoverColour, C(kUnsetColour))
            .DefReadWrite("hover-color-on-ring", &K::mHoverColourOnRing, true)
            .DefReadWrite("max-angle-color", &K::mMaxAngleColour, C(kUnsetColour))
            .DefReadWrite("bipolar-side-opacity", &K::mBipolarSideOpacity, 1.0)
            .DefReadWrite("shadow-color", &K::mShadowColour, C(0x90000000u))
            .DefReadWrite("shadow-offset-x-factor", &K::mShadowOffsetX, 4.0)
            .DefReadWrite("shadow-offset-y-factor", &K::mShadowOffsetY, 4.0)
            .DefReadWrite("shadow-hover-color", &K::mShadowHoverColour, C(0x90000000u))
            .Def<K>("ring-inner-shadow-position", [](const K& k) { return RingShadowPositionName(k.mRingInnerShadowPosition); },
                    [](K& k, const std::string& text) { k.mRingInnerShadowPosition = ParseRingShadowPosition(text, "softknob"); },
                    std::string("all"))
            .Def<K>("ring-drop-shadow-position", [](const K& k) { return RingShadowPositionName(k.mRingDropShadowPosition); },
                    [](K& k, const std::string& text) { k.mRingDropShadowPosition = ParseRingShadowPosition(text, "softknob"); },
                    std::string("all"));
        return m;
    }();
    return map;
}

// ---- Geometry -------------------------------------------------------------------------------------

float SoftKnob::HoverAware(float normal, float hover) const
{
    if (mHoverAnimation)
        return normal + (hover - normal) * mHoverAmount;
    return IsHoverLook() ? hover : normal;
}

bool SoftKnob::IsHoverLook() const { return SmartComponent::IsHovered() || mDraggedSinceDown; }

float SoftKnob::ValuePosition()
{
    if (mParamIdxToPaint < 0 || mParamIdxToPaint >= static_cast<int>(mEntries.size()))
        return 0.0f;
    return std::clamp(GetVisualValue(mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId), 0.0f, 1.0f);
}

juce::Point<float> SoftKnob::PointAt(float radius, float angle) const
{
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    return {cx + radius * std::sin(angle), cy - radius * std::cos(angle)};
}

juce::Rectangle<float> SoftKnob::GetThumbBounds(float value, float size) const
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    return juce::Rectangle<float>(size, size).withCentre(PointAt(0.8f * RadiusUnit(), SweepAngle(v)));
}

int SoftKnob::DiscreteDotCount(float radius)
{
    int count = mRingDiscreteCount;
    if (count <= 0)
        count = GetParamNbDiscreteValues(GetParamIdFromIdx(mParamIdxToPaint));
    // More dots than the sweep has pixels would only cost time; fewer than one has no step.
    const int pixels = static_cast<int>(std::ceil(std::max(1.0f, radius * (mAngle + mLeftAngle))));
    return std::clamp(count, 1, std::max(2, pixels));
}

// ---- The ring primitive -------------------------------------------------------------------------------

void SoftKnob::ApplyShadow(juce::Graphics& g, const ShadowEffect& effect, const juce::Path& path, bool roundEnds,
                           float width)
{
    const auto shadow = effect.GetDropShadow(GetZoomFactor());
    if (!shadow)
        return;
    juce::Path outline;
    juce::PathStrokeType(width, juce::PathStrokeType::mitered,
                         roundEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
        .createStrokedPath(outline, path);
    DrawSoftwareShadow(*shadow, g, outline, effect.inner);
}

void SoftKnob::AddRingSegment(juce::Path& path, float x, float y, float w, float h, float a0, float a1,
                              float innerProportion)
{
    path.addPieSegment(x, y, w, h, a0, a1, innerProportion);
}

void SoftKnob::PaintRing(juce::Graphics& g, const Ring& ring)
{
    if (ring.f <= 0.0f || ring.colour.getAlpha() == 0)
        return;
    const float start = ring.start + std::min(ring.length, 0.0f);
    const float length = std::fabs(ring.length);
    const bool fullCircle = std::fabs(mAngle - kPi) < 0.001f && std::fabs(mLeftAngle - kPi) < 0.001f;
    float a0 = SweepAngle(start);
    float a1 = SweepAngle(start + length);
    if (ring.clamp && !(fullCircle && mValueWrap))
    {
        a0 = std::clamp(a0, -mLeftAngle, mAngle);
        a1 = std::clamp(a1, -mLeftAngle, mAngle);
    }
    if (!mRingDiscrete && a0 == a1)
        return;
    const float R = HalfSize() * HoverAware(mRadius, mHoverRadius) * ring.f;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;

    // The fill: the colour, or the gradient over the knob (laid along the arc when fitted). The
    // toolkit has no angular gradient, so those shapes are filled in software.
    bool angular = false;
    juce::ColourGradient gradient;
    g.setColour(ring.colour);
    if (ring.gradient != nullptr)
    {
        gradient = MakeColourGradient(*ring.gradient, getLocalBounds().toFloat(), ring.colour, false);
        angular = ring.gradient->type == kGradientAngular;
        if (ring.fit && angular)
        {
            gradient.point1 = {cx, cy};
            gradient.point2 = PointAt(R, a0);
            gradient = KnobFittedAngular(gradient, ring.length < 0.0f, std::fabs(a1 - a0) / kTwoPi);
        }
        else if (ring.fit)
        {
            auto from = PointAt(R, a0);
            auto to = PointAt(R, a1);
            if (ring.length < 0.0f)
                std::swap(from, to);
            gradient.point1 = from;
            gradient.point2 = to;
        }
        if (!angular)
            g.setGradientFill(gradient);
    }
    const auto fillShape = [&](const juce::Path& shape) {
        if (angular)
            FillPathWithAngularGradient(g, shape, gradient);
        else
            g.fillPath(shape);
    };
    const auto restoreFill = [&] {
        if (ring.gradient != nullptr && !angular)
            g.setGradientFill(gradient);
        else
            g.setColour(ring.colour);
    };

    const float scale = GetDesignScale();
    auto* look = KnobLook(*this);
    const bool colourIsForeground = ring.colour == mForegroundColour;
    const auto shadowsFor = [&](const juce::Path& arc, bool roundEnds, float width) {
        const auto allowed = [colourIsForeground](RingShadowPosition p) {
            return p == kShadowAll || (p == kShadowForeground) == colourIsForeground;
        };
        if (allowed(mRingInnerShadowPosition))
            ApplyShadow(g, mRingInnerShadow, arc, roundEnds, width);
        if (allowed(mRingDropShadowPosition))
            ApplyShadow(g, mRingDropShadow, arc, roundEnds, width);
    };

    if (mRingDiscrete)
    {
        const float end = start + length;
        if (end < 0.0f)
            return;
        const int count = DiscreteDotCount(R);
        const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
        const float diameter = mRingDiscreteDotSize * scale;
        juce::Path dots;
        for (int i = 0; i < count; ++i)
        {
            const float p = static_cast<float>(i) * step;
            if (p > end + 1.0e-6f)
                break;
            dots.addEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(PointAt(R, SweepAngle(p))));
        }
        fillShape(dots);
        return;
    }
    const float glow = ring.glow > 0.0f ? ring.glow * scale : 0.0f;
    const float centreLine = R * (1.0f - ring.t / (2.0f * ring.f));
    juce::Path arc;
    arc.addCentredArc(cx, cy, centreLine, centreLine, 0.0f, a0, a1, true);
    if (mRingRoundedCorners)
    {
        const juce::PathStrokeType stroke(R * ring.t, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        if (glow > 0.0f && look != nullptr)
        {
            look->DrawGlowingStrokeOfType(g, arc, ring.colour, stroke, glow + R * ring.t);
            restoreFill();
        }
        juce::Path band;
        stroke.createStrokedPath(band, arc);
        fillShape(band);
        shadowsFor(arc, true, R * ring.t);
    }
    else
    {
        juce::Path sector;
        AddRingSegment(sector, cx - R, cy - R, 2.0f * R, 2.0f * R, a0, a1, 1.0f - ring.t / ring.f);
        if (ring.fill)
        {
            if (glow > 0.0f && look != nullptr)
            {
                look->DrawGlowingFill(g, sector, ring.colour, glow + R * ring.t);
                restoreFill();
            }
            fillShape(sector);
        }
        else
        {
            if (glow > 0.0f && look != nullptr)
            {
                look->DrawGlowingStrokeOfType(g, sector, ring.colour, juce::PathStrokeType(ring.strokeWidth), glow);
                restoreFill();
            }
            juce::Path outline;
            juce::PathStrokeType(ring.strokeWidth).createStrokedPath(outline, sector);
            fillShape(outline);
        }
        shadowsFor(arc, false, R * ring.t);
    }
    if (mValueWrap && !fullCircle)
    {
        Ring wrapped = ring;
        wrapped.glow = 0.0f;
        wrapped.strokeWidth = 1.0f;
        wrapped.clamp = true;
        wrapped.fill = true;
        wrapped.gradient = nullptr;
        wrapped.fit = false;
        if (start < 0.0f)
        {
            wrapped.start = 1.0f + start;
            wrapped.length = -start;
            PaintRing(g, wrapped);
        }
        if (start + length > 1.0f)
        {
            wrapped.start = 0.0f;
            wrapped.length = start + length - 1.0f;
            PaintRing(g, wrapped);
        }
    }
}

// ---- Painting ------------------------------------------------------------------------------------------

void SoftKnob::PaintBackgroundImage(juce::Graphics& g)
{
    const juce::Image image = GetImage("bg-image");
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

void SoftKnob::PaintView(juce::Graphics& g)
{
    const float t = RingThickness();
    const bool enabled = IsEnabledWithAncestors();
    const bool hovered = IsHoverLook();
    const bool hoverLook = enabled && hovered;
    PaintBackgroundImage(g);
    if (Visible(mMaxAngleColour))
    {
        Ring mark {mMaxAngleColour, true, false, 0.0f, 0.016f, 1.15f + 1.5f * t, 1.5f * t, 1.0f, 0.0f};
        PaintRing(g, mark);
        mark.start = 0.984f;
        PaintRing(g, mark);
    }
    const juce::Colour centre = hovered ? mCenterHoverColour : mCenterColour;
    const bool centreHoverLook = hoverLook && mHoverZone != kZoneRing;
    if (mCenterShadowPosition == kUnderEverything)
        PaintCenterShadow(g, hovered, centre);
    if (mCenterPosition == kUnderEverything)
        PaintCenter(g, centreHoverLook, enabled);
    PaintCenterOuterOutlines(g, hovered, centre);
    if (mCenterShadowPosition == kOverOutlines)
        PaintCenterShadow(g, hovered, centre);
    if (mCenterPosition == kOverOutlines)
        PaintCenter(g, centreHoverLook, enabled);
    PaintBackgroundRing(g);
    if (mBorder)
    {
        Ring border {mBorderColour, false, true, 0.0f, 1.0f, 1.0f, t, std::max(0.1f, mBorderThickness), 0.0f};
        if (hoverLook && mHoverZone != kZoneCenter && Visible(mBorderHoverColour))
            border.colour = mBorderHoverColour;
        PaintRing(g, border);
    }
    if (mDisplayState != 2)
        PaintValueArc(g);
    // The overlay ring: assignment modes, hover and disabled looks.
    juce::Colour overlay(kUnsetColour);
    if (enabled && !mEntries.empty())
        overlay = juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
    if (hoverLook && (mHoverZone == kZoneWhole || (mHoverZone == kZoneRing && mHoverColourOnRing))
        && Visible(GetHoverColour()))
        overlay = GetHoverColour().overlaidWith(overlay);
    if (!enabled && Visible(mDisabledColour))
        overlay = Visible(overlay) ? overlay.overlaidWith(mDisabledColour) : mDisabledColour;
    if (Visible(overlay) && (Visible(mForegroundColour) || Visible(mBackgroundColour)))
        PaintRing(g, {overlay, true, true, 0.0f, 1.0f, 1.0f, t, 1.0f, 0.0f});
    if (mCenterShadowPosition == kOverOutlinesRing)
        PaintCenterShadow(g, hovered, centre);
    if (mCenterPosition == kOverOutlinesRing)
        PaintCenter(g, centreHoverLook, enabled);
}

void SoftKnob::PaintValueArc(juce::Graphics& g)
{
    const float v = ValuePosition();
    Ring arc {mForegroundColour, true, true, 0.0f, v, 1.0f, RingThickness(), 1.0f, mSpanGlow};
    if (IsHoverLook() && Visible(mRingHoverColour))
        arc.colour = mRingHoverColour;
    if (mForegroundGradient && !mRingGradient.stops.empty())
    {
        arc.gradient = &mRingGradient;
        arc.fit = mRingGradientFit;
    }
    if (mBipolar)
    {
        arc.start = 0.5f;
        arc.length = v - 0.5f;
    }
    else if (mReverseRingDrawing)
    {
        arc.start = 1.0f;
        arc.length = v - 1.0f;
    }
    PaintRing(g, arc);
}

void SoftKnob::PaintBackgroundRing(juce::Graphics& g)
{
    const float span = mBackgroundSpanMax - mBackgroundSpanMin;
    const float t = RingThickness();
    const float o = mRingOutlineThickness;
    if (o > 0.0f && !mRingOutline3D)
    {
        PaintRing(g, {mRingOutlineColour, true, true, mBackgroundSpanMin, span, 1.0f, o + t, 1.0f, 0.0f});
        PaintRing(g, {mRingOutlineColour, true, true, mBackgroundSpanMin, span, 1.0f + o, t, 1.0f, 0.0f});
    }
    else if (o > 0.0f)
    {
        // The bevel: the outline colour broken by two transparent bands, laid round the centre.
        const Gradient bevel = MakeOutline3DGradient();
        Ring ring {mRingOutlineColour, true, true, mBackgroundSpanMin, 0.75f * span, 1.0f, o + t, 1.0f, 0.0f};
        ring.gradient = &bevel;
        PaintRing(g, ring);
        ring.start = mBackgroundSpanMin + 0.75f * span;
        ring.length = 0.25f * span;
        ring.f = 1.0f + o;
        ring.t = t + o;
        PaintRing(g, ring);
    }
    PaintRing(g, {mBackgroundColour, true, true, mBackgroundSpanMin, span, 1.0f, t, 1.0f, 0.0f});
}

Gradient SoftKnob::MakeOutline3DGradient() const
{
    const float m = std::clamp(SweepAngle(mBackgroundSpanMin), -mLeftAngle, mAngle) / kTwoPi + 0.5f;
    const float n = std::clamp(SweepAngle(mBackgroundSpanMax), -mLeftAngle, mAngle) / kTwoPi + 0.5f;
    const float d = n - m;
    const juce::Colour c = mRingOutlineColour;
    const juce::Colour clear = juce::Colours::transparentBlack;
    Gradient bevel;
    bevel.type = kGradientAngular;
    bevel.direction = {0.5f, 0.5f, 0.5f, 1.0f};
    bevel.size = 1.0f;
    bevel.stops = {{0.0f, c}, {m, c}, {m + d / 4.0f, clear}, {m + d / 2.0f, c}, {m + 3.0f * d / 4.0f, clear}, {n, c}, {1.0f, c}};
    return bevel;
}

juce::Path SoftKnob::CenterDisc() const
{
    juce::Path disc;
    const float c = CenterRadius();
    const auto centre = PointAt(0.0f, 0.0f);
    disc.addEllipse(centre.x - c, centre.y - c, 2.0f * c, 2.0f * c);
    return disc;
}

void SoftKnob::PaintCenter(juce::Graphics& g, bool centreHoverLook, bool enabled)
{
    juce::Colour overlay(kUnsetColour);
    if (enabled && !mEntries.empty())
        overlay = juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
    const juce::Colour c = centreHoverLook ? mCenterHoverColour : mCenterColour;
    const bool gradientShows = mCenterGradientOn && std::any_of(mCenterGradient.stops.begin(), mCenterGradient.stops.end(),
                                                                [](const Gradient::SStop& stop) { return stop.colour.getAlpha() != 0; });
    if (Visible(c) || gradientShows)
    {
        juce::Colour base = Visible(c) ? c.overlaidWith(overlay) : overlay;
        if (!enabled && Visible(mDisabledColour))
            base = base.overlaidWith(mDisabledColour);
        const float c = CenterRadius();
        if (mCenterGradientOn && !mCenterGradient.stops.empty())
        {
            const auto centre = PointAt(0.0f, 0.0f);
            g.setGradientFill(MakeColourGradient(mCenterGradient, {centre.x - c, centre.y - c, 2.0f * c, 2.0f * c}, base,
                                                 centreHoverLook));
        }
        else
            g.setColour(base);
        g.fillPath(CenterDisc());
        const juce::Image noise = mCenterNoise ? GetImage("center-noise-texture") : juce::Image();
        if (noise.isValid())
        {
            // The texture's top-left part laid over the disc at the noise opacity.
            juce::Graphics::ScopedSaveState state(g);
            const auto box = CenterDisc().getBounds();
            g.reduceClipRegion(CenterDisc());
            g.setOpacity(std::clamp(mCenterNoiseAlpha, 0.0f, 1.0f));
            const int sw = std::min(noise.getWidth(), static_cast<int>(std::ceil(box.getWidth())));
            const int sh = std::min(noise.getHeight(), static_cast<int>(std::ceil(box.getHeight())));
            g.drawImage(noise, juce::roundToInt(box.getX()), juce::roundToInt(box.getY()), juce::roundToInt(box.getWidth()),
                        juce::roundToInt(box.getHeight()), 0, 0, std::max(1, sw), std::max(1, sh));
        }
        if (mCenterOutline.width > 0.0f)
            PaintCenterOutline(g, mCenterOutline, mCenterOutline.width, base, centreHoverLook);
    }
    PaintCenterText(g);
    PaintCenterValue(g, overlay);
}

void SoftKnob::PaintCenterOutline(juce::Graphics& g, const OutlineGroup& o, float width, juce::Colour base, bool hovered)
{
    const float c = CenterRadius();
    if (c <= 0.0f || width <= 0.0f)
        return;
    if (o.gradient)
    {
        // Unset ends are the base lightened and darkened by the contrast.
        const float k = 1.0f / (o.contrast + 1.0f);
        const auto channel = [](float v) { return static_cast<juce::uint8>(std::clamp(v, 0.0f, 255.0f)); };
        const juce::Colour unset(kUnsetColour);
        const juce::Colour start = o.gradientStart != unset ? o.gradientStart
            : juce::Colour(channel(255.0f - (255.0f - base.getRed()) * k), channel(255.0f - (255.0f - base.getGreen()) * k),
                           channel(255.0f - (255.0f - base.getBlue()) * k), base.getAlpha());
        const juce::Colour end = o.gradientEnd != unset ? o.gradientEnd
            : juce::Colour(channel(base.getRed() * k), channel(base.getGreen() * k), channel(base.getBlue() * k), base.getAlpha());
        const float f = o.gradientFollowsValue ? ValuePosition() : 0.5f;
        const float phi = std::clamp(SweepAngle(f), -mLeftAngle, mAngle) + o.gradientAngle * kPi;
        const auto from = PointAt(c, phi + kPi);
        const auto to = PointAt(c, phi);
        g.setGradientFill(juce::ColourGradient(end, from.x, from.y, start, to.x, to.y, false));
    }
    else
    {
        const juce::Colour colour = hovered ? o.hoverColour : o.colour;
        if (!Visible(colour))
            return;
        g.setColour(colour);
    }
    g.strokePath(CenterDisc(), juce::PathStrokeType(width * c));
}

void SoftKnob::PaintCenterOuterOutlines(juce::Graphics& g, bool hovered, juce::Colour centre)
{
    const float inner = mCenterOutline.width;
    if (mCenterExtraOutline.width > 0.0f)
        PaintCenterOutline(g, mCenterExtraOutline, mCenterExtraOutline.width + mCenterOuterOutline.width + inner, centre, hovered);
    if (mCenterOuterOutline.width > 0.0f)
        PaintCenterOutline(g, mCenterOuterOutline, mCenterOuterOutline.width + inner, centre, hovered);
}

void SoftKnob::PaintCenterShadow(juce::Graphics& g, bool hovered, juce::Colour centre)
{
    if (!(mCenterShadow || (hovered && mCenterHoverShadow)) || CenterRadius() <= 0.0f)
        return;
    const float zoom = GetZoomFactor();
    const int ox = juce::roundToInt(mShadowOffsetX * zoom);
    const int oy = juce::roundToInt(mShadowOffsetY * zoom);
    const int radius = mCenterShadowSize > 0.0f ? static_cast<int>(mCenterShadowSize * zoom) : std::max(1, (ox + oy) / 2);
    const juce::DropShadow shadow(hovered ? mShadowHoverColour : mShadowColour, radius, {ox, oy});
    juce::Graphics::ScopedSaveState state(g);
    if (!centre.isOpaque())
    {
        juce::Path outside;
        outside.addRectangle(getLocalBounds().toFloat());
        outside.addPath(CenterDisc());
        outside.setUsingNonZeroWinding(false);
        g.reduceClipRegion(outside);
    }
    DrawSoftwareShadow(shadow, g, CenterDisc(), false);
}

void SoftKnob::PaintCenterText(juce::Graphics& g)
{
    if (!mCenterTextDisplay)
        return;
    const float height = mCenterTextSize < 0.0f ? static_cast<float>(getWidth()) : mCenterTextSize * GetZoomFactor();
    std::string text = mCenterText;
    if (mCenterTextShowsValue)
        text = GetValueString(GetParamIdFromIdx(mParamIdxToPaint), mCenterTextUsesMapping, mCenterTextShowsUnit, 1);
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mCenterTextColour);
    g.setFont(mCenterTextFont.withHeight(std::max(1.0f, height)));
    if (mCenterTextAutoRotate)
    {
        const auto centre = PointAt(0.0f, 0.0f);
        g.addTransform(juce::AffineTransform::rotation(std::clamp(SweepAngle(ValuePosition()), -mLeftAngle, mAngle),
                                                       centre.x, centre.y));
    }
    const float h = std::max(1.0f, height);
    g.drawText(juce::String::fromUTF8(text.c_str()),
               juce::Rectangle<float>(0.0f, (static_cast<float>(getHeight()) - h) / 2.0f, static_cast<float>(getWidth()), h),
               juce::Justification::centred, false);
}

void SoftKnob::PaintCenterValue(juce::Graphics& g, juce::Colour overlay)
{
    if (!Visible(mCenterValueColour))
        return;
    const float v = ValuePosition();
    const float phi = SweepAngle(v);
    const float cv = 1.05f * CenterRadius();
    if (cv <= 0.0f)
        return;
    if (mCenterValueAsIcon)
    {
        const float size = mCenterValueIconSize < 0.0f ? static_cast<float>(getWidth()) : mCenterValueIconSize * GetZoomFactor();
        const float h = std::max(1.0f, size);
        const auto at = PointAt(mCenterValueIconPosition * cv, phi);
        juce::Graphics::ScopedSaveState state(g);
        g.setColour(mCenterValueIconColour);
        g.setFont(mIconFont.withHeight(h));
        g.addTransform(juce::AffineTransform::rotation(phi, at.x, at.y));
        g.drawText(juce::String::fromUTF8(mCenterValueIconText.c_str()), juce::Rectangle<float>(h, h).withCentre(at),
                   juce::Justification::centred, false);
        return;
    }
    // Above the middle the mark moves towards the maximum colour, below towards the minimum one.
    juce::Colour colour = v >= 0.5f ? mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * v - 1.0f)
                                    : mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * v);
    colour = colour.overlaidWith(overlay);
    if (!IsEnabledWithAncestors() && Visible(mDisabledColour))
        colour = colour.overlaidWith(mDisabledColour);
    const float outer = cv * (1.0f - mCenterValueStart);
    const float inner = cv * (1.0f - mCenterValueStart - mCenterValueWidth);
    juce::Path mark;
    mark.startNewSubPath(PointAt(outer, phi));
    mark.lineTo(PointAt(inner, phi));
    const float thickness = mCenterValueThickness * cv;
    g.setColour(colour);
    g.strokePath(mark, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered,
                                            mRoundedCenterValue ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
    ApplyShadow(g, mCenterValueDropShadow, mark, mRoundedCenterValue, thickness);
}

// ---- Feature primitives --------------------------------------------------------------------------------

juce::Colour SoftKnob::SpanColour(uint32_t a, uint32_t b) const
{
    const juce::Colour ca(a), cb(b);
    juce::Colour colour = ca.getAlpha() == 0 ? cb : ca.overlaidWith(cb);
    if (!IsEnabledWithAncestors())
        colour = colour.overlaidWith(mDisabledColour);
    return colour;
}

void SoftKnob::PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float position, float length)
{
    const juce::Colour colour = SpanColour(a, b);
    const float glow = IsEnabledWithAncestors() && mHoverZone == kZoneRing ? mSpanHoverGlow : mSpanGlow;
    const float t = RingThickness();
    if (length != 0.0f)
    {
        const float inner = t - mInnerRingThickness;
        Ring ring {colour, true, true, position, length, 1.0f - inner / 2.0f, mInnerRingThickness, 1.0f, glow};
        if (!mirrored)
            PaintRing(g, ring);
        else
        {
            const bool down = length < 0.0f;
            const float reduced = down ? std::min(length + kSpanGap, -0.01f) : std::max(length - kSpanGap, 0.01f);
            ring.start = down ? position - kSpanGap : position + kSpanGap;
            ring.length = reduced;
            PaintRing(g, ring);
            ring.start = down ? position + kSpanGap : position - kSpanGap;
            ring.length = -reduced;
            ring.colour = colour.withAlpha(static_cast<juce::uint8>(
                std::min(255, static_cast<int>(std::nearbyint(colour.getAlpha() * mBipolarSideOpacity)))));
            PaintRing(g, ring);
        }
    }
    if (mShowSpanOutline)
    {
        if (position > kSpanGap)
            PaintSpanOutline(g, colour, glow, 0.0f, position - kSpanGap);
        if (position < 1.0f - kSpanGap)
            PaintSpanOutline(g, colour, glow, position + kSpanGap, 1.0f);
    }
}

void SoftKnob::PaintSpanOutline(juce::Graphics& g, juce::Colour colour, float glow, float from, float to)
{
    const float r = RadiusUnit() * (1.0f - RingThickness() / 2.0f);
    const auto centre = PointAt(0.0f, 0.0f);
    juce::Path path;
    path.addCentredArc(centre.x, centre.y, r, r, 0.0f, std::clamp(SweepAngle(from), -mLeftAngle, mAngle),
                       std::clamp(SweepAngle(to), -mLeftAngle, mAngle), true);
    auto* look = KnobLook(*this);
    const float glowSize = glow * GetDesignScale();
    if (glowSize > 0.0f && look != nullptr)
        look->DrawGlowingStroke(g, path, colour, 1.0f, glowSize);
    else
    {
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(1.0f));
    }
}

void SoftKnob::PaintRange(juce::Graphics& g, uint32_t a, uint32_t b, bool endMarks, bool halo, float from, float to)
{
    if (to < from)
        return;
    const juce::Colour colour = SpanColour(a, b);
    const float t = RingThickness();
    if (halo)
    {
        // A zero-thickness ring whose glow alone shows, just inside the ring.
        const float r = HoverAware(mRadius, mHoverRadius);
        const float m = std::min(1.0f + 2.0f * t, r > 0.0f ? 1.0f / r : 1.0f + 2.0f * t);
        const float glowUnits = m - (1.0f - 2.0f * t);
        const float scale = GetDesignScale();
        Ring ring {colour.withAlpha(KnobScaledAlpha(colour.getAlpha(), 0.5f)), true, true, from, to - from,
                   (1.0f - 2.0f * t + m) / 2.0f, 0.0f, 0.0f, scale > 0.0f ? glowUnits * RadiusUnit() / scale : 0.0f};
        PaintRing(g, ring);
    }
    const float d = mHasCenter ? 0.5f - (t + HoverAware(mCenterSize, mHoverCenterSize)) / 2.0f : t / 2.0f;
    PaintRing(g, {colour, true, true, from, to - from, 0.98f - t, d, 1.0f, 0.0f});
    if (endMarks && mRadius < 1.0f)
    {
        PaintRing(g, {colour, true, false, from - 0.01f, 0.02f, 1.1f + 1.5f * d, 1.5f * d, 1.0f, 0.0f});
        PaintRing(g, {colour, true, false, to - 0.01f, 0.02f, 1.1f + 1.5f * d, 1.5f * d, 1.0f, 0.0f});
    }
}

juce::Path SoftKnob::MarkerPath(float position) const
{
    const float r = RadiusUnit() * (1.0f - RingThickness() / 2.0f);
    const auto centre = PointAt(0.0f, 0.0f);
    juce::Path marker;
    marker.addCentredArc(centre.x, centre.y, r, r, 0.0f,
                         std::clamp(SweepAngle(position - mValueMarkerWidth / 2.0f), -mLeftAngle, mAngle),
                         std::clamp(SweepAngle(position + mValueMarkerWidth / 2.0f), -mLeftAngle, mAngle), true);
    return marker;
}

void SoftKnob::PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t, float position)
{
    g.setColour(SpanColour(a, b));
    g.strokePath(MarkerPath(position), juce::PathStrokeType(RadiusUnit() * RingThickness(), juce::PathStrokeType::mitered,
                                                            mValueMarkerRounded ? juce::PathStrokeType::rounded
                                                                                : juce::PathStrokeType::butt));
}

void SoftKnob::PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t id)
{
    PaintSpan(g, a, b, id, range.value);
    if (range.low > range.high)
        return;
    // The trail: the ring's centre line between the range's ends, fading from one alpha to the other.
    const float t = RingThickness();
    const float u = RadiusUnit();
    const float r = u * (1.0f - t / 2.0f);
    const auto centre = PointAt(0.0f, 0.0f);
    const float a0 = std::clamp(SweepAngle(range.low), -mLeftAngle, mAngle);
    const float a1 = std::clamp(SweepAngle(range.high), -mLeftAngle, mAngle);
    if (a0 == a1 || u <= 0.0f)
        return;
    juce::Path trail;
    trail.addCentredArc(centre.x, centre.y, r, r, 0.0f, a0, a1, true);
    juce::Path band;
    juce::PathStrokeType(u * t).createStrokedPath(band, trail);
    const juce::Colour colour(a);
    juce::ColourGradient fade;
    fade.point1 = centre;
    fade.point2 = PointAt(r, a0);
    fade.addColour(0.0, colour.withAlpha(std::clamp(range.alphaLow, 0.0f, 1.0f)));
    fade.addColour(std::clamp((a1 - a0) / kTwoPi, 0.0f, 1.0f), colour.withAlpha(std::clamp(range.alphaHigh, 0.0f, 1.0f)));
    FillPathWithAngularGradient(g, band, fade);
}

juce::Rectangle<int> SoftKnob::MarkerRepaintArea(float position) const
{
    return MarkerPath(position)
        .getBounds()
        .expanded(RadiusUnit() * RingThickness())
        .getSmallestIntegerContainer()
        .getIntersection(getLocalBounds());
}

juce::Rectangle<float> SoftKnob::SpanRepaintArea(float from, float to) const
{
    if (to < from)
        std::swap(from, to);
    const float t = RingThickness();
    const float r = RadiusUnit() * (1.0f - t / 2.0f);
    const float a0 = std::clamp(SweepAngle(from), -mLeftAngle, mAngle);
    const float a1 = std::clamp(SweepAngle(to), -mLeftAngle, mAngle);
    // The arc's ends, and the points where it passes the sides and the top.
    std::vector<juce::Point<float>> points {PointAt(r, a0), PointAt(r, a1)};
    for (const float extreme : {-kPi / 2.0f, 0.0f, kPi / 2.0f})
        if (extreme > a0 && extreme < a1)
            points.push_back(PointAt(r, extreme));
    const auto box = juce::Rectangle<float>::findAreaContainingPoints(points.data(), static_cast<int>(points.size()));
    return box.expanded(RadiusUnit() * t / 2.0f);
}

void SoftKnob::PaintOverlayA(float first, float second)
{
    for (const float position : {first, second})
    {
        const auto area = MarkerRepaintArea(position);
        if (!area.isEmpty())
            repaint(area);
    }
}

void SoftKnob::PaintOverlayB(const RangeRecord& first, const RangeRecord& second)
{
    const auto a = SpanRepaintArea(first.low, first.high);
    const auto b = SpanRepaintArea(second.low, second.high);
    const auto both = a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion(b);
    const auto area = both.getSmallestIntegerContainer().getIntersection(getLocalBounds());
    if (!area.isEmpty())
        repaint(area);
}

// ---- Hover zones, hit test, mouse ------------------------------------------------------------------------

bool SoftKnob::IsValueShown() const { return mFeaturesInterceptCenter || !mHasCenter || mHoverZone != kZoneCenter; }

bool SoftKnob::ViewHitTest(int x, int y)
{
    if (!ISlider::ViewHitTest(x, y))
        return false;
    if (mHitTestRadius <= 0.0f)
        return true;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    const float distance = std::floor(std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy));
    return distance <= std::min(cx, cy) * mHitTestRadius;
}

bool SoftKnob::ViewHandleMouseEvent(int, const juce::MouseEvent&, uint32_t& paramId)
{
    if (mHasCenter && mHoverZone == kZoneCenter)
        paramId = GetCurrentParamId();
    return false;
}

void SoftKnob::mouseMove(const juce::MouseEvent& e)
{
    ISlider::mouseMove(e);
    if (!mHasCenter)
        return;
    uint32_t a = GetCurrentParamId();
    uint32_t b = a;
    const int previous = mHoverZone;
    mHoverZone = kZoneWhole;
    Guarded("move", [&] { HandleMouseEvent(kMove, e, b); });
    int zone = kZoneWhole;
    if (b != a)
    {
        const float c = CenterRadius();
        const float r = RadiusUnit() * (1.0f - RingThickness());
        const float x = static_cast<float>(e.x) - static_cast<float>(getWidth()) * 0.5f;
        const float y = static_cast<float>(getHeight()) * 0.5f - static_cast<float>(e.y);
        const float d = std::hypot(x, y);
        if (d >= (c + r) / 2.0f && std::fabs(std::atan2(x, y)) <= mAngle + 0.1f)
        {
            zone = kZoneRing;
            a = b;
        }
        else
            zone = kZoneCenter;
    }
    mEventParamId = a;
    mHoverZone = zone;
    if (zone != previous)
    {
        setMouseCursor(IsEnabledWithAncestors() && zone == kZoneRing ? juce::MouseCursor::UpDownResizeCursor
                                                                     : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SoftKnob::mouseEnter(const juce::MouseEvent& e)
{
    ISlider::mouseEnter(e);
    // Only a centre whose hover look differs needs a new paint.
    const bool sameLook = mCenterColour == mCenterHoverColour && mCenterShadow == mCenterHoverShadow
                          && mShadowColour == mShadowHoverColour && !Visible(mRingHoverColour);
    if (mHasCenter && !sameLook)
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& e)
{
    ISlider::mouseExit(e);
    if (mHasCenter)
    {
        mHoverZone = kZoneWhole;
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    repaint();
}

bool SoftKnob::RegisterSlotImpl(const std::string& name)
{
    const auto colourSlot = [&](std::function<void(juce::Colour)> set) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, set = std::move(set)](const std::string& text) {
            set(ParseColourText(text));
            repaint();
        });
        return true;
    };
    if (name == "SetCenterText")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            mCenterText = text;
            repaint();
        });
        return true;
    }
    if (name == "ShowSpanOutline")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int v) {
            mShowSpanOutline = v != 0;
            repaint();
        });
        return true;
    }
    if (name == "SetRingHoverColor")
        return colourSlot([this](juce::Colour c) { mRingHoverColour = c; });
    if (name == "SetCenterTextColor")
        return colourSlot([this](juce::Colour c) { mCenterTextColour = c; });
    if (name == "SetBorderHoverColor")
        return colourSlot([this](juce::Colour c) { mBorderHoverColour = c; });
    if (name == "SetCenterOuterOutlineColor")
        return colourSlot([this](juce::Colour c) { mCenterOuterOutline.colour = c; });
    if (name == "SetCenterOuterOutlineHoverColor")
        return colourSlot([this](juce::Colour c) { mCenterOuterOutline.hoverColour = c; });
    if (name == "SetCenterValueColor")
        return colourSlot([this](juce::Colour c) { mCenterValueColour = mCenterValueMinColour = mCenterValueMaxColour = c; });
    return ISlider::RegisterSlotImpl(name);
}

} // namespace Korvane::JuceKorvaneLib
