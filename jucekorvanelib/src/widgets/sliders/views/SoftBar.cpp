#include "widgets/sliders/views/SoftBar.h"

#include "DeclarativeUI/AttributesMap.h"
#include "graphics/ADrawable.h"
#include "graphics/SoftwareShadow.h"
#include "widgets/sliders/SliderReader.h"

#include <CException.h>
#include <CLog.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
const char* BarShadowPositionName(SoftBar::ShadowPosition p)
{
    return p == SoftBar::kBarShadowAll ? "all" : p == SoftBar::kBarShadowForeground ? "foreground" : "background";
}
} // namespace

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
            .DefReadWrite("hover-behavior", &B::mHoverBehaviour, 0)
            .Def<B>("fader-inner-shadow-position", [](const B& b) { return BarShadowPositionName(b.mInnerShadowPosition); },
                    [](B& b, const std::string& text) { b.mInnerShadowPosition = ParseShadowPosition(text, "softbar"); },
                    std::string("all"))
            .Def<B>("fader-drop-shadow-position", [](const B& b) { return BarShadowPositionName(b.mDropShadowPosition); },
                    [](B& b, const std::string& text) { b.mDropShadowPosition = ParseShadowPosition(text, "softbar"); },
                    std::string("all"));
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

void SoftBar::DrawShapeWithShadows(juce::Graphics& g, const juce::Rectangle<float>& area, bool foreground)
{
    const float corner = CornerSize();
    g.fillRoundedRectangle(area, corner);
    if (area.isEmpty())
        return;
    juce::Path shape;
    shape.addRoundedRectangle(area, corner);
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

float SoftBar::BorderThicknessOrOne() const
{
    // The thickness the border would have, whether or not the border is shown.
    float thickness = mBorderThickness;
    if (mBorderResize && mBorderThickness != 0.0f && mWidth != 0)
        thickness = std::max(0.1f, mBorderThickness * static_cast<float>(mWidth) * mRelW);
    return thickness != 0.0f ? thickness : 1.0f;
}

juce::ColourGradient SoftBar::DefaultFade(juce::Rectangle<float> inner, juce::Colour fill) const
{
    const bool horizontal = mDragDirection == kHorizontal;
    juce::Point<float> from = horizontal ? juce::Point<float>(inner.getRight(), inner.getY()) : inner.getBottomLeft();
    juce::Point<float> to = inner.getTopLeft();
    if (mReverseBarDrawing)
        std::swap(from, to);
    const juce::Colour end = horizontal ? juce::Colour(kUnsetColour) : mForegroundColour.withAlpha(static_cast<juce::uint8>(0x33));
    juce::ColourGradient fade(fill, from, end, to, false);
    const float s = ADrawable::mBackgroundGradient.size;
    if (s > 0.0f && s < 1.0f)
    {
        // A steeper fade for a shorter gradient.
        const float k = std::min(1.0f / s, 8.0f);
        for (int i = 9; i >= 1; --i)
        {
            const float position = static_cast<float>(i) / 10.0f;
            const int alpha = juce::roundToInt(255.0f * std::pow(1.0f - position, k));
            fade.addColour(position, fill.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0, 255))));
        }
    }
    return fade;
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
    const float corner = CornerSize();
    const juce::Colour hoverColour = GetHoverColour();
    const bool hoverSet = hoverColour != juce::Colour(kUnsetColour);
    float v = 0.0f;
    if (mParamIdxToPaint >= 0 && mParamIdxToPaint < static_cast<int>(mEntries.size()))
        v = std::clamp(GetVisualValue(mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId), 0.0f, 1.0f);

    // The background twice: once for the bar's hover look, once for another parameter's part.
    g.setColour(hovered && hoverSet ? hoverColour : mBackgroundColour);
    DrawShapeWithShadows(g, inner, false);
    if (inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
    {
        g.setColour(mHoverState == 2 && hoverSet ? hoverColour : mBackgroundColour);
        DrawShapeWithShadows(g, inner, false);
    }
    const juce::Colour fill = hovered && mBarHoverColour != juce::Colour(kUnsetColour) ? mBarHoverColour : mForegroundColour;
    if (mForegroundGradient && !mFillGradient.stops.empty())
        g.setGradientFill(MakeColourGradient(mFillGradient, inner, fill, hovered));
    else if (mForegroundGradient)
        g.setGradientFill(DefaultFade(inner, fill));
    else
        g.setColour(fill);
    if (mDisplayState != 2)
        DrawShapeWithShadows(g, FillBounds(v), true);

    // The centre mark (invisible unless its colour is given).
    g.setColour(mCenterColour);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (mDragDirection == kHorizontal)
        g.fillRoundedRectangle(mInnerCenter ? juce::Rectangle<float>(w / 2.0f - 0.5f, inner.getY(), 1.0f, inner.getHeight())
                                            : juce::Rectangle<float>(w / 2.0f - 0.5f, 0.0f, 1.0f, h),
                               corner);
    else
        g.fillRoundedRectangle(mInnerCenter ? juce::Rectangle<float>(inner.getX(), h / 2.0f - 0.5f, inner.getWidth(), 1.0f)
                                            : juce::Rectangle<float>(0.0f, h / 2.0f - 0.5f, w, 1.0f),
                               corner);

    const juce::Colour border = mHoverState == 1 && mBorderHoverColour != juce::Colour(kUnsetColour) ? mBorderHoverColour : mBorderColour;
    if (mBorder && GetAbsoluteThickness() > 0.0f)
        DrawBorder(g, border, GetAbsoluteThickness(), inner);

    if (!enabled)
    {
        if (mDisabledColour != juce::Colour(kUnsetColour))
        {
            g.setColour(mDisabledColour);
            g.fillRect(inner);
        }
    }
    else if (!mEntries.empty() && GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).PaintOverlay(g))
        g.fillRect(inner);
}

juce::Rectangle<float> SoftBar::SpanSegmentBounds(float position, float length, float thickness) const
{
    const auto inner = InnerBounds();
    const bool horizontal = mDragDirection == kHorizontal;
    const float sw = horizontal ? inner.getWidth() : inner.getWidth() * thickness;
    const float sh = horizontal ? inner.getHeight() * thickness : inner.getHeight();
    const float x0 = (static_cast<float>(getWidth()) - sw) / 2.0f;
    const float y0 = (static_cast<float>(getHeight()) - sh) / 2.0f;
    const float along = horizontal ? sw : sh;
    const float gap = along > 0.0f ? GetZoomFactor() * mSpanGap / 2.0f / along : 0.0f;
    const float s = length > 0.0f ? position + gap : position - gap;
    const float m = length > 0.0f ? std::max(length - gap, 0.01f) : std::min(length + gap, -0.01f);
    const float lower = s + std::min(m, 0.0f);
    const float upper = lower + std::fabs(m);
    if (horizontal)
    {
        const float a1 = std::clamp(lower * sw, 0.0f, sw);
        const float a2 = std::clamp(upper * sw, 0.0f, sw);
        return {x0 + a1, y0, a2 - a1, sh};
    }
    const float t1 = std::clamp((1.0f - upper) * sh, 0.0f, sh);
    const float t2 = std::clamp((1.0f - lower) * sh, 0.0f, sh);
    return {x0, y0 + t1, sw, t2 - t1};
}

void SoftBar::PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float position, float length)
{
    g.setColour(juce::Colour(a).getAlpha() == 0 ? juce::Colour(b) : juce::Colour(a).overlaidWith(juce::Colour(b)));
    if (length != 0.0f)
    {
        g.fillRoundedRectangle(SpanSegmentBounds(position, length, mSpanThickness), CornerSize());
        if (mirrored)
            g.fillRoundedRectangle(
                SpanSegmentBounds(position, -length, mBipolarEqualThickness ? mSpanThickness : mSpanThickness / 2.0f),
                CornerSize());
    }
    else if (mSpanGap == 0.0f)
        PaintSpan(g, a, b, 0, position);
}

juce::Rectangle<float> SoftBar::MarkerBounds(float value) const
{
    const auto inner = InnerBounds();
    const float v = std::clamp(value, 0.0f, 1.0f);
    const float m = mMarkerSize * GetZoomFactor();
    if (mDragDirection == kHorizontal)
        return {inner.getX() + (inner.getWidth() - m) * v, inner.getY(), m, inner.getHeight()};
    return {inner.getX(), inner.getY() + (inner.getHeight() - m) * (1.0f - v), inner.getWidth(), m};
}

void SoftBar::PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t, float position)
{
    const auto marker = MarkerBounds(position);
    const float corner = std::min(CornerSize(), std::min(marker.getWidth(), marker.getHeight()) / 2.0f);
    g.setColour(juce::Colour(a).getAlpha() == 0 ? juce::Colour(b) : juce::Colour(a).overlaidWith(juce::Colour(b)));
    g.fillRoundedRectangle(marker, corner);
}

void SoftBar::PaintRange(juce::Graphics& g, uint32_t a, uint32_t b, bool, bool, float low, float high)
{
    const auto inner = InnerBounds();
    if (low > high || inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;
    const float lo = std::clamp(low, 0.0f, 1.0f);
    const float hi = std::clamp(high, 0.0f, 1.0f);
    juce::Colour colour = juce::Colour(a).getAlpha() == 0 ? juce::Colour(b) : juce::Colour(a).overlaidWith(juce::Colour(b));
    if (!IsEnabledWithAncestors())
        colour = colour.overlaidWith(mDisabledColour);
    const auto range = mDragDirection == kHorizontal
                           ? juce::Rectangle<float>(inner.getX() + lo * inner.getWidth(), inner.getY(), (hi - lo) * inner.getWidth(),
                                                    inner.getHeight())
                           : juce::Rectangle<float>(inner.getX(), inner.getY() + inner.getHeight() * (1.0f - hi), inner.getWidth(),
                                                    (hi - lo) * inner.getHeight());
    g.setColour(colour);
    g.drawRect(range, BorderThicknessOrOne());
}

void SoftBar::PaintOverlayA(float first, float second)
{
    for (const float value : {first, second})
    {
        const auto area = MarkerBounds(value).getSmallestIntegerContainer().getIntersection(getLocalBounds());
        if (!area.isEmpty())
            repaint(area);
    }
}

void SoftBar::PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t id)
{
    if (range.low > range.high)
        return;
    const auto inner = InnerBounds();
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const juce::Colour colour(a);
    const auto alphaOf = [&colour](float factor) {
        return static_cast<juce::uint8>(std::min(255, static_cast<int>(std::nearbyint(colour.getAlpha() * factor))));
    };
    const juce::Colour low = colour.withAlpha(alphaOf(range.alphaLow));
    const juce::Colour high = colour.withAlpha(alphaOf(range.alphaHigh));
    juce::Rectangle<float> area;
    if (mDragDirection == kHorizontal)
    {
        const float p = std::min(range.low * iw, iw);
        const float q = std::min((1.0f - range.high) * iw, iw - p);
        area = {ix + p, iy, iw - p - q, ih};
        g.setGradientFill(juce::ColourGradient(low, area.getX(), iy, high, area.getRight(), iy, false));
    }
    else
    {
        const float p = std::min(range.low * ih, ih);
        const float t = ih - p;
        const float q = std::min((1.0f - range.high) * ih, t);
        area = {ix, iy + q, iw, t - q};
        g.setGradientFill(juce::ColourGradient(low, ix, iy + t, high, ix, iy + q, false));
    }
    g.fillRoundedRectangle(area, std::min(CornerSize(), std::min(area.getWidth(), area.getHeight()) / 2.0f));
    PaintSpan(g, a, b, id, range.value);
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
    // Which part is under the pointer: ask the features with the main parameter and see whether
    // one of them names another.
    const uint32_t a = GetCurrentParamId();
    uint32_t b = a;
    const int saved = mHoverState;
    mHoverState = 0;
    Guarded("move", [&] { HandleMouseEvent(kMove, e, b); });
    mHoverState = saved;
    int state = 0;
    uint32_t keep = a;
    if (b == a)
    {
        const auto inner = InnerBounds();
        const juce::Rectangle<int> area(static_cast<int>(std::floor(inner.getX())), static_cast<int>(std::floor(inner.getY())),
                                        static_cast<int>(std::ceil(inner.getRight()) - std::floor(inner.getX())),
                                        static_cast<int>(std::ceil(inner.getBottom()) - std::floor(inner.getY())));
        state = area.contains(e.getPosition()) ? 1 : 0;
    }
    else if (mMainParamHandleSize <= 0.0f)
    {
        state = 2;
        keep = b;
    }
    else
    {
        const auto handle = GetThumbBounds(GetVisualValue(a), mMainParamHandleSize * GetZoomFactor());
        const bool onHandle = handle.contains(e.position);
        state = onHandle ? 1 : 2;
        keep = onHandle ? a : b;
    }
    mEventParamId = keep;
    if (state == mHoverState)
        return;
    mHoverState = state;
    if (IsEnabledWithAncestors() && state == 2)
        setMouseCursor(mDragDirection == kHorizontal ? juce::MouseCursor::LeftRightResizeCursor
                                                     : juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftBar::mouseExit(const juce::MouseEvent& e)
{
    ISlider::mouseExit(e);
    mHoverState = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

bool SoftBar::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetForegroundGradientColor")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            try
            {
                mFillGradient.stops = Gradient::ParseGradientColours(text, mShared);
            }
            catch (const std::exception& error)
            {
                KLOG("gui", kLogError, "Error on parsing gradient color ", text, " : ", error.what());
            }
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
