// Incoming MIDI ring, keep-alive thread, direct channel messages and the global-settings
// messages of the synthesizer controller.

#include "SynthLogCapture.h"

#include "controller/GlobalSettingsProtocol.h"
#include "controller/KeepAliveThread.h"
#include "controller/MidiInputRing.h"
#include "controller/SynthDirectMessages.h"

#include <DeviceLinkTestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace Korvane::QuartonyxEditor;
using Bytes = std::vector<uint8_t>;

TEST(SynthMidiInputRingTest, KeepsOrderAndSysExAndDropsEverythingAfterAnOverflowUntilTheDrain)
{
    SynthLogCapture log;
    MidiInputRing ring;
    Bytes sysex(20);
    for (std::size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = static_cast<uint8_t>(i);
    const Bytes cc {0xB2, 7, 127};
    EXPECT_TRUE(ring.Push(sysex.data(), 20, 1.5));
    for (std::size_t i = 1; i < MidiInputRing::kCapacity; ++i)
        ASSERT_TRUE(ring.Push(cc.data(), 3, 0.0));
    // Two whole screens of control changes fit.
    EXPECT_GE(MidiInputRing::kCapacity, 2u * 32768u);
    EXPECT_EQ(ring.GetDroppedCount(), 0u);
    // The next message is dropped and logged once; later ones are dropped silently; each counts.
    EXPECT_FALSE(ring.Push(cc.data(), 3, 0.0));
    EXPECT_TRUE(ring.HasOverflowed());
    EXPECT_FALSE(ring.Push(cc.data(), 3, 0.0));
    EXPECT_EQ(log.Count("No more space available in the parameter input queue"), 1);
    EXPECT_EQ(ring.GetDroppedCount(), 2u);

    std::vector<Bytes> seen;
    EXPECT_EQ(ring.Drain([&](const uint8_t* data, int32_t size, double) { seen.emplace_back(data, data + size); }),
              MidiInputRing::kCapacity);
    EXPECT_EQ(seen.front(), sysex);
    EXPECT_EQ(seen.back(), cc);
    EXPECT_FALSE(ring.HasOverflowed());
    // After the drain messages are taken again.
    EXPECT_TRUE(ring.Push(cc.data(), 3, 0.0));
    EXPECT_EQ(ring.Drain({}), 1u);
}

// A drain held at a message (a read of the edit buffer was asked for by the one before) leaves
// it and everything after it queued, in order, for the next drain.
TEST(SynthMidiInputRingTest, AHeldDrainLeavesTheRestQueuedInOrder)
{
    MidiInputRing ring;
    for (uint8_t value = 0; value < 5; ++value)
    {
        const Bytes cc {0xB0, 7, value};
        ASSERT_TRUE(ring.Push(cc.data(), 3, 0.0));
    }
    std::vector<int> seen;
    bool holding = false;
    const auto sink = [&](const uint8_t* data, int32_t, double) {
        seen.push_back(data[2]);
        holding = data[2] == 1;  // the second message asks for the hold
    };
    EXPECT_EQ(ring.Drain(sink, [&] { return holding; }), 2u);
    EXPECT_EQ(seen, (std::vector<int> {0, 1}));
    EXPECT_EQ(ring.Drain(sink, [] { return true; }), 0u) << "nothing is taken while held";
    holding = false;
    EXPECT_EQ(ring.Drain(sink, [&] { return holding; }), 3u);
    EXPECT_EQ(seen, (std::vector<int> {0, 1, 2, 3, 4}));
}

TEST(SynthMidiInputRingTest, OneProducerAndOneConsumerKeepEveryMessageInOrder)
{
    MidiInputRing ring;
    constexpr int kMessages = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i)
        {
            const Bytes message {0xB0, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>((i >> 7) & 0x7F)};
            while (!ring.Push(message.data(), 3, 0.0))
                std::this_thread::yield();
        }
    });
    int received = 0;
    bool ordered = true;
    while (received < kMessages)
        ring.Drain([&](const uint8_t* data, int32_t, double) {
            ordered = ordered && (data[1] | (data[2] << 7)) == (received & 0x3FFF);
            ++received;
        });
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, kMessages);
}

TEST(SynthKeepAliveTest, PingsWhileAskedAndCanBeStartedAgainAfterItEndedOnItsOwn)
{
    KeepAliveThread thread;
    std::atomic<int> pings {0};
    std::atomic<bool> connected {true};
    auto keepRunning = [&] { return connected.load(); };
    auto ping = [&] {
        if (++pings == 2)
            throw std::runtime_error("queue gone");
    };
    EXPECT_TRUE(thread.Start(keepRunning, ping, std::chrono::milliseconds(5)));
    EXPECT_FALSE(thread.Start(keepRunning, ping, std::chrono::milliseconds(5)));
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return pings >= 4; })) << "the pings went on after one threw";
    // The loop ends by itself once the instance is no longer connected...
    connected = false;
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return !thread.IsRunning(); })) << "the loop did not end";
    // ...and a new start joins the finished thread instead of overwriting it.
    connected = true;
    const int before = pings;
    EXPECT_TRUE(thread.Start(keepRunning, ping, std::chrono::milliseconds(5)));
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return pings != before; })) << "no ping after the new start";
    connected = false;
    const auto start = std::chrono::steady_clock::now();
    thread.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // A long period does not delay the join.
    connected = true;
    thread.Start(keepRunning, [] {}, std::chrono::seconds(10));
    const auto slow = std::chrono::steady_clock::now();
    thread.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - slow, std::chrono::seconds(2));
}

TEST(SynthKeepAliveTest, AStopAskedFromItsOwnPingLeavesTheThreadToItsOwnerWhichJoinsIt)
{
    KeepAliveThread thread;
    std::promise<void> stopped;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> finished {false};
    std::atomic<int> pings {0};
    thread.Start([] { return true; },
                 [&] {
                     if (++pings != 1)
                         return;
                     // The connection ends inside a ping: the loop asks its own thread to stop.
                     thread.Join();
                     stopped.set_value();
                     // The ping goes on until released (or for a second, when the join waits for it).
                     released.wait_for(std::chrono::seconds(1));
                     finished = true;
                 },
                 std::chrono::milliseconds(1));
    ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The owner's join waits for the loop, which was neither detached nor left running.
    thread.Join();
    EXPECT_TRUE(finished) << "the join returned while the loop still ran";
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(pings, 1) << "no ping after the stop";
    release.set_value();
}

TEST(SynthDirectMessagesTest, ExpressiveAndMpeParametersGiveTheirChannelMessages)
{
    struct Case
    {
        const char* name;
        float value;
        Bytes bytes;
    };
    const Case cases[] = {
        {"PitchBend", 1.0f, {0xE0, 0x7F, 0x7F}},
        {"PitchBend", 0.5f, {0xE0, 0x00, 0x40}}, // the centre, 8192
        {"PitchBend", 0.0f, {0xE0, 0x00, 0x00}},
        {"Aft_Para", 1.0f, {0xD0, 0x7F}},
        {"PolyphonicAfterTouch", 0.5f, {0xA0, 60, 63}},
        {"Modwheel", 1.0f, {0xB0, 0x01, 0x7F}},
        {"Exp_Pedal_1", 0.5f, {0xB0, 0x0B, 63}},
        {"Exp_Pedal_2", 0.0f, {0xB0, 0x04, 0x00}},
        {"MPE_Brightness_3", 1.0f, {0xB3, 0x4A, 0x7F}},
        {"MPE_Aftertouch_15", 0.5f, {0xDF, 0x3F}},
        {"MPE_PitchBend_1", 0.5f, {0xE1, 0x00, 0x40}},
        {"MPE_PitchBend_", 0.5f, {}},
        {"MPE_PitchBend_16", 0.5f, {}},
        {"Cutoff", 0.5f, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SynthDirectMessages::Build(c.name, c.value, 60), c.bytes) << c.name << " " << c.value;
}

TEST(SynthGlobalSettingsProtocolTest, MessagesItemsAndRepliesFollowTheItemCount)
{
    EXPECT_EQ(GlobalSettingsProtocol::RequestMessage(5),
              (Bytes {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 5, 0xF7}));
    EXPECT_EQ(GlobalSettingsProtocol::SetMessage(5, 1),
              (Bytes {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42, 5, 1, 0xF7}));

    EXPECT_EQ(GlobalSettingsProtocol::ItemForValue(0.5f, 2), 1);
    EXPECT_EQ(GlobalSettingsProtocol::ItemForValue(1.0f, 2), 1);
    EXPECT_EQ(GlobalSettingsProtocol::ItemForValue(0.49f, 2), 0);
    EXPECT_EQ(GlobalSettingsProtocol::ItemForValue(-1.0f, 4), 0);
    EXPECT_EQ(GlobalSettingsProtocol::ItemForValue(0.7f, 0), 0);

    EXPECT_FLOAT_EQ(GlobalSettingsProtocol::ValueForItem(3, 4), 1.0f);
    EXPECT_FLOAT_EQ(GlobalSettingsProtocol::ValueForItem(3, 1), 0.0f);
    // A reply beyond the last item never gives a value above 1.
    EXPECT_FLOAT_EQ(GlobalSettingsProtocol::ValueForItem(9, 4), 1.0f);

    const Bytes reply {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x7F, 0x33, 0x02, 0x42, 7, 2, 0xF7};
    const auto parsed = GlobalSettingsProtocol::ParseReply(reply.data(), reply.size());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->setting, 7);
    EXPECT_EQ(parsed->item, 2);
    Bytes wrong = reply;
    wrong[5] = 0x01;
    EXPECT_FALSE(GlobalSettingsProtocol::ParseReply(wrong.data(), wrong.size()));
    EXPECT_FALSE(GlobalSettingsProtocol::ParseReply(reply.data(), 11));
}
