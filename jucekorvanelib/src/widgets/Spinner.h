#pragma once
// A component that turns its drawing about its centre at a constant speed ("spinner").

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Busy indicator. The angle advances by GetAngleStep radians every 20 ms tick, so one full
/// turn takes `period` seconds. Message thread only.
class Spinner : public DeclarativeUI::SmartComponent
{
public:
    /// `period`: seconds per turn (above 0).
    Spinner(const std::string& name, float period);

    /// 2π × 20: the step of a turn that takes one millisecond.
    static constexpr double kTurnPerTick = 125.66370614359172;

    /// Radians per 20 ms tick: 2π × 20 ÷ (period in milliseconds).
    float GetAngleStep() const { return mAngleStep; }
    /// The period (seconds per turn) that gives the stored step.
    float GetPeriod() const { return static_cast<float>(kTurnPerTick / (1000.0 * mAngleStep)); }
    bool IsSpinning() const { return mSpinning; }

private:
    bool mSpinning = true;
    float mAngleStep;
};

} // namespace Korvane::JuceKorvaneLib
