// The slider's mouse, drag and wheel handling, its edit gestures, tooltips and the reset and
// hover animations.

#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/ISliderAncestorWatch.h"
#include "widgets/sliders/ISliderTimers.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
PointerControl& CursorControl() { return PointerControl::Current(); }

constexpr int kHoverIntervalMs = 20;
constexpr float kWheelPixelsPerUnit = -20.0f;
} // namespace

void ISlider::SetCursorControl(ISliderCursorControl* control) { PointerControl::Install(control); }

int ISlider::ParseMouseModifiers(const std::string& text)
{
    std::vector<std::string> pieces;
    SplitString(text.c_str(), text.size(), pieces, "+", 1, false);
    int mask = 0;
    for (const auto& piece : pieces)
    {
        if (piece.empty())
            continue;
        if (piece == "shift")
            mask |= kShift;
        else if (piece == "ctrl")
            mask |= kCtrl;
        else if (piece == "alt")
            mask |= kAlt;
        else if (piece == "cmd")
            mask |= kCmd;
        else if (piece == "left")
            mask |= kLeftButton;
        else if (piece == "right")
            mask |= kRightButton;
        else if (piece == "middle")
            mask |= kMiddleButton;
        else if (piece == "any")
            mask = 0;
        else
            KORVANE_THROW("unknown mouse modifier '" + piece + "'");
    }
    return mask;
}

// ---- Edit gestures ------------------------------------------------------------------------------

void ISlider::OpenEdit(uint32_t paramId)
{
    if (mEditParamId == paramId)
        return;
    CloseEdit();
    if (auto* controller = FindController(paramId))
    {
        controller->BeginEdit();
        mEditParamId = paramId;
    }
}

void ISlider::CloseEdit()
{
    if (mEditParamId == kNoParam)
        return;
    const uint32_t id = mEditParamId;
    mEditParamId = kNoParam;
    const int index = GetParamIdxFromId(id);
    if (index >= 0)
        if (auto* controller = GetParamControllerAt(index))
            controller->EndEdit();
}

bool ISlider::IsInAssignMode(uint32_t paramId)
{
    if (mEntries.empty())
        return false;
    const MidiAssignable& overlay = GetMidiAssignable(paramId);
    return (overlay.IsLearnMode() && overlay.IsMidiAssignable())
        || ((overlay.IsMapAssignMode() || overlay.IsMacroAssignMode()) && (overlay.IsMappable() || overlay.IsMacroAssignable()))
        || (overlay.IsTransferAssignMode() && overlay.IsTransferAssignable());
}

void ISlider::WatchAncestors(bool watch)
{
    // A watch that ends the drag from its own callback is deleted there; it touches nothing after.
    if (!watch)
        mAncestorWatch.reset();
    else if (mAncestorWatch == nullptr)
        mAncestorWatch = std::make_unique<AncestorWatch>(*this);
}

void ISlider::EndDragWithoutRelease()
{
    WatchAncestors(false);
    CloseEdit();
    for (auto& feature : mFeatures)
        feature->EndDragGestures();
    mDraggedSinceDown = false;
}

void ISlider::enablementChanged()
{
    SmartComponent::enablementChanged();
    // A drag cut short by disabling ends its gestures now.
    if (!IsEnabledWithAncestors())
        EndDragWithoutRelease();
}

void ISlider::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
        EndDragWithoutRelease();
}

void ISlider::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // Taken out of its window (or its page) in the middle of a drag: no release will come.
    if (!isShowing())
        EndDragWithoutRelease();
}

// ---- Press, drag, release ------------------------------------------------------------------------

void ISlider::mouseDown(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDown(e);
    if (!IsEnabledWithAncestors())
        return;
    if (!mOwnDrag)
    {
        // The listeners take the press; one of them may hand the drags back to the slider.
        SmartComponent::mouseDown(e);
        if (mOwnDrag && IsEnabledWithAncestors())
            Press(e);
        return;
    }
    Press(e);
    SmartComponent::mouseDown(e);
}

void ISlider::Press(const juce::MouseEvent& e)
{
    WatchAncestors(true);
    Guarded("press", [&] {
        // The user takes over: a running reset animation stops writing.
        if (IsResetAnimating())
        {
            mResetTimer->stopTimer();
            CloseEdit();
        }
        if (mUnboundedDrag && e.source.isMouse())
            CursorControl().SetUnboundedMovement(e, true);
        uint32_t id = GetCurrentParamId();
        if (!HandleMouseEvent(kPress, e, id))
        {
            mEventParamId = id;
            StartDrag(e, id, GetVisualValue(id));
        }
    });
}

void ISlider::StartDrag(const juce::MouseEvent& e, uint32_t paramId, float visualValue)
{
    auto* controller = FindController(paramId);
    if (controller == nullptr)
        return;
    OpenEdit(paramId);
    mFineResidual = ComputeFineResidual(mMapping, GetMappingFor(paramId, true).MapPosition(visualValue));
    controller->SetLastSelected(e.mods.isPopupMenu(), false);
    if (IsInAssignMode(paramId))
        return;
    mGuiOldValueNormalized = visualValue;
    mDragParamId = paramId;
    mDragSensitivity = ComputeDragSensitivity(e, paramId);
    mDragRefScreenPos = AxisOf(e.getScreenPosition().toFloat());
    mDragRefLocalPos = AxisOf(e.getPosition().toFloat());
    mIncrementalDrag = false;
}

float ISlider::ComputeDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    const float r = GetDragSensitivity(e, paramId);
    if (std::fabs(r) != SliderFeature::kNoSensitivity)
        return r;
    float s = mSensitivity;
    const int n = GetParamNbDiscreteValues(paramId);
    const bool autoDiscrete = n >= 2 && mDiscreteAutoSensitivity;
    if (mFollowMouse)
    {
        const int length = mDragDirection == kHorizontal ? getWidth() : getHeight();
        s = 1.0f / static_cast<float>(std::max(1, length));
    }
    // Ctrl or the right button asks for fine steps: the toolkit's own popup-menu test takes
    // only the right button off the Mac, which left Ctrl without fine steps there.
    else if (mFineTune && (e.mods.getRawFlags() & kPopupMenuMask) != 0)
    {
        s = mFineSensitivity;
        if (autoDiscrete)
            s = std::max(s, 0.005f / static_cast<float>(n - 1));
    }
    else if (autoDiscrete)
        s = n > 26 ? (1.0f / 15.0f) / static_cast<float>(n - 1) : std::max(s, 0.02f / static_cast<float>(n - 1));
    return r < 0.0f ? -s : s;
}

float ISlider::GetDragOffset(const juce::MouseEvent& e) const
{
    const auto screen = e.getScreenPosition().toFloat();
    const auto local = e.getPosition().toFloat();
    if (mIncrementalDrag)
        return mDragDirection == kHorizontal ? screen.x - mDragRefScreenPos : mDragRefScreenPos - screen.y;
    return mDragDirection == kHorizontal ? local.x - mDragRefLocalPos : mDragRefLocalPos - local.y;
}

float ISlider::MouseDrag(const juce::MouseEvent& e, uint32_t paramId, float v, float s, bool apply, bool restart)
{
    if (restart || paramId != mDragParamId)
    {
        mDragParamId = paramId;
        mGuiOldValueNormalized = v;
        mDragRefScreenPos = AxisOf(e.getScreenPosition().toFloat());
        mDragRefLocalPos = AxisOf(e.getPosition().toFloat());
        mDragSensitivity = s;
    }
    else if (s != mDragSensitivity)
        mIncrementalDrag = true;
    const float d = GetDragOffset(e);
    const float base = mIncrementalDrag ? v : mGuiOldValueNormalized;
    auto [u, reanchor] = ApplyDragDelta(paramId, base, d * s);
    if (mValueWrap && paramId == GetParamIdFromIdx(mParamIdxToPaint))
    {
        u = std::fmod(u, 1.0f);
        if (u < 0.0f)
            u += 1.0f;
    }
    mDragOutOfRange = u < 0.0f || u > 1.0f || !std::isfinite(u);
    u = std::isfinite(u) ? std::clamp(u, 0.0f, 1.0f) : base;
    if (mUnboundedDrag && ((d < 0.0f && u == 0.0f) || (d > 0.0f && u == 1.0f)))
        reanchor = true;
    float w = u;
    if (apply && u != v)
    {
        OpenEdit(paramId);
        w = QuantizeValue(paramId, GetMappingFor(paramId, true), mFineSensitivity <= s, u);
    }
    if (reanchor && !(w == base && u != base))
    {
        mGuiOldValueNormalized = w;
        mDragRefLocalPos = AxisOf(e.getPosition().toFloat());
    }
    KLOG("gui_event", kLogNotice, "ISlider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
         " - mParamFloatValue=", w, "\n[LOG] ## inSensitivity = ", s, "\n[LOG] ## mouseDiff = ", d * s,
         "\n[LOG] ## offset = ", d);
    if (w != base)
        mDragRefScreenPos = AxisOf(e.getScreenPosition().toFloat());
    return w;
}

void ISlider::mouseDrag(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDrag(e);
    if (!IsEnabledWithAncestors())
        return;
    if (!mOwnDrag)
        return SmartComponent::mouseDrag(e);
    Guarded("drag", [&] {
        mDraggedSinceDown = true;
        const uint32_t current = GetCurrentParamId();
        if (current == kNoParam || IsInAssignMode(current))
            return;
        uint32_t id = current;
        if (HandleMouseEvent(mDragEventKind, e, id))
            return;
        mEventParamId = id;
        const float s = ComputeDragSensitivity(e, id);
        MouseDrag(e, id, GetVisualValue(id), s, true, false);
    });
    SmartComponent::mouseDrag(e);
}

void ISlider::mouseUp(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseUp(e);
    if (!mOwnDrag)
    {
        // The listener that took the drag ends what it opened.
        if (IsEnabledWithAncestors())
            SmartComponent::mouseUp(e);
        return;
    }
    Guarded("release", [&] {
        if (mUnboundedDrag && e.source.isMouse())
        {
            CursorControl().SetUnboundedMovement(e, false);
            if (IsEnabledWithAncestors() && mDraggedSinceDown)
                PlaceCursorAfterDrag(e);
        }
        if (mHoverAnimation && !isMouseOver() && mDraggedSinceDown)
            StartHoverFade(false);
        mDraggedSinceDown = false;
        WatchAncestors(false);
        if (!IsEnabledWithAncestors())
        {
            EndDragWithoutRelease();
            return;
        }
        uint32_t id = GetCurrentParamId();
        const bool handled = HandleMouseEvent(kRelease, e, id);
        // The gesture opened at the press ends here, whoever handled the release.
        CloseEdit();
        if (!handled)
            StartAutomaticReset();
        mWheelAccumulator = 0.0f;
        if (mUseWheel)
            mDragParamId = kNoParam;
    });
    if (IsEnabledWithAncestors())
        SmartComponent::mouseUp(e);
}

void ISlider::PlaceCursorAfterDrag(const juce::MouseEvent& e)
{
    switch (mDragReleasePos)
    {
        case kReleaseAtClick:
            CursorControl().SetScreenPosition(e.getMouseDownScreenPosition());
            break;
        case kReleaseAtMiddle:
            CursorControl().SetScreenPosition(localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2)));
            break;
        case kReleaseAtValue:
        {
            const auto distance = e.getMouseDownPosition().getDistanceFrom(e.getPosition());
            if (juce::roundToInt(distance) < kReleaseSnapDistance)
            {
                CursorControl().SetScreenPosition(e.getMouseDownScreenPosition());
                break;
            }
            const float thickness = 8.0f * GetDesignScale();
            const auto centre = GetThumbBounds(GetVisualValue(GetParamIdFromIdx(mParamIdxToPaint)), thickness).getCentre();
            CursorControl().SetScreenPosition(localPointToGlobal(juce::Point<int>(static_cast<int>(centre.x), static_cast<int>(centre.y))));
            break;
        }
        case kReleaseClipToBounds:
        default:
            break;
    }
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    Guarded("double click", [&] {
        const uint32_t current = GetCurrentParamId();
        if (current == kNoParam || IsInAssignMode(current))
            return;
        uint32_t id = current;
        if (HandleMouseEvent(kDoubleClick, e, id))
            return;
        auto* controller = FindController(id);
        if (controller == nullptr || !controller->IsResettable())
            return;
        mFineResidual = 0.0f;
        float target;
        if (e.mods.isCtrlDown())
            target = GetVisualValue(id);
        else if (mHasCustomResetValue)
            target = mCustomResetValue;
        else
            target = ToVisual(controller->GetDefaultValue());
        // The reset is a gesture of its own when no drag holds one open.
        const bool ownGesture = mEditParamId == kNoParam;
        OpenEdit(id);
        mGuiOldValueNormalized = QuantizeValue(id, GetMappingFor(id, true), false, target);
        if (ownGesture)
            CloseEdit();
    });
    SmartComponent::mouseDoubleClick(e);
}

// ---- Wheel ----------------------------------------------------------------------------------------

void ISlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!IsEnabledWithAncestors() || wheel.isInertial)
        return;
    if (e.eventTime == mLastWheelTime)
        return;
    mLastWheelTime = e.eventTime;
    if (!mUseWheel)
    {
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }
    float delta = wheel.deltaY;
    if (e.mods.getRawFlags() == juce::ModifierKeys::shiftModifier)
    {
        if (mDragDirection != kHorizontal)
        {
            juce::Component::mouseWheelMove(e, wheel);
            return;
        }
        delta = wheel.deltaX;
    }
    if (wheel.isReversed)
        delta = -delta;
    if (mWheelSignal != nullptr)
        (*mWheelSignal)(delta > 0.0f ? 1 : 0);
    Guarded("wheel", [&] {
        uint32_t id = GetCurrentParamId();
        if (id == kNoParam || HandleMouseWheel(e, wheel, id))
            return;
        const bool ownGesture = mEditParamId == kNoParam;
        if (mDiscreteWheel)
        {
            const uint32_t current = GetCurrentParamId();
            const int n = GetParamNbDiscreteValues(current);
            const bool down = std::signbit(delta);
            float target;
            if (n > 0)
            {
                // A list of one value has nowhere to step to.
                if (n < 2)
                    return;
                const float step = 1.0f / static_cast<float>(n - 1);
                target = GetVisualValue(current) + (down ? -step : step);
            }
            else
            {
                const auto& holder = GetMappingFor(current, false);
                float m = holder.MapPosition(GetVisualValue(current));
                m += down ? -mDiscreteWheelStep : mDiscreteWheelStep;
                target = holder.UnmapValue(m);
            }
            OpenEdit(current);
            QuantizeValue(current, GetMappingFor(current, true), false, target);
        }
        else
        {
            mIncrementalDrag = true;
            const float a = mWheelAccumulator + delta * kWheelPixelsPerUnit;
            const int offset = juce::roundToInt(a);
            const juce::Point<float> at = mDragDirection == kVertical ? juce::Point<float>(0.0f, static_cast<float>(offset))
                                                                     : juce::Point<float>(static_cast<float>(-offset), 0.0f);
            const juce::MouseEvent drag(e.source, at, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY, this,
                                        this, e.eventTime, juce::Point<float>(), e.eventTime, 1, true);
            mDragRefLocalPos = 0.0f;
            mDragEventKind = kWheelDrag;
            mouseDrag(drag);
            mDragEventKind = kDrag;
            if (!mDragOutOfRange)
                mWheelAccumulator = a;
        }
        if (ownGesture)
            CloseEdit();
    });
}

// ---- Enter, exit, move -------------------------------------------------------------------------------

void ISlider::mouseEnter(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    mWheelAccumulator = 0.0f;
    if (mUseWheel)
        mDragParamId = kNoParam;
    if (mHoverAnimation)
        StartHoverFade(true);
    SmartComponent::mouseEnter(e);
    Guarded("enter", [&] { HandleMouseEvent(kEnterExit, e, mEventParamId); });
}

void ISlider::mouseExit(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (mHoverAnimation && !mDraggedSinceDown)
        StartHoverFade(false);
    mDraggedSinceDown = false;
    SmartComponent::mouseExit(e);
    Guarded("exit", [&] { HandleMouseEvent(kEnterExit, e, mEventParamId); });
}

void ISlider::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    Guarded("move", [&] {
        HandleMouseEvent(kMove, e, mEventParamId);
        if (mEventParamId == kNoParam)
            mEventParamId = GetParamIdFromIdx(0);
    });
}

// ---- Tooltips ----------------------------------------------------------------------------------------

void ISlider::GetOwnTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    if (!mSliderTooltip)
    {
        infos.clear();
        return;
    }
    IViewControlled::GetTooltipInfos(infos);
    const auto at = mTooltipText.find('@');
    if (!mTooltipText.empty() && at != std::string::npos && !infos.empty())
    {
        std::string text = mTooltipText;
        text.replace(at, 1, infos.front().text);
        infos.front().text = text;
    }
}

void ISlider::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    GetOwnTooltipInfos(infos);
    for (const auto& feature : mFeatures)
        feature->GetTooltipInfos(infos);
    if (mEventParamId != kNoParam)
        for (auto& info : infos)
            if (info.paramId == mEventParamId)
            {
                info.flag = true;
                break;
            }
}

// ---- Timers ---------------------------------------------------------------------------------------------

bool ISlider::IsResetAnimating() const { return mResetTimer != nullptr && mResetTimer->isTimerRunning(); }

void ISlider::StartAutomaticReset()
{
    if (mResetTimer == nullptr)
        mResetTimer = std::make_unique<ISliderTimerReset>(*this);
    mResetTimer->stopTimer();
    if (mAutomaticResetMs <= 0)
        return;
    mResetTimer->mStepsLeft = static_cast<int>(std::ceil(static_cast<float>(mAutomaticResetMs) * 0.1f));
    mResetTimer->mStartValue = GetVisualValue(GetCurrentParamId());
    mResetTimer->startTimer(std::min(mAutomaticResetMs, 10));
}

void ISlider::StartHoverFade(bool in)
{
    if (!mHoverAnimation)
        return;
    if (mHoverTimer == nullptr)
        mHoverTimer = std::make_unique<ISliderTimerHover>(*this);
    mHoverTimer->stopTimer();
    mHoverTimer->mFadingIn = in;
    mHoverTimer->startTimer(kHoverIntervalMs);
}

} // namespace Korvane::JuceKorvaneLib
