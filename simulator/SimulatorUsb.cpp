#include "SimulatorUsb.h"

#include <device/FirmwareImage.h>
#include <device/UsbTypes.h>

#include <libusb-1.0/libusb.h>

#include <algorithm>

namespace Korvane::Simulator
{
namespace
{
// DFU 1.1 states and status codes.
constexpr uint8_t kDfuIdle = 2;
constexpr uint8_t kDnloadSync = 3;
constexpr uint8_t kDnBusy = 4;
constexpr uint8_t kDnloadIdle = 5;
constexpr uint8_t kManifestSync = 6;
constexpr uint8_t kManifest = 7;
constexpr uint8_t kDfuError = 10;
constexpr uint8_t kErrTarget = 0x01;
constexpr uint8_t kErrFile = 0x02;
constexpr uint8_t kErrProg = 0x06;
constexpr uint8_t kErrVerify = 0x07;
constexpr uint8_t kErrAddress = 0x08;
constexpr uint8_t kErrStalledPkt = 0x0F;

// Requests.
constexpr uint8_t kDnload = 1;
constexpr uint8_t kUpload = 2;
constexpr uint8_t kGetStatus = 3;
constexpr uint8_t kClrStatus = 4;
constexpr uint8_t kGetState = 5;
constexpr uint8_t kAbort = 6;
constexpr uint8_t kEnterDfu = 0xF2;
constexpr uint8_t kLeaveDfu = 0xF3;
constexpr uint8_t kSelectImage = 0xF4;

VirtualMidi::ControlReply Reply(int32_t result, std::vector<uint8_t> data = {})
{
    VirtualMidi::ControlReply reply;
    reply.result = result;
    reply.data = std::move(data);
    return reply;
}

std::string VersionText(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
} // namespace

SimulatorUsb::SimulatorUsb(const IClock& clock, FaultPlan& faults, std::function<void(const std::string&)> log)
    : mClock(clock), mFaults(faults), mLog(std::move(log))
{
}

void SimulatorUsb::Log(const std::string& line) const
{
    if (mLog)
        mLog(line);
}

void SimulatorUsb::Configure(uint16_t productId, std::string serial, uint16_t transferSize,
                             const FirmwareState& firmware)
{
    mProductId = productId;
    mSerial = std::move(serial);
    mTransferSize = std::max<uint16_t>(8, transferSize);
    mFirmware = firmware;
    mPresence = mFirmware.applicationValid ? UsbPresence::Application : UsbPresence::Dfu;
    mBeforeUnplug = mPresence;
}

bool SimulatorUsb::TakeFirmwareChanged()
{
    const bool changed = mFirmwareChanged;
    mFirmwareChanged = false;
    return changed;
}

uint32_t SimulatorUsb::CountOf(uint8_t request) const { return mRequestCounts[request]; }

uint16_t SimulatorUsb::GetDeviceRelease() const
{
    if (mPresence == UsbPresence::Dfu)
        return static_cast<uint16_t>((kBootloaderMajor << 12) | (kBootloaderMinor << 8) | kBootloaderPatch);
    return static_cast<uint16_t>(((mFirmware.major & 0xF) << 12) | ((mFirmware.minor & 0xF) << 8) |
                                 (mFirmware.patch & 0xFF));
}

std::vector<uint8_t> SimulatorUsb::ConfigDescriptor(bool dfu) const
{
    const uint8_t functional[9] = {9,    0x21, 0x0B, 0xE8, 0x03, uint8_t(mTransferSize & 0xFF), uint8_t(mTransferSize >> 8),
                                   0x10, 0x01};
    std::vector<uint8_t> bytes = {9, LIBUSB_DT_CONFIG, 0, 0, uint8_t(dfu ? 1 : 2), 1, 0, 0x80, 50};
    if (!dfu)
    {
        // MIDI streaming with its two bulk endpoints, then the DFU runtime.
        const uint8_t midi[] = {9, LIBUSB_DT_INTERFACE, 0, 0, 2, 1, 3, 0, 0, 7, LIBUSB_DT_ENDPOINT, 0x01, 2, 64, 0, 0,
                                7, LIBUSB_DT_ENDPOINT, 0x81, 2, 64, 0, 0};
        bytes.insert(bytes.end(), std::begin(midi), std::end(midi));
        const uint8_t runtime[] = {9, LIBUSB_DT_INTERFACE, kRuntimeInterface, 0, 0, 0xFE, 1, 1, 0};
        bytes.insert(bytes.end(), std::begin(runtime), std::end(runtime));
    }
    else
    {
        const uint8_t mode[] = {9, LIBUSB_DT_INTERFACE, 0, 0, 0, 0xFE, 1, 2, 0};
        bytes.insert(bytes.end(), std::begin(mode), std::end(mode));
    }
    bytes.insert(bytes.end(), std::begin(functional), std::end(functional));
    bytes[2] = static_cast<uint8_t>(bytes.size() & 0xFF);
    bytes[3] = static_cast<uint8_t>(bytes.size() >> 8);
    return bytes;
}

VirtualMidi::BusDescriptors SimulatorUsb::GetDescriptors() const
{
    VirtualMidi::BusDescriptors d;
    d.generation = mGeneration;
    d.port = 1;
    const uint16_t release = GetDeviceRelease();
    d.device = {18,
                LIBUSB_DT_DEVICE,
                0x00,
                0x02,
                0,
                0,
                0,
                64,
                uint8_t(USB::MakerUsbVendorId & 0xFF),
                uint8_t((USB::MakerUsbVendorId >> 8) & 0xFF),
                uint8_t(mProductId & 0xFF),
                uint8_t(mProductId >> 8),
                uint8_t(release & 0xFF),
                uint8_t(release >> 8),
                1,
                2,
                3,
                1};
    d.config = ConfigDescriptor(mPresence == UsbPresence::Dfu);
    return d;
}

std::vector<uint8_t> SimulatorUsb::StringDescriptor(uint8_t index) const
{
    if (index == 0)
        return {4, LIBUSB_DT_STRING, 0x09, 0x04};
    std::string text;
    if (index == 1)
        text = "Korvane";
    else if (index == 2)
        text = mProductId == USB::kQuartonyx12ProductId ? "Quartonyx 12" : "Quartonyx";
    else if (index == 3)
        text = mSerial;
    else
        return {};
    std::vector<uint8_t> bytes = {0, LIBUSB_DT_STRING};
    for (char c : text)
    {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    bytes[0] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

VirtualMidi::ControlReply SimulatorUsb::Standard(const VirtualMidi::ControlRequest& request) const
{
    if (request.requestType == 0x80 && request.request == LIBUSB_REQUEST_GET_DESCRIPTOR)
    {
        const uint8_t type = static_cast<uint8_t>(request.value >> 8);
        std::vector<uint8_t> bytes;
        if (type == LIBUSB_DT_DEVICE)
            bytes = GetDescriptors().device;
        else if (type == LIBUSB_DT_CONFIG)
            bytes = ConfigDescriptor(mPresence == UsbPresence::Dfu);
        else if (type == LIBUSB_DT_STRING)
            bytes = StringDescriptor(static_cast<uint8_t>(request.value & 0xFF));
        if (bytes.empty())
            return Reply(LIBUSB_ERROR_PIPE);
        bytes.resize(std::min<size_t>(bytes.size(), request.length));
        return Reply(static_cast<int32_t>(bytes.size()), bytes);
    }
    if ((request.requestType & 0x7F) == 0x01 && request.request == LIBUSB_REQUEST_GET_INTERFACE)
        return Reply(1, {0});
    if (request.requestType == 0x00 && request.request == LIBUSB_REQUEST_SET_CONFIGURATION)
        return Reply(0);
    return Reply(LIBUSB_ERROR_PIPE);
}

VirtualMidi::ControlReply SimulatorUsb::Handle(const VirtualMidi::ControlRequest& request)
{
    if (mPresence == UsbPresence::Absent)
        return Reply(LIBUSB_ERROR_NO_DEVICE);
    if ((request.requestType & 0x60) == 0)
        return Standard(request);
    if ((request.requestType & 0x60) != 0x20)
        return Reply(LIBUSB_ERROR_PIPE);
    ++mRequestCounts[request.request];
    return DfuClass(request);
}

void SimulatorUsb::Leave(UsbPresence comesBackAs, bool comesBack)
{
    mChangeAtMs = mClock.NowMs();
    mChangeTo = UsbPresence::Absent;
    mComeBackAs = comesBackAs;
    mComeBackAtMs = comesBack ? mChangeAtMs + std::max(0, mFaults.reenumerateMs) : -1;
}

void SimulatorUsb::Fail(uint8_t status, const std::string& why)
{
    mState = kDfuError;
    mStatus = status;
    Log("USB DFU error " + std::to_string(status) + ": " + why);
}

VirtualMidi::ControlReply SimulatorUsb::DfuClass(const VirtualMidi::ControlRequest& request)
{
    if (mPresence == UsbPresence::Application)
    {
        if (request.requestType == 0x21 && request.request == kEnterDfu && request.index == kRuntimeInterface)
        {
            const bool comesBack = !mFaults.dfuNoReturn;
            mFaults.dfuNoReturn = false;
            Log(std::string("USB enter DFU mode") + (comesBack ? "" : " (fault: the device does not come back)"));
            Leave(UsbPresence::Dfu, comesBack);
            return Reply(0);
        }
        return Reply(LIBUSB_ERROR_PIPE);
    }
    switch (request.request)
    {
    case kSelectImage:
        if (request.value > USB::kMaxFirmwareImageNumber)
        {
            Fail(kErrTarget, "no image " + std::to_string(request.value));
            return Reply(LIBUSB_ERROR_PIPE);
        }
        mSelectedImage = request.value;
        mImage.clear();
        mNextBlock = 0;
        mState = kDfuIdle;
        mStatus = 0;
        Log("USB select image " + std::to_string(request.value));
        return Reply(0);
    case kDnload:
        return Reply(Download(request));
    case kGetStatus:
        return Reply(6, Status());
    case kClrStatus:
        if (mState == kDfuError)
        {
            mState = kDfuIdle;
            mStatus = 0;
        }
        return Reply(0);
    case kGetState:
        return Reply(1, {mState});
    case kAbort:
        mState = kDfuIdle;
        mImage.clear();
        mNextBlock = 0;
        return Reply(0);
    case kLeaveDfu:
    {
        const bool comesBack = !mFaults.resetNoReturn;
        mFaults.resetNoReturn = false;
        const UsbPresence next = mFirmware.applicationValid ? UsbPresence::Application : UsbPresence::Dfu;
        Log(std::string("USB reset into ") + (next == UsbPresence::Application ? "the application" : "DFU mode") +
            (comesBack ? "" : " (fault: the device does not come back)"));
        Leave(next, comesBack);
        return Reply(0);
    }
    case kUpload:
    default:
        return Reply(LIBUSB_ERROR_PIPE);
    }
}

int32_t SimulatorUsb::Download(const VirtualMidi::ControlRequest& request)
{
    if (mState == kDfuError)
        return LIBUSB_ERROR_PIPE;
    if (request.length == 0)
    {
        if (mState != kDnloadIdle && mState != kDfuIdle)
        {
            Fail(kErrStalledPkt, "end of image in state " + std::to_string(mState));
            return LIBUSB_ERROR_PIPE;
        }
        mState = kManifestSync;
        return 0;
    }
    if ((mState != kDfuIdle && mState != kDnloadIdle) || request.value != (mNextBlock & 0xFFFF))
    {
        Fail(kErrAddress, "block " + std::to_string(request.value) + " out of order");
        return LIBUSB_ERROR_PIPE;
    }
    if (mFaults.dfuPowerCutAtBlock >= 0 && static_cast<uint32_t>(mFaults.dfuPowerCutAtBlock) == mNextBlock)
    {
        mFaults.dfuPowerCutAtBlock = -1;
        // The application is half written: the bootloader starts again, in DFU mode.
        mFirmware.applicationValid = false;
        mFirmwareChanged = true;
        Log("USB fault: power cut at block " + std::to_string(mNextBlock));
        Leave(UsbPresence::Dfu, true);
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (mImage.size() + request.data.size() > USB::kMaxFirmwareImageBytes)
    {
        Fail(kErrAddress, "image too large");
        return LIBUSB_ERROR_PIPE;
    }
    ++mBlocksReceived;
    if (mFaults.dfuFailAtBlock >= 0 && static_cast<uint32_t>(mFaults.dfuFailAtBlock) == mNextBlock)
    {
        mFaults.dfuFailAtBlock = -1;
        Fail(kErrProg, "fault at block " + std::to_string(mNextBlock));
        return request.length;
    }
    mImage.insert(mImage.end(), request.data.begin(), request.data.end());
    ++mNextBlock;
    mState = kDnloadSync;
    mBusyLeft = std::max(0, mFaults.dfuBusy);
    return request.length;
}

std::vector<uint8_t> SimulatorUsb::Status()
{
    uint32_t poll = 0;
    uint8_t shown = mState;
    switch (mState)
    {
    case kDnloadSync:
        if (mBusyLeft > 0)
        {
            --mBusyLeft;
            shown = kDnBusy;
            poll = static_cast<uint32_t>(std::max(0, mFaults.dfuPollMs));
        }
        else
            shown = mState = kDnloadIdle;
        break;
    case kManifestSync:
        Manifest();
        shown = mState;
        break;
    case kManifest:
        shown = mState = kDfuIdle;
        break;
    default:
        break;
    }
    return {mStatus,         uint8_t(poll & 0xFF), uint8_t((poll >> 8) & 0xFF), uint8_t((poll >> 16) & 0xFF),
            shown, 0};
}

void SimulatorUsb::Manifest()
{
    USB::FirmwareImageHeader header;
    std::string reason;
    const auto verdict =
        USB::CheckFirmwareImage(mImage.data(), mImage.size(), mProductId, mSelectedImage, header, reason);
    const uint8_t errors[] = {0, kErrTarget, kErrFile, kErrVerify};
    if (verdict != USB::FirmwareImageVerdict::Good)
    {
        Fail(errors[static_cast<int>(verdict)], "image " + std::to_string(mSelectedImage) + " refused: " + reason);
        mImage.clear();
        return;
    }
    mState = kManifest;
    mImagesReceived.push_back(mSelectedImage);
    FirmwareState::Image stored;
    stored.number = mSelectedImage;
    stored.length = static_cast<uint32_t>(mImage.size());
    stored.crc = header.payloadCrc;
    auto& images = mFirmware.images;
    images.erase(std::remove_if(images.begin(), images.end(), [&](const auto& i) { return i.number == stored.number; }),
                 images.end());
    images.push_back(stored);
    if (mSelectedImage == 0)
    {
        // The main image carries the firmware's version and makes the application whole again.
        mFirmware.major = header.major;
        mFirmware.minor = header.minor;
        mFirmware.patch = header.patch;
        mFirmware.applicationValid = true;
    }
    mFirmwareChanged = true;
    Log("USB image " + std::to_string(mSelectedImage) + " programmed (" + std::to_string(mImage.size()) +
        " bytes, version " + VersionText(header.major, header.minor, header.patch) + ")");
    mImage.clear();
}

bool SimulatorUsb::ApplyDueChanges()
{
    if (mChangeAtMs < 0 || mClock.NowMs() < mChangeAtMs)
        return false;
    mChangeAtMs = -1;
    if (mChangeTo == UsbPresence::Absent)
    {
        // A departure, and the return it may schedule.
        const bool changed = mPresence != UsbPresence::Absent;
        mPresence = UsbPresence::Absent;
        if (changed)
            Log("USB left the bus");
        if (mComeBackAtMs >= 0)
        {
            mChangeAtMs = mComeBackAtMs;
            mChangeTo = mComeBackAs;
            mComeBackAtMs = -1;
        }
        return changed;
    }
    mPresence = mChangeTo;
    ++mGeneration;
    mState = kDfuIdle;
    mStatus = 0;
    mImage.clear();
    mNextBlock = 0;
    if (mPresence == UsbPresence::Dfu)
        mImagesReceived.clear();
    Log(std::string("USB back on the bus in ") +
        (mPresence == UsbPresence::Dfu
             ? "DFU mode"
             : "the application, firmware " + VersionText(mFirmware.major, mFirmware.minor, mFirmware.patch)));
    return true;
}

void SimulatorUsb::Unplug()
{
    if (mPresence == UsbPresence::Absent)
        return;
    mBeforeUnplug = mPresence;
    mPresence = UsbPresence::Absent;
    mChangeAtMs = -1;
    mComeBackAtMs = -1;
}

void SimulatorUsb::Replug()
{
    if (mPresence != UsbPresence::Absent)
        return;
    mPresence = mBeforeUnplug == UsbPresence::Absent ? UsbPresence::Application : mBeforeUnplug;
    if (!mFirmware.applicationValid)
        mPresence = UsbPresence::Dfu;
    ++mGeneration;
    mChangeAtMs = -1;
    mComeBackAtMs = -1;
}
} // namespace Korvane::Simulator
