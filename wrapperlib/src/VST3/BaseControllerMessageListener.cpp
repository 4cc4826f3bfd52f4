#include "VST3/BaseControllerMessageListener.h"

#include "vst3/MessageThread.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <exception>

namespace Korvane::WrapperLib
{
struct BaseControllerMessageListener::Timers : juce::MultiTimer
{
    explicit Timers(BaseControllerMessageListener& owner) : mOwner(owner) {}
    void timerCallback(int timerId) override { mOwner.TimerTick(timerId); }
    BaseControllerMessageListener& mOwner;
};

BaseControllerMessageListener::BaseControllerMessageListener(std::shared_ptr<Platform::MessageThread> messageThread)
    : mMessageThread(std::move(messageThread)), mTimers(std::make_unique<Timers>(*this))
{
}

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    mState->alive = false;
    StopAllTimers();
    mTimers.reset();
}

void BaseControllerMessageListener::StartTimer(int timerId, int periodMs)
{
    mTimers->startTimer(timerId, periodMs);
}

void BaseControllerMessageListener::StopTimer(int timerId)
{
    mTimers->stopTimer(timerId);
}

bool BaseControllerMessageListener::IsTimerRunning(int timerId) const
{
    return mTimers->isTimerRunning(timerId);
}

void BaseControllerMessageListener::StopAllTimers()
{
    for (int timerId = kTimerProcessorSwaps; timerId <= kTimerLast; ++timerId)
        mTimers->stopTimer(timerId);
}

void BaseControllerMessageListener::TimerTick(int timerId)
{
    if (!mState->alive || !mTimerHandler)
        return;
    try
    {
        mTimerHandler(timerId);
    }
    catch (const std::exception& e)
    {
        KLOG("internal", Korvane::kLogError, "Timer ", timerId, " failed: ", e.what());
    }
    catch (...)
    {
        KLOG("internal", Korvane::kLogError, "Timer ", timerId, " failed");
    }
}

bool BaseControllerMessageListener::IsMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

void BaseControllerMessageListener::Run(State& state, Kind kind, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        KLOG("internal", Korvane::kLogError, "Message ", static_cast<int32_t>(kind), " failed: ", e.what());
    }
    catch (...)
    {
        KLOG("internal", Korvane::kLogError, "Message ", static_cast<int32_t>(kind), " failed");
    }
    (void)state;
}

bool BaseControllerMessageListener::PostMessageToMessageQueue(Kind kind, std::function<void()> call)
{
    if (mMessageThread == nullptr)
        return false;
    std::shared_ptr<State> state = mState;
    ++state->pending;
    const bool posted = mMessageThread->Post([state, kind, call = std::move(call)] {
        --state->pending;
        if (state->alive)
            Run(*state, kind, call);
    });
    if (!posted)
        --state->pending;
    return posted;
}

bool BaseControllerMessageListener::RunOrPost(Kind kind, std::function<void()> call)
{
    if (IsMessageThread())
    {
        Run(*mState, kind, call);
        return true;
    }
    return PostMessageToMessageQueue(kind, std::move(call));
}
} // namespace Korvane::WrapperLib
