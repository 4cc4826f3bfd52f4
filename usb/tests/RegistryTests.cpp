// The device registry, the USB MIDI device manager and the output ports, with stand-ins.
#include "DeviceLinkTestSupport.h"
#include "FakeLibusb.h"

#include <InProcessSimulatorBackend.h>
#include <midi/LinuxDeviceManager.h>
#include <midi/VirtualPortProtocol.h>

#include <CLog.h>
#include <CLogHolders.h>
#include <ModuleExitSteps.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <mutex>

using namespace Korvane;
using namespace DeviceLinkTest;

namespace
{
class NoPorts : public IMidiBackend
{
public:
    std::vector<MidiPortInfo> ListInputs() override { return {}; }
    std::vector<MidiPortInfo> ListOutputs() override { return {}; }
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo&, MidiPortCallback*) override { return nullptr; }
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo&) override { return nullptr; }
};

class Collector : public MidiPortCallback
{
public:
    void handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage& message) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        messages.emplace_back(message.getRawData(), message.getRawData() + message.getRawDataSize());
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return messages.size();
    }
    std::mutex mLock;
    std::vector<std::vector<uint8_t>> messages;
};

/// Unsubscribes itself from inside its first call.
class OneShot : public MidiPortCallback
{
public:
    void handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage&) override
    {
        ++calls;
        devices->UnsubscribeMidiCallback(this, "Quartonyx VST");
    }
    MidiDevices* devices = nullptr;
    std::atomic<int> calls {0};
};

/// Lists the given ports and opens none.
class ListedPorts : public NoPorts
{
public:
    std::vector<MidiPortInfo> ListInputs() override { return inputs; }
    std::vector<MidiPortInfo> ListOutputs() override { return outputs; }
    std::vector<MidiPortInfo> inputs;
    std::vector<MidiPortInfo> outputs;
};

MidiPortInfo Port(const std::string& name, int32_t vendorId = -1, int32_t productId = -1)
{
    MidiPortInfo info;
    info.name = name;
    info.usbVendorId = vendorId;
    info.usbProductId = productId;
    return info;
}

/// Puts the platform's and the virtual ports back, also when a test ends early.
struct BackendsGuard
{
    ~BackendsGuard() { MidiPorts::Get().ResetBackends(); }
};

/// Reports come on the caller's thread or on the manager's hot-plug thread: kept under a lock.
struct UsbRecorder : public UsbMidiDeviceManager::Listener
{
    void OnDeviceArrived(uint16_t, uint16_t productId, bool synchronous) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        arrivals.push_back({productId, synchronous});
    }
    void OnDeviceRemoved(uint16_t, uint16_t productId) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        removals.push_back(productId);
        changed.notify_all();
    }
    std::vector<std::pair<uint16_t, bool>> Arrivals()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return arrivals;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<uint16_t, bool>> arrivals;
    std::vector<uint16_t> removals;
};
} // namespace

TEST(MidiRegistry, RegistrationRulesAndRetriesThatEnd)
{
    UseShortTimeouts();
    MidiPorts::Get().SetBackends({std::make_shared<NoPorts>()});
    BackendsGuard guard;
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        EXPECT_TRUE(devices->RegisterExpectedDevice(SynthesizerEntry(), true));
        EXPECT_FALSE(devices->RegisterExpectedDevice(SynthesizerEntry(), true)) << "a name registers once";
        auto empty = SynthesizerEntry();
        empty.name.clear();
        EXPECT_FALSE(devices->RegisterExpectedDevice(empty, true));
        EXPECT_TRUE(devices->GetPresentDevices().empty());

        devices->OnDeviceArrived(0x1C75, 0x0407, false);
        EXPECT_EQ(devices->GetPresentDevices().size(), 1u);
        EXPECT_EQ(devices->FindDevice("Quartonyx VST")->attachedProductId, 0x0407);
        // No port anywhere: the first detection and two retries, then the series ends.
        ASSERT_TRUE(devices->WaitUntilIdle(3000));
        EXPECT_EQ(devices->GetRetryCount(), 0);
        EXPECT_FALSE(devices->IsConnected("Quartonyx VST"));

        devices->OnDeviceRemoved(0x1C75, 0x0407);
        EXPECT_TRUE(devices->GetPresentDevices().empty());
        EXPECT_EQ(devices->FindDevice("Quartonyx VST")->attachedProductId, 1);
        devices->OnDeviceArrived(0x1234, 0x0406, false);  // another vendor: ignored
        EXPECT_TRUE(devices->GetPresentDevices().empty());
    }
    MidiPorts::Get().ResetBackends();
}

TEST(MidiRegistry, DetectionNeverHoldsTheReportingThread)
{
    UseShortTimeouts();
    auto settings = MidiDevices::GetDetectionSettings();
    settings.maxRetries = 0;
    MidiDevices::SetDetectionSettings(settings);
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions());
    Simulator::FaultPlan silent;
    silent.stall = true;
    core.SetFaults(silent);
    // Named otherwise: only the identity exchange could find it, and it never answers.
    auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "QX port", "QX port");
    MidiPorts::Get().SetBackends({backend});
    BackendsGuard guard;
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->RegisterExpectedDevice(SynthesizerEntry(), true);
        const auto start = std::chrono::steady_clock::now();
        devices->OnDeviceArrived(0x1C75, 0x0406, true);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        ASSERT_TRUE(devices->WaitUntilIdle(5000));
        EXPECT_FALSE(devices->IsConnected("Quartonyx VST"));
        EXPECT_EQ(devices->TakeProbedOutputs(), std::vector<std::string>({"QX port"}));
    }
    MidiPorts::Get().ResetBackends();
}

// The search for a synthesizer that only the identity exchange finds is under way from its
// arrival until its end, retries included: found (its identity answer came late, after the wait
// of the request it answers), or its retries spent with no answer at all.
TEST(MidiRegistry, TheSearchIsUnderWayUntilItsEndFoundOrNot)
{
    UseShortTimeouts();
    auto settings = MidiDevices::GetDetectionSettings();
    settings.maxRetries = 1;
    settings.retryPeriodMs = 200;
    MidiDevices::SetDetectionSettings(settings);
    const struct
    {
        const char* what;
        bool answers;
    } cases[] = {{"a late identity answer", true}, {"no answer", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Simulator::SteadyClock clock;
        Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions());
        Simulator::FaultPlan faults;
        // Later than one identity wait (500 ms), within two.
        faults.delayMs = 700;
        faults.stall = !c.answers;
        core.SetFaults(faults);
        auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "QX port", "QX port");
        MidiPorts::Get().SetBackends({backend});
        BackendsGuard guard;
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->RegisterExpectedDevice(SynthesizerEntry(), true);
        EXPECT_FALSE(devices->IsSearching("Quartonyx VST"));
        devices->OnDeviceArrived(0x1C75, 0x0406, false);
        EXPECT_TRUE(devices->IsSearching("Quartonyx VST"));
        ASSERT_TRUE(devices->WaitUntilIdle(10000));
        EXPECT_FALSE(devices->IsSearching("Quartonyx VST"));
        EXPECT_EQ(devices->IsConnected("Quartonyx VST"), c.answers);
        EXPECT_EQ(devices->GetConnectionCallback().connected.load(), c.answers);
        devices->OnDeviceRemoved(0x1C75, 0x0406);
        ASSERT_TRUE(devices->WaitUntilIdle(3000));
    }
    MidiPorts::Get().ResetBackends();
}

TEST(MidiRegistry, SubscribersGetTheSynthesizersMessagesAndMayLeaveDuringACall)
{
    UseShortTimeouts();
    Simulator::SteadyClock clock;
    Simulator::SimulatorCore core(clock, Simulator::SimulatorOptions());
    auto backend = std::make_shared<Simulator::InProcessSimulatorBackend>(core, "Quartonyx VST", "Quartonyx VST");
    MidiPorts::Get().SetBackends({backend});
    BackendsGuard guard;
    Collector collector;
    OneShot oneShot;
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        oneShot.devices = devices.Get();
        devices->RegisterExpectedDevice(SynthesizerEntry(), true);
        devices->OnDeviceArrived(0x1C75, 0x0406, false);
        ASSERT_TRUE(devices->WaitForConnection("Quartonyx VST", true, 3000));
        EXPECT_NE(devices->SubscribeMidiCallback(&oneShot, "Quartonyx VST"), nullptr);
        EXPECT_NE(devices->SubscribeMidiCallback(&collector, "Quartonyx VST"), nullptr);
        EXPECT_NE(devices->SubscribeMidiCallback(&collector, "Quartonyx VST"), nullptr);
        EXPECT_EQ(devices->FindDevice("Quartonyx VST")->subscribers.size(), 2u) << "subscribed once";
        EXPECT_EQ(devices->SubscribeMidiCallback(&collector, "Other Port"), nullptr);

        // A panel control moves on the synthesizer: its NRPN reaches the subscribers.
        ASSERT_EQ(core.HandleCommand("knob 29 1000"), "ok");
        backend->Wake();
        DeviceLinkTest::WaitUntil([&] { return collector.Count() >= 4; }, 1000);
        ASSERT_EQ(collector.Count(), 4u);
        EXPECT_EQ(collector.messages[0], (std::vector<uint8_t> {0xB0, 99, 0}));
        EXPECT_EQ(collector.messages[1], (std::vector<uint8_t> {0xB0, 98, 29}));
        EXPECT_EQ(collector.messages[2], (std::vector<uint8_t> {0xB0, 6, 1000 >> 7}));
        EXPECT_EQ(collector.messages[3], (std::vector<uint8_t> {0xB0, 38, 1000 & 0x7F}));
        EXPECT_EQ(oneShot.calls, 1) << "left during its first call, the others were still served";
        devices->UnsubscribeMidiCallback(&collector, "Quartonyx VST");
        EXPECT_TRUE(devices->FindDevice("Quartonyx VST")->subscribers.empty());
    }
}

TEST(MidiOutput, ConcurrentSendsOnOnePortNeverInterleave)
{
    class Checking : public MidiOutputPort
    {
    public:
        std::string GetName() const override { return "checking"; }
        std::atomic<int> inside {0};
        std::atomic<int> overlaps {0};
        std::atomic<int> sent {0};

    protected:
        bool SendNow(const juce::MidiMessage&) override
        {
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            --inside;
            ++sent;
            return true;
        }
    } port;
    const uint8_t sysex[] = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x00, 0x00, 0x15, 0xF7};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                port.Send(sysex, sizeof(sysex));
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(port.sent, 200);
    EXPECT_EQ(port.overlaps, 0);
}

TEST(UsbMidiManager, ReportsWatchedDevicesOnlyAndListenersAsAdded)
{
    auto& bus = FakeUsb::FakeBus::Get();
    bus.Reset();
    {
        LinuxDeviceManager manager(bus.Api(), false);
        ASSERT_TRUE(manager.HasLibusb());
        UsbRecorder recorder;
        manager.AddListener(&recorder);
        manager.AddListener(&recorder);
        bus.Add(FakeUsb::FakeDevice(), false);
        manager.RegisterDevice(0x1C75, 0x0406, true);
        ASSERT_EQ(recorder.Arrivals().size(), 2u) << "an attached device is reported at once, to each entry";
        EXPECT_TRUE(recorder.Arrivals()[0].second);
        manager.RemoveListener(&recorder);
        manager.RegisterDevice(0x1C75, 0x0406, true);
        EXPECT_EQ(recorder.Arrivals().size(), 2u) << "one removal takes every entry";

        UsbRecorder hotplug;
        manager.AddListener(&hotplug);
        FakeUsb::FakeDevice unwatched;
        unwatched.pid = 0x0999;
        bus.Add(unwatched);
        FakeUsb::FakeDevice twelve;
        twelve.pid = 0x0407;
        manager.RegisterDevice(0x1C75, 0x0407, false);
        auto* added = bus.Add(twelve);
        DeviceLinkTest::WaitUntil([&] { return !hotplug.Arrivals().empty(); }, 1000);
        const auto arrived = hotplug.Arrivals();
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(arrived[0].first, 0x0407);
        EXPECT_FALSE(arrived[0].second) << "hot-plug reports are never synchronous";
        manager.UnregisterDevice(0x1C75, 0x0407);
        bus.Remove(added);
        // A watched device that comes and goes after it: the bus hands its events over in order,
        // so once its removal is reported the one before was handled.
        manager.RegisterDevice(0x1C75, 0x0408, false);
        FakeUsb::FakeDevice marker;
        marker.pid = 0x0408;
        bus.Remove(bus.Add(marker));
        const auto removals = [&] {
            std::lock_guard<std::mutex> lock(hotplug.mutex);
            return hotplug.removals;
        };
        {
            std::unique_lock<std::mutex> wait(hotplug.mutex);
            hotplug.changed.wait_for(wait, std::chrono::seconds(5), [&] { return !hotplug.removals.empty(); });
        }
        EXPECT_EQ(removals(), (std::vector<uint16_t> {0x0408})) << "an unregistered device is no longer reported";
        manager.UnregisterDevice(0x1C75, 0x0408);
        manager.RemoveListener(&hotplug);

        manager.ReportVirtualDevice("sim", 0x1C75, 0x0406, true);
        UsbRecorder late;
        manager.AddListener(&late);
        manager.RegisterDevice(0x1C75, 0x0406, false);
        EXPECT_EQ(late.Arrivals().size(), 2u) << "the real device and the virtual one";
        manager.RemoveListener(&late);
    }
    {
        bus.Reset();
        bus.initFails = true;
        LinuxDeviceManager manager(bus.Api(), false);
        EXPECT_FALSE(manager.HasLibusb()) << "no USB bus: logged, no crash, virtual devices only";
        UsbRecorder recorder;
        manager.AddListener(&recorder);
        manager.RegisterDevice(0x1C75, 0x0406, true);
        manager.ReportVirtualDevice("sim", 0x1C75, 0x0406, true);
        EXPECT_EQ(recorder.Arrivals().size(), 1u);
        manager.RemoveListener(&recorder);
    }
    bus.Reset();
}

TEST(UsbMidiManager, AnyDeviceThatComesIsToldAsAChangeOfTheDevices)
{
    // A controller keyboard's ids are registered by nobody: a real one comes by hot-plug with ids
    // the manager does not watch, a virtual one announces no ids at all. Either is a change its
    // listeners hear of, so that an instance started before it looks for it.
    auto& bus = FakeUsb::FakeBus::Get();
    bus.Reset();
    TempDir dir;
    const std::string folder = dir.Path() + "/ports";
    std::string error;
    ASSERT_TRUE(VirtualMidi::EnsurePrivateFolder(folder, error)) << error;
    VirtualMidi::SetProcessFolder(folder);
    {
        LinuxDeviceManager manager(bus.Api(), true);
        std::atomic<int> changes {0};
        const uint64_t token = manager.AddDevicesChangedListener([&] { ++changes; });
        FakeUsb::FakeDevice keyboard;
        keyboard.vid = 0x0A11;
        keyboard.pid = 0x0001;
        bus.Add(keyboard);
        EXPECT_TRUE(WaitUntil([&] { return changes.load() >= 1; }, 5000))
            << "a USB device of ids nobody watches was not told";

        const int before = changes.load();
        const std::string socketPath = folder + "/kbd.sock";
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(listening, 4), 0);
        VirtualMidi::DeviceInfo info;
        info.id = "kbd";
        info.inputName = info.outputName = "Keyboard";
        info.socketPath = socketPath;
        ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, info));
        EXPECT_TRUE(WaitUntil([&] { return changes.load() > before; }, 5000))
            << "a virtual device without USB ids that appeared was not told";

        manager.RemoveDevicesChangedListener(token);
        ::close(listening);
    }
    VirtualMidi::SetProcessFolder("");
    bus.Reset();
}

TEST(UsbMidiManager, MidiDevicesMatchUsbDevicesByTheirNames)
{
    struct Case
    {
        const char *usbManufacturer, *midiManufacturer, *usbProduct, *midiModel, *midiName;
        bool matches;
    };
    for (const Case c : {Case {"Korvane", "Korvane", "Quartonyx", "Quartonyx", "Port 1", true},
                         Case {"Korvane", "Other", "Quartonyx", "Quartonyx", "Port 1", false},
                         Case {"Korvane", "Korvane", "Quartonyx", "Model", "Port 1", false},
                         Case {"Korvane", "", "Quartonyx", "", "Quartonyx", true},
                         Case {"Generic", "", "USB MIDI Device", "", "USB MIDI Device", true},
                         Case {"", "", "", "", "", false}})
        EXPECT_EQ(MatchesUsbMidiDevice(0x0406, c.usbManufacturer, c.midiManufacturer, c.usbProduct, c.midiModel,
                                       c.midiName),
                  c.matches)
            << c.usbProduct << " / " << c.midiName;
}

TEST(UsbMidiManager, EndpointsOfPortsWithoutUsbIdsAreFoundByTheDevicesNames)
{
    auto& bus = FakeUsb::FakeBus::Get();
    bus.Reset();
    auto backend = std::make_shared<ListedPorts>();
    backend->inputs = {Port("Other"), Port("Quartonyx"), Port("Known", 0x1C75, 0x0406), Port("Twelve", 0x1C75, 0x0407)};
    backend->outputs = {Port("Quartonyx"), Port("Other")};
    MidiPorts::Get().SetBackends({backend});
    BackendsGuard guard;
    {
        MacDeviceManager manager(bus.Api(), false);
        // Nothing of these ids attached: only the ports that carry the ids belong to it.
        EXPECT_EQ(manager.FindMidiEndpoints(0x1C75, 0x0406), (std::vector<std::pair<int, int>> {{2, -1}}));
        FakeUsb::FakeDevice* named = bus.Add(FakeUsb::FakeDevice(), false);
        EXPECT_EQ(manager.FindMidiEndpoints(0x1C75, 0x0406),
                  (std::vector<std::pair<int, int>> {{1, 0}, {2, -1}}));

        // A device whose names do not read goes by the generic driver's names.
        bus.Remove(named);
        FakeUsb::FakeDevice nameless;
        nameless.manufacturer.clear();
        nameless.product.clear();
        bus.Add(nameless, false);
        backend->inputs = {Port("USB MIDI Device"), Port("Quartonyx")};
        std::string manufacturer;
        std::string product;
        EXPECT_TRUE(manager.ReadUsbDeviceNames(0x1C75, 0x0406, manufacturer, product));
        EXPECT_EQ(manufacturer, "Generic");
        EXPECT_EQ(product, "USB MIDI Device");
        EXPECT_EQ(manager.FindMidiEndpoints(0x1C75, 0x0406), (std::vector<std::pair<int, int>> {{0, -1}}));
    }
    bus.Reset();
}

TEST(UsbMidiManager, TheManagersThreadsKeepTheLoggerAfterTheLastInstanceReleasesIt)
{
    // The process's shared device manager, once another test made it, holds a reference for the
    // process's life: the test counts its own references beside it.
    const int64_t others = LoggerHolderCount();
    auto& bus = FakeUsb::FakeBus::Get();
    bus.Reset();
    AcquireLogger(); // the instance
    {
        LinuxDeviceManager manager(bus.Api(), true);
        EXPECT_FALSE(ReleaseLogger()) << "the instance's release destroyed the logger under the manager's threads";
        EXPECT_TRUE(CLog::IsCreated());
        EXPECT_GT(LoggerHolderCount(), others) << "the manager's threads hold the logger";
    }
    // The manager's end released its reference: alone, the next instance's release is the last one.
    // (Whether a logger exists afterwards is not asked: any thread of the process that logs makes one.)
    EXPECT_EQ(LoggerHolderCount(), others) << "the manager kept its reference on the logger after its end";
    bus.Reset();
}

// The process-wide manager goes at the module's exit when nobody holds it: its threads are stopped
// and joined there, not by the static object's end under the system loader's lock.
TEST(UsbMidiManager, TheSharedManagerGoesAtTheModulesExitWhenNobodyHoldsIt)
{
    std::weak_ptr<UsbMidiDeviceManager> shared = UsbMidiDeviceManager::GetShared();
    ASSERT_FALSE(shared.expired()) << "the process holds it";
    EXPECT_TRUE(Korvane::ModuleExitSteps::RunAll());
    EXPECT_TRUE(shared.expired()) << "the manager and its threads are left to the static's end";
    EXPECT_FALSE(std::weak_ptr<UsbMidiDeviceManager>(UsbMidiDeviceManager::GetShared()).expired())
        << "made again on the next use";
    EXPECT_TRUE(Korvane::ModuleExitSteps::RunAll());
}
