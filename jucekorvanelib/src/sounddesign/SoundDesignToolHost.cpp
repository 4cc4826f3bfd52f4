#include "sounddesign/SoundDesignToolHost.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
bool RunWithMessageThreadLock(const std::function<bool()>& cancelled, const std::function<void()>& work)
{
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
    {
        work();
        return true;
    }
    if (cancelled())
        return false;
    juce::MessageManager::Lock lock;
    std::mutex mutex;
    std::condition_variable wake;
    bool acquired = false;
    // Watches the cancel request while the lock is awaited and aborts the wait when it comes.
    std::thread watcher([&] {
        std::unique_lock<std::mutex> guard(mutex);
        while (!acquired)
        {
            if (wake.wait_for(guard, std::chrono::milliseconds(10), [&] { return acquired; }))
                return;
            if (cancelled())
            {
                lock.abort();
                return;
            }
        }
    });
    const bool gained = lock.tryEnter();
    {
        std::lock_guard<std::mutex> guard(mutex);
        acquired = true;
    }
    wake.notify_all();
    watcher.join();
    if (!gained)
        return false;
    struct Release
    {
        juce::MessageManager::Lock& mLock;
        ~Release() { mLock.exit(); }
    } release {lock};
    work();
    return true;
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
