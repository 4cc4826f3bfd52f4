#include "Preset/AsyncPresetLoader.h"

#include "Preset/PresetLoaderThread.h"

#include <CLog.h>

#include <pthread.h>

#include <array>
#include <chrono>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr int32_t kSlotCount = 3;
} // namespace

AsyncPresetLoader::AsyncPresetLoader(LoadFunction load, ResultFunction result)
    : mLoad(std::move(load)), mResult(std::move(result)), mThread([this] { Run(); })
{
}

AsyncPresetLoader::~AsyncPresetLoader()
{
    Stop();
}

void AsyncPresetLoader::Signal()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWorkSignalled = true;
    }
    mWakeUp.notify_one();
}

void AsyncPresetLoader::Stop()
{
    if (!mThread.joinable())
        return;
    mStopRequested = true;
    Signal();
    mThread.join();
}

std::size_t AsyncPresetLoader::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mQueue.size();
}

int AsyncPresetLoader::RequestLoad(const PresetLoadRequest& request)
{
    if (request.mLoadMode != 0)
    {
        if (mStopRequested)
            return kSkipped;
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            if (mQueue.size() < kQueueCapacity)
                mQueue.push_back(request);
        }
        Signal();
        return kSkipped;
    }
    if (mThread.joinable() && !mStopRequested)
    {
        mFlushRequested = true;
        Signal();
        while (mFlushRequested && !mStopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return RunLoad(request);
}

bool AsyncPresetLoader::IsSuperseded(int32_t slot) const
{
    if (mStopRequested || mFlushRequested)
        return true;
    std::lock_guard<std::mutex> lock(mQueueLock);
    return !mQueue.empty() && (mQueue.front().mSlot == 0 || mQueue.front().mSlot == slot);
}

int AsyncPresetLoader::RunLoad(const PresetLoadRequest& request)
{
    try
    {
        return mLoad ? mLoad(request) : kSkipped;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "AsyncPresetLoader: loading ", request.mPresetPath, " failed: ", e.what());
    }
    catch (...)
    {
        KLOG("preset", kLogError, "AsyncPresetLoader: loading ", request.mPresetPath, " failed");
    }
    return kFailed;
}

void AsyncPresetLoader::Run()
{
    // Names are cut to the system's 15 characters.
    pthread_setname_np(pthread_self(), "AsyncPresetLoad");
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopRequested)
    {
        mWakeUp.wait(lock, [this] { return mWorkSignalled.load(); });
        mWorkSignalled = false;
        lock.unlock();
        MarkPresetLoaderThread(true);
        Execute();
        MarkPresetLoaderThread(false);
        lock.lock();
    }
}

void AsyncPresetLoader::Execute()
{
    const auto running = [this] { return !mStopRequested && !mFlushRequested; };
    while (running() && GetQueuedCount() != 0)
    {
        // Only the newest request of a slot runs; one for the whole preset replaces the parts'.
        std::array<std::optional<PresetLoadRequest>, kSlotCount> records;
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            for (PresetLoadRequest& request : mQueue)
            {
                if (request.mSlot == 0)
                    records = {};
                if (request.mSlot >= 0 && request.mSlot < kSlotCount)
                    records[static_cast<std::size_t>(request.mSlot)] = std::move(request);
            }
            mQueue.clear();
        }
        for (const std::optional<PresetLoadRequest>& record : records)
        {
            if (!running())
                break;
            if (!record)
                continue;
            mBusy = true;
            const int result = RunLoad(*record);
            try
            {
                if (mResult)
                    mResult(*record, result);
            }
            catch (const std::exception& e)
            {
                KLOG("preset", kLogError, "AsyncPresetLoader: the result of ", record->mPresetPath,
                     " was not delivered: ", e.what());
            }
            mBusy = false;
        }
    }
    if (mFlushRequested)
    {
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            mQueue.clear();
        }
        mFlushRequested = false;
    }
}
} // namespace Korvane::JuceKorvaneLib
