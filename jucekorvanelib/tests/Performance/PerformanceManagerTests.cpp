// The performance manager: its queues, histories, named values, recordings and JSON report, the
// worker thread that drains it, the scoped timer, and the view root's OpenGL frames.
#include "Performance/PerformanceManagerImpl.h"
#include "Performance/PerformanceManagersThread.h"
#include "Performance/ScopedTimer.h"

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "graphics/OpenGLTestSupport.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "testing/LogCapture.h"
#include "testing/UniqueFolder.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace Korvane::JuceKorvaneLib::Performance
{
namespace
{
AudioStatistics Block(uint16_t samples, float total = 1.0f, float sampleRate = 48000.0f)
{
    AudioStatistics point;
    point.totalTime = total;
    point.slotTime = {0.5f, 0.25f, 0.125f, 9.0f};
    point.numSamples = samples;
    point.numInputs = 2;
    point.sampleRate = sampleRate;
    return point;
}

RenderStatistics Frame(float whole, float gpu = 0.0f)
{
    RenderStatistics point;
    point.frameInterval = 20.0f;
    point.frameTime = whole;
    point.messageManagerLockTime = 0.5f;
    point.repaintTime = 1.5f;
    point.renderOpenGLTime = 2.5f;
    point.swapBuffersTime = 3.5f;
    point.gpuTime = gpu;
    return point;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A manager that the test drains itself, and a scratch folder for its reports.
class PerformanceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx-perf-");
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    /// Writes the report and parses it; its data points by name.
    nlohmann::json Report(ReportOptions options)
    {
        const auto path = mFolder / "report.json";
        mManager->WriteReport(path.c_str(), options);
        return nlohmann::json::parse(ReadFile(path));
    }
    static const nlohmann::json& Test(const nlohmann::json& report) { return report["testSuites"][0]["tests"][0]; }
    static std::vector<std::string> PointNames(const nlohmann::json& report)
    {
        std::vector<std::string> names;
        for (const auto& point : Test(report)["dataPoints"])
            names.push_back(point["name"]);
        return names;
    }
    static nlohmann::json Values(const nlohmann::json& report, const std::string& name)
    {
        for (const auto& point : Test(report)["dataPoints"])
            if (point["name"] == name)
                return point["values"];
        return nullptr;
    }

    std::unique_ptr<PerformanceManagerImpl> mManager =
        std::make_unique<PerformanceManagerImpl>(PerformanceManagerImpl::Drain::kByOwner);
    std::filesystem::path mFolder;
};

const std::vector<std::string> kAudioPoints {"AudioProcessing:total time", "AudioProcessing:NumSamples",
                                             "AudioProcessing:MainSlot", "AudioProcessing:SlotA",
                                             "AudioProcessing:SlotB"};
const std::vector<std::string> kRenderPoints {"RenderFrame", "RenderFrame::MessageManagerLock", "RenderFrame::Repaint",
                                              "RenderFrame::RenderOpenGL", "RenderFrame::SwapBuffers", "GPU"};

// The producer tells when its ring holds half its capacity or more (the worker may be waiting for
// as long as slower points would take to fill it), whatever its last look at the consumer was.
TEST(PerformanceQueue, TheProducerSeesWhenHalfTheRingIsTaken)
{
    PointQueue<AudioStatistics, 8> queue;
    AudioStatistics point;
    const struct
    {
        int pushes;
        int pops;
        bool halfFull;
    } steps[] = {
        {3, 0, false}, {1, 0, true}, {0, 1, false}, {4, 0, true}, {0, 7, false}, {5, 1, true}, {0, 4, false},
    };
    int held = 0;
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.pushes; ++i)
            ASSERT_TRUE(queue.push(Block(512)));
        for (int i = 0; i < step.pops; ++i)
            ASSERT_TRUE(queue.pop(point));
        held += step.pushes - step.pops;
        EXPECT_EQ(queue.ProducerSeesHalfFull(), step.halfFull) << held << " held";
    }
}

// The queue between a producer and the worker hands over every point in order while both run
// at once, the producer waiting on a full ring (a ring of 7 fills often) and the consumer on an
// empty one; it holds exactly its capacity.
TEST(PerformanceQueue, PointsCrossBetweenTwoThreadsInOrderAndAFullRingHoldsItsCapacity)
{
    PointQueue<AudioStatistics, 7> queue;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(queue.push(Block(512, static_cast<float>(i)))) << i;
    EXPECT_FALSE(queue.push(Block(512)));
    EXPECT_EQ(queue.read_available(), 7u);
    AudioStatistics point;
    for (int i = 0; i < 7; ++i)
    {
        ASSERT_TRUE(queue.pop(point)) << i;
        EXPECT_EQ(point.totalTime, static_cast<float>(i));
    }
    EXPECT_FALSE(queue.pop(point));
    EXPECT_EQ(queue.read_available(), 0u);

    constexpr int kPoints = 100000;
    std::atomic<bool> stop {false};
    std::thread producer([&queue, &stop] {
        for (int i = 0; i < kPoints; ++i)
            while (!queue.push(Block(static_cast<uint16_t>(i), static_cast<float>(i))))
            {
                if (stop.load())
                    return;
                std::this_thread::yield();
            }
    });
    int next = 0;
    bool inOrder = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (next < kPoints && std::chrono::steady_clock::now() < deadline)
    {
        if (!queue.pop(point))
        {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && point.totalTime == static_cast<float>(next) &&
                  point.numSamples == static_cast<uint16_t>(next) && point.slotTime[3] == 9.0f;
        ++next;
    }
    stop = true;
    producer.join();
    EXPECT_EQ(next, kPoints) << "the points did not all arrive within a minute";
    EXPECT_TRUE(inOrder);
}

// A point that begins a pair of the ring's slots waits in the producer's line for the next one;
// a consumer meets it there: every point pushed reaches a consumer that drains, in order, however
// pushes and pops alternate and wherever the ring wraps.
TEST(PerformanceQueue, APointWaitingForItsPairReachesTheConsumer)
{
    const struct
    {
        int pushes;
        int pops; ///< all the points held, when more than that
    } steps[] = {{1, 1}, {1, 1}, {3, 9}, {2, 1}, {1, 9}, {5, 2}, {0, 9}, {8, 9}, {6, 9}, {3, 9}};
    PointQueue<AudioStatistics, 8> queue;
    int pushed = 0;
    int popped = 0;
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.pushes; ++i, ++pushed)
            ASSERT_TRUE(queue.push(Block(512, static_cast<float>(pushed))));
        EXPECT_EQ(queue.read_available(), static_cast<std::size_t>(pushed - popped)) << "the staged point counts";
        AudioStatistics point;
        for (int i = 0; i < step.pops && popped < pushed; ++i, ++popped)
        {
            ASSERT_TRUE(queue.pop(point)) << "point " << popped << " of " << pushed;
            EXPECT_EQ(point.totalTime, static_cast<float>(popped));
            EXPECT_EQ(point.slotTime[3], 9.0f);
        }
        if (popped == pushed)
        {
            EXPECT_FALSE(queue.pop(point)) << "after " << pushed << " points";
        }
    }
}

// What a push writes: the first of a pair only the producer's line (its count and the staged
// point), the second the same line and the ring's line of the pair; the producer's mark and flag
// lie in that line too.
TEST(PerformanceQueue, APushWritesTheProducersLineAndEverySecondPushOneRingLine)
{
    using Queue = PointQueue<AudioStatistics, 64>;
    auto queue = std::make_unique<Queue>();
    const auto* bytes = reinterpret_cast<const unsigned char*>(queue.get());
    const auto line = [&](const void* p) {
        return (reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(bytes)) / 64;
    };
    const std::size_t producer = line(queue->ProducerLine());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(queue->ProducerLine()) % 64, 0u);
    EXPECT_EQ(line(&queue->ProducersMark()), producer);
    EXPECT_EQ(line(&queue->ProducersFlag()), producer);
    std::vector<unsigned char> before(sizeof(Queue));
    std::vector<std::size_t> ringLines;
    for (int i = 0; i < 6; ++i)
    {
        std::memcpy(before.data(), bytes, sizeof(Queue));
        ASSERT_TRUE(queue->push(Block(512, static_cast<float>(i + 1))));
        std::set<std::size_t> written;
        for (std::size_t b = 0; b < sizeof(Queue); ++b)
            if (bytes[b] != before[b])
                written.insert(b / 64);
        EXPECT_EQ(written.count(producer), 1u) << "push " << i;
        written.erase(producer);
        ASSERT_EQ(written.size(), i % 2 == 0 ? 0u : 1u) << "push " << i;
        if (!written.empty())
            ringLines.push_back(*written.begin());
    }
    EXPECT_EQ(std::set<std::size_t>(ringLines.begin(), ringLines.end()).size(), 3u) << "a line for each pair";
}

// After the process forks, the audio block's pushes walk the ring's pages without a copy of any:
// a page the parent shares with a child is copied at the parent's first write to it, and a ring
// met page by page paid one such fault every 128 blocks (the child here runs nothing, as one
// that is about to run another program).
TEST(PerformanceQueue, PushesAfterAForkTakeNoCopyOfTheRingsPages)
{
    auto manager = std::make_unique<PerformanceManagerImpl>(PerformanceManagerImpl::Drain::kByOwner);
    void* context = nullptr;
    const IPerformanceManager::AudioPushFunction push = manager->GetAudioPush(&context);
    ASSERT_NE(push, nullptr);
    constexpr std::size_t kPoints = PerformanceManagerImpl::kQueueCapacity - 64; // some 31 pages
    const auto pushAll = [&] {
        for (std::size_t i = 0; i < kPoints; ++i)
            if (!push(context, Block(512)))
                return false;
        return true;
    };
    // Every page written once, then emptied: what follows meets written pages only.
    ASSERT_TRUE(pushAll());
    manager->ProcessQueues();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    rusage before {};
    ASSERT_EQ(::getrusage(RUSAGE_THREAD, &before), 0);
    const bool pushed = pushAll();
    rusage after {};
    ASSERT_EQ(::getrusage(RUSAGE_THREAD, &after), 0);
    ASSERT_TRUE(pushed);
    // The thread's own stack and the points' source may take a copy or two; the ring's pages none.
    EXPECT_LE(after.ru_minflt - before.ru_minflt, 4) << "faults while pushing " << kPoints << " points";
}

TEST_F(PerformanceManagerTest, AFullQueueRefusesPointsUntilTheWorkerDrainsIt)
{
    for (std::size_t i = 0; i < PerformanceManagerImpl::kQueueCapacity; ++i)
    {
        ASSERT_TRUE(mManager->PushAudioStatistics(Block(512))) << i;
        ASSERT_TRUE(mManager->PushRenderStatistics(Frame(1.0f))) << i;
    }
    EXPECT_FALSE(mManager->PushAudioStatistics(Block(512)));
    EXPECT_FALSE(mManager->PushRenderStatistics(Frame(1.0f)));

    mManager->ProcessQueues();
    EXPECT_TRUE(mManager->PushAudioStatistics(Block(512)));
    EXPECT_TRUE(mManager->PushRenderStatistics(Frame(1.0f)));
    std::vector<RenderStatistics> frames(IPerformanceManager::kRenderHistoryCapacity);
    EXPECT_EQ(mManager->CopyRenderHistory(frames.data()), IPerformanceManager::kRenderHistoryCapacity);
}

TEST_F(PerformanceManagerTest, TheAudioHistoryHoldsOneSecondOfTheNewestBlockLengthKeepingTheNewestBlocks)
{
    EXPECT_EQ(mManager->GetAudioHistoryCapacity(), 100u);
    for (int i = 0; i < 120; ++i)
        mManager->PushAudioStatistics(Block(512, static_cast<float>(i)));
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->GetAudioHistoryCapacity(), 93u);

    for (int i = 120; i < 130; ++i)
        mManager->PushAudioStatistics(Block(256, static_cast<float>(i)));
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->GetAudioHistoryCapacity(), 187u);
    std::vector<AudioStatistics> history(200);
    // The first drain kept the newest 100 (20 to 119) and the shrink to 93 the newest 93; the
    // second drain filled the 93 before the history grew: 37 to 129.
    ASSERT_EQ(mManager->CopyAudioHistory(history.data(), history.size()), 93u);
    EXPECT_EQ(history[0].totalTime, 37.0f);
    EXPECT_EQ(history[92].totalTime, 129.0f);
    ASSERT_EQ(mManager->CopyAudioHistory(history.data(), 3), 93u);
    EXPECT_EQ(history[0].totalTime, 127.0f) << "the newest points, oldest first";

    mManager->PushAudioStatistics(Block(0));
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->GetAudioHistoryCapacity(), 187u) << "a block without samples keeps the capacity";
}

// The worker comes as seldom as the queues' room allows: half the time in which points at the
// newest interval would fill a queue, within the worker's period and a second.
TEST_F(PerformanceManagerTest, TheWorkerWaitsAsLongAsHalfAQueueOfTheNewestPointsTakes)
{
    constexpr int kShort = PerformanceManagerImpl::kDrainPeriodMs;
    constexpr int kLong = PerformanceManagerImpl::kLongestDrainWaitMs;
    const struct
    {
        double intervalMs;
        int wait;
    } cases[] = {
        {0.0, kShort},                            // no rate told yet
        {-1.0, kShort},
        {std::numeric_limits<double>::quiet_NaN(), kShort},
        {1000.0 / 384000.0, kShort},              // one-frame blocks at 384 kHz: 5 ms of room
        {16 * 1000.0 / 384000.0, 85},             // 16-frame blocks at 384 kHz
        {0.25, 512},
        {512 * 1000.0 / 44100.0, kLong},          // a host's paced blocks: 23 s of room
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerformanceManagerImpl::DrainWaitFor(c.intervalMs), c.wait) << c.intervalMs << " ms apart";

    EXPECT_EQ(mManager->DrainWaitMs(), kLong) << "no queue ever held a point";
    mManager->PushAudioStatistics(Block(0));
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->DrainWaitMs(), kShort) << "a block that tells no rate";
    mManager->PushAudioStatistics(Block(512, 1.0f, 48000.0f));
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->DrainWaitMs(), kLong);
    RenderStatistics fast = Frame(1.0f);
    fast.frameInterval = 0.01f; // frames this close bound the wait as well: the shorter one counts
    mManager->PushRenderStatistics(fast);
    mManager->ProcessQueues();
    EXPECT_EQ(mManager->DrainWaitMs(), 20);
    mManager->SetStatisticsEnabled(true);
    EXPECT_EQ(mManager->DrainWaitMs(), kShort) << "the summaries follow every pass";
}

// Whenever the worker last came, what reads the histories or changes the recording meets every
// point pushed before it: nothing here drains the queues but the manager's own calls.
TEST_F(PerformanceManagerTest, ReadersAndTheRecordingMeetEveryPointPushedBeforeThem)
{
    mManager->PushAudioStatistics(Block(512, 7.0f)); // queued before the recording: history only
    mManager->StartRecording("x");
    mManager->PushAudioStatistics(Block(512, 1.0f));
    mManager->PushAudioStatistics(Block(512, 2.0f));
    mManager->PushRenderStatistics(Frame(4.0f));
    mManager->StopRecording();
    mManager->PushAudioStatistics(Block(512, 3.0f)); // queued after the stop: history only

    std::vector<AudioStatistics> history(8);
    ASSERT_EQ(mManager->CopyAudioHistory(history.data(), history.size()), 4u);
    EXPECT_EQ(history[0].totalTime, 7.0f);
    EXPECT_EQ(history[3].totalTime, 3.0f);
    EXPECT_EQ(mManager->GetAudioHistoryCapacity(), 93u) << "the capacity follows the points drained";
    mManager->PushRenderStatistics(Frame(5.0f));
    std::vector<RenderStatistics> frames(IPerformanceManager::kRenderHistoryCapacity);
    ASSERT_EQ(mManager->CopyRenderHistory(frames.data()), 2u);
    EXPECT_EQ(frames[1].frameTime, 5.0f);

    const auto recorded = Report({true, true, false, false, false});
    EXPECT_EQ(Test(recorded)["name"], "x");
    EXPECT_EQ(Values(recorded, "AudioProcessing:total time"), nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(Values(recorded, "RenderFrame"), nlohmann::json::parse("[4]"));
    mManager->PushAudioStatistics(Block(512, 8.0f));
    EXPECT_EQ(Values(Report({true, false, false, true, false}), "AudioProcessing:total time"),
              nlohmann::json::parse("[7,1,2,3,8]"))
        << "a report from the histories";
}

// The block's own push (the direct function) leaves a block that waits for its pair in the
// producer's line: a reader drains it with the rest, and the next block's pair follows it.
TEST_F(PerformanceManagerTest, AReaderMeetsTheBlockThatWaitsForItsPair)
{
    void* context = nullptr;
    const auto push = mManager->GetAudioPush(&context);
    ASSERT_NE(push, nullptr);
    std::vector<AudioStatistics> history(8);
    for (const int blocks : {1, 2, 3})
        for (int i = 0; i < blocks; ++i)
            ASSERT_TRUE(push(context, Block(512, static_cast<float>(10 * blocks + i))));
    ASSERT_EQ(mManager->CopyAudioHistory(history.data(), history.size()), 6u);
    const float expected[] = {10.0f, 20.0f, 21.0f, 30.0f, 31.0f, 32.0f};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(history[i].totalTime, expected[i]) << i;
    ASSERT_TRUE(push(context, Block(512, 40.0f)));
    EXPECT_EQ(mManager->CopyAudioHistory(history.data(), 1), 7u) << "a block alone in its pair";
    EXPECT_EQ(history[0].totalTime, 40.0f);
}

// An audio block's push writes one line of the manager (its count, the staged block, the
// cleared mark that the worker rests), and every second block one line of the ring besides.
TEST_F(PerformanceManagerTest, AnAudioBlocksPushWritesOneLineAndEverySecondBlockAnother)
{
    // What a push may write: the manager and the audio queue it is handed (a block of its own).
    void* context = nullptr;
    const auto push = mManager->GetAudioPush(&context);
    using AudioQueue = PointQueue<AudioStatistics, PerformanceManagerImpl::kQueueCapacity>;
    const std::vector<std::pair<const unsigned char*, std::size_t>> regions {
        {reinterpret_cast<const unsigned char*>(mManager.get()), sizeof(PerformanceManagerImpl)},
        {static_cast<const unsigned char*>(context), sizeof(AudioQueue)}};
    std::vector<std::vector<unsigned char>> before(regions.size());
    std::size_t producer = 0;
    for (int i = 0; i < 4; ++i)
    {
        mManager->SetWorkerResting(true);
        for (std::size_t r = 0; r < regions.size(); ++r)
            before[r].assign(regions[r].first, regions[r].first + regions[r].second);
        ASSERT_TRUE(push(context, Block(512, static_cast<float>(i + 1))));
        std::set<std::size_t> written;
        for (std::size_t r = 0; r < regions.size(); ++r)
            for (std::size_t b = 0; b < regions[r].second; ++b)
                if (regions[r].first[b] != before[r][b])
                    written.insert((reinterpret_cast<std::uintptr_t>(regions[r].first) + b) / 64);
        if (i == 0)
            producer = *written.begin();
        EXPECT_EQ(written.count(producer), 1u) << "block " << i;
        EXPECT_EQ(written.size(), i % 2 == 0 ? 1u : 2u) << "block " << i;
    }
}

TEST_F(PerformanceManagerTest, TheFirstFrameWithAKnownGpuTimeRecordsTheFirstOnscreenPaintOnce)
{
    const char* unit = nullptr;
    float value = -1.0f;
    mManager->PushRenderStatistics(Frame(1.0f, 0.0f));
    mManager->PushRenderStatistics(Frame(1.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(mManager->GetNamedValue("First onscreen paint", unit, value));

    mManager->PushRenderStatistics(Frame(1.0f, 0.25f));
    ASSERT_TRUE(mManager->GetNamedValue("First onscreen paint", unit, value));
    EXPECT_EQ(std::string(unit, 2), std::string("s\0", 2));
    EXPECT_GT(value, 0.0f);
    const float first = value;
    mManager->PushRenderStatistics(Frame(1.0f, 0.5f));
    mManager->GetNamedValue("First onscreen paint", unit, value);
    EXPECT_EQ(value, first);
    const auto report = Report({false, false, true, false, false});
    EXPECT_EQ(PointNames(report), std::vector<std::string> {"First onscreen paint"});
}

TEST_F(PerformanceManagerTest, NamedValuesKeepTwoUnitCharactersTheLastValueAndASaturatingCount)
{
    const char* unit = "untouched";
    float value = -1.0f;
    EXPECT_FALSE(mManager->GetNamedValue("missing", unit, value));
    EXPECT_STREQ(unit, "untouched");
    EXPECT_EQ(value, -1.0f);

    mManager->SetNamedValue("slot", "us/sample", 1.5f);
    mManager->SetNamedValue("slot", "us/sample", 2.5f);
    ASSERT_TRUE(mManager->GetNamedValue("slot", unit, value));
    EXPECT_EQ(std::string(unit, 2), "us");
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(Values(Report({false, false, true, false, false}), "slot"), nlohmann::json::parse("[2.5]"));
    EXPECT_EQ(Test(Report({false, false, true, false, false}))["dataPoints"][0]["unit"], "us");

    for (int i = 0; i < 70000; ++i)
        mManager->SetNamedValue("many", "ms", 1.0f);
    EXPECT_TRUE(mManager->GetNamedValue("many", unit, value)) << "a saturated count stays non-zero";

    mManager->ClearNamedValues();
    EXPECT_FALSE(mManager->GetNamedValue("slot", unit, value));
}

TEST_F(PerformanceManagerTest, SummariesFollowTheHistoriesOnlyWhileStatisticsAreEnabled)
{
    mManager->PushAudioStatistics(Block(512, 1.0f));
    mManager->PushAudioStatistics(Block(512, 3.0f));
    mManager->PushRenderStatistics(Frame(4.0f));
    mManager->PushRenderStatistics(Frame(8.0f));
    mManager->ProcessQueues();
    mManager->UpdateStatistics();
    EXPECT_EQ(mManager->GetAudioStatistics().maximum.totalTime, 0.0f) << "off until switched on";

    mManager->SetStatisticsEnabled(true);
    mManager->UpdateStatistics();
    const AudioStatisticsSummary audio = mManager->GetAudioStatistics();
    EXPECT_EQ(audio.minimum.totalTime, 1.0f);
    EXPECT_EQ(audio.maximum.totalTime, 3.0f);
    EXPECT_EQ(audio.mean.totalTime, 2.0f);
    EXPECT_EQ(audio.mean.slotTime[3], 9.0f);
    EXPECT_EQ(audio.mean.numSamples, 0) << "only the times are aggregated";
    EXPECT_EQ(audio.mean.sampleRate, 0.0f);
    const RenderStatisticsSummary render = mManager->GetRenderStatistics();
    EXPECT_EQ(render.minimum.frameTime, 4.0f);
    EXPECT_EQ(render.maximum.frameTime, 8.0f);
    EXPECT_EQ(render.mean.frameTime, 6.0f);
    EXPECT_EQ(render.mean.swapBuffersTime, 3.5f);
}

TEST_F(PerformanceManagerTest, AReportTakesTheStoppedRecordingOrWithHistoryOnlyTheHistories)
{
    mManager->PushAudioStatistics(Block(512, 7.0f)); // before the recording: history only
    mManager->ProcessQueues();
    mManager->StartRecording("x");
    mManager->PushAudioStatistics(Block(512, 1.0f));
    mManager->PushAudioStatistics(Block(256, 2.0f));
    mManager->PushRenderStatistics(Frame(4.0f));
    mManager->ProcessQueues();
    mManager->StopRecording();
    mManager->SetNamedValue("BaseController::createView", "ms", 12.0f);

    const auto history = Report({true, true, true, true, false});
    EXPECT_EQ(Test(history)["name"], "x");
    EXPECT_EQ(Values(history, "AudioProcessing:total time"), nlohmann::json::parse("[7,1,2]"));

    const auto recorded = Report({true, true, true, false, false});
    std::vector<std::string> expected {"BaseController::createView"};
    expected.insert(expected.end(), kAudioPoints.begin(), kAudioPoints.end());
    expected.insert(expected.end(), kRenderPoints.begin(), kRenderPoints.end());
    EXPECT_EQ(PointNames(recorded), expected);
    EXPECT_EQ(Values(recorded, "AudioProcessing:total time"), nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(Values(recorded, "AudioProcessing:NumSamples"), nlohmann::json::parse("[512,256]"));
    EXPECT_EQ(Values(recorded, "AudioProcessing:MainSlot"), nlohmann::json::parse("[0.5,0.5]"));
    EXPECT_EQ(Values(recorded, "AudioProcessing:SlotB"), nlohmann::json::parse("[0.125,0.125]"));
    EXPECT_EQ(Values(recorded, "RenderFrame"), nlohmann::json::parse("[4]"));
    EXPECT_EQ(Values(recorded, "RenderFrame::SwapBuffers"), nlohmann::json::parse("[3.5]"));
    EXPECT_EQ(Values(recorded, "GPU"), nlohmann::json::parse("[0]"));
    const std::string date = recorded["testSuites"][0]["date"];
    EXPECT_EQ(date.size(), 15u);
    EXPECT_EQ(date[8], '-');

    // Reset after writing: the recordings and the name go, the histories stay.
    Report({true, true, false, false, true});
    const auto after = Report({true, true, false, false, false});
    EXPECT_EQ(Test(after)["name"], "Unnamed");
    EXPECT_EQ(Values(after, "AudioProcessing:total time"), nlohmann::json::parse("[7,1,2]"));
}

TEST_F(PerformanceManagerTest, AudioPointsAppearOnlyWithBlocksAndRenderPointsAlways)
{
    const auto empty = Report({true, true, true, false, false});
    EXPECT_EQ(PointNames(empty), kRenderPoints);
    EXPECT_EQ(Values(empty, "GPU"), nlohmann::json::array());

    for (int i = 0; i < 3; ++i)
        mManager->PushAudioStatistics(Block(128));
    mManager->ProcessQueues();
    EXPECT_EQ(Values(Report({true, false, false, false, false}), "AudioProcessing:NumSamples"),
              nlohmann::json::parse("[128]"))
        << "one length, one number";
}

TEST_F(PerformanceManagerTest, TheReportTextHasItsFixedLayoutAndEscapesNames)
{
    mManager->SetNamedValue("Say \"hi\"", "ms", 0.1f);
    mManager->PushAudioStatistics(Block(64, 1234567.0f));
    mManager->ProcessQueues();
    const std::string text = mManager->BuildReport("t", "20260101-120000", {true, false, true, false, false});
    const std::string expected = R"({
  "testSuites": [
    {
      "name": "Quartonyx Connect",
      "date": "20260101-120000",
      "tests": [
        {
          "name": "t",
          "dataPoints": [
            {
              "name": "Say \"hi\"",
              "unit": "ms",
              "values":[0.1]
            }
,            {
              "name": "AudioProcessing:total time",
              "unit": "ms",
              "values":[1.23457e+06]
            }
,            {
              "name": "AudioProcessing:NumSamples",
              "unit": "count",
              "values":[64]
            }
,            {
              "name": "AudioProcessing:MainSlot",
              "unit": "us/sample",
              "values":[0.5]
            }
,            {
              "name": "AudioProcessing:SlotA",
              "unit": "us/sample",
              "values":[0.25]
            }
,            {
              "name": "AudioProcessing:SlotB",
              "unit": "us/sample",
              "values":[0.125]
            }
          ]
        }
      ]
    }
  ]
}
)";
    EXPECT_EQ(text, expected);
    EXPECT_NO_THROW(nlohmann::json::parse(text));
    const std::string none = mManager->BuildReport("t", "d", {false, false, false, false, false});
    EXPECT_NE(none.find("\"dataPoints\": [\n          ]\n"), std::string::npos) << none;
}

TEST_F(PerformanceManagerTest, RecordingMisusesAndUnwritableFilesAreLoggedAndStillChangeTheState)
{
    QnxTest::LogCapture log({"performance"});
    mManager->StopRecording();
    EXPECT_TRUE(log.Contains("Stopped recording, but no recording was started."));

    mManager->StartRecording("first");
    mManager->StartRecording("second");
    EXPECT_TRUE(log.Contains("Starting a new recording while another was active. Discarding previous with name:first"));
    mManager->PushAudioStatistics(Block(512, 5.0f));
    mManager->ProcessQueues();
    mManager->StopRecording();

    const auto unwritable = mFolder / "missing-folder" / "report.json";
    mManager->WriteReport(unwritable.c_str(), {true, true, true, false, true});
    EXPECT_TRUE(log.Contains("Failed to open file for write:" + unwritable.string()));
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_EQ(Test(Report({true, true, true, false, false}))["name"], "Unnamed") << "the reset still happened";

    log.Clear();
    mManager->WriteReport("", {false, false, true, false, false});
    EXPECT_TRUE(log.Contains("Stats dump:\n{"));
}

TEST(PerformanceManagersThreadTest, TheWorkerDrainsRegisteredManagersAndStopsWithTheLastOne)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    constexpr std::chrono::seconds kBound(20);
    constexpr std::chrono::milliseconds kPoll(1);
    QnxTest::WaitUntil([&] { return manager->IsAudioMonitoringActive(); }, kBound, kPoll);
    ASSERT_TRUE(manager->IsThreadRunning());
    // The audio thread's flag answers as the call does, while the worker runs and after it stops.
    const std::atomic<bool>* monitoring = manager->GetAudioMonitoringFlag();
    ASSERT_NE(monitoring, nullptr);
    EXPECT_TRUE(monitoring->load());
    manager->SetStatisticsEnabled(true);
    ASSERT_TRUE(manager->PushAudioStatistics(Block(480, 3.0f)));
    QnxTest::WaitUntil([&] { return manager->GetAudioStatistics().maximum.totalTime == 3.0f; }, kBound, kPoll);
    EXPECT_EQ(manager->GetAudioHistoryCapacity(), 100u);
    EXPECT_EQ(manager->GetAudioStatistics().maximum.totalTime, 3.0f);

    manager.reset();
    EXPECT_FALSE(PerformanceManagersThread::GetInstance().IsRunning());
    EXPECT_FALSE(monitoring->load()) << "the flag outlives the manager and follows the worker";
    auto again = std::make_unique<PerformanceManagerImpl>();
    EXPECT_TRUE(QnxTest::WaitUntil([&] { return again->IsThreadRunning(); }, kBound, kPoll))
        << "a new manager starts the worker again";
}

TEST(PerformanceManagersThreadTest, TheWorkerRestsWhileNothingComesAndEachBlockWakesItOnce)
{
    // Busy after a pass that found points, and for the passes after it until enough found none.
    using Worker = PerformanceManagersThread;
    for (int empty = 0; empty <= Worker::kIdleAfterEmptyVisits + 1; ++empty)
        EXPECT_EQ(Worker::WaitAfter(empty, 700),
                  empty == 0 ? 700 : (empty < Worker::kIdleAfterEmptyVisits ? Worker::kDrainPeriodMs : Worker::kRest))
            << empty << " empty passes";

    auto manager = std::make_unique<PerformanceManagerImpl>();
    manager->SetStatisticsEnabled(true);
    Worker& worker = Worker::GetInstance();
    const auto until = [](auto condition) {
        return QnxTest::WaitUntil(condition, std::chrono::seconds(20), std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(until([&] { return manager->IsThreadRunning() && worker.IsResting(); }))
        << "the worker did not come to rest in 20 s";
    // Each block wakes the resting worker: one pass drains it, the empty passes follow, then it
    // rests again. The count shows that it made no pass while it rested, however long that was.
    for (const float total : {7.0f, 9.0f})
    {
        const uint64_t rested = worker.PassCount();
        ASSERT_TRUE(manager->PushAudioStatistics(Block(480, total)));
        const uint64_t restsAgainAt = rested + 1 + Worker::kIdleAfterEmptyVisits;
        ASSERT_TRUE(until([&] { return worker.PassCount() >= restsAgainAt && worker.IsResting(); }))
            << "the block of " << total << " did not wake the worker, or it did not rest again";
        EXPECT_EQ(manager->GetAudioStatistics().maximum.totalTime, total);
        EXPECT_EQ(worker.PassCount(), restsAgainAt) << "block of " << total;
    }
}

/// The timers' clock in the test: it moves only as the test steps it.
std::atomic<int64_t> gTimerClockMicros {0};
std::chrono::steady_clock::time_point TimerClock()
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(gTimerClockMicros.load()));
}

TEST(ScopedTimerTest, ReportsItsDurationInMillisecondsUnderItsName)
{
    PerformanceManagerImpl manager(PerformanceManagerImpl::Drain::kByOwner);
    {
        ScopedTimer timer("UIBuilder::BuildUI", &manager, kLogNotice, &TimerClock);
        gTimerClockMicros += 2500;
    }
    {
        ScopedTimer without("No manager", nullptr);
    }
    const char* unit = nullptr;
    float value = 0.0f;
    ASSERT_TRUE(manager.GetNamedValue("UIBuilder::BuildUI", unit, value));
    EXPECT_EQ(std::string(unit, 2), "ms");
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(manager.GetNamedValue("No manager", unit, value));
}
} // namespace
} // namespace Korvane::JuceKorvaneLib::Performance

// ----- The view root's OpenGL frames (Mesa under Xvfb in the test run) -----

namespace Korvane::JuceKorvaneLib::Performance
{
namespace
{
TEST(ViewCompPerformance, EveryFrameOfTheViewsOpenGLContextReachesItsManager)
{
    using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    Tests::EnsureJuce();
    GLTest::IgnoreXErrors();
    PerformanceManagerImpl manager(PerformanceManagerImpl::Drain::kByOwner);
    BuilderTest::QuietViewComp root("JUCED_VIEW_COMP");
    root.SetPerformanceManager(&manager);
    root.setSize(64, 64);
    BaseView view(nullptr, &root, true);
    if (!GLTest::AttachOpenGL(root, view))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    juce::OpenGLContext* context = root.GetOpenGLContext();
    ASSERT_NE(context, nullptr);
    std::vector<RenderStatistics> frames(IPerformanceManager::kRenderHistoryCapacity);
    std::size_t count = 0;
    for (int i = 0; i < 500 && count < 10; ++i)
    {
        root.GetOpenGLContext()->triggerRepaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        manager.ProcessQueues();
        count = manager.CopyRenderHistory(frames.data());
    }
    root.ReleaseOpenGLContext();
    view.removeFromDesktop();
    root.SetBaseView(nullptr);

    ASSERT_GE(count, 10u) << "frames reach the manager";
    bool timedOnGpu = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        EXPECT_GE(frames[i].frameTime, frames[i].renderOpenGLTime) << i;
        EXPECT_GE(frames[i].renderOpenGLTime, 0.0f) << i;
        timedOnGpu = timedOnGpu || frames[i].gpuTime > 0.0f;
    }
    EXPECT_GT(frames[count - 1].frameInterval, 0.0f) << "a later frame knows its interval";
    const char* unit = nullptr;
    float value = 0.0f;
    EXPECT_EQ(manager.GetNamedValue("First onscreen paint", unit, value), timedOnGpu)
        << "the first paint is taken at the first frame with a GPU time";
}
} // namespace
} // namespace Korvane::JuceKorvaneLib::Performance
