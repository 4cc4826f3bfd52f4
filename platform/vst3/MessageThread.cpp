#include "vst3/MessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    Stop();
    // The toolkit is shut down from the thread that releases the last holder.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->setCurrentThreadAsMessageThread();
    mJuce.reset();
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
    mStopRequested = false;
    mThread = std::thread([this] { Run(); });
    mStarted.wait(lock, [this] { return mRunning.load(); });
}

void MessageThread::Run()
{
    juce::Thread::setCurrentThreadName("Message thread");
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mThreadId = std::this_thread::get_id();
        mRunning = true;
    }
    mStarted.notify_all();
    while (!mStopRequested.load())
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
    mRunning = false;
}

void MessageThread::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            return;
        mStopRequested = true;
        thread = std::move(mThread);
    }
    // Wake the dispatcher, which waits for the next event.
    juce::MessageManager::callAsync([] {});
    thread.join();
    std::lock_guard<std::mutex> lock(mMutex);
    mThreadId = {};
}

bool MessageThread::CallSync(const std::function<void()>& fn)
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
    struct Call
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
    };
    auto call = std::make_shared<Call>();
    const bool posted = juce::MessageManager::callAsync([call, &fn] {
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
        call->finished = true;
        call->done.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(call->mutex);
    call->done.wait(lock, [&] { return call->finished; });
    return call->ok;
}

bool MessageThread::Post(std::function<void()> fn)
{
    return juce::MessageManager::callAsync(std::move(fn));
}

void MessageThread::HandOverToCurrentThread()
{
    Stop();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void MessageThread::TakeBack()
{
    Start();
}
} // namespace Korvane::Platform
