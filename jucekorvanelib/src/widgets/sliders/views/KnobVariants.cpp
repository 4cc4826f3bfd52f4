#include "widgets/sliders/views/KnobVariants.h"

#include "widgets/sliders/SliderReader.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Draws an image stretched over an area, tinted by a colour when that colour is set.
void DrawTintedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Colour tint)
{
    if (!image.isValid())
        return;
    if (tint == juce::Colour(SmartComponent::kUnsetColour))
    {
        g.setColour(juce::Colours::white);
        g.drawImage(image, area);
        return;
    }
    if (tint.getAlpha() == 0)
        return;
    g.setColour(tint);
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
}
} // namespace

// ---- Soft image knob ---------------------------------------------------------------------------

void SoftImageKnob::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    const SliderReader r(node, shared);
    mBgImageColour = r.Colour("bg-image-color", mBgImageColour);
    const auto image = [&](const char* attribute, const std::string& name) {
        if (!SetImage(attribute, name, true))
            KORVANE_THROW(std::string("Can't find ") + attribute + " " + name + " for component " + GetComponentName());
    };
    const std::string centre = r.Text("center-image", {});
    if (!centre.empty())
        image("center-image", centre);
    const std::string hover = r.Text("center-hover-image", {});
    if (!hover.empty())
        image("center-hover-image", hover);
    else if (!centre.empty())
        SetImage("center-hover-image", centre, true);
    const std::string span = r.Text("span-hover-image", {});
    mHasSpanHoverImage = !span.empty();
    if (mHasSpanHoverImage)
        image("span-hover-image", span);
    mCenterImageBounds = {r.Int("center-image-x", 0), r.Int("center-image-y", 0), r.Int("center-image-w", -1),
                          r.Int("center-image-h", -1)};
    mSpanHoverImageColour = r.Colour("span-hover-image-color", mSpanHoverImageColour);
}

bool SoftImageKnob::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetBgImageColor" || name == "SetSpanHoverImageColor")
    {
        juce::Colour* target = name == "SetBgImageColor" ? &mBgImageColour : &mSpanHoverImageColour;
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, target](const std::string& text) {
            *target = ParseColourText(text);
            repaint();
        });
        return true;
    }
    return SoftKnob::RegisterSlotImpl(name);
}

void SoftImageKnob::PaintBackgroundImage(juce::Graphics& g)
{
    const juce::Image background = GetImage("bg-image");
    const auto all = getLocalBounds().toFloat();
    if (background.isValid())
    {
        DrawTintedImage(g, background, all, juce::Colour(kUnsetColour));
        if (mBgImageColour.getAlpha() != 0)
            DrawTintedImage(g, background, all, mBgImageColour);
    }
    if (mHoverZone == kZoneRing && mHasSpanHoverImage)
        DrawTintedImage(g, GetImage("span-hover-image"), all, mSpanHoverImageColour);
}

void SoftImageKnob::PaintCenter(juce::Graphics& g, bool centreHoverLook, bool enabled)
{
    juce::Colour overlay(kUnsetColour);
    if (enabled && !mEntries.empty())
        overlay = juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
    const juce::Image image = GetImage(centreHoverLook ? "center-hover-image" : "center-image");
    if (image.isValid())
    {
        const float scale = GetDesignScale();
        const float w = static_cast<float>(mCenterImageBounds.getWidth() >= 0 ? mCenterImageBounds.getWidth() : image.getWidth());
        const float h = static_cast<float>(mCenterImageBounds.getHeight() >= 0 ? mCenterImageBounds.getHeight() : image.getHeight());
        const juce::Rectangle<float> area(static_cast<float>(mCenterImageBounds.getX()) * scale,
                                          static_cast<float>(mCenterImageBounds.getY()) * scale, w * scale, h * scale);
        DrawTintedImage(g, image, area, juce::Colour(kUnsetColour));
        if (overlay.getAlpha() != 0)
            DrawTintedImage(g, image, area, overlay);
    }
    PaintCenterText(g);
    PaintCenterValue(g, overlay);
}

// ---- Sliding knob ------------------------------------------------------------------------------------

void SlidingKnob::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    if (mBipolar)
        KORVANE_THROW(GetComponentName() + ": SlidingKnob can't be bipolar.");
    const SliderReader r(node, shared);
    mThumbAngle = r.Float("thumb-angle", mThumbAngle);
    mThumbPosition = static_cast<ThumbPosition>(SliderReader::Choice(
        r.Text("thumb-position", "standard"), {"standard", "centered", "left", "right"}, GetComponentName() + ": unknown thumb-position : '"));
}

float SlidingKnob::ThumbStart(float v) const
{
    const float sweep = mAngle + mLeftAngle;
    const float q = sweep > 0.0f ? mThumbAngle / sweep : 0.0f;
    switch (mThumbPosition)
    {
        case kThumbCentered:
            return v - q / 2.0f;
        case kThumbLeft:
            return v - q;
        case kThumbRight:
            return v;
        case kThumbStandard:
        default:
            return v - q * v;
    }
}

void SlidingKnob::PaintView(juce::Graphics& g)
{
    const float v = ValuePosition();
    const float sweep = mAngle + mLeftAngle;
    const float q = sweep > 0.0f ? mThumbAngle / sweep : 0.0f;
    Ring track {mBackgroundColour, true, true, 0.0f, 1.0f, 1.0f, mRingThickness, 1.0f, 0.0f};
    PaintRing(g, track);
    Ring thumb = track;
    thumb.colour = mForegroundColour;
    thumb.start = ThumbStart(v);
    thumb.length = q;
    PaintRing(g, thumb);
    if (IsEnabledWithAncestors() && !mEntries.empty())
    {
        track.colour = juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
        if (track.colour.getAlpha() != 0)
            PaintRing(g, track);
    }
    else if (!IsEnabledWithAncestors() && mDisabledColour.getAlpha() != 0)
    {
        track.colour = mDisabledColour;
        PaintRing(g, track);
    }
}

// ---- Curve slope --------------------------------------------------------------------------------------

void CurveSlopeSlider::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    mRising = r.Bool("rising", mRising);
    mMargin = r.Float("margin", mMargin);
    mCurveSize = r.Float("curve-size", mCurveSize);
    mReverse = mRising;
}

std::array<juce::Point<float>, 3> CurveSlopeSlider::CurvePoints(float value) const
{
    const float z = const_cast<CurveSlopeSlider*>(this)->GetZoomFactor();
    const float m = mMargin * z;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float v = mReverse ? 1.0f - value : value;
    if (mRising)
    {
        const float t = 1.0f - v;
        return {juce::Point<float>(m, h - m), juce::Point<float>(m + (w - 2.0f * m) * t, m + (h - 2.0f * m) * t),
                juce::Point<float>(w - m, m)};
    }
    const float t = v;
    return {juce::Point<float>(m, m), juce::Point<float>(m + (w - 2.0f * m) * t, h - (m + (h - 2.0f * m) * t)),
            juce::Point<float>(w - m, h - m)};
}

void CurveSlopeSlider::PaintView(juce::Graphics& g)
{
    const uint32_t id = GetCurrentParamId();
    auto* controller = id != kNoParam ? FindController(id) : nullptr;
    const float value = controller != nullptr ? std::clamp(controller->GetValue(), 0.0f, 1.0f) : 0.0f;
    const auto points = CurvePoints(std::isfinite(value) ? value : 0.0f);
    juce::Path curve;
    curve.startNewSubPath(points[0]);
    curve.quadraticTo(points[1], points[2]);
    g.setColour(GetTextColour());
    g.strokePath(curve, juce::PathStrokeType(mCurveSize * GetZoomFactor(), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::butt));
}

} // namespace Korvane::JuceKorvaneLib
