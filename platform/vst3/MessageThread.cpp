#include "vst3/MessageThread.h"

#include "vst3/DisplayConnection.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace juce
{
// JUCE's Linux dispatch step: waits for and dispatches the next event of its run loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Korvane::Platform
{
namespace
{
std::mutex gInstanceMutex;
std::weak_ptr<MessageThread> gInstance;
} // namespace

std::shared_ptr<MessageThread> MessageThread::Acquire()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (auto existing = gInstance.lock())
        return existing;
    std::shared_ptr<MessageThread> created(new MessageThread());
    gInstance = created;
    created->Start();
    return created;
}

MessageThread::MessageThread()
    : mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
{
}

MessageThread::~MessageThread()
{
    if (std::this_thread::get_id() == GetThreadId())
    {
        // Released last on its own thread: the thread cannot join itself, and the toolkit
        // cannot be shut down under its own dispatch. Both are left to the process's end.
        mState->stopRequested = true;
        mThread.detach();
        (void)mJuce.release();
        // The toolkit stays, but this code may be unloaded: Xlib keeps no handler of ours.
        DisplayConnection::Unwatch();
        return;
    }
    Stop();
    // The toolkit is shut down from the thread that releases the last holder.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->setCurrentThreadAsMessageThread();
    mJuce.reset();
    // The toolkit's display is closed now (a broken one too, through the handlers).
    DisplayConnection::Unwatch();
}

std::thread::id MessageThread::GetThreadId() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mThreadId;
}

void MessageThread::Start()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mThread.joinable())
        return;
    auto state = mState;
    state->stopRequested = false;
    mThread = std::thread([state] { Run(state); });
    mThreadId = mThread.get_id();
    // The thread raises the flag once it is JUCE's message thread.
    while (!state->running.load())
        mStarted.wait_for(lock, std::chrono::milliseconds(1));
}

void MessageThread::Run(std::shared_ptr<State> state)
{
    juce::Thread::setCurrentThreadName("Message thread");
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    state->running = true;
    while (!state->stopRequested.load())
    {
        try
        {
            juce::dispatchNextMessageOnSystemQueue(false);
        }
        catch (...)
        {
            // A posted call that throws must not end the message thread.
        }
    }
    state->running = false;
}

void MessageThread::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            return;
        mState->stopRequested = true;
        thread = std::move(mThread);
    }
    // Wake the dispatcher, which waits for the next event.
    juce::MessageManager::callAsync([] {});
    thread.join();
    std::lock_guard<std::mutex> lock(mMutex);
    mThreadId = {};
}

bool MessageThread::CallSync(const std::function<void()>& fn, std::chrono::milliseconds bound)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        try
        {
            fn();
            return true;
        }
        catch (...)
        {
            return false;
        }
    }
    // `fn` (and what it refers to) lives on the caller's stack: a call the message thread has
    // not started when the wait ends is abandoned and never runs; one it has started is waited for.
    enum class Stage
    {
        kQueued,
        kRunning,
        kFinished,
        kAbandoned
    };
    struct Call
    {
        std::mutex mutex;
        std::condition_variable done;
        Stage stage = Stage::kQueued;
        bool ok = false;
    };
    auto call = std::make_shared<Call>();
    const bool posted = juce::MessageManager::callAsync([call, &fn] {
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            if (call->stage == Stage::kAbandoned)
                return;
            call->stage = Stage::kRunning;
        }
        bool ok = false;
        try
        {
            fn();
            ok = true;
        }
        catch (...)
        {
        }
        std::lock_guard<std::mutex> lock(call->mutex);
        call->ok = ok;
        call->stage = Stage::kFinished;
        call->done.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(call->mutex);
    if (!call->done.wait_for(lock, bound,
                             [&] { return call->stage != Stage::kQueued; }))
    {
        call->stage = Stage::kAbandoned;
        juce::Logger::writeToLog("[MessageThread] CallSync: the message thread did not take the call within "
                                 + juce::String(static_cast<int64_t>(bound.count())) + " ms; the call is dropped");
        return false;
    }
    call->done.wait(lock, [&] { return call->stage == Stage::kFinished; });
    return call->ok;
}

bool MessageThread::Post(std::function<void()> fn)
{
    return juce::MessageManager::callAsync(std::move(fn));
}

void MessageThread::HandOverToCurrentThread()
{
    if (mHostLoops++ == 0)
        Stop();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void MessageThread::TakeBack()
{
    if (mHostLoops > 0 && --mHostLoops == 0)
        Start();
}
} // namespace Korvane::Platform
