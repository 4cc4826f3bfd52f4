#pragma once
// The one-shot refresh that gives an NKS-aware host the parameter colours of a new editor.

#include "VST3/controller/BaseController.h"

#include <juce_events/juce_events.h>

namespace Korvane::WrapperLib
{
/// Bound to its controller, which owns it. When it fires it stops and refreshes every parameter
/// of slot 0 towards its listeners with the controller's origin. Message thread.
class BaseController::NKSColorUpdaterTimer : public juce::Timer
{
public:
    static constexpr int kPeriodMs = 500;

    explicit NKSColorUpdaterTimer(BaseController& controller) : mController(controller) {}
    ~NKSColorUpdaterTimer() override { stopTimer(); }

    void timerCallback() override;

private:
    BaseController& mController;
};
} // namespace Korvane::WrapperLib
