#pragma once
// A UI action that emits "oneParamChanged" once per burst of changes of its parameters.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"

#include <juce_events/juce_events.h>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// The first change of a burst is announced at once; later changes are swallowed until the
/// parameters stayed quiet for one timer interval. Message thread only.
class ParamChangedNotifier : public IViewControlled, public ISmartComponentListener, public Signals, public juce::Timer
{
public:
    ParamChangedNotifier(const std::string& name, IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, int timerIntervalMs);
    ~ParamChangedNotifier() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override { mPending = false; }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}

    bool IsPending() const { return mPending; }
    int GetTimerIntervalMs() const { return mTimerInterval; }

private:
    SignalOf<e_void_void> mOneParamChanged;
    bool mPending = false;
    int mTimerInterval;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
