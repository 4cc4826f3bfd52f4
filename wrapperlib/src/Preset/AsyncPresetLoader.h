#pragma once
// The plug-in's preset loader: asynchronous requests run on a worker thread that fills the
// controller's loading set of parameters; the rest of each load runs on the message thread.

#include "Preset/manager/PresetLoader.h"
#include "Preset/WorkerThread.h"
#include "VST3/slots/SlotRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Korvane::WrapperLib
{
class BaseController;

/// Runs the preset loads of the plug-in's preset manager. Requests come from the message thread;
/// the worker, named "AsyncPresetLoader", runs the asynchronous ones (only the newest request
/// per slot of those waiting, a whole-preset request replacing the parts asked before it). A
/// synchronous request drops what is still queued and supersedes what the worker is doing,
/// then runs on the caller's thread at once: the message thread never waits for the worker.
class AsyncPresetLoader : public JuceKorvaneLib::PresetLoader, public WorkerThread<AsyncPresetLoader>
{
public:
    /// Pending asynchronous requests the queue holds; a further one is dropped.
    static constexpr std::size_t kQueueCapacity = 10;
    /// The slots a request is for: the whole preset (0) and its two parts.
    static constexpr std::size_t kSlotCount = 3;
    /// Result codes of step 1.
    static constexpr int kApplied = 0;
    static constexpr int kFailed = 1;
    static constexpr int kSkipped = 2;

    /// Told on the message thread how an asynchronous load ended: 0 loaded, 1 file missing,
    /// 2 failed. A request superseded by a newer one is not reported.
    using LoadFinishedHandler = std::function<void(const PresetToLoadInfo&, int result)>;

    /// Starts the worker; `controller` null makes every step 1 answer kSkipped. Throws
    /// std::system_error ("thread constructor failed") when the thread cannot be made.
    explicit AsyncPresetLoader(BaseController* controller);
    /// Stops and joins the worker; requests still queued are dropped unrun.
    ~AsyncPresetLoader() override;

    /// Asynchronous: queued with a copy of the main slot's live values, which the worker starts
    /// the loading set from (dropped when the queue is full), the worker woken; answers
    /// kSkipped. Message thread. Synchronous: the queue is dropped, then the load runs here; answers its code.
    int LoadFromInfo(const PresetToLoadInfo& info) override;
    /// Step 1 of a load: prepares the slots of a two-part preset and writes the values (into the
    /// loading set for an asynchronous request). kSkipped when the controller is missing, the
    /// loader stops, or a newer request replaces this one.
    int ApplyPresetData(JuceKorvaneLib::PresetData& preset, const PresetToLoadInfo& info,
                        JuceKorvaneLib::IPresetParamWrapper* wrapper) override;
    void Stop() override;
    bool IsLoading() const override { return mBusy.load(); }

    /// Whether an asynchronous load of `slot` begun in the flush period `flushCount` is no
    /// longer wanted: the loader stops, a synchronous load came since, or the oldest queued
    /// request is for the whole preset or the same slot.
    bool IsSuperseded(int32_t slot, uint64_t flushCount) const;
    /// Whether a request asked for after the queued request `info` (by its ticket) takes its
    /// place: one for the whole preset, or for the same part. Counted from the ask on, whether
    /// the worker has begun the newer one or not. False for a request that did not come through
    /// the queue. Any thread.
    bool IsNewerRequestAsked(const PresetToLoadInfo& info) const;
    /// Drops every queued request and supersedes the one the worker runs. Message thread.
    void CancelPending();
    uint64_t GetFlushCount() const { return mFlushCount.load(); }
    bool IsStopping() const { return mStopRequested.load(); }
    std::size_t GetQueuedCount() const;

    void SetLoadFinishedHandler(LoadFinishedHandler handler) { mLoadFinished = std::move(handler); }
    /// Called (on the thread that does it) once the loader stops or drops its requests: a wait
    /// on the loader's progress (IsStopping, GetFlushCount) looks again. Set while no request
    /// runs (the owner's construction and destruction); null: nobody waits.
    void SetInterruptHandler(std::function<void()> handler) { mInterrupted = std::move(handler); }
    /// Tells the handler how a load ended (message thread).
    void DeliverLoadResult(const PresetToLoadInfo& info, int result) const;

    // Worker side (WorkerThread)
    void OnWorkerStart();
    void Execute();

private:
    /// A queued request (its info carries its ticket) and the main slot's live values when it
    /// was asked for; the flush period the worker began it in.
    struct Request
    {
        PresetToLoadInfo mInfo;
        SlotValues mLiveValues;
        uint64_t mFlushCount = 0;
    };
    /// The request the worker carries out when `info` is it (by its ticket); null otherwise.
    std::shared_ptr<const Request> FindRunning(const PresetToLoadInfo& info) const;

    BaseController* mController;
    mutable std::mutex mQueueLock;
    std::deque<Request> mRequests;
    uint64_t mLastTicket = 0;                 ///< guarded by mQueueLock
    /// The ticket of the newest request asked for the whole preset (0) and for each part,
    /// guarded by mQueueLock.
    std::array<uint64_t, kSlotCount> mLastAskedTicket {};
    std::shared_ptr<const Request> mRunning; ///< the worker's request, guarded by mQueueLock
    std::atomic<uint64_t> mFlushCount {0};
    LoadFinishedHandler mLoadFinished;
    std::function<void()> mInterrupted;
};
} // namespace Korvane::WrapperLib
