#include "widgets/samples/SampleMarker.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samples/SampleGLState.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace Names = SampleWidgetNames;

namespace
{
constexpr std::array<const char*, SampleMarker::kRoleCount> kRoleNames {
    "Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active", "Tune Position", "Feedback"};

bool InTriangle(const SampleMarker::Triangle& t, juce::Point<float> p)
{
    const auto v0 = t[2] - t[0], v1 = t[1] - t[0], v2 = p - t[0];
    const float d00 = v0.x * v0.x + v0.y * v0.y, d01 = v0.x * v1.x + v0.y * v1.y, d02 = v0.x * v2.x + v0.y * v2.y;
    const float d11 = v1.x * v1.x + v1.y * v1.y, d12 = v1.x * v2.x + v1.y * v2.y;
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f)
        return false;
    const float u = (d11 * d02 - d01 * d12) / denominator, v = (d00 * d12 - d01 * d02) / denominator;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}
} // namespace

SampleMarker::SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    mRoles.fill(-1);
    mOpenGLRendered = true;
}

SampleMarker::~SampleMarker()
{
    EndGesture();
}

std::unique_ptr<SampleMarker> SampleMarker::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const auto parameters = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.empty())
        KORVANE_THROW("Missing parameters for component '" + name + "' ");
    auto marker = std::make_unique<SampleMarker>(name, shared.mGenerator, parameters.ids);
    for (std::size_t i = 0; i < parameters.names.size(); ++i)
        for (int role = 0; role < kRoleCount; ++role)
            if (parameters.names[i] == kRoleNames[static_cast<std::size_t>(role)])
                marker->mRoles[static_cast<std::size_t>(role)] = static_cast<int>(i);
    marker->RegisterSignal(Names::kOptimalZoom, DeclarativeUI::e_void_double_double, &marker->mOptimalZoom);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(node.name(), node.name_size());
    const double largest = std::numeric_limits<double>::max();
    const auto* loopFrames = XMLUtils::FindAttributeWithFallback(Names::kMinLoopW, &node, style);
    const auto* loopMs = XMLUtils::FindAttributeWithFallback(Names::kMinLoopWInMs, &node, style);
    marker->mMinLoopFrames = static_cast<int>(
        XMLUtils::ReadDoubleAttribute(Names::kMinLoopW, &node, style, shared.mNumericConstants, 0.0, largest));
    marker->mMinLoopMs = static_cast<float>(
        XMLUtils::ReadDoubleAttribute(Names::kMinLoopWInMs, &node, style, shared.mNumericConstants, 1.0, largest));
    if (loopFrames != nullptr && loopMs != nullptr)
        KORVANE_THROW(std::string("[SampleMarker] Attributes") + "min-loop-w" + " and " + "min-loop-w-in-ms" +
                      " are exclusive for component " + name);
    marker->mHeightRatio = static_cast<float>(
        XMLUtils::ReadDoubleAttribute(Names::kMarkerHeightRatio, &node, style, shared.mNumericConstants, 0.15, largest));
    auto colour = [&](std::string_view attribute, juce::Colour& value) {
        if (const auto* a = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            value = AColour::GetColourFromAttribute(a, shared);
    };
    auto flag = [&](std::string_view attribute, bool& value) {
        if (const auto* a = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            value = XmlTools::GetBoolAttribute(a, element, shared.mNumericConstants);
    };
    colour(Names::kSampleMarkerColor, marker->mSampleMarkerColour);
    colour(Names::kLoopMarkerColor, marker->mLoopMarkerColour);
    flag(Names::kFillOutsideMarkers, marker->mFillOutside);
    flag(Names::kHideLoopMarkers, marker->mHideLoopWhenInactive);
    colour(Names::kMarkerHoverColor, marker->mHoverColour);
    flag(Names::kPreserveLoopSize, marker->mPreserveLoopSize);
    flag(Names::kWithBottomLine, marker->mWithBottomLine);
    colour(Names::kLoopFillColor, marker->mLoopFillColour);
    const std::string shape = XMLUtils::GetAttributeString(Names::kLoopMarkersShape, &node, style, shared.mStringConstants, "half");
    marker->mLoopShape = shape == "full" ? 1 : 0;
    return marker;
}

uint32_t SampleMarker::RoleId(int role) const
{
    return GetParamIdFromIdx(mRoles[static_cast<std::size_t>(role)]);
}

void SampleMarker::Write(int role, float value)
{
    const uint32_t id = RoleId(role);
    if (id != kNoParam)
        SetParamValue(id, false, value);
}

float SampleMarker::PixelOf(float position) const
{
    if (mZoomLength <= 0.0f)
        return mMargin;
    return (position - mZoomStart) * mDrawableWidth / mZoomLength + mMargin;
}

void SampleMarker::RebuildHandle(int marker)
{
    const float H = static_cast<float>(getHeight());
    const float r = mHeightRatio, s = r * H;
    const float x = PixelOf(mPositions[static_cast<std::size_t>(marker)]);
    const float c = mLoopShape == 1 ? 1.0f - r / 2.0f : 1.0f;
    Triangle t;
    switch (marker)
    {
    case kSampleStart: t = {{{x, s}, {x + s, s / 2.0f}, {x, 0.0f}}}; break;
    case kSampleEnd: t = {{{x, s}, {x - s, s / 2.0f}, {x, 0.0f}}}; break;
    case kLoopStart: t = {{{x, (1.0f - r) * H}, {x, H}, {x + s, c * H}}}; break;
    default: t = {{{x, (1.0f - r) * H}, {x, H}, {x - s, c * H}}}; break;
    }
    mHandles[static_cast<std::size_t>(marker)] = t;
}

void SampleMarker::Publish()
{
    DrawState state;
    for (int m = 0; m < 4; ++m)
        state.x[static_cast<std::size_t>(m)] = PixelOf(mPositions[static_cast<std::size_t>(m)]);
    state.handles = mHandles;
    state.hovered = mHovered;
    state.loopActive = mLoopActive;
    state.tune = PixelOf(mTune);
    state.playback = mPlayback == 0.0f || mPlayback == 1.0f ? -1.0f : PixelOf(mPlayback);
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        mDraw = state;
    }
    repaint();
    if (auto* context = GetContext(); context != nullptr && context->mOpenGLContext != nullptr)
        context->mOpenGLContext->triggerRepaint();
}

void SampleMarker::RebuildHandles()
{
    for (int m = 0; m < 4; ++m)
        RebuildHandle(m);
    Publish();
}

void SampleMarker::SetSampleLength(int frames)
{
    mMinimumGap = frames < 1 ? 0.0f : std::min(static_cast<float>(mMinLoopFrames) / static_cast<float>(frames), 1.0f);
}

void SampleMarker::SetSampleLengthAndRate(double frames, double rate)
{
    mMinimumGap = frames < 1.0 ? 0.0f
                               : std::min(static_cast<float>(rate) * 0.001f * mMinLoopMs / static_cast<float>(frames), 1.0f);
}

void SampleMarker::SetZoom(double length, double start)
{
    if (!(length == length) || !(start == start))
        return;
    mZoomStart = static_cast<float>(std::clamp(start, 0.0, 1.0));
    mZoomLength = static_cast<float>(std::clamp(length, 0.0, 1.0 - static_cast<double>(mZoomStart)));
    RebuildHandles();
}

bool SampleMarker::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "DeactivateConstraints")
        RegisterSlot<void()>(name, e_void_void, [this] { mConstraintsOff = true; });
    else if (name == "ActivateConstraints")
        RegisterSlot<void()>(name, e_void_void, [this] { mConstraintsOff = false; });
    else if (name == "MarkerChanged")
        RegisterSlot<void(int, float)>(name, e_void_int_float, [this](int id, float value) {
            ApplyMarkerValue(static_cast<uint32_t>(id), false, value);
            Publish();
        });
    else if (name == "TrimStartHover" || name == "TrimEndHover" || name == "LoopStartHover" || name == "LoopEndHover" ||
             name == "NoHover")
    {
        const int marker = name == "TrimStartHover" ? 0 : name == "TrimEndHover" ? 1 : name == "LoopStartHover" ? 2
                                                                                 : name == "LoopEndHover"   ? 3
                                                                                                            : 4;
        RegisterSlot<void()>(name, e_void_void, [this, marker] {
            mHovered = marker;
            Publish();
        });
    }
    else if (name == "LockUpdate")
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { mUpdateLock = value != 0; });
    else if (name == Names::kSampleLength)
        RegisterSlot<void(int)>(name, e_void_int, [this](int frames) { SetSampleLength(frames); });
    else if (name == Names::kSampleLengthAndSR)
        RegisterSlot<void(double, double)>(name, e_void_double_double,
                                           [this](double frames, double rate) { SetSampleLengthAndRate(frames, rate); });
    else if (name == "SendOptimalZoom")
        RegisterSlot<void()>(name, e_void_void, [this] {
            mOptimalZoom(static_cast<double>(mPositions[1] - mPositions[0]), static_cast<double>(mPositions[0]));
        });
    else if (name == Names::kNewZoom)
        RegisterSlot<void(double, double)>(name, e_void_double_double,
                                           [this](double length, double start) { SetZoom(length, start); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

void SampleMarker::mouseMove(const juce::MouseEvent& e)
{
    const float H = static_cast<float>(getHeight());
    const juce::Point<float> p(static_cast<float>(e.x), static_cast<float>(e.y));
    int k = kNone;
    for (int m = 0; m < 4 && k == kNone; ++m)
        if (InTriangle(mHandles[static_cast<std::size_t>(m)], p))
            k = m;
    if (k == kNone)
        for (const int m : e.y > H / 2.0f ? std::array<int, 2> {2, 3} : std::array<int, 2> {0, 1})
            if (std::abs(PixelOf(mPositions[static_cast<std::size_t>(m)]) - static_cast<float>(e.x)) < H * mHeightRatio)
            {
                k = m;
                break;
            }
    if (k == kNone)
    {
        mHovered = kNone;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        Publish();
        return;
    }
    const float xs = PixelOf(mPositions[0]), xe = PixelOf(mPositions[1]);
    const float xls = PixelOf(mPositions[2]), xle = PixelOf(mPositions[3]);
    if (k == 0 && xe <= xs + 1.5f && xs == 0.0f)
        k = 1;
    else if (k == 2 && xle <= xls + 1.5f && xls <= xs + 1.5f)
        k = 3;
    mHovered = k;
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    Publish();
}

void SampleMarker::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = kNone;
    Publish();
}

void SampleMarker::mouseDown(const juce::MouseEvent&)
{
    if (mHovered == kNone)
        return;
    // One gesture for every marker parameter this drag may write (it pushes the others).
    EndGesture();
    for (const int role : {kRoleSampleStart, kRoleSampleEnd, kRoleLoopStart, kRoleLoopEnd})
        if (HasRole(role))
        {
            const uint32_t id = RoleId(role);
            if (auto* controller = GetParamController(id); controller != nullptr && controller->BeginEdit())
                mGestureIds.insert(id);
        }
}

void SampleMarker::EndGesture()
{
    for (const uint32_t id : mGestureIds)
        if (auto* controller = GetParamController(id))
            controller->EndEdit();
    mGestureIds.clear();
}

void SampleMarker::mouseUp(const juce::MouseEvent&)
{
    EndGesture();
}

void SampleMarker::mouseDrag(const juce::MouseEvent& e)
{
    if (mHovered == kNone || mDrawableWidth <= 0.0f)
        return;
    RunWidgetGuarded("sample marker", GetComponentName(), "drag", [&] {
        const float g = mMinimumGap;
        float& S = mPositions[0];
        float& E = mPositions[1];
        float& LS = mPositions[2];
        float& LE = mPositions[3];
        const float v = std::clamp((static_cast<float>(e.x) - mMargin) * mZoomLength / mDrawableWidth + mZoomStart, 0.0f, 1.0f);
        float moved = v;
        int target = kRoleSampleStart;
        switch (mHovered)
        {
        case kSampleStart:
            moved = v < 0.0f ? 0.0f : std::min({E - g, 1.0f, v});
            if (HasRole(kRoleLoopStart) && LS < moved)
            {
                LS = moved;
                Write(kRoleLoopStart, LS);
                RebuildHandle(2);
                mLoopResetPending = !mLoopActive;
            }
            if (HasRole(kRoleLoopEnd) && LE < moved + g)
            {
                LE = moved + g;
                Write(kRoleLoopEnd, LE);
                RebuildHandle(3);
                mLoopResetPending = !mLoopActive;
            }
            if (mPreserveLoopSize)
            {
                LE = std::min(LS + mLoopSize, E);
                Write(kRoleLoopEnd, LE);
                RebuildHandle(3);
            }
            target = kRoleSampleStart;
            break;
        case kSampleEnd:
        {
            const float lo = std::max(0.0f, S + g);
            moved = v < lo ? lo : std::min(1.0f, v);
            if (HasRole(kRoleLoopStart) && LS > moved - g)
            {
                LS = moved - g;
                Write(kRoleLoopStart, LS);
                RebuildHandle(2);
                mLoopResetPending = !mLoopActive;
            }
            if (HasRole(kRoleLoopEnd) && LE > moved)
            {
                LE = moved;
                Write(kRoleLoopEnd, LE);
                RebuildHandle(3);
                mLoopResetPending = !mLoopActive;
            }
            target = kRoleSampleEnd;
            break;
        }
        case kLoopStart:
        {
            const float l0 = std::max(S, v);
            if (mPreserveLoopSize)
            {
                LE = std::min(mLoopSize + l0, E);
                Write(kRoleLoopEnd, LE);
                RebuildHandle(3);
            }
            moved = std::min(std::max(0.0f, LE - g), l0);
            target = kRoleLoopStart;
            break;
        }
        default:
            moved = std::max(std::min(LS + g, 1.0f), std::min(E, v));
            target = kRoleLoopEnd;
            break;
        }
        mPositions[static_cast<std::size_t>(mHovered)] = moved;
        RebuildHandle(mHovered);
        Write(target, moved);
        mLoopSize = std::max(LE - LS, g);
        Publish();
    });
}

void SampleMarker::ApplyMarkerValue(uint32_t paramId, bool forced, float v)
{
    const int index = GetParamIdxFromId(paramId);
    if (index < 0 || mConstraintsOff)
        return;
    const float g = mMinimumGap;
    float& S = mPositions[0];
    float& E = mPositions[1];
    float& LS = mPositions[2];
    float& LE = mPositions[3];
    float moved = v;
    int k = kNone;
    if (index == mRoles[kRoleSampleStart])
    {
        moved = v < 0.0f ? 0.0f : std::min(std::max(E - g, 0.0f), v);
        if (HasRole(kRoleLoopStart) && LS < moved)
        {
            LS = moved;
            Write(kRoleLoopStart, LS);
            RebuildHandle(2);
        }
        if (HasRole(kRoleLoopEnd) && LE < moved)
        {
            LE = moved;
            Write(kRoleLoopEnd, LE);
            RebuildHandle(3);
        }
        S = moved;
        k = 0;
    }
    else if (index == mRoles[kRoleSampleEnd])
    {
        const float f = std::min(S + g, 1.0f);
        moved = v < f ? f : std::min(1.0f, v);
        if (HasRole(kRoleLoopEnd) && LE > moved)
        {
            LE = moved;
            Write(kRoleLoopEnd, LE);
            RebuildHandle(3);
        }
        if (HasRole(kRoleLoopStart) && LS > moved)
        {
            LS = moved;
            Write(kRoleLoopStart, LS);
            RebuildHandle(2);
        }
        E = moved;
        k = 1;
    }
    else if (index == mRoles[kRoleLoopStart])
    {
        LS = moved = std::max(std::min(LE - g, v), S);
        k = 2;
    }
    else if (index == mRoles[kRoleLoopEnd])
    {
        LE = moved = std::min(std::max(LS + g, v), E);
        k = 3;
    }
    else
        return;
    RebuildHandle(k);
    if (forced || moved != v)
        SetParamValue(paramId, false, moved);
    Publish();
}

void SampleMarker::UpdateViewFromModel(uint32_t paramId)
{
    const int index = GetParamIdxFromId(paramId);
    if (index < 0)
        return;
    auto value = [this](int role) {
        auto* controller = GetParamController(RoleId(role));
        return controller != nullptr ? controller->GetValue() : 0.0f;
    };
    if (index == mRoles[kRoleLoopActive])
    {
        const bool was = mLoopActive;
        mLoopActive = value(kRoleLoopActive) > 0.0f;
        if (mHideLoopWhenInactive && !was && mLoopResetPending && mLoopActive)
        {
            SetParamValue(RoleId(kRoleLoopStart), true, mPositions[0]);
            SetParamValue(RoleId(kRoleLoopEnd), true, mPositions[1]);
            mLoopResetPending = false;
        }
        Publish();
        return;
    }
    if (index == mRoles[kRoleFeedback])
    {
        mPlayback = value(kRoleFeedback);
        Publish();
        return;
    }
    if (index == mRoles[kRoleTunePosition])
    {
        mTune = value(kRoleTunePosition);
        Publish();
        return;
    }
    for (const int role : {kRoleSampleStart, kRoleSampleEnd, kRoleLoopStart, kRoleLoopEnd})
        if (HasRole(role))
        {
            mPositions[static_cast<std::size_t>(role)] = value(role);
            RebuildHandle(role);
        }
    if (mUpdateLock)
        return;
    mUpdateLock = true;
    auto* controller = GetParamController(paramId);
    ApplyMarkerValue(paramId, false, controller != nullptr ? controller->GetValue() : 0.0f);
    mUpdateLock = false;
    mLoopSize = std::max(mPositions[3] - mPositions[2], mMinimumGap);
    Publish();
}

void SampleMarker::mouseDoubleClick(const juce::MouseEvent& e)
{
    SmartComponent::mouseDoubleClick(e);
    if (mHovered == kNone || !HasRole(mHovered))
        return;
    const uint32_t id = RoleId(mHovered);
    if (auto* controller = GetParamController(id))
        ApplyMarkerValue(id, true, controller->GetDefaultValue());
}

void SampleMarker::UpdateLayout()
{
    mMargin = 0.0f;
    mDrawableWidth = static_cast<float>(getWidth()) - 2.0f * mMargin;
    RebuildHandles();
}

void SampleMarker::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    DrawWithSavedGLState([this] {
        const double W = getWidth(), H = getHeight();
        juce::gl::glOrtho(0.0, W, H, 0.0, -W, 0.0);
        OpenGLGraphicalUtility::GLScreenPainter painter;
        DrawMarkers(painter);
    });
}

void SampleMarker::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (HasAttachedOpenGLContext())
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    painter.SetProjection(static_cast<float>(getWidth()), static_cast<float>(getHeight()), 0.0f);
    DrawMarkers(painter);
}

void SampleMarker::DrawMarkers(ScreenPainter& painter)
{
    DrawState s;
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        s = mDraw;
    }
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    auto colour = [&painter](juce::Colour c) { painter.SetColour(c); };
    if (mFillOutside)
    {
        colour(mForegroundColour != juce::Colour(kUnsetColour) ? mForegroundColour : juce::Colours::lightgrey.withAlpha(static_cast<uint8_t>(0x33)));
        painter.FillRect(0.0f, 0.0f, s.x[0], H);
        painter.FillRect(s.x[1], 0.0f, W, H);
    }
    const float scale = GetContext() != nullptr && GetContext()->mRenderScale > 0.0f ? GetContext()->mRenderScale : 1.0f;
    const float T = std::max(1.0f / scale, 2.0f * GetZoomFactor()), t = T / 2.0f;
    const bool loopDrawn = s.loopActive || !mHideLoopWhenInactive;
    if (loopDrawn && mLoopFillColour != juce::Colour(0x00FFFFFFu) && s.x[3] >= 0.0f && s.x[2] <= W)
    {
        colour(mLoopFillColour);
        painter.FillRect(s.x[2], 0.0f, s.x[3], H);
    }
    for (int m = 0; m < 4; ++m)
    {
        if (m >= 2 && !loopDrawn)
            continue;
        juce::Colour c = m < 2 ? mSampleMarkerColour : mLoopMarkerColour;
        if (m == s.hovered)
            c = mHoverColour != juce::Colour(0x00FFFFFFu) ? mHoverColour : c.interpolatedWith(juce::Colours::white, 0.5f);
        if (m >= 2 && !s.loopActive)
            c = c.withAlpha(static_cast<uint8_t>(0x66));
        colour(c);
        const float x = s.x[static_cast<std::size_t>(m)];
        painter.FillRect(x - t, 0.0f, x + t, H);
        painter.Begin(ScreenPrimitive::kTriangles);
        for (const auto& p : s.handles[static_cast<std::size_t>(m)])
            painter.Vertex(p.x, p.y);
        painter.End();
    }
    if (mWithBottomLine && s.x[1] >= 0.0f && s.x[0] <= W)
    {
        colour(mSampleMarkerColour);
        painter.FillRect(s.x[0], H, s.x[1], H - T);
    }
    if (HasRole(kRoleTunePosition))
    {
        painter.SetColour(juce::Colours::white.withAlpha(0.4f));
        painter.FillRect(s.tune - t, 0.0f, s.tune + t, H);
    }
    if (s.playback >= 0.0f)
    {
        colour(mSampleMarkerColour.withAlpha(0.8f));
        painter.FillRect(s.playback - t, 0.0f, s.playback + t, H);
    }
}
} // namespace Korvane::JuceKorvaneLib
