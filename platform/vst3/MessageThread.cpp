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
/// The own thread of a MessageThread released last on that thread, which cannot join itself,
/// with the toolkit it ran, which cannot be shut down under its own dispatch: the module owns
/// both from then on. It joins the thread and then shuts the toolkit down (from the joining
/// thread, as the message thread) before a new own thread starts, at the module's exit, or when
/// the module's static objects go, so that neither the thread nor JUCE's threads (its timer
/// thread) outlive the module.
struct RetiredThread
{
    std::thread thread;
    std::shared_future<void> ended;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> toolkit;

    RetiredThread() = default;
    RetiredThread(RetiredThread&&) = default;
    RetiredThread& operator=(RetiredThread&&) = default; // onto an empty one only
    ~RetiredThread()
    {
        if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
        {
            // The process ends on the thread itself: nothing is left to unload.
            thread.detach();
            (void)toolkit.release();
            return;
        }
        if (thread.joinable())
            MessageThread::JoinLogged(thread, ended);
        if (toolkit == nullptr)
            return;
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->setCurrentThreadAsMessageThread();
        toolkit.reset();
        // The toolkit's display is closed now (a broken one too, through the handlers).
        DisplayConnection::Unwatch();
    }
};

namespace
{
std::mutex gInstanceMutex;
std::weak_ptr<MessageThread> gInstance;
/// Whether ModuleRetired() has been made (guarded by gInstanceMutex): it is made by the first
/// thread retired, not before.
bool gRetiredMade = false;
/// MessageThread objects not yet destroyed to their end (guarded by gInstanceMutex): the toolkit's
/// run loop takes one dispatching thread only, so a new own thread starts once the last one has
/// been joined or handed to the module.
int gLiveInstances = 0;
std::condition_variable gInstanceGone;

/// The thread retired last and its toolkit, guarded by gInstanceMutex. Made when the first thread
/// retires, after the toolkit's own static objects (its timer thread's lock, its list of objects
/// deleted at shutdown) were made: a host that unloads the module without its exit call, or a
/// process that ends without unloading it, destroys it, which joins the thread and shuts the
/// toolkit down, before those objects go.
RetiredThread& ModuleRetired()
{
    static RetiredThread retired;
    gRetiredMade = true;
    return retired;
}

/// Takes the retired thread and its toolkit out of the module's hands, to be joined and shut
/// down outside gInstanceMutex: the thread may still need the mutex on its way out.
RetiredThread TakeRetired()
{
    RetiredThread taken;
    if (!gRetiredMade)
        return taken;
    RetiredThread& retired = ModuleRetired();
    taken.thread = std::move(retired.thread);
    taken.ended = std::move(retired.ended);
    taken.toolkit = std::move(retired.toolkit);
    return taken;
}
} // namespace

void MessageThread::JoinLogged(std::thread& thread, const std::shared_future<void>& ended)
{
    if (ended.valid() && ended.wait_for(kJoinBound) != std::future_status::ready)
        juce::Logger::writeToLog("[MessageThread] The message thread has not ended within "
                                 + juce::String(static_cast<int64_t>(kJoinBound.count()))
                                 + " ms of its stop; still waiting for it");
    thread.join();
}

std::shared_ptr<MessageThread> MessageThread::Acquire()
{
    std::unique_lock<std::mutex> lock(gInstanceMutex);
    if (auto existing = gInstance.lock())
        return existing;
    // The last instance may still be on its way out: its thread is joined, or handed to the
    // module, then. The thread of an instance released on its own thread ends after that
    // release; it is joined before a new one starts dispatching.
    if (!gInstanceGone.wait_for(lock, kJoinBound, [] { return gLiveInstances == 0; }))
        juce::Logger::writeToLog("[MessageThread] The last message thread object has not gone within "
                                 + juce::String(static_cast<int64_t>(kJoinBound.count())) + " ms");
    if (gRetiredMade && (ModuleRetired().thread.joinable() || ModuleRetired().toolkit != nullptr))
    {
        {
            const RetiredThread previous = TakeRetired();
            lock.unlock();
        } // joined and shut down here, outside the lock the thread may still need
        lock.lock();
        if (auto existing = gInstance.lock())
            return existing;
    }
    std::shared_ptr<MessageThread> created(new MessageThread());
    gInstance = created;
    created->Start(); // an own thread that did not start is logged; calls to it stay bounded
    return created;
}

MessageThread::MessageThread()
    : mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
{
    ++gLiveInstances; // made under gInstanceMutex (Acquire)
}

bool MessageThread::EndOfModule()
{
    std::unique_lock<std::mutex> lock(gInstanceMutex);
    if (gLiveInstances > 0)
    {
        juce::Logger::writeToLog("[MessageThread] The module exits while its message thread is still held");
        return false;
    }
    const RetiredThread retired = TakeRetired();
    lock.unlock();
    return true; // the retired thread is joined and its toolkit shut down here
}

void MessageThread::Gone()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    --gLiveInstances;
    gInstanceGone.notify_all();
}

MessageThread::~MessageThread()
{
    if (std::this_thread::get_id() == GetThreadId())
    {
        // Released last on its own thread: the thread cannot join itself, and the toolkit
        // cannot be shut down under its own dispatch. The thread ends once this call returns to
        // its loop; the module joins it and then shuts the toolkit down (RetiredThread).
        mState->stopRequested = true;
        RetiredThread previous;
        {
            std::lock_guard<std::mutex> lock(gInstanceMutex);
            previous = TakeRetired();
            RetiredThread& retired = ModuleRetired();
            retired.thread = std::move(mThread);
            retired.ended = mEnded;
            retired.toolkit = std::move(mJuce);
            --gLiveInstances;
            gInstanceGone.notify_all();
        }
        return;
    }
    Stop();
    // The toolkit is shut down from the thread that releases the last holder.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->setCurrentThreadAsMessageThread();
    mJuce.reset();
    // The toolkit's display is closed now (a broken one too, through the handlers).
    DisplayConnection::Unwatch();
    Gone();
}

std::thread::id MessageThread::GetThreadId() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mThreadId;
}

bool MessageThread::Start()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mThread.joinable())
        return true;
    // Only a Stop (which joins the previous thread) or a fresh object comes before this: no
    // earlier thread still reads these flags.
    auto state = mState;
    {
        std::lock_guard<std::mutex> claim(state->claimMutex);
        state->stopRequested = false;
        state->dispatching = false;
        state->abandoned = false;
    }
    auto ended = std::make_shared<std::promise<void>>();
    mEnded = ended->get_future().share();
    std::function<void()> hook = std::move(mStartHook);
    mStartHook = nullptr;
    const std::chrono::milliseconds bound = mStartBound;
    mStartBound = kStartBound;
    mThread = std::thread([state, ended, hook] { Run(state, ended, hook); });
    mThreadId = mThread.get_id();
    lock.unlock();
    std::unique_lock<std::mutex> claim(state->claimMutex);
    if (state->claimed.wait_for(claim, bound, [&] { return state->dispatching; }))
        return true;
    state->abandoned = true;
    juce::Logger::writeToLog("[MessageThread] The own message thread did not start within "
                             + juce::String(static_cast<int64_t>(bound.count()))
                             + " ms; it is given up and no own thread dispatches until the next start");
    return false;
}

void MessageThread::SetStartHook(std::function<void()> hook, std::chrono::milliseconds bound)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStartHook = std::move(hook);
    mStartBound = bound;
}

void MessageThread::Run(std::shared_ptr<State> state, std::shared_ptr<std::promise<void>> ended,
                        std::function<void()> beforeStart)
{
    juce::Thread::setCurrentThreadName("Message thread");
    if (beforeStart)
        beforeStart();
    {
        std::lock_guard<std::mutex> claim(state->claimMutex);
        if (state->abandoned)
        {
            ended->set_value();
            return;
        }
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        state->running = true;
        state->dispatching = true;
    }
    state->claimed.notify_all();
    // JUCE's timer thread is made by the first timer started and started from the message queue.
    // A timer started while no toolkit ran (before the first holder, or between two) made it with
    // a start that was lost, and no timer would fire for as long as this toolkit lives: a thread
    // that is made but not running is started again here (one that runs is left as it is; the
    // timers already due are called).
    juce::Timer::callPendingTimersSynchronously();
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
    ended->set_value();
}

void MessageThread::Stop()
{
    std::thread thread;
    std::shared_future<void> ended;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            return;
        mState->stopRequested = true;
        thread = std::move(mThread);
        ended = mEnded;
    }
    // Wake the dispatcher, which waits for the next event.
    juce::MessageManager::callAsync([] {});
    JoinLogged(thread, ended);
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
    // Taken: `fn` runs on this caller's frame and cannot be left. The wait goes on to its end;
    // each bound it runs past says so.
    for (int64_t waited = bound.count();
         !call->done.wait_for(lock, bound, [&] { return call->stage == Stage::kFinished; }); waited += bound.count())
        juce::Logger::writeToLog("[MessageThread] CallSync: the call has run for more than " + juce::String(waited)
                                 + " ms on the message thread; still waiting for it");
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
