#include "device/LibusbDevice.h"

#include <CLog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace Korvane::USB
{
namespace
{
constexpr uint8_t kDfuClass = 0xFE;
constexpr uint8_t kDfuSubClass = 0x01;
constexpr int kUploadBlock = 64;

int StateFromDfu(uint8_t bState, int previous)
{
    switch (bState)
    {
    case 0: return Idle;
    case 1: return EnteringDfuMode;
    case 2:
    case 3:
    case 5:
    case 9: return InProgress;
    case 4: return Busy;
    case 6:
    case 7: return Finished;
    case 8: return EnteringAppMode;
    case 10: return Failed;
    default: return previous;
    }
}

/// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const uint8_t* bytes, size_t units)
{
    std::string text;
    auto put = [&](uint32_t c) {
        if (c < 0x80)
            text += static_cast<char>(c);
        else if (c < 0x800)
        {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i < units; ++i)
    {
        const uint32_t unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units)
        {
            const uint32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        put(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return text;
}

int Bounded(int timeout) { return timeout > 0 ? timeout : GetUsbTimeouts().controlMs; }
} // namespace

LibusbDevice::LibusbDevice(const UniqueDeviceIdentifier& id, const MutexType& type, const LibusbApi& libusb)
    : IDevice(id, type), api(libusb)
{
}

LibusbDevice::~LibusbDevice()
{
    StopWorker();
    OnClose();
}

void LibusbDevice::Close() { IDevice::Close(); }

void LibusbDevice::OnClose()
{
    if (handle != nullptr)
        api.close(handle);
    if (device != nullptr)
        api.unrefDevice(device);
    handle = nullptr;
    device = nullptr;
}

void LibusbDevice::SetSerialNumber(const std::string& serial)
{
    identifier.serial = serial;
    serialNumber = serial;
}

DfuProgress LibusbDevice::GetProgress() const
{
    DfuProgress progress;
    progress.state = progressState.load();
    progress.status = progressStatus.load();
    progress.transferred = progressTransferred.load();
    progress.total = progressTotal.load();
    return progress;
}

void LibusbDevice::SetState(int state) { progressState = state; }

void LibusbDevice::PrepareTransfer()
{
    progressState = Initializing;
    progressTransferred = 0;
}

UsbResult LibusbDevice::AttachDevice(libusb_device* dev)
{
    if (dev == nullptr)
        return InvalidDevice;
    if (device != nullptr)
        OnClose();
    device = api.refDevice(dev);
    libusb_device_descriptor descriptor {};
    if (RawDeviceDescriptor(descriptor) == Success)
    {
        if (descriptor.iManufacturer != 0)
            GetStringDescriptor(manufacturer, descriptor.iManufacturer, 0);
        if (descriptor.iProduct != 0)
            GetStringDescriptor(product, descriptor.iProduct, 0);
        if (descriptor.iSerialNumber != 0)
            GetStringDescriptor(serialNumber, descriptor.iSerialNumber, 0);
        else
            serialNumber = identifier.serial;
    }
    progressTransferred = 0;
    progressTotal = 0xFFFFFFFF;
    return Success;
}

UsbResult LibusbDevice::Open()
{
    if (device == nullptr)
        return InvalidDevice;
    if (handle != nullptr)
        return Success;
    return MapLibusbResult(api.open(device, &handle));
}

UsbResult LibusbDevice::GetStrings(std::string& manufacturerOut, std::string& productOut, std::string& serialOut)
{
    manufacturerOut = manufacturer;
    productOut = product;
    serialOut = serialNumber;
    return Success;
}

UsbResult LibusbDevice::GetActiveConfigDescriptor(ConfigDescriptor& out)
{
    libusb_config_descriptor* config = nullptr;
    const auto result = RawActiveConfigDescriptor(&config);
    if (result != Success)
        return result;
    if (config == nullptr)
        return Success;
    out = ConfigDescriptor(*config);
    api.freeConfigDescriptor(config);
    return Success;
}

UsbResult LibusbDevice::GetStringDescriptor(std::string& text, uint8_t index, uint16_t languageId)
{
    text.clear();
    auto result = Open();
    if (result != Success)
        return result;
    uint8_t buffer[255] = {};
    int n = 0;
    result = RawStringDescriptor(index, languageId, buffer, sizeof(buffer), &n);
    if (result != Success)
        return result;
    if (n < 2 || n != buffer[0] || (n % 2) != 0)
        return BadDeviceResponse;
    text = Utf16ToUtf8(buffer + 2, static_cast<size_t>(n - 2) / 2);
    return Success;
}

UsbResult LibusbDevice::ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                        uint16_t length, uint8_t* data, int* transferred, int timeout)
{
    const auto result = Open();
    if (result != Success)
        return result;
    return RawControlTransfer(requestType, request, value, index, data, length, transferred, timeout);
}

UsbResult LibusbDevice::ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                        uint16_t length, std::vector<uint8_t>& data, int* transferred, int timeout)
{
    if (data.size() < length)
        data.resize(length);
    return ControlTransfer(requestType, request, value, index, length, data.data(), transferred, timeout);
}

UsbResult LibusbDevice::SetConfiguration(int configurationValue)
{
    if (handle == nullptr)
        return InvalidDevice;
    return MapLibusbResult(api.setConfiguration(handle, configurationValue));
}

bool LibusbDevice::IsHighSpeed() { return device != nullptr && api.getDeviceSpeed(device) == LIBUSB_SPEED_HIGH; }

UsbResult LibusbDevice::RawControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                           uint8_t* data, uint16_t length, int* transferred, int timeout)
{
    if (handle == nullptr)
        return InvalidDevice;
    lock->Lock();
    int result = 0;
    try
    {
        // No control transfer runs without a time limit: a device that never answers fails it.
        result = api.controlTransfer(handle, requestType, request, value, index, data, length,
                                     static_cast<unsigned>(Bounded(timeout)));
    }
    catch (...)
    {
        lock->Unlock();
        throw;
    }
    lock->Unlock();
    if (result < 0)
        return MapLibusbResult(result);
    if (transferred != nullptr)
        *transferred = result;
    return Success;
}

UsbResult LibusbDevice::RawDeviceDescriptor(libusb_device_descriptor& out)
{
    if (device == nullptr)
        return InvalidDevice;
    lock->Lock();
    const int result = api.getDeviceDescriptor(device, &out);
    lock->Unlock();
    return MapLibusbResult(result);
}

UsbResult LibusbDevice::RawActiveConfigDescriptor(libusb_config_descriptor** out)
{
    if (device == nullptr)
        return InvalidDevice;
    lock->Lock();
    int result = api.getActiveConfigDescriptor(device, out);
    if (result == LIBUSB_ERROR_NOT_FOUND && handle != nullptr)
    {
        api.setConfiguration(handle, 1);
        int configuration = 0;
        result = api.getConfiguration(handle, &configuration);
        if (result == LIBUSB_SUCCESS)
            result = api.getConfigDescriptor(device, static_cast<uint8_t>(configuration > 0 ? configuration - 1 : 0), out);
    }
    lock->Unlock();
    return MapLibusbResult(result);
}

UsbResult LibusbDevice::RawConfigDescriptor(uint8_t configIndex, libusb_config_descriptor** out)
{
    if (device == nullptr)
        return InvalidDevice;
    lock->Lock();
    const int result = api.getConfigDescriptor(device, configIndex, out);
    lock->Unlock();
    return MapLibusbResult(result);
}

UsbResult LibusbDevice::RawStringDescriptor(uint8_t index, uint16_t languageId, uint8_t* buffer, int length,
                                            int* transferred)
{
    if (handle == nullptr)
        return InvalidDevice;
    return RawControlTransfer(0x80, LIBUSB_REQUEST_GET_DESCRIPTOR, static_cast<uint16_t>(0x0300 + index), languageId,
                              buffer, static_cast<uint16_t>(length), transferred, 1000);
}

bool LibusbDevice::IsDfuDevice()
{
    ConfigDescriptor config;
    if (GetActiveConfigDescriptor(config) != Success || config.interfaces.empty() || config.interfaces[0].empty())
        return false;
    const auto& first = config.interfaces[0][0];
    return first.bInterfaceClass == kDfuClass && first.bInterfaceSubClass == kDfuSubClass;
}

UsbResult LibusbDevice::DfuGetStatus(uint16_t interface, DfuProgress& progressOut, uint32_t* pollTimeoutMs)
{
    if (handle == nullptr || api.claimInterface(handle, interface) != 0)
        return GenericFailure;
    uint8_t status[6] = {};
    int n = 0;
    const auto result = RawControlTransfer(0xA1, 3, 0, interface, status, 6, &n, 0);
    if (result == Success && n == 6)
    {
        progressStatus = status[0];
        progressState = StateFromDfu(status[4], progressState.load());
        if (pollTimeoutMs != nullptr)
            *pollTimeoutMs = status[1] | (status[2] << 8) | (status[3] << 16);
    }
    else
        progressState = Failed;
    progressOut = GetProgress();
    if (CLog::GetInstance()->IsEnabled("usb", 3, kLogDebug))
        KLOG("usb", kLogDebug, "state: ", DfuProgressStateTexts[progressOut.state], " transferred: ",
             progressOut.transferred, " status byte: ", int(progressOut.status), "/", progressOut.total);
    return result == Success && n != 6 ? BadDeviceResponse : result;
}

UsbResult LibusbDevice::WaitWhileBusy()
{
    const auto timeouts = GetUsbTimeouts();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts.busyLimitMs);
    DfuProgress progressNow;
    uint32_t poll = 0;
    auto result = DfuGetStatus(0, progressNow, &poll);
    while (result == Success && progressNow.state == Busy)
    {
        if (std::chrono::steady_clock::now() >= limit)
        {
            progressState = Failed;
            return Timeout;
        }
        // Wait as long as the device asked (at least 1 ms, at most the configured bound).
        const auto wait = std::max<uint32_t>(1, std::min<uint32_t>(poll, static_cast<uint32_t>(timeouts.maxPollWaitMs)));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        result = DfuGetStatus(0, progressNow, &poll);
    }
    return result;
}

UsbResult LibusbDevice::DfuLeave()
{
    if (handle == nullptr)
    {
        KLOG("usb", kLogError, "can t call claim interface with NULL handle");
        return InvalidDevice;
    }
    if (api.claimInterface(handle, 0) != 0)
        return GenericFailure;
    const auto result = RawControlTransfer(0x21, 0xF3, 0, 0, nullptr, 0, nullptr, 0);
    api.releaseInterface(handle, 0);
    progressTransferred = 0;
    progressTotal = 0xFFFFFFFF;
    DfuProgress ignored;
    DfuGetStatus(0, ignored);
    return result;
}

UsbResult LibusbDevice::DfuSelectImage(uint16_t imageNumber)
{
    if (handle == nullptr || api.claimInterface(handle, 0) != 0)
        return GenericFailure;
    const auto result = RawControlTransfer(0x21, 0xF4, imageNumber, 0, nullptr, 0, nullptr, 0);
    api.releaseInterface(handle, 0);
    return result;
}

UsbResult LibusbDevice::DfuDownloadBlock(uint16_t blockNumber, uint16_t length, const uint8_t* data)
{
    if (length == 0 && data != nullptr)
        return InvalidParameter;
    if (handle == nullptr || api.claimInterface(handle, 0) != 0)
        return GenericFailure;
    const auto result =
        RawControlTransfer(0x21, 1, blockNumber, 0, const_cast<uint8_t*>(data), length, nullptr, 0);
    api.releaseInterface(handle, 0);
    return result;
}

UsbResult LibusbDevice::DownloadImage(const char* path, uint16_t imageNumber)
{
    // The transfer size comes from the DFU functional descriptor.
    uint16_t transferSize = 0;
    libusb_device_descriptor descriptor {};
    if (GetDeviceDescriptor(descriptor) == Success)
        for (uint8_t c = 0; c < descriptor.bNumConfigurations && transferSize == 0; ++c)
        {
            libusb_config_descriptor* config = nullptr;
            if (RawConfigDescriptor(c, &config) != Success || config == nullptr)
                break;
            const ConfigDescriptor copy(*config);
            api.freeConfigDescriptor(config);
            for (const auto& settings : copy.interfaces)
                for (const auto& setting : settings)
                    if (transferSize == 0 && setting.bInterfaceClass == kDfuClass &&
                        setting.bInterfaceSubClass == kDfuSubClass && setting.extra.size() >= 7)
                        transferSize = static_cast<uint16_t>(setting.extra[5] | (setting.extra[6] << 8));
        }
    if (transferSize == 0)
    {
        SetState(Failed);
        return NotAllowed;
    }
    transferBuffer.assign(transferSize, 0);
    SetState(InProgress);
    progressTransferred = 0;

    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::cerr << "Error: Failed to open input data file.\n";
        SetState(Failed);
        return GenericFailure;
    }
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    if (!file || end < 0)
    {
        std::cerr << "Error: Failed to discover input data file size.\n";
        SetState(Failed);
        return GenericFailure;
    }
    const auto size = static_cast<uint64_t>(end);
    progressTotal = static_cast<uint32_t>(size);
    file.seekg(0, std::ios::beg);
    if (!file)
    {
        std::cerr << "Error: Failed to input file pointer.\n";
        SetState(Failed);
        return GenericFailure;
    }
    std::printf("... Downloading image (%s) to device\n", path);
    const auto selected = DfuSelectImage(imageNumber);
    if (selected != Success)
    {
        SetState(Failed);
        return selected;
    }

    uint16_t block = 0;
    uint64_t left = size;
    while (left > 0)
    {
        const auto length = static_cast<uint16_t>(std::min<uint64_t>(transferSize, left));
        std::fill(transferBuffer.begin(), transferBuffer.end(), 0);
        if (!file.read(reinterpret_cast<char*>(transferBuffer.data()), length))
        {
            std::cerr << "Error: Failed to read input data file.\n";
            SetState(Failed);
            return GenericFailure;
        }
        auto result = DfuDownloadBlock(block, length, transferBuffer.data());
        if (result == Success)
            result = WaitWhileBusy();
        if (result != Success || progressState == Failed)
        {
            std::printf("... Download failed!\n");
            SetState(Failed);
            return result != Success ? result : GenericFailure;
        }
        progressTransferred += length;
        left -= length;
        ++block;
    }
    auto result = DfuDownloadBlock(block, 0, nullptr);
    if (result == Success)
        result = WaitWhileBusy();
    if (result != Success || progressState == Failed)
    {
        std::printf("... Download failed!\n");
        SetState(Failed);
        return result != Success ? result : GenericFailure;
    }
    SetState(Finished);
    std::printf("... Download complete\n");
    return Success;
}

UsbResult LibusbDevice::UploadImage(const char* path)
{
    if (handle == nullptr || api.claimInterface(handle, 0) != 0)
        return GenericFailure;
    std::printf("... Uploading image (%s) from device\n", path);
    SetState(InProgress);
    transferBuffer.clear();
    UsbResult failure = Success;
    for (uint16_t block = 0;; ++block)
    {
        uint8_t chunk[kUploadBlock] = {};
        int n = 0;
        const auto result = RawControlTransfer(0xA1, 2, block, 0, chunk, kUploadBlock, &n, 0);
        if (result != Success)
        {
            failure = result;
            break;
        }
        transferBuffer.insert(transferBuffer.end(), chunk, chunk + n);
        progressTransferred = static_cast<uint32_t>(transferBuffer.size());
        if (n < kUploadBlock)
            break;  // a short (or empty) block ends the image
        if (block == 0xFFFF)
        {
            failure = GenericFailure;
            break;
        }
    }
    api.releaseInterface(handle, 0);
    if (failure != Success)
    {
        SetState(Failed);
        return failure;
    }
    SetState(Finished);
    return Success;
}

const uint8_t* LibusbDevice::FindEntityDescriptor(const uint8_t* begin, const uint8_t* end, uint8_t entity)
{
    if (begin == nullptr || end <= begin)
        return nullptr;
    DescriptorIterator it {begin, static_cast<size_t>(end - begin)};
    try
    {
        while (it.remaining > 0)
        {
            const uint8_t length = it.position[0];
            if (length == 0 || length > it.remaining)
                return nullptr;
            if (length >= 4 && it.position[3] == entity)
                return it.position;
            it.Step();
        }
    }
    catch (const std::out_of_range&)
    {
    }
    return nullptr;
}

UsbResult LibusbDevice::GetEntityDescriptor(uint8_t interface, uint8_t alternateSetting, uint8_t entity,
                                            std::vector<uint8_t>& bytes, InterfaceDescriptor* interfaceCopy)
{
    ConfigDescriptor config;
    const auto result = GetActiveConfigDescriptor(config);
    if (result != Success)
        return result;
    if (interface >= config.interfaces.size() || alternateSetting >= config.interfaces[interface].size())
        return EntityNotFound;
    const auto& setting = config.interfaces[interface][alternateSetting];
    if (setting.bInterfaceClass != 1 || setting.bInterfaceSubClass != 1)
        return InvalidParameter;
    const uint8_t* begin = setting.extra.data();
    const uint8_t* found = FindEntityDescriptor(begin, begin + setting.extra.size(), entity);
    if (found == nullptr)
        return EntityNotFound;
    if (found[0] < 4)
        return BadDeviceResponse;
    bytes.assign(found, found + found[0]);
    if (interfaceCopy != nullptr)
        *interfaceCopy = setting;
    return Success;
}

UsbResult LibusbDevice::CurrentAlternateSetting(uint8_t interface, uint8_t& alternate)
{
    uint8_t value = 0;
    int n = 0;
    const auto result = ControlTransferIn(0, 1, LIBUSB_REQUEST_GET_INTERFACE, 0, interface, 1, &value, &n, 100);
    if (result != Success)
        return result;
    if (n != 1)
        return BadDeviceResponse;
    alternate = value;
    return Success;
}

UsbResult LibusbDevice::GetSelectedClockSource(uint8_t interface, uint8_t clockEntity, uint8_t& source, int timeout)
{
    uint8_t alternate = 0;
    auto result = CurrentAlternateSetting(interface, alternate);
    if (result != Success)
        return result;
    std::vector<uint8_t> bytes;
    result = GetEntityDescriptor(interface, alternate, clockEntity, bytes, nullptr);
    if (result != Success)
        return result;
    if (bytes.size() >= 5 && bytes[1] == 0x24)
    {
        if (bytes[2] == 0x0A && bytes.size() == 8)
        {
            source = clockEntity;
            return Success;
        }
        if (bytes[2] == 0x0B && bytes.size() >= 7 && bytes.size() == static_cast<size_t>(bytes[4]) + 7)
        {
            int value = 0;
            result = GetCur(interface, clockEntity, 0x0101, 0, value, timeout);
            if (result != Success)
                return result;
            if (value < 1 || value > bytes[4])
                return BadDeviceResponse;
            source = bytes[4 + static_cast<size_t>(value)];
            return Success;
        }
    }
    return GenericFailure;
}

UsbResult LibusbDevice::GetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t& index, int timeout)
{
    uint8_t alternate = 0;
    auto result = CurrentAlternateSetting(interface, alternate);
    if (result != Success)
        return result;
    std::vector<uint8_t> bytes;
    result = GetEntityDescriptor(interface, alternate, clockEntity, bytes, nullptr);
    if (result != Success)
        return result;
    if (bytes.size() >= 3 && bytes[2] == 0x0B)
    {
        int value = 0;
        result = GetCur(interface, clockEntity, 0x0101, 0, value, timeout);
        index = static_cast<uint8_t>(value > 0 ? value - 1 : 0);
        return result;
    }
    if (bytes.size() >= 3 && bytes[2] == 0x0A)
    {
        index = 0;
        return Success;
    }
    return InvalidParameter;
}

UsbResult LibusbDevice::SetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t index, int timeout)
{
    uint8_t alternate = 0;
    auto result = CurrentAlternateSetting(interface, alternate);
    if (result != Success)
        return result;
    std::vector<uint8_t> bytes;
    result = GetEntityDescriptor(interface, alternate, clockEntity, bytes, nullptr);
    if (result != Success)
        return result;
    if (bytes.size() >= 3 && bytes[2] == 0x0A)
        return Success;
    if (bytes.size() >= 3 && bytes[2] == 0x0B)
        return SetCur(interface, clockEntity, 0x0101, 0, index + 1, timeout);
    return InvalidParameter;
}

UsbResult LibusbDevice::GetSampleRates(uint8_t interface, uint8_t clockEntity, std::vector<uint32_t>& rates)
{
    uint8_t source = 0;
    auto result = GetSelectedClockSource(interface, clockEntity, source, 100);
    if (result != Success)
        return result;
    std::vector<ControlRange> ranges;
    result = GetRange(interface, source, 0x0401, 0, ranges, 50);
    if (result != Success)
        return result;
    rates.clear();
    for (const auto& range : ranges)
    {
        const auto min = static_cast<uint32_t>(range.min);
        const auto max = static_cast<uint32_t>(range.max);
        const auto res = static_cast<uint32_t>(range.res);
        if (res == 0)
        {
            rates.push_back(min);
            continue;
        }
        if (max < min)
            continue;
        for (uint64_t rate = min; rate <= max && rate <= 0xFFFFFFFFu; rate += res)
            rates.push_back(static_cast<uint32_t>(rate));
    }
    return Success;
}

UsbResult LibusbDevice::GetSampleRate(uint8_t interface, uint8_t clockEntity, int& rate, int timeout)
{
    uint8_t source = 0;
    const auto result = GetSelectedClockSource(interface, clockEntity, source, timeout);
    return result != Success ? result : GetCur(interface, source, 0x0401, 0, rate, timeout);
}

UsbResult LibusbDevice::SetSampleRate(uint8_t interface, uint8_t clockEntity, int rate, int timeout)
{
    uint8_t source = 0;
    const auto result = GetSelectedClockSource(interface, clockEntity, source, timeout);
    return result != Success ? result : SetCur(interface, source, 0x0401, 0, rate, timeout);
}

UsbResult LibusbDevice::GetClockSourceNames(uint8_t interface, uint8_t clockEntity, std::vector<std::string>& names)
{
    uint8_t alternate = 0;
    auto result = CurrentAlternateSetting(interface, alternate);
    if (result != Success)
        return result;
    std::vector<uint8_t> bytes;
    InterfaceDescriptor copy;
    result = GetEntityDescriptor(interface, alternate, clockEntity, bytes, &copy);
    if (result != Success)
        return result;
    if (bytes.size() < 5 || bytes[1] != 0x24)
        return GenericFailure;
    struct Name
    {
        uint8_t index;
        bool valid;
        int rate;
    };
    std::vector<Name> list;
    if (bytes[2] == 0x0A && bytes.size() == 8)
        list.push_back({bytes[7], true, 0});
    else if (bytes[2] == 0x0B && bytes.size() == static_cast<size_t>(bytes[4]) + 7)
    {
        for (int p = 0; p < bytes[4]; ++p)
        {
            const uint8_t s = bytes[5 + static_cast<size_t>(p)];
            int valid = 0;
            int rate = 0;
            GetCur(interface, s, 0x0102, 0, valid, 500);
            GetCur(interface, s, 0x0401, 0, rate, 500);
            const uint8_t* begin = copy.extra.data();
            const uint8_t* found = FindEntityDescriptor(begin, begin + copy.extra.size(), s);
            if (found == nullptr || found[0] < 5 || found[1] != 0x24)
                continue;
            if (found[2] == 0x0A && found[0] == 8)
                list.push_back({found[7], valid != 0, rate});
            else if (found[2] == 0x0C && found[0] == 7)
                list.push_back({found[6], valid != 0, rate});
            else if (found[2] == 0x0B && found[0] == found[4] + 7)
                list.push_back({found[6 + found[4]], valid != 0, rate});
        }
    }
    else
        return GenericFailure;
    names.clear();
    for (const auto& entry : list)
    {
        if (entry.index == 0)
            continue;
        std::string text;
        result = GetStringDescriptor(text, entry.index, 0);
        if (result != Success)
            return result;
        const auto prefix = text.find("KORVANE ");
        if (prefix != std::string::npos)
            text.erase(prefix, 8);
        text += entry.valid ? " (" + std::to_string(entry.rate) + ")" : " (Invalid)";
        names.push_back(text);
    }
    return Success;
}
} // namespace Korvane::USB
