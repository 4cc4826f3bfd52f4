#include "firmware/BackgroundThreads.h"

#include <midi/UsbMidiDeviceManager.h>

#include <CLog.h>
#include <ModuleExitSteps.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
using Clock = std::chrono::steady_clock;

/// The end of a worker's body, told to a waiting join.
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
    BackgroundThreads::Id id = 0;
    std::string name;
    std::thread thread;
    std::shared_ptr<Ended> ended = std::make_shared<Ended>();

    bool WaitEnded(Clock::time_point deadline) const
    {
        std::unique_lock<std::mutex> guard(ended->lock);
        return ended->changed.wait_until(guard, deadline, [this] { return ended->load(); });
    }
    bool IsCallers() const { return thread.joinable() && thread.get_id() == std::this_thread::get_id(); }
};

void LogNotEnded(const Worker& worker, std::chrono::milliseconds bound)
{
    KLOG("update", kLogWarning, "The firmware update's thread ", worker.name, " has not ended within ",
         static_cast<long long>(bound.count()), " ms; it stays registered, not joined");
}

/// The threads, joined by their owners and at the module's exit.
class Registry
{
public:
    Registry()
    {
        ModuleExitSteps::Add([] { return BackgroundThreads::JoinAll(); });
    }

    /// The library's static destruction, under the system loader's lock: a join here could wait
    /// for a thread that waits for that lock (its thread-local objects). Nothing is joined; a
    /// thread still registered is said and let go.
    ~Registry()
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (auto& worker : mWorkers)
        {
            if (!worker.thread.joinable())
                continue;
            KLOG("update", kLogError, "The firmware update's thread ", worker.name,
                 " is still registered as the library goes: nobody joined it");
            worker.thread.detach();
        }
    }

    BackgroundThreads::Id Start(const std::string& name, std::function<void()> body)
    {
        std::list<Worker> finished;
        BackgroundThreads::Id id = 0;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto it = mWorkers.begin(); it != mWorkers.end();)
            {
                auto next = std::next(it);
                if (it->ended->load() && !it->IsCallers())
                    finished.splice(finished.end(), mWorkers, it);
                it = next;
            }
            Worker worker;
            worker.id = id = ++mLastId;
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
        return id;
    }

    std::size_t Running()
    {
        std::lock_guard<std::mutex> lock(mLock);
        std::size_t count = 0;
        for (const auto& worker : mWorkers)
            count += worker.ended->load() ? 0 : 1;
        return count;
    }

    std::size_t Registered()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mWorkers.size();
    }

    bool Join(BackgroundThreads::Id id, std::chrono::milliseconds bound)
    {
        std::list<Worker> taken;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto it = mWorkers.begin(); it != mWorkers.end(); ++it)
            {
                if (it->id != id)
                    continue;
                if (it->IsCallers())
                {
                    KLOG("update", kLogError, "The firmware update's thread ", it->name, " cannot join itself");
                    return false;
                }
                taken.splice(taken.end(), mWorkers, it);
                break;
            }
        }
        if (taken.empty())
            return true;
        return JoinTaken(taken, Clock::now() + bound, bound);
    }

    bool JoinAll(std::chrono::milliseconds bound)
    {
        std::list<Worker> all;
        bool ownLeft = false;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto it = mWorkers.begin(); it != mWorkers.end();)
            {
                auto next = std::next(it);
                // A thread cannot join itself: it stays registered, joined by the next Start or
                // join from another thread once it has ended.
                if (it->IsCallers())
                    ownLeft = true;
                else
                    all.splice(all.end(), mWorkers, it);
                it = next;
            }
        }
        return JoinTaken(all, Clock::now() + bound, bound) && !ownLeft;
    }

private:
    /// Joins those of `taken` that end by `deadline`; the others go back to the registry.
    bool JoinTaken(std::list<Worker>& taken, Clock::time_point deadline, std::chrono::milliseconds bound)
    {
        std::list<Worker> left;
        for (auto it = taken.begin(); it != taken.end();)
        {
            auto next = std::next(it);
            if (it->thread.joinable() && !it->WaitEnded(deadline))
            {
                LogNotEnded(*it, bound);
                left.splice(left.end(), taken, it);
            }
            else if (it->thread.joinable())
                it->thread.join();
            it = next;
        }
        if (left.empty())
            return true;
        std::lock_guard<std::mutex> lock(mLock);
        mWorkers.splice(mWorkers.end(), left);
        return false;
    }

    std::mutex mLock;
    std::list<Worker> mWorkers;
    BackgroundThreads::Id mLastId = 0;
};

Registry& Threads()
{
    static Registry registry;
    return registry;
}
} // namespace

BackgroundThreads::Id BackgroundThreads::Start(const std::string& name, std::function<void()> body)
{
    return Threads().Start(name, std::move(body));
}

std::size_t BackgroundThreads::Running() { return Threads().Running(); }

std::size_t BackgroundThreads::Registered() { return Threads().Registered(); }

bool BackgroundThreads::Join(Id id, std::chrono::milliseconds bound) { return Threads().Join(id, bound); }

bool BackgroundThreads::JoinAll(std::chrono::milliseconds bound) { return Threads().JoinAll(bound); }
} // namespace Korvane::QuartonyxEditor
