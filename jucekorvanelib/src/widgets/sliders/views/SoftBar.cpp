#include "widgets/sliders/views/SoftBar.h"

#include "DeclarativeUI/AttributesMap.h"
#include "graphics/ADrawable.h"
#include "graphics/SoftwareShadow.h"
#include "widgets/sliders/SliderReader.h"

#include <CException.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

SoftBar::SoftBar(const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : ISlider(title, settings, generator, paramIds)
{
    mInnerShadow.inner = true;
}

SoftBar::ShadowPosition SoftBar::ParseShadowPosition(const std::string& text, const std::string& context)
{
    return static_cast<ShadowPosition>(
        SliderReader::Choice(text, {"all", "foreground", "background"}, context + ": unknown shadow position : '"));
}

void SoftBar::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    const auto sizeOf = [&](const char* inner, const char* margin, float& field) {
        const int size = r.Int(inner, 0);
        const int gap = r.Int(margin, 0);
        if (size != 0 && gap != 0)
            KORVANE_THROW(std::string("Can't have both ") + inner + " and " + margin + " for slider " + GetComponentName());
        if (size != 0)
            field = static_cast<float>(size);
        else if (gap != 0)
            field = -static_cast<float>(gap);
    };
    sizeOf("inner-width", "margin-width", mInnerWidth);
    sizeOf("inner-height", "margin-height", mInnerHeight);
    mMarkerSize = r.Float("marker-size", mMarkerSize);
    mMainParamHandleSize = r.Float("main-param-handle-size", mMainParamHandleSize);
    mSpanThickness = r.Float("span-thickness", mSpanThickness);
    mSpanGap = r.Float("span-gap", mSpanGap);
    mBipolar = r.Bool("bipolar", mBipolar);
    mBipolarEqualThickness = r.Bool("bipolar-equal-thickness", mBipolarEqualThickness);
    mFullPosition = r.Bool("full-position", mFullPosition);
    mInnerCenter = r.Bool("inner-center", mInnerCenter);
    mBarHoverColour = r.Colour("bar-hover-color", mBarHoverColour);
    mCenterColour = r.Colour("center-color", mCenterColour);
    mBorderHoverColour = r.Colour("border-hover-color", mBorderHoverColour);
    mHoverBehaviour = r.Int("hover-behavior", mHoverBehaviour);
    mReverseBarDrawing = r.Bool("reverse-bar-drawing", mReverseBarDrawing);
    mFillGradient.ReadFromNode(&node, r.Style(), shared, GetComponentName(), "fg-");
    mShared = &shared;
    mInnerShadowPosition = ParseShadowPosition(r.Text("fader-inner-shadow-position", "all"), r.Element());
    mDropShadowPosition = ParseShadowPosition(r.Text("fader-drop-shadow-position", "all"), r.Element());
    mInnerShadow.ReadFromXml(&node, r.Style(), shared, "fader-inner-");
    mInnerShadow.inner = true;
    mDropShadow.ReadFromXml(&node, r.Style(), shared, "fader-drop-");
    mDropShadow.inner = false;
}

void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    // Pixel sizes and margins become ratios of the size the bar has now; ratios stay.
    const auto toRatio = [](float& field, int size) {
        if (size <= 0)
            return;
        const float d = field < 0.0f ? field + static_cast<float>(size) : field;
        if (field < 0.0f || d > 1.0f)
            field = d > 1.0f ? d / static_cast<float>(size) : d;
    };
    toRatio(mInnerWidth, getWidth());
    toRatio(mInnerHeight, getHeight());
}

const AttributesMap& SoftBar::GetViewAttributesMap() const
{
    static const AttributesMap map = [this] {
        using B = SoftBar;
        using C = juce::Colour;
        AttributesMap m("softbar", ISlider::GetViewAttributesMap());
        m.DefReadWrite("inner-width", &B::mInnerWidth, 1.0)
            .DefReadWrite("inner-height", &B::mInnerHeight, 1.0)
            .DefReadWrite("bipolar", &B::mBipolar, false)
            .DefReadWrite("bipolar-equal-thickness", &B::mBipolarEqualThickness, false)
            .DefReadWrite("inner-center", &B::mInnerCenter, false)
            .DefReadWrite("reverse-bar-drawing", &B::mReverseBarDrawing, false)
            .DefReadWrite("full-position", &B::mFullPosition, true)
            .DefReadWrite("bar-hover-color", &B::mBarHoverColour, C(kUnsetColour))
            .DefReadWrite("center-color", &B::mCenterColour, C(kUnsetColour))
            .DefReadWrite("border-hover-color", &B::mBorderHoverColour, C(kUnsetColour))
            .DefReadWrite("span-thickness", &B::mSpanThickness, 1.0)
            .DefReadWrite("hover-behavior", &B::mHoverBehaviour, 0);
        return m;
    }();
    return map;
}

juce::Rectangle<float> SoftBar::InnerBounds() const
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // Before the sizes became ratios (no layout yet) the whole component is the bar.
    const float w = mInnerWidth > 0.0f && mInnerWidth <= 1.0f ? width * mInnerWidth : width;
    const float h = mInnerHeight > 0.0f && mInnerHeight <= 1.0f ? height * mInnerHeight : height;
    return {(width - w) / 2.0f, (height - h) / 2.0f, w, h};
}

juce::Rectangle<float> SoftBar::GetThumbBounds(float v, float s) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool horizontal = mDragDirection == kHorizontal;
    if (mFullPosition)
        return horizontal ? juce::Rectangle<float>((w - s) * v, 0.0f, s, h) : juce::Rectangle<float>(0.0f, (h - s) * (1.0f - v), w, s);
    const auto inner = InnerBounds();
    return horizontal ? juce::Rectangle<float>(inner.getX() + (inner.getWidth() - s) * v, inner.getY(), s, inner.getHeight())
                      : juce::Rectangle<float>(inner.getX(), inner.getY() + (inner.getHeight() - s) * (1.0f - v), inner.getWidth(), s);
}

juce::Rectangle<float> SoftBar::SegmentOf(float from, float to, float thickness) const
{
    const auto inner = InnerBounds();
    const float a = std::clamp(std::min(from, to), 0.0f, 1.0f);
    const float b = std::clamp(std::max(from, to), 0.0f, 1.0f);
    if (mDragDirection == kHorizontal)
    {
        const float cross = inner.getHeight() * thickness;
        return {inner.getX() + inner.getWidth() * a, inner.getCentreY() - cross / 2.0f, inner.getWidth() * (b - a), cross};
    }
    const float cross = inner.getWidth() * thickness;
    return {inner.getCentreX() - cross / 2.0f, inner.getBottom() - inner.getHeight() * b, cross, inner.getHeight() * (b - a)};
}

void SoftBar::DrawShapeWithShadows(juce::Graphics& g, const juce::Rectangle<float>& area, bool foreground)
{
    if (area.isEmpty())
        return;
    juce::Path shape;
    shape.addRectangle(area);
    g.fillPath(shape);
    const auto allowed = [foreground](ShadowPosition p) {
        return p == kBarShadowAll || (p == kBarShadowForeground) == foreground;
    };
    if (allowed(mInnerShadowPosition))
        if (const auto shadow = mInnerShadow.GetDropShadow(GetZoomFactor()))
            DrawSoftwareShadow(*shadow, g, shape, true);
    if (allowed(mDropShadowPosition))
        if (const auto shadow = mDropShadow.GetDropShadow(GetZoomFactor()))
            DrawSoftwareShadow(*shadow, g, shape, false);
}

bool SoftBar::IsBarHovered() const
{
    if (mHoverBehaviour == 0)
        return mHoverState == 1;
    if (mHoverBehaviour == 1)
        return mHoverState == 2;
    return SmartComponent::IsHovered() || mDraggedSinceDown;
}

juce::Rectangle<float> SoftBar::FillBounds(float v) const
{
    const auto inner = InnerBounds();
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    if (mDragDirection == kHorizontal)
    {
        if (mBipolar)
        {
            const float cx = static_cast<float>(getWidth()) / 2.0f;
            const float w = iw * std::fabs(v - 0.5f);
            return {v <= 0.5f ? cx - w : cx, iy, w, ih};
        }
        return mReverseBarDrawing ? juce::Rectangle<float>(ix + v * iw, iy, iw - v * iw, ih) : juce::Rectangle<float>(ix, iy, v * iw, ih);
    }
    if (mBipolar)
    {
        const float cy = static_cast<float>(getHeight()) / 2.0f;
        const float h = ih * std::fabs(v - 0.5f);
        return {ix, v > 0.5f ? cy - h : cy, iw, h};
    }
    return mReverseBarDrawing ? juce::Rectangle<float>(ix, iy + v * ih, iw, ih - v * ih)
                              : juce::Rectangle<float>(ix, iy + ih * (1.0f - v), iw, v * ih);
}

void SoftBar::PaintView(juce::Graphics& g)
{
    const bool enabled = IsEnabledWithAncestors();
    const bool hovered = IsBarHovered();
    const auto inner = InnerBounds();
    const juce::Colour hoverColour = GetHoverColour();
    const bool hoverSet = hoverColour != juce::Colour(kUnsetColour);
    g.setColour(hovered && hoverSet ? hoverColour : mBackgroundColour);
    DrawShapeWithShadows(g, inner, false);
    if (mDisplayState != 2)
    {
        float v = 0.0f;
        if (mParamIdxToPaint >= 0 && mParamIdxToPaint < static_cast<int>(mEntries.size()))
            v = std::clamp(GetVisualValue(mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId), 0.0f, 1.0f);
        const juce::Colour fill = hovered && mBarHoverColour != juce::Colour(kUnsetColour) ? mBarHoverColour : mForegroundColour;
        if (mForegroundGradient && !mFillGradient.stops.empty())
            g.setGradientFill(MakeColourGradient(mFillGradient, inner, fill, hovered));
        else if (mForegroundGradient)
        {
            // The default fade: the fill colour at the value's end of the bar, fading out.
            const bool horizontal = mDragDirection == kHorizontal;
            juce::Point<float> from = horizontal ? juce::Point<float>(inner.getRight(), inner.getY()) : inner.getBottomLeft();
            juce::Point<float> to = inner.getTopLeft();
            if (mReverseBarDrawing)
                std::swap(from, to);
            const juce::Colour end = horizontal ? juce::Colour(kUnsetColour) : mForegroundColour.withAlpha(static_cast<juce::uint8>(0x33));
            g.setGradientFill(juce::ColourGradient(fill, from, end, to, false));
        }
        else
            g.setColour(fill);
        DrawShapeWithShadows(g, FillBounds(v), true);
    }
    if (mCenterColour.getAlpha() != 0)
    {
        const auto area = mInnerCenter ? inner : getLocalBounds().toFloat();
        g.setColour(mCenterColour);
        if (mDragDirection == kHorizontal)
            g.drawLine(area.getCentreX(), area.getY(), area.getCentreX(), area.getBottom(), 1.0f);
        else
            g.drawLine(area.getX(), area.getCentreY(), area.getRight(), area.getCentreY(), 1.0f);
    }
    juce::Colour overlay(kUnsetColour);
    if (enabled && !mEntries.empty())
        overlay = juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
    if (!enabled && mDisabledColour.getAlpha() != 0)
        overlay = mDisabledColour;
    if (overlay.getAlpha() != 0)
    {
        g.setColour(overlay);
        g.fillRect(inner);
    }
    if (mBorder)
    {
        const juce::Colour border = mHoverState == 1 && mBorderHoverColour.getAlpha() != 0 ? mBorderHoverColour : mBorderColour;
        if (border.getAlpha() != 0)
        {
            g.setColour(border);
            g.drawRect(inner, std::max(1.0f, mBorderThickness));
        }
    }
}

void SoftBar::PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float position, float length)
{
    juce::Colour colour = juce::Colour(a).getAlpha() == 0 ? juce::Colour(b) : juce::Colour(a).overlaidWith(juce::Colour(b));
    g.setColour(colour);
    g.fillRect(SegmentOf(position, position + length, mSpanThickness));
    if (mirrored)
        g.fillRect(SegmentOf(position, position - length, mBipolarEqualThickness ? mSpanThickness : mSpanThickness / 2.0f));
}

void SoftBar::PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t, float position)
{
    const auto inner = InnerBounds();
    const float size = mMarkerSize * GetZoomFactor();
    const float along = mDragDirection == kHorizontal ? inner.getWidth() : inner.getHeight();
    const float half = along > 0.0f ? size / (2.0f * along) : 0.0f;
    g.setColour(juce::Colour(a).getAlpha() == 0 ? juce::Colour(b) : juce::Colour(a).overlaidWith(juce::Colour(b)));
    g.fillRect(SegmentOf(position - half, position + half, 1.0f));
}

bool SoftBar::ViewHandleMouseEvent(int, const juce::MouseEvent&, uint32_t& paramId)
{
    if (mHoverState == 1)
        paramId = GetCurrentParamId();
    return false;
}

void SoftBar::mouseMove(const juce::MouseEvent& e)
{
    ISlider::mouseMove(e);
    const int previous = mHoverState;
    const auto inner = InnerBounds();
    if (mMainParamHandleSize > 0.0f && mCurrentParamId != GetCurrentParamId())
        mHoverState = 2;
    else
        mHoverState = inner.contains(e.position) ? 1 : 0;
    if (previous != mHoverState)
        repaint();
}

void SoftBar::mouseExit(const juce::MouseEvent& e)
{
    ISlider::mouseExit(e);
    mHoverState = 0;
    repaint();
}

bool SoftBar::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetForegroundGradientColor")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            Guarded("gradient colours", [&] { mFillGradient.stops = Gradient::ParseGradientColours(text, mShared); });
            repaint();
        });
        return true;
    }
    if (name == "SetBorderHoverColor" || name == "SetCenterColor")
    {
        juce::Colour* target = name == "SetCenterColor" ? &mCenterColour : &mBorderHoverColour;
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, target](const std::string& text) {
            *target = ParseColourText(text);
            repaint();
        });
        return true;
    }
    return ISlider::RegisterSlotImpl(name);
}

} // namespace Korvane::JuceKorvaneLib
