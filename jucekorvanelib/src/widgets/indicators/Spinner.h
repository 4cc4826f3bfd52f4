#pragma once
// A component that turns its drawing about its centre at a constant speed ("spinner").

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Busy indicator. While it is switched on and showing, the angle advances by GetAngleStep
/// radians every 20 ms tick, so one full turn takes `period` seconds (a negative period turns the
/// other way). Slot "SetSpinning" (int): non-zero on, 0 off (the drawing returns upright).
/// Message thread only.
class Spinner : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    /// `period`: seconds per turn; 0 gives no turning.
    Spinner(const std::string& name, float period);
    ~Spinner() override;

    /// The "spinner" element: "period" (required expression) and "spinning" (default true),
    /// each from the node or its predefined style. Throws CException.
    static std::unique_ptr<Spinner> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           DeclarativeUI::SShared& shared);

    /// 2π × 20: the step of a turn that takes one millisecond.
    static constexpr double kTurnPerTick = 125.66370614359172;

    /// Radians per 20 ms tick: 2π × 20 ÷ (period in milliseconds).
    float GetAngleStep() const { return mAngleStep; }
    /// The period (seconds per turn) that gives the stored step.
    float GetPeriod() const { return static_cast<float>(kTurnPerTick / (1000.0 * mAngleStep)); }
    bool IsSpinning() const { return mSpinning; }
    /// Switches the turning on or off.
    void SetSpinning(bool on);
    /// The current angle in radians, within (−2π, 2π).
    float GetAngle() const { return mAngle; }
    bool IsTurning() const { return isTimerRunning(); }
    /// One tick of the turning (the timer's callback).
    void Tick();

    void visibilityChanged() override;

private:
    void timerCallback() override { Tick(); }
    void ApplyAngle();

    bool mSpinning = true;
    float mAngleStep;
    float mAngle = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib
