#include "DeclarativeUI/ParamChangedNotifier.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

ParamChangedNotifier::ParamChangedNotifier(const std::string& name, IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, int timerIntervalMs)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mTimerInterval(timerIntervalMs)
{
    RegisterSignal("oneParamChanged", e_void_void, &mOneParamChanged);
}

ParamChangedNotifier::~ParamChangedNotifier()
{
    mAlive.reset();
    stopTimer();
    DisconnectAll();
}

void ParamChangedNotifier::UpdateViewFromModel(uint32_t paramId)
{
    // The connected slots are GUI slots: never run them on the thread that changed the value.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        std::weak_ptr<int> alive = mAlive;
        juce::MessageManager::callAsync([this, alive, paramId] {
            if (!alive.expired())
                UpdateViewFromModel(paramId);
        });
        return;
    }
    if (!mPending)
        mOneParamChanged();
    mPending = true;
    stopTimer();
    startTimer(std::max(1, mTimerInterval));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
