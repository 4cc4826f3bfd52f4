#pragma once
// The USB side of the simulated synthesizer: its descriptors (the model's product id, the
// firmware version as the device release number, the serial number), the switch into DFU mode
// (request 242: it leaves the bus and comes back with the same ids, the bootloader's version and
// the DFU interface alone), the image selection (244), DNLOAD and GETSTATUS with busy and error
// states, the image check at the end of each image (target, image number, length, CRC), and the
// reset into the application (243), which comes back with the firmware of image 0. Faults: a
// failure at block N, busy answers, a device that does not come back, a power cut at block N
// (back in DFU mode, without a valid application). Plain class: its owner serialises the calls.

#include "FaultPlan.h"
#include "PresetMemory.h"
#include "SimulatorClock.h"

#include <device/VirtualUsbProtocol.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::Simulator
{
enum class UsbPresence
{
    Absent,
    Application,
    Dfu
};

class SimulatorUsb
{
public:
    /// The bootloader's version, shown as the device release number in DFU mode.
    static constexpr uint8_t kBootloaderMajor = 0;
    static constexpr uint8_t kBootloaderMinor = 10;
    static constexpr uint16_t kBootloaderPatch = 5;
    /// Interface of the DFU runtime in application mode (in DFU mode it is interface 0).
    static constexpr uint8_t kRuntimeInterface = 1;

    SimulatorUsb(const IClock& clock, FaultPlan& faults, std::function<void(const std::string&)> log);

    /// Sets the device up (at start): present in application mode, or in DFU mode when the
    /// firmware holds no valid application.
    void Configure(uint16_t productId, std::string serial, uint16_t transferSize, const FirmwareState& firmware);

    UsbPresence GetPresence() const { return mPresence; }
    /// Counts the device's appearances on the bus.
    uint32_t GetGeneration() const { return mGeneration; }
    VirtualMidi::BusDescriptors GetDescriptors() const;
    /// The device release number of the current appearance.
    uint16_t GetDeviceRelease() const;
    const FirmwareState& GetFirmware() const { return mFirmware; }
    /// True once after the firmware record changed (to be saved).
    bool TakeFirmwareChanged();

    /// One control transfer of a bus connection. A request that makes the device leave the bus
    /// (242, 243, a power cut) schedules its departure for now: the reply still goes out first.
    VirtualMidi::ControlReply Handle(const VirtualMidi::ControlRequest& request);

    /// Time of the next scheduled change of presence, or -1.
    int64_t NextChangeMs() const { return mChangeAtMs; }
    /// Applies the changes that are due; true when the presence changed.
    bool ApplyDueChanges();

    /// The cable: the device leaves the bus, and comes back as it was.
    void Unplug();
    void Replug();

    /// "dfu" state of the status: the DFU state, the status byte, blocks and images received.
    uint8_t GetDfuState() const { return mState; }
    uint8_t GetDfuStatus() const { return mStatus; }
    uint32_t GetBlocksReceived() const { return mBlocksReceived; }
    /// Image numbers that passed their check in this DFU session, in order.
    const std::vector<int>& GetImagesReceived() const { return mImagesReceived; }
    /// Control requests seen since start (every 242, 243, 244, DNLOAD, ...), by request number.
    uint32_t CountOf(uint8_t request) const;

private:
    void Leave(UsbPresence comesBackAs, bool comesBack);
    void Log(const std::string& line) const;
    VirtualMidi::ControlReply Standard(const VirtualMidi::ControlRequest& request) const;
    VirtualMidi::ControlReply DfuClass(const VirtualMidi::ControlRequest& request);
    int32_t Download(const VirtualMidi::ControlRequest& request);
    std::vector<uint8_t> Status();
    void Manifest();
    void Fail(uint8_t status, const std::string& why);
    std::vector<uint8_t> ConfigDescriptor(bool dfu) const;
    std::vector<uint8_t> StringDescriptor(uint8_t index) const;

    const IClock& mClock;
    FaultPlan& mFaults;
    std::function<void(const std::string&)> mLog;
    uint16_t mProductId = 0x0406;
    std::string mSerial;
    uint16_t mTransferSize = 1024;
    FirmwareState mFirmware;
    bool mFirmwareChanged = false;

    UsbPresence mPresence = UsbPresence::Application;
    UsbPresence mBeforeUnplug = UsbPresence::Application;
    uint32_t mGeneration = 1;
    int64_t mChangeAtMs = -1;
    UsbPresence mChangeTo = UsbPresence::Absent;
    int64_t mComeBackAtMs = -1;
    UsbPresence mComeBackAs = UsbPresence::Absent;

    // DFU.
    uint8_t mState = 2;
    uint8_t mStatus = 0;
    uint16_t mSelectedImage = 0;
    uint32_t mNextBlock = 0;
    uint32_t mBlocksReceived = 0;
    int mBusyLeft = 0;
    std::vector<uint8_t> mImage;
    std::vector<int> mImagesReceived;
    std::vector<uint32_t> mRequestCounts = std::vector<uint32_t>(256, 0);
};
} // namespace Korvane::Simulator
