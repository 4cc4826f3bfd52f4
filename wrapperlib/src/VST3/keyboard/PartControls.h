#pragma once
// What the reserved reactions do with the parts the keyboard controls, and the button timers
// their long presses use.

#include <cstdint>

namespace Korvane::WrapperLib
{
/// The parts under the keyboard's control as the reserved reactions step them (the controller's
/// side answers with its mapping manager and keyboard browsing; tests give a fake). Message
/// thread.
class PartControls
{
public:
    virtual ~PartControls() = default;

    virtual bool IsPartUnderHardwareControl(int32_t part) const = 0;
    virtual void StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose) = 0;
    virtual void CyclePartControl() = 0;
    virtual bool IsMultiPartCondition() const = 0;
    /// The message listener's timers (nothing without a listener).
    virtual void StartControllerTimer(int32_t timer, int32_t milliseconds) = 0;
    virtual void StopControllerTimer(int32_t timer) = 0;
};
} // namespace Korvane::WrapperLib
