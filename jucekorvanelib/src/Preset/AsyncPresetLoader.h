#pragma once
// The preset manager's loader: preset loads asked for on the message thread run on a worker
// thread, newer requests replacing older ones of the same slot; a synchronous request first makes
// the worker drop what is queued.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Korvane::JuceKorvaneLib
{
/// One preset load as the loader queues it.
struct PresetLoadRequest
{
    std::string mPresetPath;
    /// 0 the whole preset, 1 and 2 the parts.
    int32_t mSlot = 0;
    /// 0 synchronous (runs on the caller's thread), any other value asynchronous (queued).
    int32_t mLoadMode = 0;
};

/// Runs preset loads. Requests come from one thread (the message thread); the worker, named
/// "AsyncPresetLoader" and marked as the preset loader's thread, runs the asynchronous ones.
class AsyncPresetLoader
{
public:
    /// Pending asynchronous requests the queue holds; a further one is dropped.
    static constexpr std::size_t kQueueCapacity = 10;
    /// Result codes of a load.
    static constexpr int kLoaded = 0;
    static constexpr int kFailed = 1;
    static constexpr int kSkipped = 2;

    /// Does one load and answers kLoaded, kFailed or kSkipped; runs on the worker for queued
    /// requests, on the caller's thread for synchronous ones. Exceptions count as kFailed.
    using LoadFunction = std::function<int(const PresetLoadRequest&)>;
    /// Told the result of each asynchronous load, on the worker (post it where it belongs).
    using ResultFunction = std::function<void(const PresetLoadRequest&, int result)>;

    /// Starts the worker. Throws std::system_error when the thread cannot be made.
    AsyncPresetLoader(LoadFunction load, ResultFunction result);
    /// Stops and joins the worker; requests still queued are dropped unrun.
    ~AsyncPresetLoader();
    AsyncPresetLoader(const AsyncPresetLoader&) = delete;
    AsyncPresetLoader& operator=(const AsyncPresetLoader&) = delete;

    /// Asynchronous: queued (dropped silently when the queue is full) and the worker woken.
    /// Synchronous: the worker drops its queue first (the caller waits until it has), then the
    /// load runs here. After Stop, asynchronous requests are dropped. Answers the synchronous
    /// load's result, kSkipped for a queued or dropped request.
    int RequestLoad(const PresetLoadRequest& request);
    /// Whether a load of `slot` is no longer wanted: the loader stops or flushes, or the oldest
    /// queued request is for the whole preset or for the same slot (it will replace this one).
    bool IsSuperseded(int32_t slot) const;
    /// Asks the worker to stop, wakes it and joins it. Further calls do nothing.
    void Stop();
    /// True while the worker runs one request.
    bool IsBusy() const { return mBusy.load(); }
    /// Requests waiting for the worker.
    std::size_t GetQueuedCount() const;

private:
    void Run();
    void Execute();
    void Signal();
    int RunLoad(const PresetLoadRequest& request);

    LoadFunction mLoad;
    ResultFunction mResult;
    mutable std::mutex mQueueLock;
    std::deque<PresetLoadRequest> mQueue;
    std::mutex mMutex;
    std::condition_variable mWakeUp;
    std::atomic<bool> mStopRequested {false};
    std::atomic<bool> mWorkSignalled {false};
    std::atomic<bool> mBusy {false};
    std::atomic<bool> mFlushRequested {false};
    std::thread mThread; ///< last member: started once everything else is built
};
} // namespace Korvane::JuceKorvaneLib
