#include "actions/animation/Animation.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "actions/animation/AnimationClock.h"
#include "graphics/Easing.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kStripName = "img-path";

double AnimationNumber(const rapidxml::xml_node<char>& node, const char* name, DeclarativeUI::SShared& shared,
                       double maximum)
{
    const auto* attribute = node.first_attribute(name);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name);
    const double value = ArithmeticExpression::Evaluate(
        LookupOrSubstitute(attribute->value(), shared.mStringConstants), shared.mNumericConstants);
    if (value > maximum)
        KORVANE_THROW(std::string("Attribute ") + name + " is too big for animation");
    return value;
}

bool AnimationBool(const rapidxml::xml_node<char>& node, const char* name, DeclarativeUI::SShared& shared,
                   bool fallback)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr ? XmlTools::GetBoolAttribute(attribute, "animation", shared.mNumericConstants)
                                : fallback;
}
} // namespace

Animation::Animation(const std::string& name, SmartComponent* component, const Settings& settings)
    : ISmartComponentListener(name), mComponent(component), mTimeMs(settings.timeMs), mNbStep(settings.nbStep),
      mEasing(settings.easing), mType(settings.type), mImgPath(settings.imagePath), mImgExt(settings.imageExtension),
      mReversed(settings.reversed), mDrawAsImage(settings.drawAsImage), mAlphaBegin(settings.alphaBegin),
      mAlphaEnd(settings.alphaEnd), mResetStepAtEnd(settings.resetStepAtEnd), mTrigOnSignal(settings.trigOnSignal),
      mTrigEvenOnFirstTime(settings.trigEvenOnFirstTime), mLoop(settings.loop), mRealTime(settings.realTime),
      mPreloadImages(settings.preloadImages)
{
    RegisterSignal("AnimationStarted", DeclarativeUI::e_void_void, &mStartedSignal);
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mEndedSignal);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mLastStepSignal);
    RegisterSlot<void()>("TrigAnimation", DeclarativeUI::e_void_void, [this] {
        if (mTrigOnSignal)
            StartAnimation(mPendingVisible);
    });
    RegisterSlot<void()>("CancelAnimation", DeclarativeUI::e_void_void, [this] { mCancelled = true; });
    RegisterSlot<void()>("ResetAnimationCancelled", DeclarativeUI::e_void_void, [this] { mCancelled = false; });
    RegisterSlot<void(double)>("SetRelativeSpeed", DeclarativeUI::e_void_double,
                               [this](double speed) { SetRelativeSpeed(speed); });
    RegisterSlot<void(int)>("SetReversed", DeclarativeUI::e_void_int, [this](int value) { SetReversed(value); });
    if (mComponent == nullptr)
        return;
    mComponent->AddListener(this);
    if (!mImgPath.empty() &&
        !mComponent->SetImageStrip(kStripName, mImgPath + mImgExt))
        KORVANE_THROW("Can't find image strip " + mImgPath + " for slider " + mComponent->GetComponentName());
}

Animation::~Animation()
{
    ReleaseLifeToken();
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

std::unique_ptr<Animation> Animation::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             SmartComponent* component, DeclarativeUI::SShared& shared)
{
    constexpr double kIntMax = std::numeric_limits<int32_t>::max();
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    Settings s;
    s.timeMs = static_cast<int>(AnimationNumber(node, "time-ms", shared, kIntMax));
    s.nbStep = static_cast<int>(AnimationNumber(node, "nb-step", shared, kIntMax));
    s.type = XMLUtils::GetRequiredAttributeString("type", &node, nullptr, shared.mStringConstants);
    s.imagePath = XMLUtils::GetAttributeString("img-path", &node, nullptr, shared.mStringConstants);
    if (!s.imagePath.empty())
    {
        s.imageExtension = XMLUtils::GetAttributeString("img-ext", &node, nullptr, shared.mStringConstants, ".png");
        if (s.imageExtension.empty() || s.imageExtension.front() != '.')
            s.imageExtension.insert(0, ".");
    }
    s.reversed = AnimationBool(node, "reverse", shared, false);
    s.resetStepAtEnd = AnimationBool(node, "reset-step-at-end", shared, true);
    const bool fading = AnimationBool(node, "alpha-fading", shared, false);
    s.preloadImages = AnimationBool(node, "preload-images", shared, true);
    const bool drawAsImage = AnimationBool(node, "draw-as-image", shared, false);
    const bool show = s.type == "show";
    s.alphaBegin = fading ? (show ? 0.0f : 1.0f) : -1.0f;
    s.alphaEnd = fading ? (show ? 1.0f : 0.0f) : -1.0f;
    if (node.first_attribute("alpha-begin") != nullptr)
        s.alphaBegin = static_cast<float>(AnimationNumber(node, "alpha-begin", shared, kFloatMax));
    if (node.first_attribute("alpha-end") != nullptr)
        s.alphaEnd = static_cast<float>(AnimationNumber(node, "alpha-end", shared, kFloatMax));
    s.easing = static_cast<int>(
        EasingTypeFromName(XMLUtils::GetAttributeString("easing", &node, nullptr, shared.mStringConstants, "Linear")));
    s.trigOnSignal = AnimationBool(node, "trig-on-signal", shared, false);
    s.trigEvenOnFirstTime = AnimationBool(node, "trig-even-on-first-time", shared, false);
    s.loop = AnimationBool(node, "loop", shared, false);
    s.realTime = AnimationBool(node, "real-time", shared, false);

    if (s.type == "on" || s.type == "off")
    {
        if (dynamic_cast<Button*>(component) == nullptr)
            KORVANE_THROW(name + " should be a button to have access to type on or off");
    }
    else if (s.type != "show" && s.type != "hide")
        throw CException("Type not known for animation " + s.type + ". Enabled are show or hide", "Create", __LINE__);
    // The step period and the opacity of a step are divided by nb-step - 1, the real-time step by
    // the time.
    if (s.nbStep < 2)
        KORVANE_THROW("Animation " + name + ": nb-step must be at least 2");
    if (s.realTime && s.timeMs < 1)
        KORVANE_THROW("Animation " + name + ": time-ms must be at least 1 with real-time");
    if (s.timeMs < 0)
        KORVANE_THROW("Animation " + name + ": time-ms cannot be negative");
    auto animation = std::make_unique<Animation>(name, component, s);
    animation->mDrawAsImage = drawAsImage;
    return animation;
}

int64_t Animation::ElapsedMs() const
{
    return (AnimationClockNanoseconds() - mStartTime) / 1000000;
}

int Animation::StepPeriodMs() const
{
    if (mRelativeSpeed <= 0.0f)
        return std::max(1, mTimeMs);
    const float period =
        static_cast<float>(mTimeMs) / (static_cast<float>(mNbStep - 1) * mRelativeSpeed);
    return period >= static_cast<float>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : std::max(1, static_cast<int>(period));
}

bool Animation::onSmartComponentVisibilityChanged(SmartComponent* /*component*/, bool visible)
{
    if (!mFirstRequestSeen)
    {
        mFirstRequestSeen = true;
        if (!mTrigEvenOnFirstTime)
        {
            mLastVisible = visible;
            return true;
        }
    }
    if (visible == mLastVisible)
        return false;
    if (!mTrigOnSignal)
        return StartAnimation(visible);
    mPendingVisible = visible;
    if ((mType == "hide" && visible) || (mType == "show" && !visible))
    {
        mLastVisible = visible;
        return true;
    }
    return false;
}

bool Animation::StartAnimation(bool visible)
{
    if (mCancelled)
    {
        mCancelled = false;
        return false;
    }
    if (mComponent == nullptr)
        return false;
    mLastVisible = visible;
    KLOG("gui", kLogNotice, "I'm visible ", visible ? 1 : 0, " :", mComponent->GetComponentName(), " for animation ",
         GetListenerName());
    mCurrentStep = 0;
    mStartTime = AnimationClockNanoseconds();
    stopTimer();
    if (visible)
    {
        mComponent->juce::Component::setVisible(true);
        if (mType == "hide")
            return true;
        if (mType != "show")
            return false;
    }
    else if (mType != "hide")
        return true;
    PreloadImages();
    if (mDrawAsImage)
    {
        mComponent->mFrozen = true;
        mComponent->mRefreshRequested = true;
    }
    mStartedSignal();
    Tick();
    return false;
}

void Animation::onSmartComponentStateChanged(SmartComponent* component)
{
    const auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr || component != mComponent)
        return;
    const bool on = button->GetToggleState();
    if ((on && mType == "on") || (!on && mType == "off"))
    {
        mCurrentStep = 0;
        stopTimer();
        Tick();
    }
}

void Animation::Tick()
{
    if (mComponent == nullptr)
        return;
    const int n = mNbStep;
    if (mRealTime)
        mCurrentStep = static_cast<int>(static_cast<float>(n) * static_cast<float>(ElapsedMs()) /
                                        static_cast<float>(std::max(1, mTimeMs)));
    if (mCurrentStep < n)
    {
        if (mCurrentStep == n - 1)
            mLastStepSignal();
        if (mAlphaBegin >= 0.0f && mAlphaEnd >= 0.0f)
        {
            const float v = mAlphaBegin + (mAlphaEnd - mAlphaBegin) *
                                                       static_cast<float>(mCurrentStep) / static_cast<float>(n - 1);
            const int a = std::clamp(static_cast<int>(std::nearbyint(ApplyEasing(mEasing, v) * 255.0f)), 0, 255);
            const float alpha = static_cast<float>(a) / 255.0f;
            if (mComponent->getAlpha() != alpha)
                mComponent->setAlpha(alpha);
        }
        if (!mImgPath.empty() && !mDrawAsImage)
        {
            const int frame = mReversed ? n - 1 - mCurrentStep : mCurrentStep;
            const std::string strip = mComponent->GetImagePathOf(kStripName);
            mComponent->mOverrideImage =
                strip.empty() ? juce::Image()
                              : KorvaneImageManager::GetInstance()->GetImageFromStrip(strip, static_cast<uint32_t>(frame + 1));
        }
        mComponent->repaint();
        ++mCurrentStep;
        if (mSpeedChanged)
            mStartTime = AnimationClockNanoseconds();
        startTimer(StepPeriodMs());
        return;
    }
    mEndedSignal();
    if (mResetStepAtEnd)
        mCurrentStep = -1;
    if (mDrawAsImage)
        mComponent->mFrozen = false;
    stopTimer();
    if (!mLastVisible)
        mComponent->juce::Component::setVisible(false);
    if (mLoop)
    {
        StartAnimation(mLastVisible);
        return;
    }
    if (mResetStepAtEnd)
    {
        mComponent->mOverrideImage = juce::Image();
        mComponent->repaint();
    }
}

void Animation::PreloadImages()
{
    if (!mPreloadImages || mNbStep <= 0 || mImgPath.empty() || mComponent == nullptr)
        return;
    const std::string strip = mComponent->GetImagePathOf(kStripName);
    if (strip.empty())
        return;
    for (int i = 1; i <= mNbStep; ++i)
        KorvaneImageManager::GetInstance()->GetImageFromStrip(strip, static_cast<uint32_t>(i));
}

void Animation::SetRelativeSpeed(double speed)
{
    mSpeedChanged = true;
    if (speed == 0.0)
        stopTimer();
    else if (mRelativeSpeed == 0.0f)
    {
        mRelativeSpeed = static_cast<float>(speed);
        Tick();
        return;
    }
    else
        startTimer(std::max(1, StepPeriodMs() - static_cast<int>(ElapsedMs())));
    mRelativeSpeed = static_cast<float>(speed);
}

void Animation::SetReversed(int value)
{
    const bool reversed = value > 0;
    if (reversed == mReversed)
        return;
    mReversed = reversed;
    if (isTimerRunning())
        mCurrentStep = mNbStep - 1 - mCurrentStep;
    else
        StartAnimation(true);
}

void Animation::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mComponent)
        return;
    stopTimer();
    mComponent = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
