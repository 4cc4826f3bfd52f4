#pragma once
// A UI action that plays a frame animation on a component when it is shown or hidden, or when a
// button turns on or off (layout element "animation"): image-strip frames and an eased opacity.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
}

/// A run lasts "nb-step" steps spread over "time-ms". Types "show" and "hide" act on visibility
/// changes ("hide" keeps the component on screen until the run ends), "on" and "off" on a
/// button's toggle state. The first visibility change passes unanimated unless
/// "trig-even-on-first-time". Slots "TrigAnimation", "CancelAnimation",
/// "ResetAnimationCancelled", "SetRelativeSpeed" (double, 0 pauses), "SetReversed" (int);
/// signals "AnimationStarted", "AnimationEnded", "AnimationLastStep". Message thread only.
class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  private juce::Timer
{
public:
    /// What the constructor takes: the values of the node's attributes.
    struct Settings
    {
        int timeMs = 0;
        int nbStep = 2;
        std::string type;
        std::string imagePath;
        std::string imageExtension = ".png";
        bool reversed = false;
        float alphaBegin = -1.0f;
        float alphaEnd = -1.0f;
        int easing = 0;
        bool resetStepAtEnd = true;
        bool trigOnSignal = false;
        bool trigEvenOnFirstTime = false;
        bool loop = false;
        bool realTime = false;
        bool preloadImages = true;
        bool drawAsImage = false;
    };

    Animation(const std::string& name, DeclarativeUI::SmartComponent* component, const Settings& settings);
    ~Animation() override;

    /// The creator of "animation" for the component the builder resolved. Throws CException for
    /// an unknown type, "on"/"off" on a component that is not a button, fewer than 2 steps, a
    /// real-time run shorter than 1 ms, and an image strip that cannot be found.
    static std::unique_ptr<Animation> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             DeclarativeUI::SmartComponent* component, DeclarativeUI::SShared& shared);

    /// Starts a run for a visibility request; answers whether the visibility may change now.
    bool StartAnimation(bool visible);
    /// One step (what the timer runs).
    void Tick();
    void SetRelativeSpeed(double speed);
    void SetReversed(int value);
    int GetCurrentStep() const { return mCurrentStep; }
    bool IsRunning() const { return isTimerRunning(); }
    DeclarativeUI::SmartComponent* GetComponent() const { return mComponent; }

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void timerCallback() override { Tick(); }
    void PreloadImages();
    int StepPeriodMs() const;
    int64_t ElapsedMs() const;

    DeclarativeUI::SmartComponent* mComponent;
    int mTimeMs;
    int mNbStep;
    /// The curve of the opacity (an Easing::EasingType).
    int mEasing;
    /// "show", "hide", "on" or "off".
    std::string mType;
    /// The frame strip, without its extension; empty: no frames.
    std::string mImgPath;
    std::string mImgExt;
    bool mReversed;
    /// The component is drawn from a snapshot during a run (no strip frames then).
    bool mDrawAsImage;
    /// Opacity at the first and the last step; a negative value: no opacity change.
    float mAlphaBegin;
    float mAlphaEnd;
    bool mResetStepAtEnd;
    bool mTrigOnSignal;
    bool mTrigEvenOnFirstTime;
    bool mLoop;
    bool mRealTime;
    bool mPreloadImages;
    float mRelativeSpeed = 1.0f;
    bool mSpeedChanged = false;
    int mCurrentStep = -1;
    int64_t mStartTime = 0;
    bool mFirstRequestSeen = false;
    bool mLastVisible = false;
    bool mPendingVisible = false;
    bool mCancelled = false;
    DeclarativeUI::VoidSignal mStartedSignal;
    DeclarativeUI::VoidSignal mEndedSignal;
    DeclarativeUI::VoidSignal mLastStepSignal;
};

} // namespace Korvane::JuceKorvaneLib
