// The USB layer: identities, descriptors, locks, class requests, and the device manager with DFU
// against a stand-in libusb.
#include "FakeLibusb.h"
#include "testing/UniqueFolder.h"
#include "testing/WaitUntil.h"

#include <device/IDeviceManager.h>
#include <device/LibusbDevice.h>
#include <device/LibusbDeviceManager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace Korvane;
using namespace Korvane::USB;
using FakeUsb::FakeBus;
using FakeUsb::FakeDevice;

namespace
{
std::string TempFile(const std::string& name)
{
    static const std::filesystem::path folder = QnxTest::UniqueTempFolder("qxusb-");
    return (folder / name).string();
}

class Recorder : public IDeviceManager::Listener
{
public:
    void OnDeviceConnectionChanged(const UniqueDeviceIdentifier& identifier, bool connected) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        events.emplace_back(identifier, connected);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return events.size();
    }
    std::mutex mLock;
    std::vector<std::pair<UniqueDeviceIdentifier, bool>> events;
};

template <typename F>
bool WaitFor(F condition, int ms = 2000)
{
    return QnxTest::WaitUntil(condition, std::chrono::milliseconds(ms), std::chrono::milliseconds(2));
}

class UsbManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeBus::Get().Reset();
        // The limits are the process's: the next test (a real device link) finds them as they were.
        mTimeoutsBefore = GetUsbTimeouts();
        UsbTimeouts timeouts;
        timeouts.dfuArrivalMs = 1000;
        timeouts.maxPollWaitMs = 50;
        timeouts.busyLimitMs = 1000;
        SetUsbTimeouts(timeouts);
    }
    void TearDown() override
    {
        mManager.reset();
        FakeBus::Get().Reset();
        SetUsbTimeouts(mTimeoutsBefore);
    }
    LibusbDeviceManager& Manager()
    {
        if (!mManager)
            mManager = LibusbDeviceManager::Create(FakeBus::Get().Api());
        return static_cast<LibusbDeviceManager&>(*mManager);
    }
    std::unique_ptr<IDeviceManager> mManager;
    UsbTimeouts mTimeoutsBefore;
};
} // namespace

TEST(UsbIdentifier, TextFormsEqualityAndOrder)
{
    EXPECT_EQ(UniqueDeviceIdentifier().ToString(), "{ vid: 0xffffffff, pid: 0xffffffff, serial: , uid:  }");
    const UniqueDeviceIdentifier a(0x1C75, 0x0406, "ABC", "p2_1c75/0406");
    EXPECT_EQ(a.ToString(), "{ vid: 0x1c75, pid: 0x406, serial: ABC, uid: p2_1c75/0406 }");
    EXPECT_EQ(DeviceIdentifier(0x1C75, 0x407).ToString(), "{ vid: 0x1c75, pid: 0x407 }");
    const UniqueDeviceIdentifier b(0x1C75, 0x0406, "ABC", "p3_1c75/0406");
    EXPECT_NE(a, b);
    EXPECT_FALSE(a < b || b < a) << "the order ignores uid";
    EXPECT_TRUE(FullIdentifierLess()(a, b) || FullIdentifierLess()(b, a)) << "the open-device key does not";
    std::ostringstream stream;
    stream << a << 255;
    EXPECT_EQ(stream.str(), a.ToString() + "ff");
}

TEST(UsbVocabulary, TextsDescriptorsAndLocks)
{
    EXPECT_STREQ(UsbResultTexts[NotSupported], "Not supported");
    EXPECT_STREQ(DfuProgressStateTexts[EnteringDfuMode], "Entering Dfu Mode");
    EXPECT_EQ(DfuStatusText(0), "No error");
    EXPECT_EQ(DfuStatusText(16), "Unknown Status.");
    EXPECT_EQ(DfuStatusText(255), "Unknown Status.");
    EXPECT_EQ(MapLibusbResult(LIBUSB_ERROR_TIMEOUT), Timeout);
    EXPECT_EQ(MapLibusbResult(12), Success);

    const uint8_t run[] = {3, 0x24, 1, 9, 0x24};
    DescriptorIterator it {run, sizeof(run)};
    it.Step();
    EXPECT_EQ(it.remaining, 2u);
    try
    {
        it.Step();
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "bad descriptor length");
    }
    DescriptorIterator end {run, 0};
    EXPECT_THROW(end.Step(), std::out_of_range);

    auto null = CreateMutex(Null);
    null->Lock();
    EXPECT_TRUE(null->TryLock());
    EXPECT_EQ(null->GetType(), Null);
    auto timed = CreateMutex(TimedUnlock);
    timed->Lock();
    const auto start = std::chrono::steady_clock::now();
    timed->Unlock();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST_F(UsbManager, WithoutAUsbBusTheManagerIsNullAndSaysSo)
{
    FakeBus::Get().initFails = true;
    auto manager = LibusbDeviceManager::Create(FakeBus::Get().Api());
    ASSERT_EQ(manager->GetType(), NullManager);
    EXPECT_TRUE(manager->Refresh());
    EXPECT_EQ(manager->GetDeviceCount(), 0u);
    EXPECT_EQ(manager->GetDeviceIdentifier(0).pid, -1);
    EXPECT_FALSE(manager->IsInDfuMode());
    EXPECT_EQ(manager->EnterDfuMode(0u), Success);
    // The real library on this machine: whatever it answers, nothing crashes.
    auto real = LibusbDeviceManager::Create();
    EXPECT_TRUE(real->Refresh() || real->GetType() == Libusb);
}

TEST_F(UsbManager, RefreshKeepsTheMakersDevicesAndHotPlugReportsEveryDevice)
{
    auto& bus = FakeBus::Get();
    FakeDevice synth;
    FakeDevice other;
    other.vid = 0x1234;
    other.port = 2;
    bus.Add(synth, false);
    bus.Add(other, false);
    Recorder recorder;
    Manager().AddListener(&recorder);
    ASSERT_TRUE(Manager().Refresh());
    ASSERT_EQ(Manager().GetDeviceCount(), 1u);
    const auto id = Manager().GetDeviceIdentifier(0);
    EXPECT_EQ(id.ToString(), "{ vid: 0x1c75, pid: 0x406, serial: SN1, uid: p1_1c75/0406 }");
    EXPECT_TRUE(Manager().GetDevice(7).expired());

    FakeDevice arriving;
    arriving.vid = 0x4321;
    arriving.port = 3;
    auto* added = bus.Add(arriving);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 1; }));
    EXPECT_EQ(Manager().GetDeviceCount(), 2u);
    bus.Remove(added);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 2; }));
    EXPECT_FALSE(recorder.events[1].second);
    EXPECT_EQ(Manager().GetDeviceCount(), 1u);
}

TEST_F(UsbManager, TwoIdenticalDevicesOnTwoPortsAreTwoDevices)
{
    auto& bus = FakeBus::Get();
    FakeDevice first;
    first.serial = u"";
    FakeDevice second = first;
    second.port = 2;
    bus.Add(first, false);
    auto* secondDevice = bus.Add(second, false);
    ASSERT_TRUE(Manager().Refresh());
    ASSERT_EQ(Manager().GetDeviceCount(), 2u);
    auto a = Manager().GetDevice(0u).lock();
    auto b = Manager().GetDevice(1u).lock();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(Manager().GetOpenDevices().size(), 2u);
    // The second leaves: the first stays open.
    bus.Remove(secondDevice);
    ASSERT_TRUE(WaitFor([&] { return Manager().GetOpenDevices().size() == 1; }));
    EXPECT_TRUE(a->IsOpen());
}

TEST_F(UsbManager, ClassRequestsComposeValueAndIndexAndCheckWidths)
{
    auto* device = FakeBus::Get().Add(FakeDevice(), false);
    ASSERT_TRUE(Manager().Refresh());
    auto handle = Manager().GetDevice(0u).lock();
    ASSERT_TRUE(handle);
    const size_t before = FakeBus::Get().Requests(device).size();
    int value = 0;
    EXPECT_EQ(handle->GetCur(1, 0x0A, 0x0501, 0, value, 100), NotSupported);
    EXPECT_EQ(FakeBus::Get().Requests(device).size(), before) << "nothing is sent for a width above 4";
    int transferred = 0;
    handle->ClassRequestOut(1, 0x0A, 1, 2, 3, 0, nullptr, &transferred, 100);
    const auto sent = FakeBus::Get().Requests(device).back();
    EXPECT_EQ(sent.requestType, 0x21);
    EXPECT_EQ(sent.value, 0x0203);
    EXPECT_EQ(sent.index, 0x0A01);
    handle->ControlTransferOut(2, 0, 0x10, 0, 0, 0, nullptr, &transferred, 100);
    EXPECT_EQ(FakeBus::Get().Requests(device).back().requestType, 0x40);
    for (const auto& request : FakeBus::Get().Requests(device))
        EXPECT_GT(request.timeout, 0u) << "every control transfer has a time limit";
}

TEST_F(UsbManager, BadUtf16StringsDoNotEndTheProgram)
{
    FakeDevice odd;
    odd.rawProductString = {6, 3, 0x00, 0xD8, 0x41, 0x00};  // lone high surrogate, then 'A'
    FakeBus::Get().Add(odd, false);
    ASSERT_TRUE(Manager().Refresh());
    auto device = Manager().GetDevice(0u).lock();
    ASSERT_TRUE(device);
    std::string manufacturer, product, serial;
    device->GetStrings(manufacturer, product, serial);
    EXPECT_EQ(product, "\xEF\xBF\xBD" "A");
    EXPECT_EQ(manufacturer, "Korvane");
}

namespace
{
std::vector<uint8_t> WriteFirmware(const std::string& path, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

DfuProgress WaitForEnd(IDeviceManager& manager)
{
    DfuProgress progress;
    WaitFor([&] {
        manager.GetProgress(progress);
        return progress.state == Finished || progress.state == Failed || progress.state == EnteringAppMode;
    });
    return progress;
}
} // namespace

TEST_F(UsbManager, FirmwareDownloadThroughDfuModeHonoursBusyPolls)
{
    FakeDevice synth;
    synth.busyPolls = 2;
    synth.pollTimeoutMs = 5;
    FakeBus::Get().Add(synth, false);
    Recorder recorder;
    Manager().AddListener(&recorder);
    ASSERT_TRUE(Manager().Refresh());
    const auto id = Manager().GetDeviceIdentifier(0);
    ASSERT_EQ(Manager().EnterDfuMode(id), Success);
    EXPECT_TRUE(Manager().IsInDfuMode());
    EXPECT_EQ(recorder.Count(), 0u) << "listeners are quiet while the DFU device is in use";

    const auto path = TempFile("fw.bin");
    const auto firmware = WriteFirmware(path, 64 * 2 + 32);
    ASSERT_EQ(Manager().SetFirmwareFile(path), Success);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Manager().StartDownload(0), Success);
    const auto progress = WaitForEnd(Manager());
    EXPECT_EQ(progress.state, Finished);
    EXPECT_EQ(progress.transferred, firmware.size());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * 2 * 5))
        << "the device's poll timeout is waited between busy answers";
    ASSERT_EQ(Manager().LeaveDfuMode(true), Success);

    FakeDevice* dfu = nullptr;
    for (auto& d : FakeBus::Get().devices)
        if (d->dfuMode)
            dfu = d.get();
    ASSERT_NE(dfu, nullptr);
    EXPECT_EQ(dfu->downloaded, firmware);
    std::vector<uint16_t> blocks;
    for (const auto& r : FakeBus::Get().Requests(dfu))
        if (r.requestType == 0x21 && r.request == 1)
            blocks.push_back(r.value);
    EXPECT_EQ(blocks, (std::vector<uint16_t> {0, 1, 2, 3}));
    std::remove(path.c_str());
}

TEST_F(UsbManager, DownloadErrorStopsAndReportsTheStatus)
{
    FakeDevice synth;
    synth.dfuMode = true;
    synth.failAtBlock = 0;
    FakeBus::Get().Add(synth, false);
    ASSERT_TRUE(Manager().Refresh());
    ASSERT_EQ(Manager().EnterDfuMode(0u), Success) << "a device already in DFU mode";
    const auto path = TempFile("fw2.bin");
    WriteFirmware(path, 200);
    ASSERT_EQ(Manager().SetFirmwareFile(path), Success);
    ASSERT_EQ(Manager().StartDownload(0), Success);
    const auto progress = WaitForEnd(Manager());
    EXPECT_EQ(progress.state, Failed);
    EXPECT_EQ(DfuStatusText(progress.status), "Program memory function failed.");
    for (const auto& r : FakeBus::Get().Requests(FakeBus::Get().devices[0].get()))
        EXPECT_FALSE(r.requestType == 0x21 && r.request == 0xF2) << "nothing is sent to enter DFU mode";
    std::remove(path.c_str());
}

TEST_F(UsbManager, DeviceThatNeverReturnsTimesOut)
{
    FakeDevice synth;
    synth.comesBack = false;
    FakeBus::Get().Add(synth, false);
    UsbTimeouts timeouts = GetUsbTimeouts();
    timeouts.dfuArrivalMs = 150;
    SetUsbTimeouts(timeouts);
    ASSERT_TRUE(Manager().Refresh());
    EXPECT_EQ(Manager().EnterDfuMode(0u), Timeout);
    EXPECT_FALSE(Manager().IsInDfuMode());
    EXPECT_EQ(Manager().LeaveDfuMode(false), InvalidDevice);
    EXPECT_EQ(Manager().EnterDfuMode(5u), InvalidDevice);
}

TEST_F(UsbManager, UploadErrorsAreFailuresAndSavingNeverTruncatesFirst)
{
    FakeDevice synth;
    synth.dfuMode = true;
    synth.uploadImage.assign(192, 0x5A);
    FakeBus::Get().Add(synth, false);
    const auto target = TempFile("upload.bin");
    {
        std::ofstream keep(target);
        keep << "previous image";
    }
    ASSERT_EQ(Manager().SaveUploadedFirmware(target), InvalidDevice);
    std::ifstream untouched(target);
    std::string content;
    std::getline(untouched, content);
    EXPECT_EQ(content, "previous image");

    ASSERT_TRUE(Manager().Refresh());
    ASSERT_EQ(Manager().EnterDfuMode(0u), Success);
    ASSERT_EQ(Manager().StartUpload(), Success);
    EXPECT_EQ(WaitForEnd(Manager()).state, Finished);
    ASSERT_EQ(Manager().SaveUploadedFirmware(target), Success);
    std::ifstream saved(target, std::ios::binary | std::ios::ate);
    EXPECT_EQ(saved.tellg(), 192);

    FakeBus::Get().devices[0]->uploadErrorAtBlock = 1;
    ASSERT_EQ(Manager().StartUpload(), Success);
    EXPECT_EQ(WaitForEnd(Manager()).state, Failed) << "an upload error is not a success";
    EXPECT_EQ(Manager().LeaveDfuMode(false), Success);
    std::remove(target.c_str());
}
