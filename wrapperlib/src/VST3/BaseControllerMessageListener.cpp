#include "VST3/BaseControllerMessageListener.h"

#include "vst3/MessageThread.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <exception>

namespace Korvane::WrapperLib
{
BaseControllerMessageListener::BaseControllerMessageListener(std::shared_ptr<Platform::MessageThread> messageThread)
    : mMessageThread(std::move(messageThread))
{
}

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    mState->alive = false;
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
