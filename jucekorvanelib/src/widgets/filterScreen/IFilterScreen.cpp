#include "widgets/filterScreen/IFilterScreen.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/PointerControl.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/filterScreen/FilterScreenNames.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace juce::gl;
namespace GLU = OpenGLGraphicalUtility;
namespace FilterNames = WidgetUnitNames::FilterScreen;

namespace
{
/// 1/750 of the normalised range per pixel of a drag.
constexpr float kFilterDragStep = 0.0013333333f;
/// Half the dead zone around the press, in pixels.
constexpr int kFilterDeadZone = 15;

MappingTools::PotardMappingHolder LinearDbHolder(float lo, float hi)
{
    MappingTools::PotardMappingHolder holder;
    holder.mMin = lo;
    holder.mMax = hi;
    return holder;
}

void PushFilterVertex(std::vector<float>& out, float x, float y)
{
    out.push_back(x);
    out.push_back(y);
}
} // namespace

float MapForward(const MappingTools::PotardMappingHolder& holder, float position)
{
    return holder.MapPosition(position);
}

float MapInverse(const MappingTools::PotardMappingHolder& holder, float value)
{
    if (!holder.HasOwnRange() && holder.mMax == holder.mMin)
        return 0.0f;
    return holder.UnmapValue(value);
}

void BuildFrequencyGrid(std::size_t n, float fmin, float fmax, std::vector<float>& frequencies)
{
    frequencies.resize(n);
    const float logMin = std::log10(fmin);
    const float span = std::log10(fmax) - logMin;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float t = std::clamp(static_cast<float>(i) / static_cast<float>(n), 0.0f, 1.0f);
        const float f = std::exp2(3.321928f * (logMin + t * span));
        frequencies[i] = std::clamp(f, fmin, fmax);
    }
}

IFilterScreen::IFilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, const std::vector<std::string>& paramNames)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mNames(paramNames),
      mDbMapping(LinearDbHolder(-80.0f, 60.0f)), mGesture(*this, *this)
{
    mOpenGLRendered = true;
    mGlowBlur.mSigma = 8.0f;
    mGlowBlur.mGlowMultiplier = 1.0f;
    mCutoffId = FindRole(FilterNames::kCutoff);
    mCutoffControlId = FindRole(FilterNames::kCutoffCont);
    mResonanceId = FindRole(FilterNames::kResonance);
    mResonanceControlId = FindRole(FilterNames::kResonanceCont);
    mResonanceMapping = MappingOf(Either(mResonanceControlId, mResonanceId));
    mCutoffMapping = MappingOf(Either(mCutoffControlId, mCutoffId));
    RegisterSlot<void(const std::string&)>(FilterNames::kSetAlphaColor, e_void_string,
                                    [this](const std::string& text) { SetAlphaColourText(text); });
}

IFilterScreen::~IFilterScreen()
{
    mGesture.End();
    ReleaseLifeToken();
    DisconnectAll();
}

uint32_t IFilterScreen::FindRole(std::string_view role) const
{
    for (std::size_t i = 0; i < mNames.size() && i < mIds.size(); ++i)
        if (mNames[i] == role)
            return mIds[i];
    return kNoParam;
}

MappingTools::PotardMappingHolder IFilterScreen::MappingOf(uint32_t paramId)
{
    if (paramId == kNoParam)
        return {};
    IParameterController* controller = GetParamController(paramId);
    const MappingTools::PotardMappingHolder* holder = controller != nullptr ? controller->GetMapping() : nullptr;
    return holder != nullptr ? *holder : MappingTools::PotardMappingHolder();
}

float IFilterScreen::ValueOf(uint32_t paramId)
{
    if (paramId == kNoParam)
        return 0.0f;
    IParameterController* controller = GetParamController(paramId);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

int IFilterScreen::IndexOf(uint32_t paramId)
{
    if (paramId == kNoParam)
        return 0;
    IParameterController* controller = GetParamController(paramId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void IFilterScreen::ReadFilterScreenAttributes(const Node& node, SShared& shared)
{
    const Displays::NodeReader reader(node, shared);
    mDrawShadows = reader.Bool(FilterNames::kDrawShadows, mDrawShadows);
    mDrawGlow = reader.Bool(FilterNames::kDrawGlow, mDrawGlow);
    const float dbMin = reader.Float(FilterNames::kDbScaleMin, -80.0f);
    const float dbMax = reader.Float(FilterNames::kDbScaleMax, 60.0f);
    if (dbMin < dbMax && (dbMin != -80.0f || dbMax != 60.0f))
        mDbMapping = LinearDbHolder(dbMin, dbMax);
    mAdaptiveYAxis = reader.Bool(FilterNames::kAdaptativeYAxis, mAdaptiveYAxis);
    if (mAdaptiveYAxis)
        mTopBaseline = mDbMapping.mMax;
    const float fmin = reader.Float(FilterNames::kFreqMin, 20.0f);
    const float fmax = reader.Float(FilterNames::kFreqMax, 20000.0f);
    // A logarithmic axis needs a rising pair above 0: anything else has no grid to draw.
    if (!(fmin > 0.0f) || !(fmax > fmin) || !std::isfinite(fmax))
        KORVANE_THROW(GetComponentName() + ": " + std::string(FilterNames::kFreqMin) + " and " + std::string(FilterNames::kFreqMax)
                      + " must be frequencies above 0, the first below the second");
    mFreqMin = fmin;
    mFreqMax = fmax;
    if (reader.Bool(FilterNames::kDefaultCutoffMapping, false))
    {
        MappingTools::PotardMappingHolder holder = LinearDbHolder(20.0f, 20000.0f);
        holder.Emplace(MappingTools::ExponentialPotardMapping(6.0f, 1.0f / (std::exp(6.0f) - 1.0f)));
        mCutoffMapping = holder;
    }
    mLineThickness = reader.Float(FilterNames::kLineThickness, 4.0f);
    mFillAlpha = reader.Float(FilterNames::kPrettyAlphaAmount, 0.4f);
    mAlphaColour = reader.Colour(FilterNames::kAlphaColor, juce::Colour(0x00FFFFFFu));
}

void IFilterScreen::SetAlphaColourText(const std::string& text)
{
    // Hexadecimal ARGB; anything else means "the line's colour".
    std::size_t start = text.find_first_not_of(" \t");
    juce::uint32 value = 0x00FFFFFFu;
    if (start != std::string::npos)
    {
        std::string digits = text.substr(start);
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits = digits.substr(2);
        const bool hex = !digits.empty() && digits.size() <= 16
                         && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (hex)
            value = static_cast<juce::uint32>(std::stoull(digits, nullptr, 16) & 0xFFFFFFFFull);
    }
    mAlphaColour = juce::Colour(value);
    Publish();
}

void IFilterScreen::UpdateAfterChildrenLoading()
{
    if (mCutoffId != kNoParam)
        UpdateViewFromModel(mCutoffId);
    if (mResonanceId != kNoParam)
        UpdateViewFromModel(mResonanceId);
}

void IFilterScreen::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
    {
        // A refresh: every parameter again.
        for (const uint32_t id : mIds)
            if (id != kNoParam)
                UpdateViewFromModel(id);
        return;
    }
    bool dirty = false;
    if (paramId == mCutoffId)
    {
        const float c = MapForward(mCutoffMapping, ValueOf(paramId));
        if (c != mCutoff)
        {
            mCutoff = c;
            dirty = true;
        }
    }
    else if (paramId == mResonanceId)
    {
        const float r = MapForward(mResonanceMapping, ValueOf(paramId));
        if (r != mResonance)
        {
            mResonance = r;
            mYRangeStale = true;
            dirty = true;
        }
    }
    else if (paramId == mCutoffControlId || paramId == mResonanceControlId)
        return; // they only drive drags
    else
        UpdateModelParameter(paramId, dirty);
    if (dirty || mDirty)
        MarkDirty();
}

void IFilterScreen::MarkDirty()
{
    mDirty = true;
    Rebuild();
    TriggerGLRepaint();
}

void IFilterScreen::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    BuildFrequencyGrid(static_cast<std::size_t>(std::max(0, 2 * getWidth())), mFreqMin, mFreqMax, mFrequencies);
    MarkDirty();
}

float IFilterScreen::DbToY(float db, float height) const
{
    return height * std::clamp(MapInverse(mDbMapping, db), 0.0f, 1.0f);
}

void IFilterScreen::Rebuild()
{
    mMagnitudes.assign(mFrequencies.size(), 0.0f);
    ComputeResponse(mFrequencies, mMagnitudes);
    if (mAdaptiveYAxis && mYRangeStale && !mMagnitudes.empty())
    {
        float highest = -std::numeric_limits<float>::infinity();
        for (const float m : mMagnitudes)
            if (m > highest)
                highest = m;
        const float top = std::max(highest + 3.0f, mTopBaseline);
        const float bottom = mDbMapping.mMin;
        if (top > bottom && (bottom != -80.0f || top != 60.0f))
            mDbMapping = LinearDbHolder(bottom, top);
    }
    // An early rebuild over an empty grid (before the first layout) leaves the top to the next.
    if (!mMagnitudes.empty())
        mYRangeStale = false;
    const float h = static_cast<float>(getHeight());
    const float zoom = GetZoomFactor();
    const float lo = mDbMapping.mMin;
    const float hi = mDbMapping.mMax;
    mPoints.resize(mMagnitudes.size());
    for (std::size_t i = 0; i < mMagnitudes.size(); ++i)
    {
        const float m = mMagnitudes[i];
        float y = 0.0f;
        if (std::isnan(m) || m < lo)
            y = -10.0f;
        else if (m > hi)
            y = h + 10.0f;
        else
            y = DbToY(m, h);
        mPoints[i] = {static_cast<float>(i), y};
    }
    mFrame.points = mPoints;
    mFrame.lineThickness = zoom * mLineThickness;
    mFrame.glowStrip.clear();
    if (mDrawGlow)
        GLU::BuildPolyline(mPoints, mFrame.glowStrip, zoom * 3.0f * mLineThickness);
    mFrame.outline.clear();
    for (const auto& p : mPoints)
        PushFilterVertex(mFrame.outline, p.x, p.y);
    PushFilterVertex(mFrame.outline, 2.0f * static_cast<float>(getWidth()), 0.0f);
    PushFilterVertex(mFrame.outline, 0.0f, 0.0f);
    PushFilterVertex(mFrame.outline, 0.0f, mPoints.empty() ? 0.0f : mPoints.front().y);
    mFrame.zoom = zoom;
    mDirty = false;
    Publish();
}

void IFilterScreen::Publish()
{
    mFrame.width = 2.0f * static_cast<float>(getWidth());
    mFrame.height = static_cast<float>(getHeight());
    mFrame.line = mForegroundColour;
    mFrame.fill = mAlphaColour == juce::Colour(0x00FFFFFFu) ? mForegroundColour : mAlphaColour;
    mFrame.fillAlpha = std::round(std::clamp(mFillAlpha, 0.0f, 1.0f) * 255.0f) / 255.0f;
    mFrame.zeroLine = mBackgroundColour;
    mFrame.zeroY = DbToY(0.0f, mFrame.height);
    mFrame.glow = mDrawGlow;
    mFrame.shadows = mDrawShadows;
    mFrames.Publish(mFrame);
    TriggerGLRepaint();
}

void DrawFilterScreen(ScreenPainter& painter, const FilterScreenFrame& frame, const FilterScreenGlow& glow)
{
    const float w = frame.width;
    const float h = frame.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    painter.SetProjection(w, 0.0f, h);
    painter.SetColour(frame.zeroLine);
    painter.FillRect(0.0f, frame.zeroY - 1.0f, w, frame.zeroY);
    if (frame.points.size() >= 2)
    {
        painter.FillWithStencil(frame.outline, [&] {
            painter.FillVerticalGradient(0.0f, h, w, 0.15f * h, frame.fill.withAlpha(frame.fillAlpha),
                                         frame.fill.withAlpha(0.0f));
        }, ScreenPrimitive::kTriangleFan);
        if (frame.glow && glow)
            glow([&](ScreenPainter& blurred) {
                blurred.SetProjection(w, 0.0f, h);
                blurred.SetColour(frame.line);
                blurred.DrawStrip(frame.glowStrip);
            });
        painter.SetProjection(w, 0.0f, h);
        painter.DrawPolyline(frame.points, frame.lineThickness, frame.line);
    }
    if (frame.shadows)
        painter.DrawEdgeShadow(w, h, 60.0f * frame.zoom, 30.0f * frame.zoom, 0.6f);
}

void IFilterScreen::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    KorvaneContext* context = GetContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const FilterScreenFrame frame = mFrames.Take();
    const float w = frame.width;
    const float h = frame.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    Displays::ScopedWidgetProjection projection(w, 0.0f, h);
    GLU::GLScreenPainter painter;
    DrawFilterScreen(painter, frame, [&](const std::function<void(ScreenPainter&)>& content) {
        mGlowBlur.Apply(context, {0.0f, 0.0f, w, h}, [&] { content(painter); });
    });
    GLU::CheckGLError("IFilterScreen", __LINE__);
}

void IFilterScreen::PaintContent(juce::Graphics& g)
{
    if (HasAttachedOpenGLContext())
        return;
    const FilterScreenFrame frame = mFrames.Take();
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawFilterScreen(painter, frame, [&](const std::function<void(ScreenPainter&)>& content) {
        painter.DrawBlurred(mGlowBlur.mSigma * frame.zoom, mGlowBlur.mGlowMultiplier, content);
    });
}

void IFilterScreen::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    mGlowBlur.Release();
}

void IFilterScreen::WriteNormalised(uint32_t paramId, float value)
{
    // The one place a drag writes: never a value the host could not take.
    if (paramId == kNoParam || std::isnan(value))
        return;
    SetParamValue(paramId, true, std::clamp(value, 0.0f, 1.0f));
}

void IFilterScreen::mouseDown(const juce::MouseEvent& event)
{
    mDrag = event.getPosition();
    mDown = mDrag;
    mHorizontalLocked = false;
    mVerticalLocked = false;
    std::vector<uint32_t> edited;
    for (const uint32_t id : {GetHorizontalDragParamId(), GetVerticalDragParamId()})
        if (id != kNoParam)
            edited.push_back(id);
    mGesture.Begin(edited);
    PointerControl::Current().SetUnboundedMovement(event, true);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getPosition();
    int bias = 0;
    if (!mHorizontalLocked && !mVerticalLocked)
    {
        const bool beyondX = std::abs(at.x - mDrag.x) > kFilterDeadZone;
        if (!beyondX && std::abs(at.y - mDrag.y) <= kFilterDeadZone)
            return;
        mDrag = at;
        bias = beyondX ? -1 : 2;
    }
    else
        bias = mHorizontalLocked ? -1 : 2;
    const int dx = at.x - mDrag.x;
    const int dy = mDrag.y - at.y;
    const bool horizontal = std::abs(dx) >= std::abs(dy) + bias;
    mHorizontalLocked = horizontal;
    mVerticalLocked = !horizontal;
    const uint32_t id = horizontal ? GetHorizontalDragParamId() : GetVerticalDragParamId();
    if (id != kNoParam)
    {
        const float delta = static_cast<float>(horizontal ? dx : dy) * kFilterDragStep;
        WriteNormalised(id, ValueOf(id) + delta);
    }
    mDrag = at;
}

void IFilterScreen::mouseUp(const juce::MouseEvent& event)
{
    mHorizontalLocked = false;
    mVerticalLocked = false;
    mGesture.End();
    PointerControl::Current().SetUnboundedMovement(event, false);
    // The pointer shows again where the press began, not where the hidden drag ended.
    PointerControl::Current().SetScreenPosition(localPointToGlobal(mDown));
}

} // namespace Korvane::JuceKorvaneLib
