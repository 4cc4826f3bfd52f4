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
    stopTimer();
    DisconnectAll();
}

void ParamChangedNotifier::UpdateViewFromModel(uint32_t)
{
    if (!mPending)
        mOneParamChanged();
    mPending = true;
    stopTimer();
    startTimer(std::max(1, mTimerInterval));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
