#include "vst3/MessageThread.h"

#include "vst3/DisplayConnection.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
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
    /// The thread's flags: a thread that has not ended can be resumed through them.
    std::shared_ptr<MessageThread::State> state;

    RetiredThread() = default;
    RetiredThread(RetiredThread&&) = default;
    RetiredThread& operator=(RetiredThread&&) = default; // onto an empty one only
    bool Holds() const { return thread.joinable() || toolkit != nullptr; }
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
/// MessageThread objects not yet destroyed to their end, and an Acquire that works on the thread
/// retired to the module (guarded by gInstanceMutex): the toolkit's run loop takes one
/// dispatching thread only, so a new own thread starts once the last one has been joined, and
/// never beside a toolkit being shut down.
int gLiveInstances = 0;
std::atomic<int64_t> gStopBoundMs {5000};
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
    taken.state = std::move(retired.state);
    return taken;
}

/// Hands `thread` to the module (under gInstanceMutex); the one it held before is answered.
RetiredThread Retire(RetiredThread thread)
{
    RetiredThread previous = TakeRetired();
    RetiredThread& retired = ModuleRetired();
    retired.thread = std::move(thread.thread);
    retired.ended = std::move(thread.ended);
    retired.toolkit = std::move(thread.toolkit);
    retired.state = std::move(thread.state);
    return previous;
}

/// Whether the retired thread has ended within `bound` (at once when it is the calling thread:
/// it cannot end while it runs this).
bool EndsWithin(const RetiredThread& retired, std::chrono::milliseconds bound)
{
    if (!retired.thread.joinable())
        return true;
    if (retired.thread.get_id() == std::this_thread::get_id())
        return false;
    return !retired.ended.valid() || retired.ended.wait_for(bound) == std::future_status::ready;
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

std::chrono::milliseconds MessageThread::StopBound()
{
    return std::chrono::milliseconds(gStopBoundMs.load());
}

void MessageThread::SetStopBound(std::chrono::milliseconds bound)
{
    gStopBoundMs = bound.count();
}

bool MessageThread::State::Resume()
{
    std::lock_guard<std::mutex> claim(claimMutex);
    if (ending || !dispatching)
        return false;
    stopRequested = false;
    return true;
}

std::shared_ptr<MessageThread> MessageThread::Acquire()
{
    std::unique_lock<std::mutex> lock(gInstanceMutex);
    for (;;)
    {
        if (auto existing = gInstance.lock())
            return existing;
        if (gLiveInstances == 0)
            break;
        // The last object is on its way out (its stop and the toolkit's shut-down have bounds
        // of their own), or another Acquire works on the thread retired before it.
        if (!gInstanceGone.wait_for(lock, kJoinBound, [] { return gLiveInstances == 0 || !gInstance.expired(); }))
            juce::Logger::writeToLog("[MessageThread] The last message thread object has not gone within "
                                     + juce::String(static_cast<int64_t>(kJoinBound.count()))
                                     + " ms; still waiting for it");
    }
    // Counted from here: no other Acquire starts a thread or a toolkit while this one joins the
    // retired thread and shuts its toolkit down (outside the lock the thread may still need).
    ++gLiveInstances;
    RetiredThread previous = TakeRetired();
    lock.unlock();
    std::shared_ptr<MessageThread> created;
    try
    {
        const std::chrono::milliseconds bound = StopBound();
        if (previous.Holds() && !EndsWithin(previous, bound) && previous.state != nullptr && previous.state->Resume())
        {
            // Not ended: it is not taken for stopped, and no second thread dispatches beside it.
            juce::Logger::writeToLog("[MessageThread] The last message thread has not ended within "
                                     + juce::String(static_cast<int64_t>(bound.count()))
                                     + " ms of its stop; it goes on as the message thread");
            created.reset(new MessageThread(std::move(previous)));
        }
        else
        {
            {
                const RetiredThread joined = std::move(previous);
            } // joined and shut down here
            created.reset(new MessageThread());
        }
    }
    catch (...)
    {
        lock.lock();
        --gLiveInstances;
        gInstanceGone.notify_all();
        throw;
    }
    lock.lock();
    gInstance = created;
    if (!created->mThread.joinable())
        created->Start(); // an own thread that did not start is logged; calls to it stay bounded
    gInstanceGone.notify_all();
    return created;
}

MessageThread::MessageThread()
    : mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
{
    // Counted by Acquire.
}

MessageThread::MessageThread(RetiredThread&& running)
    : mJuce(std::move(running.toolkit)), mThread(std::move(running.thread)), mEnded(std::move(running.ended)),
      mState(std::move(running.state)), mThreadId(mThread.get_id())
{
}

bool MessageThread::EndOfModule()
{
    std::unique_lock<std::mutex> lock(gInstanceMutex);
    if (gLiveInstances > 0)
    {
        juce::Logger::writeToLog("[MessageThread] The module exits while its message thread is still held");
        return false;
    }
    RetiredThread retired = TakeRetired();
    ++gLiveInstances; // no Acquire starts a toolkit while this one is shut down
    lock.unlock();
    const bool ended = EndsWithin(retired, StopBound());
    if (ended)
    {
        const RetiredThread joined = std::move(retired);
    } // the retired thread is joined and its toolkit shut down here
    lock.lock();
    if (!ended)
    {
        juce::Logger::writeToLog("[MessageThread] The module exits while its message thread has not ended");
        (void)Retire(std::move(retired));
    }
    --gLiveInstances;
    gInstanceGone.notify_all();
    return ended;
}

void MessageThread::Gone()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    --gLiveInstances;
    gInstanceGone.notify_all();
}

MessageThread::~MessageThread()
{
    const bool onOwnThread = std::this_thread::get_id() == GetThreadId();
    if (onOwnThread)
        mState->stopRequested = true;
    // Released last on its own thread, the thread cannot join itself, and the toolkit cannot be
    // shut down under its own dispatch: the thread ends once this call returns to its loop. A
    // thread that does not end within the stop's bound is not taken for stopped either. In both
    // cases the module keeps the thread and its toolkit (RetiredThread): the next Acquire or the
    // module's exit joins the one and shuts the other down, or the next Acquire resumes it.
    if (onOwnThread || !Stop(StopBound()))
    {
        RetiredThread self;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            self.thread = std::move(mThread);
            self.ended = mEnded;
        }
        self.toolkit = std::move(mJuce);
        self.state = mState;
        RetiredThread previous;
        {
            std::lock_guard<std::mutex> lock(gInstanceMutex);
            previous = Retire(std::move(self));
            --gLiveInstances;
            gInstanceGone.notify_all();
        }
        return;
    }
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
        state->ending = false;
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
    for (;;)
    {
        if (state->stopRequested.load())
        {
            // Ends, or goes on when an Acquire withdrew the stop first: one of the two, under the
            // mutex Resume takes.
            std::lock_guard<std::mutex> claim(state->claimMutex);
            if (state->stopRequested.load())
            {
                state->ending = true;
                break;
            }
        }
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

bool MessageThread::Stop(std::chrono::milliseconds bound)
{
    std::shared_future<void> ended;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            return true;
        mState->stopRequested = true;
        ended = mEnded;
    }
    // Wake the dispatcher, which waits for the next event.
    juce::MessageManager::callAsync([] {});
    if (ended.valid() && ended.wait_for(bound) != std::future_status::ready)
    {
        juce::Logger::writeToLog("[MessageThread] The message thread has not ended within "
                                 + juce::String(static_cast<int64_t>(bound.count())) + " ms of its stop");
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mThread.join();
    mThreadId = {};
    return true;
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

bool MessageThread::HandOverToCurrentThread(IHostLoop& loop)
{
    if (IsOwnThreadKept())
        return false;
    // The host's run loop dispatches once the own thread has ended, never beside it: the wait
    // goes on to its end, each bound it runs past logged.
    if (mHostLoops.empty())
        while (!Stop(kJoinBound))
        {
        }
    mHostLoops.push_back(&loop);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return true;
}

void MessageThread::TakeBack(IHostLoop& loop)
{
    const auto found = std::find(mHostLoops.begin(), mHostLoops.end(), &loop);
    if (found == mHostLoops.end())
        return;
    mHostLoops.erase(found);
    if (mHostLoops.empty())
        Start();
}

std::shared_ptr<void> MessageThread::KeepOwnThread(const std::shared_ptr<MessageThread>& thread)
{
    if (thread == nullptr)
        return nullptr;
    ++thread->mOwnKeeps;
    // A host loop that dispatches gives the dispatch back at its next event: this call wakes it
    // (and runs wherever the dispatch is then).
    (void)thread->Post([] {});
    return std::shared_ptr<void>(thread.get(), [thread](void*) { --thread->mOwnKeeps; });
}

bool MessageThread::GiveBackWhenKept()
{
    if (!IsOwnThreadKept())
        return false;
    if (mHostLoops.empty())
        return true;
    juce::Logger::writeToLog("[MessageThread] An entry whose host drives editors from a thread of its own came: the "
                             "host's run loop gives the dispatch back to the own message thread");
    const std::vector<IHostLoop*> loops = std::move(mHostLoops);
    mHostLoops.clear();
    for (IHostLoop* loop : loops)
        loop->StopDispatching();
    Start();
    return true;
}
} // namespace Korvane::Platform
