#include "device/LibusbDeviceManager.h"

#include <CLog.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace Korvane::USB
{
namespace
{
constexpr int kDfuBootProduct = 0xAF02;
} // namespace

std::unique_ptr<IDeviceManager> LibusbDeviceManager::Create(const LibusbApi& api)
{
    libusb_context* context = nullptr;
    const int result = api.init(&context);
    if (result != LIBUSB_SUCCESS)
    {
        CLog::GetInstance()->Log("usb", kLogWarning, "libusb could not start (", api.errorName(result),
                                 "): no USB devices can be reached; firmware updates are unavailable");
        return std::make_unique<NullDeviceManager>();
    }
    return std::make_unique<LibusbDeviceManager>(api, context);
}

LibusbDeviceManager::LibusbDeviceManager(const LibusbApi& api, libusb_context* context)
    : IDeviceManager(Libusb), mApi(api), mContext(context)
{
    mApi.setDebug(mContext, 2);
    if (mApi.hasCapability(LIBUSB_CAP_HAS_HOTPLUG))
        mHotplugRegistered =
            mApi.hotplugRegister(mContext, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0,
                                 LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                 &LibusbDeviceManager::HotplugCallback, this, &mHotplugHandle) == LIBUSB_SUCCESS;
    mEventThread = std::thread([this] { EventThreadLoop(); });
}

LibusbDeviceManager::~LibusbDeviceManager()
{
    if (mHotplugRegistered)
        mApi.hotplugDeregister(mContext, mHotplugHandle);
    mStopping = true;
    mApi.interruptEventHandler(mContext);
    if (mEventThread.joinable())
        mEventThread.join();
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        mOpenDevices.clear();
        for (auto& record : mRecords)
            mApi.unrefDevice(record.device);
        mRecords.clear();
    }
    mApi.exit(mContext);
}

int LibusbDeviceManager::HotplugCallback(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                                         void* userData)
{
    auto* self = static_cast<LibusbDeviceManager*>(userData);
    if (device != nullptr && self != nullptr)
    {
        std::lock_guard<std::mutex> lock(self->mQueueLock);
        self->mHotplugQueue.emplace_back(self->mApi.refDevice(device), event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    }
    return 0;
}

void LibusbDeviceManager::EventThreadLoop()
{
    while (!mStopping)
    {
        timeval timeout {0, 100000};
        mApi.handleEventsTimeout(mContext, &timeout);
        for (;;)
        {
            std::pair<libusb_device*, bool> event {nullptr, false};
            {
                std::lock_guard<std::mutex> lock(mQueueLock);
                if (mHotplugQueue.empty())
                    break;
                event = mHotplugQueue.front();
                mHotplugQueue.pop_front();
            }
            if (!mStopping)
                HandleHotplug(event.first, event.second);
            mApi.unrefDevice(event.first);
        }
    }
    std::lock_guard<std::mutex> lock(mQueueLock);
    for (auto& event : mHotplugQueue)
        mApi.unrefDevice(event.first);
    mHotplugQueue.clear();
}

void LibusbDeviceManager::HandleHotplug(libusb_device* device, bool arrived)
{
    UniqueDeviceIdentifier identifier = MakeIdentifier(device, arrived);
    bool isDfu = false;
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        isDfu = mDfuIdentifier != nullptr && mDfuIdentifier->SameDevice(identifier);
        if (CLog::GetInstance()->IsEnabled("usb", 3, kLogInfo))
        {
            std::ostringstream line;
            line << "LibUSB Hotplug callback: " << (arrived ? "connected device " : "disconnected device ")
                 << identifier << (isDfu ? " is the dfu device" : " is not the dfu device");
            KLOG("usb", kLogInfo, line.str());
        }
        if (arrived)
            mRecords.push_back({mApi.refDevice(device), identifier});
        else
        {
            auto it = std::find_if(mRecords.begin(), mRecords.end(), [&](const auto& r) { return r.device == device; });
            if (it == mRecords.end())
                it = std::find_if(mRecords.begin(), mRecords.end(),
                                  [&](const auto& r) { return r.identifier.uid == identifier.uid; });
            if (it != mRecords.end())
            {
                identifier = it->identifier;
                mApi.unrefDevice(it->device);
                mRecords.erase(it);
            }
            // The device object goes with the entry; a transfer still running on it keeps its own
            // reference, so the device is closed when that transfer has ended.
            auto open = mOpenDevices.find(identifier);
            if (open != mOpenDevices.end())
            {
                if (!open->second)
                    KLOG("usb", kLogError, "could not close adevice in hotplug callback because the dev was null");
                mOpenDevices.erase(open);
            }
        }
        if (mDfuIdentifier == nullptr)
            notify = true;
        else if (arrived && isDfu)
        {
            mDfuArrived = true;
            mDfuArrivedSignal.notify_one();
        }
    }
    if (notify)
        for (auto* listener : listeners)
            listener->OnDeviceConnectionChanged(identifier, arrived);
}

UniqueDeviceIdentifier LibusbDeviceManager::MakeIdentifier(libusb_device* device, bool arrived)
{
    UniqueDeviceIdentifier identifier;
    const std::string port = "p" + std::to_string(mApi.getPortNumber(device));
    libusb_device_descriptor descriptor {};
    if (mApi.getDeviceDescriptor(device, &descriptor) != 0)
    {
        identifier.uid = port;
        return identifier;
    }
    identifier.vid = descriptor.idVendor;
    identifier.pid = descriptor.idProduct;
    std::ostringstream uid;
    uid << port << "_" << std::hex << std::setfill('0') << std::setw(4) << descriptor.idVendor << "/" << std::setw(4)
        << descriptor.idProduct;
    identifier.uid = uid.str();
    if (!arrived)
        return identifier;
    {
        LibusbDevice probe(identifier, Null, mApi);
        probe.AttachDevice(device);
        std::string manufacturer, product, serial;
        probe.GetStrings(manufacturer, product, serial);
        identifier.serial = serial;
    }
    if (descriptor.idVendor == MakerUsbVendorId && descriptor.idProduct == kDfuBootProduct)
    {
        LibusbDevice probe(identifier, Null, mApi);
        probe.AttachDevice(device);
        if (probe.IsDfuDevice())
        {
            std::lock_guard<std::mutex> lock(mDevicesLock);
            if (mDfuIdentifier != nullptr)
                identifier.serial = mDfuIdentifier->serial;
        }
        else
        {
            uint8_t bytes[16] = {};
            int n = 0;
            if (probe.ReadMemory(0, 0x46, 0x0605, 16, bytes, &n, 1000) == Success)
            {
                std::string serial;
                for (int i = 0; i < n && i < 16 && bytes[i] != 0; ++i)
                    serial += static_cast<char>(bytes[i]);
                identifier.serial = serial;
                probe.SetSerialNumber(serial);
            }
        }
        probe.Close();
    }
    return identifier;
}

bool LibusbDeviceManager::Refresh()
{
    libusb_device** list = nullptr;
    const ssize_t count = mApi.getDeviceList(mContext, &list);
    if (count < 0)
        return false;
    std::vector<DeviceRecord> found;
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor {};
        if (mApi.getDeviceDescriptor(list[i], &descriptor) == 0 && descriptor.idVendor == MakerUsbVendorId)
            found.push_back({list[i], MakeIdentifier(list[i], true)});
        else
            mApi.unrefDevice(list[i]);
    }
    mApi.freeDeviceList(list, 0);
    std::lock_guard<std::mutex> lock(mDevicesLock);
    for (auto& record : mRecords)
        mApi.unrefDevice(record.device);
    mRecords = std::move(found);
    return true;
}

unsigned LibusbDeviceManager::GetDeviceCount()
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    return static_cast<unsigned>(mRecords.size());
}

UniqueDeviceIdentifier LibusbDeviceManager::GetDeviceIdentifier(unsigned index)
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    return index < mRecords.size() ? mRecords[index].identifier : UniqueDeviceIdentifier();
}

std::shared_ptr<LibusbDevice> LibusbDeviceManager::GetDeviceLocked(unsigned index)
{
    if (index >= mRecords.size())
        return nullptr;
    const auto& record = mRecords[index];
    auto it = mOpenDevices.find(record.identifier);
    // A device that left the bus and came back (a firmware update, a replug) is a new libusb
    // device under the same identifier: the object opened on the earlier appearance attaches anew.
    if (it != mOpenDevices.end() && it->second && it->second->IsOpen() && it->second->IsAttachedTo(record.device))
        return it->second;
    if (it == mOpenDevices.end() || !it->second)
        it = mOpenDevices.insert_or_assign(record.identifier,
                                           std::make_shared<LibusbDevice>(record.identifier, Null, mApi))
                 .first;
    auto device = it->second;
    device->AttachDevice(record.device);
    if (device->IsOpen())
        return device;
    mOpenDevices.erase(it);
    return nullptr;
}

std::shared_ptr<LibusbDevice> LibusbDeviceManager::GetDeviceLocked(const UniqueDeviceIdentifier& identifier)
{
    for (unsigned i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].identifier == identifier)
            return GetDeviceLocked(i);
    return nullptr;
}

std::weak_ptr<IDevice> LibusbDeviceManager::GetDevice(unsigned index)
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    return GetDeviceLocked(index);
}

std::weak_ptr<IDevice> LibusbDeviceManager::GetDevice(const UniqueDeviceIdentifier& identifier)
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    return GetDeviceLocked(identifier);
}

std::vector<std::weak_ptr<IDevice>> LibusbDeviceManager::GetOpenDevices()
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    std::vector<std::weak_ptr<IDevice>> devices;
    for (auto& [key, device] : mOpenDevices)
        if (device)
            devices.push_back(device);
    return devices;
}

UsbResult LibusbDeviceManager::SetFirmwareFile(const std::string& path)
{
    if (path.empty() || !std::ifstream(path, std::ios::binary))
        return InvalidParameter;
    std::lock_guard<std::mutex> lock(mDevicesLock);
    mFirmwarePath = path;
    return Success;
}

UsbResult LibusbDeviceManager::SetFirmwareFile(const std::wstring& path)
{
    std::string utf8;
    for (wchar_t wc : path)
    {
        auto c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return InvalidParameter;
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else if (c < 0x800)
            utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            utf8 += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return SetFirmwareFile(utf8);
}

std::shared_ptr<LibusbDevice> LibusbDeviceManager::DfuDeviceLocked()
{
    if (mDfuIdentifier == nullptr)
        return nullptr;
    for (auto& [key, device] : mOpenDevices)
        if (key == *mDfuIdentifier)
            return device;
    return nullptr;
}

void LibusbDeviceManager::JoinWorker()
{
    std::lock_guard<std::mutex> lock(mWorkerLock);
    if (mWorker.joinable())
        mWorker.join();
}

UsbResult LibusbDeviceManager::SaveUploadedFirmware(const std::string& path)
{
    JoinWorker();
    std::shared_ptr<LibusbDevice> device;
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        mUploadPath = path;
        if (mDfuIdentifier == nullptr)
            return InvalidDevice;
        device = DfuDeviceLocked();
    }
    if (!device)
        return GenericFailure;
    // Checked first, then written beside the target and renamed: an existing file is never cut
    // short by a save that cannot complete.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            std::fprintf(stderr, "Error: Failed to open output data file.\n");
            return GenericFailure;
        }
        const auto& buffer = device->GetTransferBuffer();
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        out.flush();
        if (!out)
        {
            std::remove(temporary.c_str());
            return GenericFailure;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return GenericFailure;
    }
    return Success;
}

UsbResult LibusbDeviceManager::EnterDfuMode(unsigned index)
{
    const auto identifier = GetDeviceIdentifier(index);
    if (index >= GetDeviceCount())
        return InvalidDevice;
    return EnterDfuMode(identifier);
}

UsbResult LibusbDeviceManager::EnterDfuMode(const UniqueDeviceIdentifier& identifier)
{
    // One hold of the devices lock from start to end (released only while waiting): every
    // device lookup inside runs on the lock already held.
    std::unique_lock<std::mutex> lock(mDevicesLock);
    auto device = GetDeviceLocked(identifier);
    if (!device)
        return InvalidDevice;
    mDfuArrived = false;
    mDfuIdentifier = std::make_unique<UniqueDeviceIdentifier>(identifier);

    auto fail = [&](UsbResult result) {
        mDfuIdentifier.reset();
        KLOG("usb", kLogError, "could not find the DFU interface");
        return result;
    };
    libusb_device_descriptor descriptor {};
    auto result = device->GetDeviceDescriptor(descriptor);
    if (result != Success)
        return fail(result);
    libusb_config_descriptor* raw = nullptr;
    if (device->RawActiveConfigDescriptor(&raw) != Success || raw == nullptr)
        return fail(GenericFailure);
    const ConfigDescriptor config(*raw);
    mApi.freeConfigDescriptor(raw);
    int dfuInterface = -1;
    for (const auto& settings : config.interfaces)
        if (dfuInterface < 0 && !settings.empty() && settings[0].bInterfaceClass == 0xFE &&
            settings[0].bInterfaceSubClass == 0x01)
            dfuInterface = settings[0].bInterfaceNumber;
    if (dfuInterface < 0)
        return fail(GenericFailure);

    result = Success;
    if (config.bNumInterfaces == 1)
        mDfuArrived = true;  // already in DFU mode: nothing to send
    else
    {
        int transferred = 0;
        result = device->ControlTransferOut(1, 1, 0xF2, 0, static_cast<uint16_t>(dfuInterface), 0, nullptr,
                                            &transferred, 0);
    }
    device->Close();
    mOpenDevices.erase(identifier);
    device.reset();
    if (result != Success)
    {
        mDfuIdentifier.reset();
        return result;
    }

    const auto timeout = std::chrono::milliseconds(GetUsbTimeouts().dfuArrivalMs);
    if (!mDfuArrivedSignal.wait_for(lock, timeout, [this] { return mDfuArrived; }))
    {
        mDfuIdentifier.reset();
        return Timeout;
    }
    // The device came back: open it in DFU mode (its place on the bus may have changed).
    for (unsigned i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].identifier.SameDevice(identifier))
        {
            *mDfuIdentifier = mRecords[i].identifier;
            if (GetDeviceLocked(i))
                return Success;
        }
    mDfuIdentifier.reset();
    return InvalidDevice;
}

UsbResult LibusbDeviceManager::StartDownload(uint16_t imageNumber)
{
    std::shared_ptr<LibusbDevice> device;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        if (mDfuIdentifier == nullptr)
            return InvalidDevice;
        device = DfuDeviceLocked();
        path = mFirmwarePath;
    }
    if (!device)
        return GenericFailure;
    std::lock_guard<std::mutex> worker(mWorkerLock);
    if (mWorker.joinable())
        mWorker.join();
    device->PrepareTransfer();
    mWorker = std::thread([device, path, imageNumber] { device->DownloadImage(path.c_str(), imageNumber); });
    return Success;
}

UsbResult LibusbDeviceManager::StartUpload()
{
    std::shared_ptr<LibusbDevice> device;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        if (mDfuIdentifier == nullptr)
            return InvalidDevice;
        device = DfuDeviceLocked();
        path = mFirmwarePath;
    }
    if (!device)
        return GenericFailure;
    std::lock_guard<std::mutex> worker(mWorkerLock);
    if (mWorker.joinable())
        mWorker.join();
    device->PrepareTransfer();
    mWorker = std::thread([device, path] { device->UploadImage(path.c_str()); });
    return Success;
}

UsbResult LibusbDeviceManager::GetProgress(DfuProgress& out)
{
    std::shared_ptr<LibusbDevice> device;
    {
        std::lock_guard<std::mutex> lock(mDevicesLock);
        if (mDfuIdentifier == nullptr)
            return InvalidDevice;
        device = DfuDeviceLocked();
    }
    if (!device)
        return GenericFailure;
    out = device->GetProgress();
    if (CLog::GetInstance()->IsEnabled("usb", 3, kLogDebug))
        KLOG("usb", kLogDebug, "state: ", DfuProgressStateTexts[out.state], " transferred: ", out.transferred, "/",
             out.total);
    return Success;
}

UsbResult LibusbDeviceManager::LeaveDfuMode(bool sendToApplication)
{
    JoinWorker();
    std::lock_guard<std::mutex> lock(mDevicesLock);
    if (mDfuIdentifier == nullptr)
        return InvalidDevice;
    if (!sendToApplication)
        return Success;
    auto device = DfuDeviceLocked();
    if (!device)
    {
        KLOG("usb", kLogWarning, "can t leave DFU mode if dfu device is NULL; skipping reset from dfu\n forcing dfudeviceid reset");
        mDfuIdentifier.reset();
        return InvalidDevice;
    }
    mDfuArrived = false;
    return device->DfuLeave();
}

bool LibusbDeviceManager::IsInDfuMode()
{
    std::lock_guard<std::mutex> lock(mDevicesLock);
    return mDfuIdentifier != nullptr;
}
} // namespace Korvane::USB
