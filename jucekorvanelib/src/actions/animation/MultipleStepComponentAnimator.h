#pragma once
// A UI action that moves and resizes components through sequences of steps (layout element
// "ms-component-animator"), each step eased by one of the easing curves.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
}

/// Rectangles are fractions of the root component's size. Forward, a component plays its steps
/// first to last, each from its initial to its final rectangle; backward the other way round. A
/// start while a component still plays reverses it where it is. "animate" (int: above 0 forward,
/// 0 backward), "animateVoid" and "interuptVoid" drive it, or a "Position" parameter (forward
/// at 0.5 and above) once the GUI is loaded; a "Disable" parameter above 0 makes starts jump to
/// the end. Ticks every 40 ms; signals "mscompanim_isrunning" (int), "mscompanim_ended",
/// "mscompanim_direction" (int). Message thread only.
class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public DeclarativeUI::IViewControlled,
                                      private juce::Timer
{
public:
    static constexpr int kTickMs = 40;

    struct AnimationStep
    {
        float initialX = 0, initialY = 0, initialWidth = 0, initialHeight = 0;
        float finalX = 0, finalY = 0, finalWidth = 0, finalHeight = 0;
        float timeMs = 0;
        int easing = 0;
        bool drawAsImage = true;
        bool toFront = false;
        bool noStart = false;
    };
    struct RunningStep
    {
        int stepIndex = 0;
        int direction = 1;
        float start[4] {-1, -1, -1, -1};
        float end[4] {-1, -1, -1, -1};
        float durationMs = 0;
        int easing = 0;
        int64_t lastTickTime = 0;
        double elapsedMs = 0;
        bool running = false;
    };
    using Steps = std::map<DeclarativeUI::SmartComponent*, std::vector<AnimationStep>>;

    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::SmartComponent* root,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds, const std::vector<std::string>& paramNames,
                                  bool oneWay, Steps steps, std::map<DeclarativeUI::SmartComponent*, int> initSteps);
    ~MultipleStepComponentAnimator() override;

    /// The creator of "ms-component-animator". Throws CException for an unknown root or
    /// component, and the readers' errors for bad expressions and booleans.
    static std::unique_ptr<MultipleStepComponentAnimator> Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    /// Starts every component: above 0 forward, 0 backward (other values are passed on as given).
    void Animate(int direction);
    /// Stops where the components are; no "mscompanim_ended".
    void Interrupt();
    /// One tick (what the timer runs).
    void Tick();
    bool IsRunning() const { return isTimerRunning(); }
    bool IsDisabled() const { return mDisabled; }
    const std::map<DeclarativeUI::SmartComponent*, RunningStep>& GetRunningSteps() const { return mRunningSteps; }

    /// While paused the timer does not advance the animations (a running tutorial pauses them).
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;

private:
    void timerCallback() override
    {
        if (!mPaused)
            Tick();
    }
    void StartComponentAnimation(DeclarativeUI::SmartComponent* component, int direction);
    void StartStep(DeclarativeUI::SmartComponent* component, int direction, int currentIndex);
    /// Places a component at once at fractions of the root's size and records the placement.
    void PlaceAt(DeclarativeUI::SmartComponent* component, float x, float y, float w, float h);
    void EmitRunning(int value);
    void EmitEnded();

    DeclarativeUI::SmartComponent* mRoot;
    uint32_t mDisableParamId = kNoParam;
    uint32_t mPositionParamId = kNoParam;
    bool mDisabled = false;
    bool mPaused = false;
    bool mIsOneWay;
    bool mGuiLoaded = false;
    bool mDirection = false;
    std::map<DeclarativeUI::SmartComponent*, RunningStep> mRunningSteps;
    Steps mSteps;
    std::map<DeclarativeUI::SmartComponent*, int> mInitSteps;
    DeclarativeUI::IntSignal mRunningSignal;
    DeclarativeUI::VoidSignal mEndedSignal;
    DeclarativeUI::IntSignal mDirectionSignal;
};

} // namespace Korvane::JuceKorvaneLib
