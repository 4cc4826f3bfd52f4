// The asynchronous preset loader: which queued requests run and in what order, the full queue,
// synchronous requests that flush it, supersession, failures, and stopping.

#include "Preset/AsyncPresetLoader.h"
#include "Preset/PresetLoaderThread.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
/// Records every load; a load of the path "block" waits until Release.
class LoadRecorder
{
public:
    int Load(const PresetLoadRequest& request)
    {
        std::unique_lock<std::mutex> lock(mLock);
        mLoads.push_back(request.mPresetPath);
        mOnLoaderThread.push_back(IsPresetLoaderThread());
        mChanged.notify_all();
        if (request.mPresetPath == "block")
            mChanged.wait(lock, [this] { return mReleased; });
        if (request.mPresetPath == "throw")
            throw std::runtime_error("unreadable");
        return request.mPresetPath == "missing" ? AsyncPresetLoader::kFailed : AsyncPresetLoader::kLoaded;
    }
    void Result(const PresetLoadRequest& request, int result)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mResults.push_back(request.mPresetPath + "=" + std::to_string(result));
        mChanged.notify_all();
    }
    bool WaitForLoads(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mLoads.size() >= count; });
    }
    bool WaitForResults(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mResults.size() >= count; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReleased = true;
        mChanged.notify_all();
    }
    std::vector<std::string> Loads()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mLoads;
    }
    std::vector<std::string> Results()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mResults;
    }
    std::vector<bool> OnLoaderThread()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mOnLoaderThread;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mReleased = false;
    std::vector<std::string> mLoads;
    std::vector<bool> mOnLoaderThread;
    std::vector<std::string> mResults;
};

class AsyncPresetLoaderTest : public ::testing::Test
{
protected:
    static PresetLoadRequest Async(const std::string& path, int32_t slot) { return {path, slot, 1}; }
    /// Starts a load that holds the worker until Release.
    void Block()
    {
        mLoader.RequestLoad(Async("block", 1));
        ASSERT_TRUE(mRecorder.WaitForLoads(1));
    }

    LoadRecorder mRecorder;
    AsyncPresetLoader mLoader {[this](const PresetLoadRequest& r) { return mRecorder.Load(r); },
                               [this](const PresetLoadRequest& r, int result) { mRecorder.Result(r, result); }};
};
} // namespace

TEST_F(AsyncPresetLoaderTest, OnlyTheNewestRequestOfASlotRunsAndTheWholePresetGoesFirst)
{
    Block();
    const std::vector<PresetLoadRequest> queued {Async("part 1", 1), Async("whole", 0), Async("part 2 old", 2),
                                                 Async("slot 3", 3),  Async("a", 2),     Async("b", 2),
                                                 Async("c", 2),       Async("d", 2),     Async("e", 2),
                                                 Async("part 2 new", 2), Async("eleventh", 1)};
    for (const PresetLoadRequest& request : queued)
        EXPECT_EQ(mLoader.RequestLoad(request), AsyncPresetLoader::kSkipped);
    EXPECT_EQ(mLoader.GetQueuedCount(), AsyncPresetLoader::kQueueCapacity) << "the eleventh is dropped";
    EXPECT_TRUE(mLoader.IsBusy());
    EXPECT_TRUE(mLoader.IsSuperseded(1)) << "the oldest queued request is for part 1";
    EXPECT_FALSE(mLoader.IsSuperseded(2));
    mRecorder.Release();
    ASSERT_TRUE(mRecorder.WaitForResults(3));
    mLoader.Stop();
    EXPECT_EQ(mRecorder.Loads(), (std::vector<std::string> {"block", "whole", "part 2 new"}));
    EXPECT_EQ(mRecorder.Results(), (std::vector<std::string> {"block=0", "whole=0", "part 2 new=0"}));
    EXPECT_EQ(mRecorder.OnLoaderThread(), (std::vector<bool> {true, true, true}));
    EXPECT_FALSE(mLoader.IsBusy());
}

TEST_F(AsyncPresetLoaderTest, ASynchronousRequestDropsTheQueueAndRunsOnTheCaller)
{
    Block();
    mLoader.RequestLoad(Async("queued 1", 1));
    mLoader.RequestLoad(Async("queued 2", 0));
    auto synchronous = std::async(std::launch::async, [this] { return mLoader.RequestLoad({"missing", 2, 0}); });
    // The synchronous request waits for the worker to see the flush.
    EXPECT_EQ(synchronous.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    mRecorder.Release();
    EXPECT_EQ(synchronous.get(), AsyncPresetLoader::kFailed);
    EXPECT_EQ(mLoader.GetQueuedCount(), 0u);
    EXPECT_EQ(mRecorder.Loads(), (std::vector<std::string> {"block", "missing"}));
    EXPECT_EQ(mRecorder.OnLoaderThread(), (std::vector<bool> {true, false}));
    // The worker goes on with later requests; a failing one is reported and logged.
    QnxTest::LogCapture log({"preset"});
    mLoader.RequestLoad(Async("throw", 1));
    mLoader.RequestLoad(Async("after", 2));
    ASSERT_TRUE(mRecorder.WaitForResults(3));
    EXPECT_EQ(mRecorder.Results(), (std::vector<std::string> {"block=0", "throw=1", "after=0"}));
    EXPECT_EQ(log.Count("AsyncPresetLoader: loading throw failed: unreadable"), 1) << log.All();
}

TEST_F(AsyncPresetLoaderTest, StoppingJoinsTheWorkerAndDropsWhatIsQueued)
{
    Block();
    mLoader.RequestLoad(Async("queued", 2));
    std::thread stopper([this] { mLoader.Stop(); });
    // Stop waits for the running load: let it end once the stop is asked for.
    for (int i = 0; i < 500 && !mLoader.IsSuperseded(1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    mRecorder.Release();
    stopper.join();
    EXPECT_TRUE(mLoader.IsSuperseded(0));
    EXPECT_EQ(mLoader.RequestLoad(Async("late", 1)), AsyncPresetLoader::kSkipped);
    mLoader.Stop(); // again: nothing
    EXPECT_EQ(mRecorder.Loads(), std::vector<std::string> {"block"});
    // A synchronous request still runs, on the caller.
    EXPECT_EQ(mLoader.RequestLoad({"sync", 0, 0}), AsyncPresetLoader::kLoaded);
    EXPECT_EQ(mRecorder.Loads(), (std::vector<std::string> {"block", "sync"}));
}
