#pragma once
// The "animated-layout" action: a layout whose items glide to their new places.

#include "actions/layout/Layout.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <optional>

namespace Korvane::JuceKorvaneLib
{

/// A layout whose items take their new size at once and then slide, linearly in time, from where
/// they are to where the layout puts them. Shrinking the layout component waits for the end of a
/// move; with a tabbed group, items being hidden stay on screen until every move has ended. The
/// first item and everything done while the GUI is being completed are placed at once. Message
/// thread only (the moves run on a timer of the message thread).
class AnimatedLayout : public Layout, private juce::Timer
{
public:
    using Clock = std::chrono::steady_clock;

    struct MoveAnimation
    {
        int startX = 0, startY = 0;
        int targetX = 0, targetY = 0;
        int tickCount = 0;
        int itemIndex = 0;
        std::optional<Clock::time_point> lastTime;
        double elapsedMs = 0.0;
        bool IsFinished() const { return itemIndex < 0; }
    };

    AnimatedLayout(const std::string& name, const LayoutAttribute& attributes);
    ~AnimatedLayout() override;

    /// "animated-layout": the attributes and children of "layout", plus "time-ms" and "nb-step"
    /// on "smartcomponent" children (plain decimals). Only "smartcomponent" children are allowed.
    static std::unique_ptr<AnimatedLayout> Create(const Node& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared, bool hosted);
    static void Register();

    bool onSmartComponentVisibilityChanged(SmartComponent* component, bool visible) override;
    void ResizeLayout(SmartComponent* component) override;
    void SetChildBounds(SmartComponent* component, int x, int y, int width, int height) override;
    void SetLayoutComponentSize(int width, int height) override;
    /// The base's forgetting, and the moves in progress stop.
    void onSmartComponentDeleted(SmartComponent* component) override;

    /// One tick of the moves at the time `now` (the timer passes the clock's time).
    void AdvanceMoves(Clock::time_point now);

    int GetTimeMs() const { return mTimeMs; }
    int GetNbStep() const { return mNbStep; }
    const std::vector<MoveAnimation>& GetAnimations() const { return mAnimations; }
    bool IsAnimating() const { return isTimerRunning(); }
    /// The tick interval of the moves, in milliseconds.
    int GetTickInterval() const;

private:
    void timerCallback() override { AdvanceMoves(Clock::now()); }
    /// Gives every item its requested visibility at the toolkit level.
    void ApplyRequestedVisibility();

    int mPendingWidth = -1;
    int mPendingHeight = -1;
    int mTimeMs = 500;
    int mNbStep = 10;
    std::vector<MoveAnimation> mAnimations;
};

} // namespace Korvane::JuceKorvaneLib
