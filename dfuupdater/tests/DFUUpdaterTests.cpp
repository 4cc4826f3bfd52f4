// The updater end to end: packages flashed into the simulator process through the virtual USB bus.
#include "DFUUpdater.h"
#include "PackageTestSupport.h"

#include <DeviceLinkTestSupport.h>
#include <device/LibusbDeviceManager.h>
#include <device/VirtualLibusb.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace DfuTest;

namespace
{

class DFUUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override { mUpdater.SetTimeouts({5, 3000}); }
    void TearDown() override
    {
        for (auto& [id, simulator] : mSimulators)
        {
            if (HasFailure())
            {
                std::ifstream log(VirtualMidi::DefaultFolder() + "/" + id + ".log");
                std::cerr << id << " log:\n" << log.rdbuf();
            }
            simulator.reset();
        }
    }

    DeviceLinkTest::SimulatorProcess& Start(const std::string& id, const std::string& serial,
                                            std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--firmware", "3.0.9", "--serial", serial, "--fault", "reenumerate-ms=100"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto& simulator = mSimulators.emplace_back(
            id, std::make_unique<DeviceLinkTest::SimulatorProcess>(VirtualMidi::DefaultFolder(), id, args));
        EXPECT_TRUE(simulator.second->Ready());
        return *simulator.second;
    }

    static nlohmann::json Usb(DeviceLinkTest::SimulatorProcess& simulator)
    {
        return nlohmann::json::parse(simulator.Command("status"))["usb"];
    }

    std::string Package(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = mDir.Path() + "/package" + std::to_string(++mPackages) + ".qxf";
        EXPECT_TRUE(WritePackage(path, entries));
        return path;
    }

    static USB::UniqueDeviceIdentifier Synthesizer(const std::string& serial)
    {
        return {USB::MakerUsbVendorId, kModel, serial, ""};
    }

    DeviceLinkTest::TempDir mDir;
    DeviceLinkTest::VirtualBusScope mBus {mDir.Path()};
    int mPackages = 0;
    std::vector<std::pair<std::string, std::unique_ptr<DeviceLinkTest::SimulatorProcess>>> mSimulators;
    DFUUpdater::DFUUpdater mUpdater {[] { return USB::LibusbDeviceManager::Create(USB::VirtualLibusbApi()); }};
};
} // namespace

TEST_F(DFUUpdaterTest, APackageOfTwoImagesGoesIntoTheChosenUnitOnly)
{
    auto& other = Start("other", "QXOTHER");
    auto& chosen = Start("chosen", "QXCHOSEN");
    const auto result = mUpdater.UpdateFirmware(Synthesizer("QXCHOSEN"), Package(GoodEntries(kModel, 2, 20000, true)));
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Success");
    EXPECT_FLOAT_EQ(mUpdater.GetProgress(), 1.0f);
    EXPECT_EQ(mUpdater.GetCurrentDevice().serial, "QXCHOSEN");
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return Usb(chosen)["presence"] == "application"; }));
    EXPECT_EQ(chosen.Command("firmware"), "3.2.0");
    EXPECT_EQ(Usb(chosen)["imagesReceived"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(other.Command("firmware"), "3.0.9");
    EXPECT_EQ(Usb(other)["requests"]["enterDfu"], 0);
}

TEST_F(DFUUpdaterTest, ABadPackageOrAnUnknownUnitIsRefusedBeforeAnyDfuRequest)
{
    auto& simulator = Start("sim", "QXONE");
    auto corrupt = GoodEntries(kModel, 2, 5000);
    corrupt.front().second[100] ^= 0x55;  // the image no longer matches its digest
    struct Case
    {
        const char* what;
        std::string package;
        std::string serial;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a damaged image", Package(corrupt), "QXONE", "Invalid FW File: image images/main.bin fails"},
        {"an image made for the other model", Package(GoodEntries(0x0407, 2, 5000)), "QXONE",
         "Invalid FW File: image images/main.bin: the image is made for product id 1031"},
        {"a unit that is not connected", Package(GoodEntries(kModel, 2, 5000)), "QXNONE", "Failed to init DeviceManager"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result = mUpdater.UpdateFirmware(Synthesizer(c.serial), c.package);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    }
    EXPECT_EQ(Usb(simulator)["requests"]["enterDfu"], 0);
    EXPECT_EQ(Usb(simulator)["requests"]["dnload"], 0);
    EXPECT_EQ(simulator.Command("firmware"), "3.0.9");
}

TEST_F(DFUUpdaterTest, AfterAPowerCutMidFlashASecondUpdateCompletes)
{
    auto& simulator = Start("sim", "QXONE", {"--fault", "dfu-unplug-at=4"});
    const auto package = Package(GoodEntries(kModel, 2, 20000));
    const auto failed = mUpdater.UpdateFirmware(Synthesizer("QXONE"), package);
    EXPECT_FALSE(failed.success);
    EXPECT_LT(mUpdater.GetProgress(), 1.0f);
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return Usb(simulator)["presence"] == "dfu"; }));
    EXPECT_EQ(Usb(simulator)["applicationValid"], false);

    const auto again = mUpdater.UpdateFirmware(Synthesizer("QXONE"), package);
    ASSERT_TRUE(again.success) << again.message;
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return Usb(simulator)["presence"] == "application"; }));
    EXPECT_EQ(simulator.Command("firmware"), "3.2.0");
}

TEST_F(DFUUpdaterTest, AFailedImageEndsTheUpdateWithTheDevicesReasonAndLeavesDfuMode)
{
    auto& simulator = Start("sim", "QXONE", {"--fault", "dfu-fail-at=2"});
    const auto result = mUpdater.UpdateFirmware(Synthesizer("QXONE"), Package(GoodEntries(kModel, 2, 20000)));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, USB::DfuStatusText(0x06));
    EXPECT_EQ(Usb(simulator)["requests"]["leaveDfu"], 1) << "the device is sent back to its application";
    EXPECT_TRUE(DeviceLinkTest::WaitUntil([&] { return Usb(simulator)["presence"] == "application"; }));
    EXPECT_EQ(simulator.Command("firmware"), "3.0.9");
}
