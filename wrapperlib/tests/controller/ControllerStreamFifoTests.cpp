// Feedback stream rings: sizing by rate, replacement while readers hold the flag, the pusher
// never touching a ring that is being replaced.

#include <VST3/host/StreamFifo.h>

#include <testing/JoinedThread.h>
#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using Korvane::WrapperLib::StreamFifo;

namespace Korvane::WrapperLib
{
/// Takes a stream's ring the way a reader, or an audio thread, that never lets go of it would.
class StreamFifoHolder
{
public:
    static TimedLock& Readers(StreamFifo& fifo) { return fifo.mBusy; }
    static std::atomic<uint8_t>& Pusher(StreamFifo& fifo) { return fifo.mPushBusy; }
};
} // namespace Korvane::WrapperLib

using Korvane::WrapperLib::StreamFifoHolder;
using Korvane::WrapperLib::TimedLock;

TEST(ControllerStreamFifo, HoldsPointTwoSecondsAndKeepsItsRingForTheSameRate)
{
    StreamFifo fifo;
    EXPECT_EQ(fifo.GetCapacity(), 0u);
    fifo.SetSampleRate(48000.0f);
    EXPECT_EQ(fifo.GetCapacity(), 9600u);
    const float values[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(fifo.Push(values, 3), 3u);
    fifo.SetSampleRate(48000.0f);
    float out[4] = {};
    EXPECT_EQ(fifo.Pop(out, 4), 3u);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    fifo.SetSampleRate(44100.0f);
    EXPECT_EQ(fifo.GetCapacity(), 8820u);
    fifo.SetSampleRate(0.0f);
    EXPECT_EQ(fifo.Push(values, 3), 0u);
}

TEST(ControllerStreamFifo, RatesChangeWhileTheAudioSidePushesWithoutLosingTheRing)
{
    StreamFifo fifo;
    fifo.SetSampleRate(1000.0f);
    std::atomic<bool> run {true};
    std::thread audio([&] {
        std::vector<float> block(64, 0.5f);
        while (run)
            fifo.Push(block.data(), block.size());
    });
    std::thread reader([&] {
        std::vector<float> out(64);
        while (run)
            fifo.Pop(out.data(), out.size());
    });
    for (int i = 0; i < 200; ++i)
        fifo.SetSampleRate(i % 2 == 0 ? 2000.0f : 3000.0f);
    run = false;
    audio.join();
    reader.join();
    EXPECT_EQ(fifo.GetCapacity(), 600u);
}

// A reader is popping all the time; before each block the pusher lets it empty the ring, so every
// block has room. Each one must land whole: a reader at the ring never costs the audio side a
// block (the displays would draw a signal with a piece cut out).
TEST(ControllerStreamFifo, AReaderAtTheRingNeverMakesTheAudioSideDropABlock)
{
    StreamFifo fifo;
    fifo.SetSampleRate(48000.0f);
    constexpr std::size_t kBlock = 64;
    constexpr int kBlocks = 3000;
    std::atomic<bool> run {true};
    std::atomic<std::size_t> popped {0};
    std::thread reader([&] {
        std::vector<float> out(kBlock);
        while (run)
            if (fifo.GetAvailable() > 0)
                popped += fifo.Pop(out.data(), out.size());
    });
    std::vector<float> block(kBlock, 0.5f);
    std::size_t pushed = 0;
    int shortBlocks = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        while (popped.load() != pushed)
            std::this_thread::yield();
        const std::size_t n = fifo.Push(block.data(), block.size());
        shortBlocks += n != kBlock ? 1 : 0;
        pushed += n;
    }
    run = false;
    reader.join();
    EXPECT_EQ(shortBlocks, 0) << "of " << kBlocks << " blocks";
}

// A ring its holder never gives back: each wait for it ends at the stream's bound and says so, a
// read answers nothing and the ring keeps its rate; once it is given back, a waiting reader goes
// on with its values and the rate changes.
TEST(ControllerStreamFifo, AWaitForARingNeverGivenBackEndsAtItsBoundAndLogs)
{
    struct Case
    {
        const char* holder;
        bool audio;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a reader",
         false,
         {"held by another reader or its replacement after 30 ms: this read is skipped",
          "held by another reader or its replacement after 30 ms: this count is skipped",
          "held by a reader after 30 ms: it keeps its rate of 48000 Hz, not 96000"}},
        {"the audio thread", true, {"held by the audio thread after 30 ms: it keeps its rate of 48000 Hz, not 96000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.holder);
        QnxTest::LogCapture log({"process"});
        StreamFifo fifo;
        fifo.SetSampleRate(48000.0f);
        const float values[3] = {1.0f, 2.0f, 3.0f};
        ASSERT_EQ(fifo.Push(values, 3), 3u);
        fifo.SetWaitBound(std::chrono::milliseconds(30));

        // The holder: held until the test lets it go (also when an assertion returns early, so
        // that a wait with no bound shows as a failure, not a hang).
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        const auto letGo = [&] {
            if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                release.set_value();
        };
        std::promise<void> holding;
        QnxTest::JoinedThread holder(
            [&] {
                std::unique_lock<TimedLock> readers(StreamFifoHolder::Readers(fifo), std::defer_lock);
                if (c.audio)
                    StreamFifoHolder::Pusher(fifo).store(1);
                else
                    readers.lock();
                holding.set_value();
                released.wait();
                if (c.audio)
                    StreamFifoHolder::Pusher(fifo).store(0);
            },
            letGo);
        ASSERT_EQ(holding.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

        std::promise<void> waitsDone;
        std::size_t read = 99;
        std::size_t available = 99;
        QnxTest::JoinedThread waiter(
            [&] {
                if (!c.audio)
                {
                    float out[3] = {};
                    read = fifo.Pop(out, 3);
                    available = fifo.GetAvailable();
                }
                fifo.SetSampleRate(96000.0f);
                waitsDone.set_value();
            },
            letGo);
        ASSERT_EQ(waitsDone.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "a wait did not end at its bound";
        waiter.Join();
        if (!c.audio)
        {
            EXPECT_EQ(read, 0u);
            EXPECT_EQ(available, 0u);
        }
        for (const std::string& line : c.lines)
            EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.All();
        EXPECT_FLOAT_EQ(fifo.GetSampleRate(), 48000.0f);
        EXPECT_EQ(fifo.GetCapacity(), 9600u);

        // Given back while a reader waits, or before it starts: it reads what the ring holds.
        fifo.SetWaitBound(std::chrono::seconds(20));
        std::size_t late = 0;
        float out[3] = {};
        QnxTest::JoinedThread reader([&] { late = fifo.Pop(out, 3); });
        letGo();
        holder.Join();
        reader.Join();
        EXPECT_EQ(late, 3u);
        EXPECT_FLOAT_EQ(out[2], 3.0f);
        fifo.SetSampleRate(96000.0f);
        EXPECT_EQ(fifo.GetCapacity(), 19200u);
        EXPECT_EQ(log.Count("after 30 ms"), static_cast<int>(c.lines.size())) << log.All();
    }
}

#include <VST3/host/HostType.h>

TEST(ControllerHostType, ExecutableNamesGiveTheFirstMatchingRule)
{
    using Korvane::WrapperLib::GetHostTypeOfPath;
    const std::pair<const char*, uint32_t> cases[] = {
        {"/opt/Ableton Live 8.2/bin/Live", 3},
        {"/usr/bin/live", 4},
        {"/opt/REAPER/reaper", 21},
        {"/opt/Bitwig Studio/bitwig-studio", 10},
        {"/opt/fl/FL64", 15},
        {"/opt/steinberg/Cubase 6", 25},
        {"/opt/steinberg/cubase", 27},
        {"/usr/bin/Quartonyx Connect", 9},
        {"/usr/bin/ardour8", 0},
    };
    for (const auto& [path, code] : cases)
        EXPECT_EQ(GetHostTypeOfPath(path), code) << path;
}
