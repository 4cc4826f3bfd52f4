#include "firmware/BackgroundThreads.h"

#include <midi/UsbMidiDeviceManager.h>

#include <CLog.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
struct Worker
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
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
            auto ended = worker.ended;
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
                ended->store(true);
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
        for (auto& worker : all)
            if (worker.thread.joinable())
            {
                if (worker.thread.get_id() == std::this_thread::get_id())
                    worker.thread.detach();
                else
                    worker.thread.join();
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
