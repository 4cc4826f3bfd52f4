#include "Midi/Controllers/SysexComponent.h"

#include "Midi/KeyboardClock.h"

#include "lookandfeel/AColour.h"
#include <CLog.h>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

SysexEvent SysexEvent::ScreenButton(uint32_t button, bool pressed)
{
    SysexEvent event;
    event.mKind = kScreenButton;
    event.mButton = button;
    event.mPressed = pressed ? 1 : 0;
    return event;
}

SysexEvent SysexEvent::EncoderTurn(int32_t steps, float fraction)
{
    SysexEvent event;
    event.mKind = kEncoderTurn;
    event.mSteps = steps;
    event.mFraction = fraction;
    return event;
}

SysexEvent SysexEvent::Validate(bool pressed)
{
    SysexEvent event;
    event.mKind = kValidate;
    event.mPressed = pressed ? 1 : 0;
    return event;
}

SysexEvent SysexEvent::Back(bool pressed)
{
    SysexEvent event;
    event.mKind = kBack;
    event.mPressed = pressed ? 1 : 0;
    return event;
}

const std::string& SysexEvent::NameText() const
{
    static const std::string kNone;
    return mName != nullptr ? *mName : kNone;
}

const std::string& SysexEvent::ValueText() const
{
    static const std::string kNone;
    return mValueText != nullptr ? *mValueText : kNone;
}

SysexComponent::SysexComponent(std::string_view name) : mName(name), mClock(&KeyboardClock::System())
{
    RegisterSignal("Shown", e_void_void, &mShownSignal);
    RegisterSignal("Hidden", e_void_void, &mHiddenSignal);
    RegisterSignal("VisibilityChanged", e_void_int, &mVisibilityChangedSignal);
    RegisterSlot<void(const std::string&)>("SetText", e_void_string, [this](const std::string& text) {
        mText = text;
        Display(true);
    });
    RegisterSlot<void(const std::string&)>("SetColor", e_void_string, [this](const std::string& text) {
        if (text.empty())
        {
            mHasColour = false;
            return;
        }
        mColour = JuceKorvaneLib::AColour::ParseHexColour(text).getARGB();
        mHasColour = true;
        Display(true);
    });
    RegisterSlot<void()>("ResetColor", e_void_void, [this] { mHasColour = false; });
    RegisterSlot<void(int)>("ShowComponent", e_void_int, [this](int v) { SetVisibleFlag(v != 0); });
    RegisterSlot<void(int)>("HideComponent", e_void_int, [this](int v) { SetVisibleFlag(v == 0); });
}

SysexComponent::~SysexComponent()
{
    // No slot of this component may run once it starts to go.
    ReleaseLifeToken();
    mThrottle.reset();
    mChildren.clear();
}

void SysexComponent::InitAfterBuild(SysexShared&) {}

void SysexComponent::OnChildrenBuilt()
{
    mBuilt = true;
}

void SysexComponent::DisplayImpl() {}

bool SysexComponent::HandleEvent(const SysexEvent&)
{
    return false;
}

void SysexComponent::SendSysex(const SysexBytes& bytes)
{
    if (mParent != nullptr)
        mParent->SendSysex(bytes);
}

void SysexComponent::SetClock(KeyboardClock& clock)
{
    mThrottle.reset();
    mClock = &clock;
}

bool SysexComponent::IsThrottleRunning() const
{
    return mThrottle != nullptr && mThrottle->IsRunning();
}

void SysexComponent::StopThrottle()
{
    if (mThrottle != nullptr)
        mThrottle->Stop();
}

bool SysexComponent::IsEffectivelyVisible() const
{
    for (const SysexComponent* c = this; c != nullptr; c = c->mParent)
        if (!c->mVisible)
            return false;
    return true;
}

void SysexComponent::Display(bool recursive)
{
    KLOG("controllers", kLogInfo, "Display component ", mName);
    const bool children = ShouldDisplayChildren();
    if (mBuilt && IsEffectivelyVisible())
    {
        if (IsThrottleRunning())
            mDisplayPending = true;
        else if (mOnRequest && !mDisplayRequested)
            return;
        else
        {
            DisplayImpl();
            mDisplayPending = false;
            if (mOnRequest)
                mDisplayRequested = false;
            else
            {
                KLOG("controllers", kLogDebug, "startTimer() in ", mName);
                if (mThrottle == nullptr)
                    mThrottle = mClock->CreateTimer([this] { ThrottleExpired(); });
                mThrottle->Start(kThrottleMs);
            }
        }
    }
    if (children && recursive)
        for (const auto& child : mChildren)
            child->Display(true);
}

void SysexComponent::ThrottleExpired()
{
    if (mDisplayPending)
    {
        KLOG("controllers", kLogDebug, mName, " DisplayImpl() in timerCallback()");
        mDisplayPending = false;
        DisplayImpl();
    }
    StopThrottle();
}

void SysexComponent::UpdateVisibility()
{
    if (!mBuilt)
        return;
    if (IsEffectivelyVisible())
    {
        mVisibilityChangedSignal(1);
        mShownSignal();
    }
    else
    {
        mVisibilityChangedSignal(0);
        mHiddenSignal();
        StopThrottle();
        mDisplayPending = false;
    }
    for (const auto& child : mChildren)
        child->UpdateVisibility();
    Display(true);
}

void SysexComponent::SetVisibleFlag(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    UpdateVisibility();
}

bool SysexComponent::DispatchEvent(const SysexEvent& event)
{
    if (!IsEffectivelyVisible())
        return false;
    if (mBuilt && HandleEvent(event))
        return true;
    for (const auto& child : mChildren)
        if (child->DispatchEvent(event))
            return true;
    return false;
}

SysexComponent& SysexComponent::AddChild(std::unique_ptr<SysexComponent> child)
{
    child->mParent = this;
    mChildren.push_back(std::move(child));
    return *mChildren.back();
}
} // namespace Korvane::WrapperLib
