// End to end: the device link against the simulator running as its own process, met through the
// virtual ports and USB announcements as the plug-in would meet the synthesizer.
#include "DeviceLinkTestSupport.h"

#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>
#include <sysex/MidiProtocol.h>

using namespace Korvane;
using namespace DeviceLinkTest;

namespace
{
std::string PortFolder() { return VirtualMidi::DefaultFolder(); }

class ProcessLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseShortTimeouts();
        MidiPorts::Get().ResetBackends();
        mRef = std::make_unique<CRefCountedSingleton<MidiDevices>::Ref>();
        mDevices = mRef->Get();
    }
    void TearDown() override
    {
        mProtocol.reset();
        mRef.reset();
        mSimulator.reset();
    }

    void StartSimulator(std::vector<std::string> args, const std::string& id = "sim")
    {
        mSimulator = std::make_unique<SimulatorProcess>(PortFolder(), id, std::move(args));
        ASSERT_TRUE(mSimulator->Ready()) << "the simulator did not come up";
    }
    void Connect()
    {
        ASSERT_TRUE(mDevices->RegisterExpectedDevice(SynthesizerEntry(), true));
        ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 5000)) << "no detection";
        mProtocol = std::make_unique<MidiProtocol>("Quartonyx");
        mProtocol->SetPortName("Quartonyx VST");
    }
    struct Preset
    {
        std::vector<uint8_t> metadata, data, sequence;
    };
    Preset Read(int bank, int program, bool& ok)
    {
        Preset p {std::vector<uint8_t>(64), std::vector<uint8_t>(4096), std::vector<uint8_t>(4096)};
        ok = mProtocol->ReceivePresetData(bank, program, p.metadata.data(), p.data.data(), p.sequence.data());
        return p;
    }
    bool Write(int bank, int program, const Preset& p)
    {
        return mProtocol->SendPresetData(bank, program, p.metadata.data(), p.data.data(), p.sequence.data());
    }
    static Preset Make(uint32_t seed)
    {
        Preset p;
        FillPreset(seed, p.metadata, p.data, p.sequence);
        return p;
    }
    void ExpectStored(int bank, int program, const Preset& expected)
    {
        bool ok = false;
        const auto stored = Read(bank, program, ok);
        ASSERT_TRUE(ok) << mProtocol->GetLastError();
        EXPECT_EQ(stored.metadata, expected.metadata);
        EXPECT_EQ(stored.data, expected.data);
        EXPECT_EQ(stored.sequence, expected.sequence);
    }

    std::unique_ptr<SimulatorProcess> mSimulator;
    std::unique_ptr<CRefCountedSingleton<MidiDevices>::Ref> mRef;
    MidiDevices* mDevices = nullptr;
    std::unique_ptr<MidiProtocol> mProtocol;
};
} // namespace

TEST_F(ProcessLink, DetectsByPortNameWithoutIdentityRequests)
{
    StartSimulator({"--name", "Quartonyx VST", "--model", "6"});
    Connect();
    EXPECT_EQ(mDevices->GetConnectionCallback().productId.load(), 0x0406);
    EXPECT_TRUE(mDevices->TakeProbedOutputs().empty());
    EXPECT_NE(mSimulator->Command("status").find("\"identityRequests\":0"), std::string::npos);
}

TEST_F(ProcessLink, DetectsByIdentityOnPlausiblePortsOnly)
{
    StartSimulator({"--name", "QX Desktop Synth", "--model", "12"});
    Connect();
    EXPECT_EQ(mDevices->GetConnectionCallback().productId.load(), 0x0407);
    EXPECT_EQ(mDevices->TakeProbedOutputs(), std::vector<std::string>({"QX Desktop Synth"}));
    auto input = mDevices->GetInput(mDevices->FindDevice("Quartonyx VST"));
    ASSERT_NE(input, nullptr) << "the input that carried the identity reply is used";
    EXPECT_EQ(input->GetName(), "QX Desktop Synth");
    bool ok = false;
    Read(127, 127, ok);
    EXPECT_TRUE(ok) << mProtocol->GetLastError();
}

TEST(PortPlausibility, IdentityRequestsGoOnlyToLikelyPorts)
{
    const auto entry = SynthesizerEntry();
    struct Case
    {
        MidiPortInfo port;
        bool plausible;
    } cases[] = {
        {{"Midi Through Port-0", "", 0, -1, -1}, false},
        {{"Some Keyboard MIDI 1", "", 0, -1, -1}, false},
        {{"Quartonyx:Quartonyx MIDI 1 20:0", "", 0, -1, -1}, true},
        {{"USB MIDI Device", "", 0, -1, -1}, true},
        {{"Anything", "", 1, 0x1C75, 0x0407}, true},
        {{"Quartonyx look-alike", "", 1, 0x1234, 0x0406}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiDevices::IsPlausiblePort(c.port, entry), c.plausible) << c.port.name;
}

TEST_F(ProcessLink, FullPresetRoundTripOfASlotAndOfTheEditBufferSurvivesARestart)
{
    TempDir memoryDir;
    const std::string memory = memoryDir.Path() + "/memory.bin";
    StartSimulator({"--memory", memory});
    Connect();
    const auto slot = Make(10);
    const auto edit = Make(11);
    ASSERT_TRUE(Write(3, 17, slot)) << mProtocol->GetLastError();
    ASSERT_TRUE(Write(127, 127, edit)) << mProtocol->GetLastError();
    ExpectStored(3, 17, slot);
    ExpectStored(127, 127, edit);

    // The memory file holds the presets across a restart of the synthesizer.
    mProtocol.reset();
    mSimulator.reset();
    ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", false, 3000));
    StartSimulator({"--memory", memory}, "sim2");
    ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 5000));
    mProtocol = std::make_unique<MidiProtocol>("Quartonyx");
    mProtocol->SetPortName("Quartonyx VST");
    ExpectStored(3, 17, slot);
}

TEST_F(ProcessLink, BadCasesAreReportedAndCorruptNothing)
{
    StartSimulator({});
    Connect();
    const auto original = Make(20);
    ASSERT_TRUE(Write(5, 50, original)) << mProtocol->GetLastError();

    struct Case
    {
        const char* fault;
        bool write;           // a write (else a read)
        bool expectSuccess;
    } cases[] = {
        {"plain-acks 50", true, false},     // acknowledgements in the wrong form
        {"nack 2", true, true},             // two refusals, then accepted
        {"nack 50", true, false},           // refused again and again
        {"abort 1", true, false},           // 0xFD
        {"stall on", true, false},
        {"stall on", false, false},
        {"drop 1", false, false},           // a lost start frame
        {"corrupt 1", false, true},         // a malformed chunk is refused and sent again
        {"wrong-sequence 1", false, true},  // an out-of-order chunk is refused and sent again
        {"duplicate 30", false, true},
        {"duplicate 30", true, true},
    };
    uint32_t seed = 100;
    auto expected = original;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.fault) + (c.write ? " on write" : " on read"));
        std::string name = c.fault;
        const auto blank = name.find(' ');
        ASSERT_EQ(mSimulator->Command("fault " + name.substr(0, blank) + " " + name.substr(blank + 1)), "ok");
        bool ok = false;
        const auto attempt = Make(++seed);
        if (c.write)
            ok = Write(5, 50, attempt);
        else
        {
            const auto read = Read(5, 50, ok);
            if (ok)
            {
                EXPECT_EQ(read.data, expected.data);
            }
        }
        EXPECT_EQ(ok, c.expectSuccess) << mProtocol->GetLastError();
        if (!ok)
        {
            EXPECT_FALSE(mProtocol->GetLastError().empty()) << "a failure carries its reason";
        }
        if (ok && c.write)
            expected = attempt;
        ASSERT_EQ(mSimulator->Command("faults clear"), "ok");
        // Frames of the failed exchange that still come are not taken for the read's.
        ExpectStored(5, 50, expected);
    }
}

TEST_F(ProcessLink, MemoryProtectRefusesSlotsButNotTheEditBuffer)
{
    StartSimulator({"--protect"});
    Connect();
    const auto preset = Make(30);
    EXPECT_FALSE(Write(0, 0, preset));
    EXPECT_TRUE(Write(127, 127, preset)) << mProtocol->GetLastError();
    ExpectStored(127, 127, preset);
}

TEST_F(ProcessLink, UnplugMidTransferFailsTheTransferAndTheDeviceComesBack)
{
    StartSimulator({});
    Connect();
    const auto original = Make(40);
    ASSERT_TRUE(Write(6, 1, original));
    ASSERT_EQ(mSimulator->Command("fault replug-after 2500"), "ok");
    ASSERT_EQ(mSimulator->Command("fault unplug-after 60"), "ok");
    EXPECT_FALSE(Write(6, 1, Make(41)));
    EXPECT_FALSE(mProtocol->GetLastError().empty());
    ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", false, 3000)) << "removal seen";
    EXPECT_FALSE(mDevices->GetConnectionCallback().connected.load());
    ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 5000)) << "detected again after replug";
    ExpectStored(6, 1, original);
}

TEST_F(ProcessLink, KeepAlivePingsAndGlobalSettingsReachTheSynthesizer)
{
    StartSimulator({});
    Connect();
    auto* entry = mDevices->FindDevice("Quartonyx VST");
    auto output = mDevices->GetOutput(entry);
    ASSERT_NE(output, nullptr);
    const int ping = 16000;  // the simulator's built-in Ping NRPN
    const uint8_t cc99[] = {0xB0, 99, uint8_t(ping >> 7)};
    const uint8_t cc98[] = {0xB0, 98, uint8_t(ping & 0x7F)};
    const uint8_t cc6[] = {0xB0, 6, 127};
    output->Send(cc99, 3);
    output->Send(cc98, 3);
    output->Send(cc6, 3);

    // A global setting: set item 2 of setting 9, then ask for it through the short exchange.
    bool ok = false;
    Read(127, 127, ok);  // subscribes the protocol to the input
    ASSERT_TRUE(ok);
    const uint8_t set[] = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42, 9, 2, 0xF7};
    output->Send(set, sizeof(set));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(SysexLayer::SendAndAwaitReply(
        output.get(), {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 9, 0xF7}, 0x42, reply));
    ASSERT_GE(reply.size(), 12u);
    EXPECT_EQ(reply[9], 9);
    EXPECT_EQ(reply[10], 2);
    EXPECT_NE(mSimulator->Command("status").find("\"pings\":1"), std::string::npos);
}

TEST_F(ProcessLink, ASynthesizerInItsBootloaderHasNoPortsAndIsSearchedAfterTheDetectionDelayOnItsReturn)
{
    StartSimulator({"--name", "Quartonyx VST", "--fault", "reenumerate-ms=50"});
    Connect();
    auto usb = USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi());
    ASSERT_TRUE(WaitUntil([&] { return usb->Refresh() && usb->GetDeviceCount() == 1; }));
    auto hasPort = [] {
        for (const auto& port : MidiPorts::Get().ListOutputs())
            if (port.name == "Quartonyx VST")
                return true;
        return false;
    };
    ASSERT_EQ(usb->EnterDfuMode(0u), USB::Success);
    EXPECT_TRUE(WaitUntil([&] { return !hasPort(); })) << "the bootloader has no MIDI";
    EXPECT_TRUE(mDevices->WaitForConnection("Quartonyx VST", false, 5000));

    mDevices->SetDetectionDelay(600);
    const auto back = std::chrono::steady_clock::now();
    ASSERT_EQ(usb->LeaveDfuMode(true), USB::Success);
    ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 8000)) << "found again after its return";
    EXPECT_GE(std::chrono::steady_clock::now() - back, std::chrono::milliseconds(600));
    mDevices->SetDetectionDelay(0);
    EXPECT_TRUE(hasPort());
}
