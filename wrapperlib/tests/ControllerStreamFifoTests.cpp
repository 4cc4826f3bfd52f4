// Feedback stream rings: sizing by rate, replacement while readers hold the flag, the pusher
// never touching a ring that is being replaced.

#include <VST3/StreamFifo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Korvane::WrapperLib::StreamFifo;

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

#include <VST3/HostType.h>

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
