#include "Preset/AsyncPresetLoader.h"

#include "Preset/PresetManager.h"
#include "Preset/manager/PresetLoaderThread.h"
#include "VST3/controller/BaseController.h"
#include "VST3/presets/PresetLoadSets.h"

#include <CLog.h>

#include <pthread.h>

#include <array>
#include <optional>
#include <system_error>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::PresetData;

AsyncPresetLoader::AsyncPresetLoader(BaseController* controller) : mController(controller)
{
    try
    {
        StartWorker();
    }
    catch (const std::system_error& e)
    {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

AsyncPresetLoader::~AsyncPresetLoader()
{
    Stop();
}

void AsyncPresetLoader::Stop()
{
    // The flag first: a step 1 that waits on the worker for the previous step 2 ends its wait.
    mStopRequested = true;
    if (mInterrupted)
        mInterrupted();
    StopWorker();
}

void AsyncPresetLoader::OnWorkerStart()
{
    // Names are cut to the system's 15 characters.
    pthread_setname_np(pthread_self(), "AsyncPresetLoad");
}

std::size_t AsyncPresetLoader::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mRequests.size();
}

std::shared_ptr<const AsyncPresetLoader::Request> AsyncPresetLoader::FindRunning(const PresetToLoadInfo& info) const
{
    if (info.mQueueTicket == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mRunning != nullptr && mRunning->mInfo.mQueueTicket == info.mQueueTicket ? mRunning : nullptr;
}

void AsyncPresetLoader::CancelPending()
{
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        mRequests.clear();
    }
    ++mFlushCount;
    if (mInterrupted)
        mInterrupted();
}

int AsyncPresetLoader::LoadFromInfo(const PresetToLoadInfo& info)
{
    if (info.mAsync != 0)
    {
        if (mStopRequested)
            return kSkipped;
        // Copied here, on the message thread that writes the live set.
        Request request {info, mController != nullptr ? mController->GetLoadSets().CopyLiveSlotValues(0) : SlotValues()};
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            if (mRequests.size() >= kQueueCapacity)
                return kSkipped;
            request.mInfo.mQueueTicket = ++mLastTicket;
            const int32_t slot = request.mInfo.mSlot;
            if (slot >= 0 && static_cast<std::size_t>(slot) < mLastAskedTicket.size())
                mLastAskedTicket[static_cast<std::size_t>(slot)] = mLastTicket;
            mRequests.push_back(std::move(request));
        }
        Signal();
        return kSkipped;
    }
    CancelPending();
    return PresetLoader::LoadFromInfo(info);
}

bool AsyncPresetLoader::IsSuperseded(int32_t slot, uint64_t flushCount) const
{
    if (mStopRequested || mFlushCount.load() != flushCount)
        return true;
    std::lock_guard<std::mutex> lock(mQueueLock);
    return !mRequests.empty() && (mRequests.front().mInfo.mSlot == 0 || mRequests.front().mInfo.mSlot == slot);
}

bool AsyncPresetLoader::IsNewerRequestAsked(const PresetToLoadInfo& info) const
{
    if (info.mQueueTicket == 0)
        return false;
    std::lock_guard<std::mutex> lock(mQueueLock);
    if (mLastAskedTicket[0] > info.mQueueTicket)
        return true;
    const int32_t slot = info.mSlot;
    return slot > 0 && static_cast<std::size_t>(slot) < mLastAskedTicket.size()
        && mLastAskedTicket[static_cast<std::size_t>(slot)] > info.mQueueTicket;
}

int AsyncPresetLoader::ApplyPresetData(PresetData& preset, const PresetToLoadInfo& info,
                                       JuceKorvaneLib::IPresetParamWrapper* wrapper)
{
    const bool async = info.mAsync != 0;
    // A load that does not come through the queue is the newest: what waits or runs there goes.
    if (!async)
        CancelPending();
    // A request of the queue carries its own state (found by its ticket); an asynchronous one
    // that did not come through the queue belongs to the flush period it is made in.
    const std::shared_ptr<const Request> queued = async ? FindRunning(info) : nullptr;
    const uint64_t flushCount = queued != nullptr ? queued->mFlushCount : mFlushCount.load();
    const auto skipped = [&] { return async ? IsSuperseded(info.mSlot, flushCount) : mStopRequested.load(); };
    if (mController == nullptr || wrapper == nullptr || skipped())
        return kSkipped;
    const std::string label = "Load \"" + preset.mId.mName + "\" Step 1 " + (async ? "Async" : "Sync");
    Korvane::CTiming timing(label, kLogNotice, true, "timing", 6);

    if (queued != nullptr)
        mController->GetLoadSets().PrepareLoadingSet(0, queued->mLiveValues);
    if (JuceKorvaneLib::IsTwoPartInstrument(preset.mId.mInstrumentId))
    {
        const auto childInstrument = [&](std::size_t child) {
            return child < preset.mChildren.size() ? static_cast<uint32_t>(preset.mChildren[child].mInstrumentId) : 0u;
        };
        if (info.mSlot != 0)
        {
            const auto slot = static_cast<std::size_t>(info.mSlot);
            if (slot > preset.mChildren.size())
                KLOG("preset", kLogInfo, "Cannot get instrument on slot ", info.mSlot, " - only ",
                     preset.mChildren.size(), " slots availables");
            mController->SetSlotInstrument(static_cast<uint32_t>(slot), childInstrument(slot - 1));
        }
        else
        {
            if (mController->GetProcessors().IsProcessingActive())
                mController->SetSlotInstrument(0, 48);
            if (!preset.mChildren.empty())
                mController->SetSlotInstrument(1, childInstrument(0));
            if (preset.mChildren.size() >= 2)
                mController->SetSlotInstrument(2, childInstrument(1));
        }
    }
    if (skipped())
        return kSkipped;
    const bool ok = PresetLoader::LoadPreset(preset, info.mSlot, *wrapper, mController->IsRestoringState(), info.mAsync);
    if (skipped())
        return kSkipped;
    return ok ? kApplied : kFailed;
}

void AsyncPresetLoader::DeliverLoadResult(const PresetToLoadInfo& info, int result) const
{
    if (mLoadFinished)
        mLoadFinished(info, result);
}

void AsyncPresetLoader::Execute()
{
    const auto running = [this] { return !mStopRequested; };
    while (running() && GetQueuedCount() != 0)
    {
        // Only the newest request of a slot runs; one for the whole preset replaces the parts'.
        std::array<std::optional<Request>, kSlotCount> records;
        uint64_t flushCount = 0;
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            flushCount = mFlushCount.load();
            for (Request& request : mRequests)
            {
                const int32_t slot = request.mInfo.mSlot;
                if (slot == 0)
                    records = {};
                if (slot >= 0 && static_cast<std::size_t>(slot) < kSlotCount)
                    records[static_cast<std::size_t>(slot)] = std::move(request);
            }
            mRequests.clear();
        }
        for (std::optional<Request>& request : records)
        {
            if (!running() || mFlushCount.load() != flushCount)
                break;
            if (!request)
                continue;
            request->mFlushCount = flushCount;
            auto runningRequest = std::make_shared<const Request>(std::move(*request));
            const PresetToLoadInfo* record = &runningRequest->mInfo;
            mBusy = true;
            {
                std::lock_guard<std::mutex> lock(mQueueLock);
                mRunning = runningRequest;
            }
            auto* manager = dynamic_cast<PresetManager*>(mManager);
            if (manager != nullptr)
                manager->SetFillingBackground(true);
            JuceKorvaneLib::MarkPresetLoaderThread(true);
            int result = kFailed;
            bool reported = false;
            try
            {
                PresetData preset;
                result = InitPresetToLoad(*record, preset, false);
                if (result == kPrepared)
                {
                    const bool loaded = LoadInitializedPreset(*record, preset);
                    // A load handed to the message thread reports there, once its values are
                    // live; a superseded one not at all.
                    reported = loaded;
                    result = loaded ? kPrepared : kReadFailed;
                }
                else
                    ClearInProgress();
            }
            catch (const std::exception& e)
            {
                KLOG("preset", kLogError, "AsyncPresetLoader: loading ", record->mPath, " failed: ", e.what());
                ClearInProgress();
                result = kReadFailed;
            }
            JuceKorvaneLib::MarkPresetLoaderThread(false);
            {
                std::lock_guard<std::mutex> lock(mQueueLock);
                mRunning = nullptr;
            }
            if (manager != nullptr)
                manager->SetFillingBackground(false);
            if (!reported && mManager != nullptr)
                mManager->CallOnMessageThread([this, info = *record, result] { DeliverLoadResult(info, result); });
            mBusy = false;
        }
    }
}
} // namespace Korvane::WrapperLib
