// End to end: the device link's USB side (device manager, DFU transfer) against the simulator
// process, met through the virtual USB bus as libusb would meet the synthesizer.
#include "DeviceLinkTestSupport.h"

#include <device/FirmwareImage.h>
#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>

#include <nlohmann/json.hpp>

#include <fstream>

using namespace Korvane;
using namespace DeviceLinkTest;

namespace
{
constexpr uint16_t kSynthesizer = 0x0406;

class VirtualUsb : public ::testing::Test
{
protected:
    void SetUp() override { mBus = std::make_unique<VirtualBusScope>(mDir.Path()); }
    void TearDown() override
    {
        mManager.reset();
        mSimulator.reset();
        if (HasFailure())
        {
            std::ifstream log(VirtualMidi::DefaultFolder() + "/usbsim.log");
            std::cerr << "simulator log:\n" << log.rdbuf();
        }
        mBus.reset();
    }

    void Start(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"--firmware", "3.0.9", "--serial", "QXTEST01", "--memory",
                                         mDir.Path() + "/memory.bin", "--fault", "reenumerate-ms=100"};
        args.insert(args.end(), extra.begin(), extra.end());
        mSimulator = std::make_unique<SimulatorProcess>(VirtualMidi::DefaultFolder(), "usbsim", args);
        ASSERT_TRUE(mSimulator->Ready()) << "the simulator did not come up";
        mManager = USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi());
        ASSERT_EQ(mManager->GetType(), USB::Libusb);
        ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return mManager->Refresh() && FindSynthesizer() >= 0; }));
    }

    int FindSynthesizer()
    {
        for (unsigned i = 0; i < mManager->GetDeviceCount(); ++i)
            if (mManager->GetDeviceIdentifier(i).pid == kSynthesizer)
                return static_cast<int>(i);
        return -1;
    }

    /// The device release number of the synthesizer now listed, or -1.
    int DeviceRelease()
    {
        mManager->Refresh();
        const int index = FindSynthesizer();
        if (index < 0)
            return -1;
        auto device = mManager->GetDevice(static_cast<unsigned>(index)).lock();
        libusb_device_descriptor descriptor {};
        if (!device || device->GetDeviceDescriptor(descriptor) != USB::Success)
            return -1;
        return descriptor.bcdDevice;
    }

    nlohmann::json Usb() { return nlohmann::json::parse(mSimulator->Command("status"))["usb"]; }

    std::string WriteImage(const std::string& name, uint16_t product, uint8_t minor, size_t bytes)
    {
        std::vector<uint8_t> payload(bytes);
        for (size_t i = 0; i < bytes; ++i)
            payload[i] = static_cast<uint8_t>(i * 7 + 3);
        const auto image = USB::MakeFirmwareImage(product, 0, 3, minor, 0, payload);
        const std::string path = mDir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                      static_cast<std::streamsize>(image.size()));
        return path;
    }

    /// Enters DFU mode, downloads the file as image 0 and answers the final progress.
    USB::DfuProgress Flash(const std::string& path)
    {
        USB::DfuProgress progress;
        progress.state = USB::Failed;
        if (!mManager->IsInDfuMode())
        {
            const int index = FindSynthesizer();
            if (index < 0 || mManager->EnterDfuMode(static_cast<unsigned>(index)) != USB::Success)
                return progress;
        }
        EXPECT_EQ(mManager->SetFirmwareFile(path), USB::Success);
        EXPECT_EQ(mManager->StartDownload(0), USB::Success);
        uint32_t lastTransferred = 0;
        DeviceLinkTest::WaitUntil([&] {
            mManager->GetProgress(progress);
            EXPECT_GE(progress.transferred, lastTransferred) << "progress went back";
            lastTransferred = progress.transferred;
            return progress.state == USB::Finished || progress.state == USB::Failed;
        });
        return progress;
    }

    TempDir mDir;
    std::unique_ptr<SimulatorProcess> mSimulator;
    std::unique_ptr<USB::IDeviceManager> mManager;
    std::unique_ptr<VirtualBusScope> mBus;
};
} // namespace

TEST_F(VirtualUsb, TheSimulatorIsListedWithItsIdentityAndFirmwareVersion)
{
    Start({});
    const auto identifier = mManager->GetDeviceIdentifier(static_cast<unsigned>(FindSynthesizer()));
    EXPECT_EQ(identifier.vid, USB::MakerUsbVendorId);
    EXPECT_EQ(identifier.serial, "QXTEST01");
    EXPECT_EQ(DeviceRelease(), 0x3009);
    EXPECT_FALSE(mManager->IsInDfuMode());
}

TEST_F(VirtualUsb, AFlashedImageComesBackAsTheNewFirmwareKeptInMemory)
{
    Start({"--fault", "dfu-busy=2", "--fault", "dfu-poll-ms=5"});
    const auto path = WriteImage("good.qxi", kSynthesizer, 2, 40000);
    ASSERT_EQ(mManager->EnterDfuMode(static_cast<unsigned>(FindSynthesizer())), USB::Success);
    EXPECT_TRUE(mManager->IsInDfuMode());
    EXPECT_EQ(Usb()["presence"], "dfu");
    EXPECT_EQ(DeviceRelease() >> 12, 0) << "the bootloader's version starts with 0";

    const auto progress = Flash(path);
    EXPECT_EQ(progress.state, USB::Finished) << "status " << int(progress.status);
    EXPECT_EQ(progress.transferred, progress.total);
    EXPECT_EQ(mManager->LeaveDfuMode(true), USB::Success);
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return DeviceRelease() == 0x3200; })) << "the synthesizer did not come back with 3.2.0";
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
    EXPECT_EQ(Usb()["presence"], "application");
    EXPECT_EQ(Usb()["imagesReceived"], nlohmann::json::array({0}));

    // The version survives a restart of the simulator (kept in its memory file).
    mManager.reset();
    mSimulator.reset();
    mSimulator = std::make_unique<SimulatorProcess>(
        VirtualMidi::DefaultFolder(), "usbsim",
        std::vector<std::string> {"--memory", mDir.Path() + "/memory.bin"});
    ASSERT_TRUE(mSimulator->Ready());
    EXPECT_EQ(mSimulator->Command("firmware"), "3.2.0");
}

TEST_F(VirtualUsb, ARefusedOrFailedImageLeavesTheOldFirmwareAndTheDeviceRecoverable)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> faults;
        uint16_t product;
        uint8_t status;  // the device's bStatus
    };
    const std::vector<Case> cases = {
        {"an image of another product", {}, 0x0407, 0x01},
        {"programming fails at block 3", {"--fault", "dfu-fail-at=3"}, kSynthesizer, 0x06},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Start(c.faults);
        const auto progress = Flash(WriteImage("image.qxi", c.product, 2, 20000));
        EXPECT_EQ(progress.state, USB::Failed);
        EXPECT_EQ(progress.status, c.status);
        EXPECT_EQ(mSimulator->Command("firmware"), "3.0.9");
        // Still in DFU mode: a good image goes in after the failed one.
        EXPECT_EQ(Usb()["presence"], "dfu");
        mSimulator->Command("faults clear");
        EXPECT_EQ(Flash(WriteImage("good.qxi", kSynthesizer, 2, 20000)).state, USB::Finished);
        EXPECT_EQ(mManager->LeaveDfuMode(true), USB::Success);
        EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return DeviceRelease() == 0x3200; }));
        TearDown();
        SetUp();
        std::remove((mDir.Path() + "/memory.bin").c_str());
    }
}

TEST_F(VirtualUsb, APowerCutMidFlashBringsTheDeviceBackInDfuModeForASecondUpdate)
{
    Start({"--fault", "dfu-unplug-at=5"});
    const auto path = WriteImage("good.qxi", kSynthesizer, 2, 30000);
    const auto progress = Flash(path);
    EXPECT_EQ(progress.state, USB::Failed);
    EXPECT_LT(progress.transferred, progress.total);
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return Usb()["presence"] == "dfu"; }));
    EXPECT_EQ(Usb()["applicationValid"], false);

    // The device is back as its bootloader: the manager finds it in DFU mode and flashes it.
    mManager = USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi());
    ASSERT_TRUE(DeviceLinkTest::WaitUntil([&] { return mManager->Refresh() && FindSynthesizer() >= 0; }));
    EXPECT_EQ(DeviceRelease() >> 12, 0);
    ASSERT_EQ(mManager->EnterDfuMode(static_cast<unsigned>(FindSynthesizer())), USB::Success);
    EXPECT_EQ(Flash(path).state, USB::Finished);
    EXPECT_EQ(mManager->LeaveDfuMode(true), USB::Success);
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return DeviceRelease() == 0x3200; }));
    EXPECT_EQ(Usb()["applicationValid"], true);
}

TEST_F(VirtualUsb, ADeviceThatDoesNotComeBackFailsTheSwitchWithinItsTimeLimit)
{
    Start({"--fault", "dfu-no-return=on"});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mManager->EnterDfuMode(static_cast<unsigned>(FindSynthesizer())), USB::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    EXPECT_FALSE(mManager->IsInDfuMode());
    EXPECT_EQ(Usb()["requests"]["dnload"], 0);
}
