#include "firmware/BackgroundThreads.h"

#include <midi/UsbMidiDeviceManager.h>

#include <CLog.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
/// How long JoinAll waits for a thread before it logs (and goes on waiting).
constexpr std::chrono::milliseconds kJoinBound {10000};

/// The end of a worker's body, told to a waiting JoinAll.
struct Ended
{
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> flag {false};

    void Set()
    {
        std::lock_guard<std::mutex> guard(lock);
        flag.store(true);
        changed.notify_all();
    }
    bool load() const { return flag.load(); }
};

struct Worker
{
    std::string name;
    std::thread thread;
    std::shared_ptr<Ended> ended = std::make_shared<Ended>();

    bool WaitEnded(std::chrono::milliseconds bound) const
    {
        std::unique_lock<std::mutex> guard(ended->lock);
        return ended->changed.wait_for(guard, bound, [this] { return ended->load(); });
    }
};

/// The threads, joined when the registry goes (the library's static destruction).
class Registry
{
public:
    ~Registry() { JoinAll(); }

    void Start(const std::string& name, std::function<void()> body)
    {
        std::list<Worker> finished;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto it = mWorkers.begin(); it != mWorkers.end();)
            {
                auto next = std::next(it);
                if (it->ended->load())
                    finished.splice(finished.end(), mWorkers, it);
                it = next;
            }
            Worker worker;
            worker.name = name;
            auto ended = worker.ended;
            // The thread holds the logger like an instance does: an instance that closes while
            // the thread still runs (and logs, up to its update manager's end) does not destroy
            // the logger under it; the last of them to end does.
            AcquireLogger();
            worker.thread = std::thread([name, body = std::move(body), ended] {
                SetCurrentThreadName(name.c_str(), name.size());
                try
                {
                    body();
                }
                catch (const std::exception& e)
                {
                    KLOG("update", kLogError, "The firmware update's thread ", name, " ended on an error: ", e.what());
                }
                catch (...)
                {
                    KLOG("update", kLogError, "The firmware update's thread ", name, " ended on an error");
                }
                ReleaseLogger();
                ended->Set();
            });
            mWorkers.push_back(std::move(worker));
        }
        for (auto& worker : finished)
            worker.thread.join();
    }

    std::size_t Running()
    {
        std::lock_guard<std::mutex> lock(mLock);
        std::size_t count = 0;
        for (const auto& worker : mWorkers)
            count += worker.ended->load() ? 0 : 1;
        return count;
    }

    void JoinAll()
    {
        std::list<Worker> all;
        {
            std::lock_guard<std::mutex> lock(mLock);
            all.swap(mWorkers);
        }
        for (auto it = all.begin(); it != all.end();)
        {
            auto next = std::next(it);
            if (it->thread.joinable() && it->thread.get_id() == std::this_thread::get_id())
            {
                // A thread cannot join itself: it stays registered, joined by the next Start or
                // JoinAll from another thread once it has ended.
                std::lock_guard<std::mutex> lock(mLock);
                mWorkers.splice(mWorkers.end(), all, it);
            }
            else if (it->thread.joinable())
            {
                if (!it->WaitEnded(kJoinBound))
                    KLOG("update", kLogWarning, "The firmware update's thread ", it->name, " has not ended within ",
                         static_cast<long long>(kJoinBound.count()), " ms; still waiting for it");
                it->thread.join();
            }
            it = next;
        }
    }

private:
    std::mutex mLock;
    std::list<Worker> mWorkers;
};

Registry& Threads()
{
    static Registry registry;
    return registry;
}
} // namespace

void BackgroundThreads::Start(const std::string& name, std::function<void()> body) { Threads().Start(name, std::move(body)); }

std::size_t BackgroundThreads::Running() { return Threads().Running(); }

void BackgroundThreads::JoinAll() { Threads().JoinAll(); }
} // namespace Korvane::QuartonyxEditor
