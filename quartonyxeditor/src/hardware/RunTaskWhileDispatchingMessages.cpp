#include "hardware/RunTaskWhileDispatchingMessages.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <exception>

namespace Korvane::QuartonyxEditor
{
namespace
{
/// The task's answer; false, logged, when it threw.
bool AnswerOf(const std::function<bool()>& task)
{
    try
    {
        return task != nullptr && task();
    }
    catch (const std::exception& error)
    {
        KLOG("Preset Transfer", kLogError, "A transfer task failed: ", error.what());
    }
    catch (...)
    {
        KLOG("Preset Transfer", kLogError, "A transfer task failed");
    }
    return false;
}
} // namespace

DispatchingTask::DispatchingTask(std::function<bool()> task, std::function<void(bool)> done)
    : mState(std::make_shared<State>())
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        const bool answer = AnswerOf(task);
        mState->mRunning = false;
        if (done != nullptr)
            done(answer);
        return;
    }
    try
    {
        StartThread(std::move(task), done);
    }
    catch (const std::exception& error)
    {
        // No thread to run it on: the task does not run, and says so.
        KLOG("Preset Transfer", kLogError, "A transfer task could not be started: ", error.what());
        mState->mRunning = false;
        if (done != nullptr)
            done(false);
    }
}

void DispatchingTask::StartThread(std::function<bool()> task, const std::function<void(bool)>& done)
{
    mThread = std::thread([state = mState, task = std::move(task), done] {
        const bool answer = AnswerOf(task);
        state->mRunning = false;
        try
        {
            // Posted after every message the task posted itself, so `done` comes last.
            if (done != nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                juce::MessageManager::callAsync([state, done, answer] {
                    if (state->mWanted)
                        done(answer);
                });
        }
        catch (...)
        {
            KLOG("Preset Transfer", kLogError, "The end of a transfer task could not be reported");
        }
    });
}

DispatchingTask::~DispatchingTask()
{
    mState->mWanted = false;
    if (mThread.joinable())
        mThread.join();
}

std::unique_ptr<DispatchingTask> RunTaskWhileDispatchingMessages(std::function<bool()> task,
                                                                 std::function<void(bool)> done)
{
    return std::make_unique<DispatchingTask>(std::move(task), std::move(done));
}
} // namespace Korvane::QuartonyxEditor
