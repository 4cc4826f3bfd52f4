// The device link against the simulator running inside the test process.
#include "DeviceLinkTestSupport.h"

#include <InProcessSimulatorBackend.h>
#include <sysex/MidiProtocol.h>
#include <sysex/SysexFrames.h>
#include <sysex/SysexTransfer.h>
#include <sysex/TransferStop.h>

#include <future>

using namespace Korvane;
using namespace Korvane::Simulator;
using namespace DeviceLinkTest;

namespace
{
class InProcessLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseShortTimeouts();
        mCore = std::make_unique<SimulatorCore>(mClock, SimulatorOptions());
        mBackend = std::make_shared<InProcessSimulatorBackend>(*mCore, "Quartonyx VST", "Quartonyx VST");
        MidiPorts::Get().SetBackends({mBackend});
        mRef = std::make_unique<CRefCountedSingleton<MidiDevices>::Ref>();
        mDevices = mRef->Get();
        ASSERT_TRUE(mDevices->RegisterExpectedDevice(SynthesizerEntry(), true));
        mDevices->OnDeviceArrived(0x1C75, 0x0406, false);
        ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 3000));
        mProtocol = std::make_unique<MidiProtocol>("Quartonyx");
        mProtocol->SetPortName("Quartonyx VST");
    }
    void TearDown() override
    {
        mProtocol.reset();
        mRef.reset();
        MidiPorts::Get().ResetBackends();
        mBackend.reset();
    }

    static std::vector<std::vector<uint8_t>> FramesWithCommand(const std::vector<std::vector<uint8_t>>& sent,
                                                              std::initializer_list<uint8_t> commands)
    {
        std::vector<std::vector<uint8_t>> frames;
        for (const auto& m : sent)
            if (m.size() > 8 && m[0] == 0xF0 && m[1] == 0x00 &&
                std::find(commands.begin(), commands.end(), m[8]) != commands.end())
                frames.push_back(m);
        return frames;
    }

    /// The frames the plug-in sent since `from` (a count of SentMessages) with these commands.
    std::vector<std::vector<uint8_t>> SentSince(size_t from, std::initializer_list<uint8_t> commands)
    {
        auto sent = mBackend->SentMessages();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(from, sent.size())));
        return FramesWithCommand(sent, commands);
    }
    /// The synthesizer answers every message `delayMs` late, and an exchange waits a minute for
    /// each answer: far longer than any wait of these tests.
    void SlowLink(int delayMs)
    {
        SysexSettings slow = GetSysexSettings();
        slow.ackTimeoutMs = 60000;
        slow.chunkTimeoutMs = 60000;
        SetSysexSettings(slow);
        FaultPlan faults;
        faults.delayMs = delayMs;
        mCore->SetFaults(faults);
    }
    void NormalLink()
    {
        UseShortTimeouts();
        mCore->SetFaults(FaultPlan());
    }
    /// A preset (of `seed`) the synthesizer's edit buffer holds, and its data written again on a
    /// thread of its own with `stop`, over a link that answers `delayMs` late.
    struct SlowWrite
    {
        std::vector<uint8_t> metadata, data, sequence;
        size_t before = 0;  ///< SentMessages counted as the write began
        int errors = 0;     ///< the synthesizer's protocol errors then
        std::future<bool> writing;
    };
    void StartSlowWrite(SlowWrite& write, int seed, int delayMs, const TransferStop& stop)
    {
        FillPreset(seed, write.metadata, write.data, write.sequence);
        ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, write.metadata.data(), write.data.data(),
                                                 write.sequence.data()));  // subscribes
        SlowLink(delayMs);
        write.before = mBackend->SentMessages().size();
        write.errors = mCore->GetStats().protocolErrors;
        write.writing = std::async(std::launch::async, [this, &write, &stop] {
            return mProtocol->SendData(127, 127, Sysex::kCommandWrite, 4704, 4096, write.data.data(), 1, &stop);
        });
    }
    /// With the link normal again, the preset goes to the synthesizer whole and reads back the same.
    void ExpectTheNextWriteWhole(const SlowWrite& write)
    {
        NormalLink();
        ASSERT_TRUE(mProtocol->SendPresetData(127, 127, write.metadata.data(), write.data.data(),
                                              write.sequence.data()))
            << mProtocol->GetLastError();
        std::vector<uint8_t> m(64), d(4096), s(4096);
        ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, m.data(), d.data(), s.data()));
        EXPECT_EQ(d, write.data);
    }

    SteadyClock mClock;
    std::unique_ptr<SimulatorCore> mCore;
    std::shared_ptr<InProcessSimulatorBackend> mBackend;
    std::unique_ptr<CRefCountedSingleton<MidiDevices>::Ref> mRef;
    MidiDevices* mDevices = nullptr;
    std::unique_ptr<MidiProtocol> mProtocol;
};
} // namespace

TEST_F(InProcessLink, A147PacketBlockRunsItsSequenceNumbersThroughTheWrap)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(1, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));  // subscribes
    const size_t before = mBackend->SentMessages().size();
    ASSERT_TRUE(mProtocol->SendData(2, 5, Sysex::kCommandWrite, 4704, 4096, data.data(), 1));
    auto sent = mBackend->SentMessages();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    const auto packets = FramesWithCommand(sent, {Sysex::kCommandChunk, Sysex::kCommandEnd});
    ASSERT_EQ(packets.size(), 147u);
    for (size_t i = 0; i < packets.size(); ++i)
    {
        EXPECT_EQ(packets[i][6], (i + 1) % 128) << "packet " << i;
        EXPECT_EQ(packets[i][8], i + 1 < packets.size() ? Sysex::kCommandChunk : Sysex::kCommandEnd);
        EXPECT_EQ(packets[i].size(), 42u);
    }
    EXPECT_EQ(packets.back()[6], 19);
}

TEST_F(InProcessLink, CommandAndStartFramesStayTogetherUnderConcurrentTransfers)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(2, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));
    std::atomic<int> succeeded {0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&, t] {
            if (mProtocol->SendPresetData(1, t, metadata.data(), data.data(), sequence.data()))
                ++succeeded;
        });
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(succeeded, 3);
    const auto frames = FramesWithCommand(mBackend->SentMessages(), {Sysex::kCommandWrite, Sysex::kCommandStart});
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i][8] == Sysex::kCommandWrite)
        {
            ASSERT_LT(i + 1, frames.size());
            EXPECT_EQ(frames[i + 1][8], Sysex::kCommandStart) << "a command frame must be followed by its start frame";
        }
    for (int t = 0; t < 3; ++t)
    {
        std::vector<uint8_t> m(64), d(4096), s(4096);
        ASSERT_TRUE(mProtocol->ReceivePresetData(1, t, m.data(), d.data(), s.data()));
        EXPECT_EQ(m, metadata);
        EXPECT_EQ(d, data);
        EXPECT_EQ(s, sequence);
    }
}

TEST_F(InProcessLink, DuplicatedChunksAreKeptOnceAndDelayedRepliesStillArrive)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(3, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->SendPresetData(4, 4, metadata.data(), data.data(), sequence.data()));
    FaultPlan faults;
    faults.duplicate = 40;
    faults.delayMs = 2;
    mCore->SetFaults(faults);
    std::vector<uint8_t> m(64), d(4096), s(4096);
    ASSERT_TRUE(mProtocol->ReceivePresetData(4, 4, m.data(), d.data(), s.data()));
    EXPECT_EQ(m, metadata);
    EXPECT_EQ(d, data);
    EXPECT_EQ(s, sequence);
}

TEST_F(InProcessLink, DestroyedProtocolLeavesNoDanglingHandler)
{
    auto second = std::make_unique<MidiProtocol>("Quartonyx");
    second->SetPortName("Quartonyx VST");
    std::vector<uint8_t> m(64), d(4096), s(4096);
    ASSERT_TRUE(second->ReceivePresetData(127, 127, m.data(), d.data(), s.data()));
    second.reset();  // it was the active sender: the first protocol's handler takes over
    EXPECT_TRUE(SysexLayer::HasHandler());
    EXPECT_TRUE(mProtocol->ReceivePresetData(127, 127, m.data(), d.data(), s.data()));
    mProtocol.reset();
    EXPECT_FALSE(SysexLayer::HasHandler());
    SysexTransfer transfer(32);
    EXPECT_FALSE(transfer.SendChunked(mDevices->GetOutput(mDevices->FindDevice("Quartonyx VST")), 0x52, nullptr, 0));
}

// A stop asked for while a block goes out over a slow link: the write ends at once rather than
// after the acknowledgements of the packets still to go, sends at most the packet it was at,
// says it was stopped, and the next write goes through whole.
TEST_F(InProcessLink, AStopEndsAWriteAtItsNextPacketOrAcknowledgementWait)
{
    TransferStop stop;
    SlowWrite write;
    ASSERT_NO_FATAL_FAILURE(StartSlowWrite(write, 5, 100, stop));
    const auto packets = [&] { return SentSince(write.before, {Sysex::kCommandChunk, Sysex::kCommandEnd}).size(); };
    ASSERT_TRUE(WaitUntil([&] { return packets() >= 2; }, 20000)) << "the write did not get under way";
    stop.Request();
    const size_t atStop = packets();
    ASSERT_EQ(write.writing.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the write went on waiting for the synthesizer";
    EXPECT_FALSE(write.writing.get()) << "a write cut short was reported sent";
    EXPECT_NE(mProtocol->GetLastError().find("stopped"), std::string::npos) << mProtocol->GetLastError();
    EXPECT_LE(packets(), atStop + 1) << "packets went out after the stop";
    EXPECT_LT(packets(), 147u);

    ExpectTheNextWriteWhole(write);
}

// A stop between packets (a newer write takes this one's place) asked for while a packet waits
// for its acknowledgement over a slow link: the wait runs to the acknowledgement, and the write
// ends there, before its next packet: every packet sent was acknowledged, the synthesizer owes
// nothing and is owed nothing, and the next write goes through whole.
TEST_F(InProcessLink, AStopBetweenPacketsEndsAWriteOnceThePacketOnItsWayIsAcknowledged)
{
    TransferStop stop;
    SlowWrite write;
    ASSERT_NO_FATAL_FAILURE(StartSlowWrite(write, 9, 100, stop));
    const auto packets = [&] { return SentSince(write.before, {Sysex::kCommandChunk, Sysex::kCommandEnd}).size(); };
    ASSERT_TRUE(WaitUntil([&] { return packets() >= 2; }, 20000)) << "the write did not get under way";
    stop.RequestBetweenPackets();
    EXPECT_TRUE(stop.IsRequested());
    EXPECT_FALSE(stop.EndsWaits());
    ASSERT_EQ(write.writing.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the write went on past the packet on its way";
    EXPECT_FALSE(write.writing.get()) << "a write stopped between packets was reported sent";
    const std::string error = mProtocol->GetLastError();
    EXPECT_NE(error.find("stopped after packet " + std::to_string(packets()) + "/147"), std::string::npos)
        << error << " (" << packets() << " packets sent)";
    EXPECT_LT(packets(), 147u);
    EXPECT_EQ(mCore->GetStats().protocolErrors, write.errors);

    ExpectTheNextWriteWhole(write);
    EXPECT_EQ(mCore->GetStats().protocolErrors, write.errors);
}

// A stop asked for while a write waits for an acknowledgement that never comes (the synthesizer
// stalled after the write's start frame): the wait ends on the stop, not on its time limit.
TEST_F(InProcessLink, AStopEndsTheWaitOfAWriteTheSynthesizerNoLongerAnswers)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(8, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));
    SlowLink(0);
    FaultPlan stalled;
    stalled.stall = true;
    mCore->SetFaults(stalled);
    const size_t before = mBackend->SentMessages().size();
    TransferStop stop;
    auto writing = std::async(std::launch::async, [&] {
        return mProtocol->SendData(127, 127, Sysex::kCommandWrite, 4704, 4096, data.data(), 1, &stop);
    });
    ASSERT_TRUE(WaitUntil([&] { return !SentSince(before, {Sysex::kCommandStart}).empty(); }, 20000))
        << "the write did not begin";
    stop.Request();
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the write went on waiting for the synthesizer";
    EXPECT_FALSE(writing.get());
    EXPECT_NE(mProtocol->GetLastError().find("stopped waiting for the acknowledgement of packet 0/"),
              std::string::npos)
        << mProtocol->GetLastError();
    EXPECT_TRUE(SentSince(before, {Sysex::kCommandChunk, Sysex::kCommandEnd}).empty());

    NormalLink();
    ASSERT_TRUE(mProtocol->SendPresetData(127, 127, metadata.data(), data.data(), sequence.data()))
        << mProtocol->GetLastError();
}

// A stop asked for while a read waits for its next chunk: the read ends at once, the synthesizer
// is told to abandon it (0xFD for the chunk on its way), and the next read goes through whole.
TEST_F(InProcessLink, AStopEndsAReadInItsWaitAndTheSynthesizerIsToldToAbandonIt)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(6, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->SendPresetData(3, 7, metadata.data(), data.data(), sequence.data()));
    SlowLink(100);
    const size_t before = mBackend->SentMessages().size();
    const auto acks = [&] { return SentSince(before, {Sysex::kCommandAck}); };
    TransferStop stop;
    std::vector<uint8_t> read(4096);
    auto reading = std::async(std::launch::async, [&] {
        return mProtocol->ReceiveData(3, 7, Sysex::kCommandRead, 4704, 4096, read.data(), 1, &stop);
    });
    ASSERT_TRUE(WaitUntil([&] { return acks().size() >= 2; }, 20000)) << "the read did not get under way";
    stop.Request();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the read went on waiting for the synthesizer";
    EXPECT_FALSE(reading.get()) << "a read cut short was reported whole";
    EXPECT_NE(mProtocol->GetLastError().find("stopped"), std::string::npos) << mProtocol->GetLastError();
    const auto sent = acks();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()[9], Sysex::kStatusBadMessage) << "the synthesizer was not told the read is abandoned";

    NormalLink();
    std::vector<uint8_t> m(64), d(4096), s(4096);
    ASSERT_TRUE(mProtocol->ReceivePresetData(3, 7, m.data(), d.data(), s.data())) << mProtocol->GetLastError();
    EXPECT_EQ(d, data);
}

// A stop already asked for: nothing of the block goes out.
TEST_F(InProcessLink, AStopAskedForBeforeAWriteSendsNothingOfIt)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(7, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));
    TransferStop stop;
    stop.Request();
    const size_t before = mBackend->SentMessages().size();
    EXPECT_FALSE(mProtocol->SendPresetData(127, 127, metadata.data(), data.data(), sequence.data(), &stop));
    const auto block = {Sysex::kCommandWrite, Sysex::kCommandStart, Sysex::kCommandChunk, Sysex::kCommandEnd};
    EXPECT_TRUE(SentSince(before, block).empty());
}

namespace
{
/// Answers the synthesizer loses: the first `drop` frames it sends (acknowledgements, start
/// frames, chunks), during the plug-in's write or read of a preset.
struct LostAnswers
{
    const char* name;
    int drop;
    bool duringRead;
};
class LostAnswersLink : public InProcessLink, public ::testing::WithParamInterface<LostAnswers>
{
protected:
    /// A packet or request unanswered for 50 ms goes again, up to 60 times within each wait's
    /// bound (10 s).
    static void ResendEarly()
    {
        SysexSettings settings = GetSysexSettings();
        settings.resendIntervalMs = 50;
        settings.ackTimeoutMs = 10000;
        settings.chunkTimeoutMs = 10000;
        settings.maxResends = 60;
        SetSysexSettings(settings);
    }
};
} // namespace

// The synthesizer's first answers are lost (the acknowledgement of the write's start frame, the
// start frame of a read's answer, ...): the plug-in sends its last message again after a silence
// (the start frame with its command frame, the request, its last acknowledgement), and the preset
// goes through whole instead of ending at the first silence.
TEST_P(LostAnswersLink, APresetGoesThroughWholeWhenTheSynthesizersFirstAnswersAreLost)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(11, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));  // subscribes
    ResendEarly();
    FaultPlan faults;
    faults.drop = GetParam().drop;
    if (!GetParam().duringRead)
        mCore->SetFaults(faults);
    ASSERT_TRUE(mProtocol->SendPresetData(127, 127, metadata.data(), data.data(), sequence.data()))
        << mProtocol->GetLastError();
    if (GetParam().duringRead)
        mCore->SetFaults(faults);
    std::vector<uint8_t> m(64), d(4096), s(4096);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, m.data(), d.data(), s.data())) << mProtocol->GetLastError();
    EXPECT_EQ(m, metadata);
    EXPECT_EQ(d, data);
    EXPECT_EQ(s, sequence);
    EXPECT_EQ(mCore->GetFaults().drop, 0) << "the faults were not met";
}

INSTANTIATE_TEST_SUITE_P(Faults, LostAnswersLink,
                         ::testing::Values(LostAnswers {"WriteFirstAcknowledgement", 1, false},
                                           LostAnswers {"WriteThreeAcknowledgements", 3, false},
                                           LostAnswers {"ReadStartFrame", 1, true},
                                           LostAnswers {"ReadThreeFrames", 3, true}),
                         [](const ::testing::TestParamInfo<LostAnswers>& info) { return info.param.name; });

// A synthesizer that answers nothing: the write sends its start frame (with its command frame) as
// many times as allowed, then waits out its bound, ends failed and says so; nothing of the block
// follows the start frame.
TEST_F(LostAnswersLink, AWriteTheSynthesizerNeverAnswersIsSentAgainThenEndsFailed)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(12, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));
    SysexSettings settings = GetSysexSettings();
    settings.resendIntervalMs = 50;
    settings.ackTimeoutMs = 1000;
    settings.maxResends = 4;
    SetSysexSettings(settings);
    FaultPlan stalled;
    stalled.stall = true;
    mCore->SetFaults(stalled);
    const size_t before = mBackend->SentMessages().size();
    EXPECT_FALSE(mProtocol->SendData(127, 127, Sysex::kCommandWrite, 4704, 4096, data.data(), 1));
    EXPECT_NE(mProtocol->GetLastError().find("no acknowledgement of packet 0/147"), std::string::npos)
        << mProtocol->GetLastError();
    const auto frames = SentSince(before, {Sysex::kCommandWrite, Sysex::kCommandStart});
    ASSERT_EQ(frames.size(), 2u * 5u) << "the start frame goes once and again 4 times, each after its command";
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i][8], i % 2 == 0 ? Sysex::kCommandWrite : Sysex::kCommandStart) << i;
    EXPECT_TRUE(SentSince(before, {Sysex::kCommandChunk, Sysex::kCommandEnd}).empty());
}

// A write begun while the synthesizer stalls (it hears nothing), which comes back within the
// write's bound: the start frame goes again with its command frame until it is answered, and the
// preset arrives whole.
TEST_F(LostAnswersLink, AWriteBegunDuringAStallGoesThroughOnceTheSynthesizerAnswersAgain)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(13, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, metadata.data(), data.data(), sequence.data()));
    ResendEarly();
    FaultPlan stalled;
    stalled.stall = true;
    mCore->SetFaults(stalled);
    const size_t before = mBackend->SentMessages().size();
    auto writing = std::async(std::launch::async, [&] {
        return mProtocol->SendPresetData(127, 127, metadata.data(), data.data(), sequence.data());
    });
    const auto starts = [&] { return SentSince(before, {Sysex::kCommandStart}).size(); };
    ASSERT_TRUE(WaitUntil([&] { return starts() >= 3; }, 20000)) << "the start frame was not sent again";
    mCore->SetFaults(FaultPlan());
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(writing.get()) << mProtocol->GetLastError();
    std::vector<uint8_t> m(64), d(4096), s(4096);
    ASSERT_TRUE(mProtocol->ReceivePresetData(127, 127, m.data(), d.data(), s.data())) << mProtocol->GetLastError();
    EXPECT_EQ(m, metadata);
    EXPECT_EQ(d, data);
    EXPECT_EQ(s, sequence);
}

// A slow link: every answer of the synthesizer comes three resend intervals late, well within
// each wait's bound. The block goes through at the pace of the answers, both ways: a late chunk
// is taken when it comes, not taken for lost (its answer abandoned and the request asked again,
// each time before the answer could come), and a late acknowledgement ends its packet's wait.
struct LateAnswers
{
    const char* name;
    bool read;
};
class LateAnswersLink : public InProcessLink, public ::testing::WithParamInterface<LateAnswers>
{
};

TEST_P(LateAnswersLink, AMetadataBlockGoesThroughWholeWhenEveryAnswerComesLate)
{
    std::vector<uint8_t> metadata, data, sequence;
    FillPreset(14, metadata, data, sequence);
    ASSERT_TRUE(mProtocol->SendPresetData(127, 127, metadata.data(), data.data(), sequence.data()));  // subscribes
    SysexSettings settings = GetSysexSettings();
    settings.resendIntervalMs = 50;
    settings.ackTimeoutMs = 2000;
    settings.chunkTimeoutMs = 2000;
    settings.maxResends = 5;
    SetSysexSettings(settings);
    FaultPlan late;
    late.delayMs = 150;
    mCore->SetFaults(late);
    std::vector<uint8_t> block(64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(GetParam().read ? metadata[i] : (metadata[i] ^ 0x5A));
    const size_t before = mBackend->SentMessages().size();
    const int errors = mCore->GetStats().protocolErrors;
    auto exchange = std::async(std::launch::async, [&] {
        return GetParam().read ? mProtocol->ReceiveData(127, 127, Sysex::kCommandRead, 96, 64, block.data(), 0)
                               : mProtocol->SendData(127, 127, Sysex::kCommandWrite, 96, 64, block.data(), 0);
    });
    ASSERT_EQ(exchange.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const bool whole = exchange.get();
    NormalLink();
    ASSERT_TRUE(whole) << mProtocol->GetLastError();
    if (GetParam().read)
    {
        EXPECT_EQ(block, metadata);
        // The answer under way was never abandoned.
        for (const auto& ack : SentSince(before, {Sysex::kCommandAck}))
            EXPECT_NE(ack[9], Sysex::kStatusBadMessage) << Sysex::ToHex(ack.data(), ack.size());
    }
    else
        EXPECT_EQ(mCore->GetStats().protocolErrors, errors) << "the synthesizer refused a frame of the write";
}

INSTANTIATE_TEST_SUITE_P(Directions, LateAnswersLink,
                         ::testing::Values(LateAnswers {"Read", true}, LateAnswers {"Write", false}),
                         [](const ::testing::TestParamInfo<LateAnswers>& info) { return info.param.name; });

TEST_F(InProcessLink, UnknownProductNameThrows)
{
    EXPECT_THROW(MidiProtocol("quartonyx"), std::invalid_argument);
}
