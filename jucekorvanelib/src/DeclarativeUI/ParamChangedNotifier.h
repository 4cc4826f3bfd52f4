#pragma once
// A UI action that emits "oneParamChanged" once per burst of changes of its parameters.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// The first change of a burst is announced at once; later changes are swallowed until the
/// parameters stayed quiet for one timer interval. The signal is emitted on the message thread:
/// a change reported from another thread is passed to it first.
class ParamChangedNotifier : public IViewControlled, public ISmartComponentListener, public Signals, public juce::Timer
{
public:
    ParamChangedNotifier(const std::string& name, IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, int timerIntervalMs);
    ~ParamChangedNotifier() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    /// The burst is over: the next change is announced again, and nothing is left to time.
    void timerCallback() override
    {
        stopTimer();
        mPending = false;
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}

    bool IsPending() const { return mPending; }
    int GetTimerIntervalMs() const { return mTimerInterval; }

private:
    SignalOf<e_void_void> mOneParamChanged;
    /// Expires with the notifier, so a change posted from another thread finds it gone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    bool mPending = false;
    int mTimerInterval;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
