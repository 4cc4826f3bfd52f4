#include "midi/LinuxDeviceManager.h"

#include "midi/MidiPorts.h"
#include "midi/VirtualPortProtocol.h"
#include "midi/VirtualUsbWatcher.h"

#include <CLog.h>
#include <ModuleExitSteps.h>

#include <pthread.h>
#include <unistd.h>

#include <utf8.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <vector>

namespace Korvane
{
void SetCurrentThreadName(const char* utf8, size_t length)
{
    if (utf8 == nullptr)
        return;
    std::string name(utf8, length);
    if (name.size() > 15)
        name.resize(15);
    pthread_setname_np(pthread_self(), name.c_str());
}

bool MatchesUsbMidiDevice(uint16_t productId, const std::string& usbManufacturer, const std::string& midiManufacturer,
                          const std::string& usbProduct, const std::string& midiModel, const std::string& midiName)
{
    (void)productId;
    if (usbProduct.empty())
        return false;
    return (!usbManufacturer.empty() && usbManufacturer == midiManufacturer && usbProduct == midiModel)
        || usbProduct == midiName;
}

namespace
{
constexpr int kStringTimeoutMs = 1000;

/// String descriptor `index` of an open device in `language`; empty when it cannot be read.
std::string ReadStringDescriptor(const USB::LibusbApi& api, libusb_device_handle* handle, uint8_t index,
                                 uint16_t language)
{
    if (index == 0)
        return {};
    unsigned char buffer[255] = {};
    const int n = api.controlTransfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                      static_cast<uint16_t>((LIBUSB_DT_STRING << 8) | index), language, buffer,
                                      sizeof(buffer), kStringTimeoutMs);
    if (n < 2 || buffer[1] != LIBUSB_DT_STRING || buffer[0] > n)
        return {};
    std::u16string units;
    for (int i = 2; i + 1 < buffer[0]; i += 2)
        units.push_back(static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8)));
    std::string text;
    try
    {
        utf8::utf16to8(units.begin(), units.end(), std::back_inserter(text));
    }
    catch (const utf8::exception&)
    {
        return {};
    }
    return text;
}

/// The device's first language, else US English.
uint16_t ReadLanguage(const USB::LibusbApi& api, libusb_device_handle* handle)
{
    unsigned char buffer[4] = {};
    const int n = api.controlTransfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                      static_cast<uint16_t>(LIBUSB_DT_STRING << 8),
                                      0, buffer, sizeof(buffer), kStringTimeoutMs);
    return n >= 4 && buffer[1] == LIBUSB_DT_STRING ? static_cast<uint16_t>(buffer[2] | (buffer[3] << 8)) : 0x0409;
}
} // namespace

namespace
{
/// The process-wide manager. Let go at the module's exit (ModuleExitSteps), where the last
/// holder's release stops and joins its threads: not when the static object goes, under the
/// system loader's lock, which an ending thread may wait for itself. Made again on the next use.
struct SharedManager
{
    std::mutex lock;
    std::shared_ptr<UsbMidiDeviceManager> manager;
    bool stepAdded = false;
};

SharedManager& Shared()
{
    static SharedManager shared;
    return shared;
}
} // namespace

std::shared_ptr<UsbMidiDeviceManager> UsbMidiDeviceManager::GetShared()
{
    SharedManager& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (!shared.manager)
        shared.manager = std::make_shared<LinuxDeviceManager>();
    if (!shared.stepAdded)
    {
        shared.stepAdded = true;
        ModuleExitSteps::Add([] {
            std::shared_ptr<UsbMidiDeviceManager> last;
            {
                std::lock_guard<std::mutex> lock(Shared().lock);
                last = std::move(Shared().manager);
            }
            last.reset(); // the manager's end here when nobody else holds it
            return true;
        });
    }
    return shared.manager;
}

UsbMidiDeviceManager& UsbMidiDeviceManager::Get() { return *GetShared(); }

LinuxDeviceManager::LinuxDeviceManager(const USB::LibusbApi& api, bool watchVirtual) : mApi(api)
{
    // The manager's threads log until the manager ends, whichever instance or thread released
    // the logger last meanwhile: the manager holds a reference on it as an instance does.
    AcquireLogger();
    const int result = mApi.init(&mContext);
    if (result != LIBUSB_SUCCESS)
    {
        mContext = nullptr;
        CLog::GetInstance()->Log("usb", kLogWarning, "libusb could not start (", mApi.errorName(result),
                                 "): USB hot-plug of MIDI devices is unavailable; virtual devices still work");
    }
    else
    {
        if (mApi.hasCapability(LIBUSB_CAP_HAS_HOTPLUG))
            mHotplugRegistered =
                mApi.hotplugRegister(mContext, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                                     LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                     LIBUSB_HOTPLUG_MATCH_ANY, &LinuxDeviceManager::HotplugCallback, this,
                                     &mHotplugHandle) == LIBUSB_SUCCESS;
        mEventThread = std::thread([this] { EventThread(); });
    }
    if (watchVirtual)
        mVirtualWatcher = std::make_unique<VirtualMidi::VirtualUsbWatcher>(
            std::string(),
            [this](const std::string& key, uint16_t vendorId, uint16_t productId, bool arrived) {
                ReportVirtualDevice(key, vendorId, productId, arrived);
            },
            "VirtualUsbWatch");
}

LinuxDeviceManager::~LinuxDeviceManager()
{
    mStopping = true;
    if (mContext != nullptr)
    {
        if (mHotplugRegistered)
            mApi.hotplugDeregister(mContext, mHotplugHandle);
        mApi.interruptEventHandler(mContext);
    }
    if (mEventThread.joinable())
        mEventThread.join();
    mVirtualWatcher.reset();
    if (mContext != nullptr)
        mApi.exit(mContext);
    ReleaseLogger();
}

int LinuxDeviceManager::HotplugCallback(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                                        void* userData)
{
    auto* self = static_cast<LinuxDeviceManager*>(userData);
    libusb_device_descriptor descriptor {};
    if (self == nullptr || device == nullptr || self->mApi.getDeviceDescriptor(device, &descriptor) != 0)
        return 0;
    if (self->IsWatched(descriptor.idVendor, descriptor.idProduct))
        self->Report(descriptor.idVendor, descriptor.idProduct, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, false);
    self->ReportDevicesChanged();
    return 0;
}

uint64_t LinuxDeviceManager::AddDevicesChangedListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(mChangedLock);
    const uint64_t token = mNextChangedToken++;
    mChangedListeners.emplace(token, std::move(listener));
    return token;
}

void LinuxDeviceManager::RemoveDevicesChangedListener(uint64_t token)
{
    std::lock_guard<std::mutex> lock(mChangedLock);
    mChangedListeners.erase(token);
}

void LinuxDeviceManager::ReportDevicesChanged()
{
    // Under the lock: a listener removed is not running once its removal returns.
    std::lock_guard<std::mutex> lock(mChangedLock);
    for (const auto& entry : mChangedListeners)
        entry.second();
}

void LinuxDeviceManager::EventThread()
{
    SetCurrentThreadName("UsbMidiEvents", 13);
    while (!mStopping)
    {
        timeval timeout {1, 0};
        mApi.handleEventsTimeout(mContext, &timeout);
    }
}

bool LinuxDeviceManager::IsWatched(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(mWatchedLock);
    return mWatched.count((uint32_t(vendorId) << 16) | productId) != 0;
}

void LinuxDeviceManager::Report(uint16_t vendorId, uint16_t productId, bool arrived, bool synchronous)
{
    std::lock_guard<std::recursive_mutex> lock(mListenersLock);
    for (auto* listener : mListeners)
    {
        if (arrived)
            listener->OnDeviceArrived(vendorId, productId, synchronous);
        else
            listener->OnDeviceRemoved(vendorId, productId);
    }
}

void LinuxDeviceManager::RegisterDevice(uint16_t vendorId, uint16_t productId, bool synchronous)
{
    {
        std::lock_guard<std::mutex> lock(mWatchedLock);
        mWatched.insert((uint32_t(vendorId) << 16) | productId);
    }
    int attached = 0;
    if (mContext != nullptr)
    {
        libusb_device** list = nullptr;
        const ssize_t count = mApi.getDeviceList(mContext, &list);
        for (ssize_t i = 0; i < count; ++i)
        {
            libusb_device_descriptor descriptor {};
            if (mApi.getDeviceDescriptor(list[i], &descriptor) == 0 && descriptor.idVendor == vendorId &&
                descriptor.idProduct == productId)
                ++attached;
        }
        if (count >= 0)
            mApi.freeDeviceList(list, 1);
    }
    {
        std::lock_guard<std::mutex> lock(mVirtualLock);
        for (const auto& [key, ids] : mVirtualPresent)
            if (ids.first == vendorId && ids.second == productId)
                ++attached;
    }
    for (int i = 0; i < attached; ++i)
        Report(vendorId, productId, true, synchronous);
}

void LinuxDeviceManager::UnregisterDevice(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(mWatchedLock);
    mWatched.erase((uint32_t(vendorId) << 16) | productId);
}

bool LinuxDeviceManager::ReadUsbDeviceNames(uint16_t vendorId, uint16_t productId, std::string& manufacturer,
                                            std::string& product)
{
    manufacturer.clear();
    product.clear();
    if (mContext == nullptr)
        return false;
    bool attached = false;
    libusb_device** list = nullptr;
    const ssize_t count = mApi.getDeviceList(mContext, &list);
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor {};
        if (mApi.getDeviceDescriptor(list[i], &descriptor) != 0 || descriptor.idVendor != vendorId
            || descriptor.idProduct != productId)
            continue;
        attached = true;
        libusb_device_handle* handle = nullptr;
        if (mApi.open(list[i], &handle) != 0 || handle == nullptr)
            continue;
        const uint16_t language = ReadLanguage(mApi, handle);
        manufacturer = ReadStringDescriptor(mApi, handle, descriptor.iManufacturer, language);
        product = ReadStringDescriptor(mApi, handle, descriptor.iProduct, language);
        mApi.close(handle);
        if (!manufacturer.empty() && !product.empty())
            break;
    }
    if (count >= 0)
        mApi.freeDeviceList(list, 1);
    if (manufacturer.empty())
        manufacturer = "Generic";
    if (product.empty())
        product = "USB MIDI Device";
    return attached;
}

std::vector<std::pair<int, int>> LinuxDeviceManager::FindMidiEndpoints(uint16_t vendorId, uint16_t productId)
{
    // The USB names are read once, and only when a port needs them.
    std::optional<std::pair<std::string, std::string>> names;
    auto belongs = [&](const MidiPortInfo& port) {
        if (port.usbVendorId >= 0)
            return port.usbVendorId == vendorId && port.usbProductId == productId;
        if (!names)
        {
            std::string manufacturer;
            std::string product;
            names.emplace();
            if (ReadUsbDeviceNames(vendorId, productId, manufacturer, product))
                names.emplace(manufacturer, product);
        }
        return !names->second.empty()
            && MatchesUsbMidiDevice(productId, names->first, std::string(), names->second, std::string(), port.name);
    };
    std::vector<std::pair<int, int>> pairs;
    auto& ports = MidiPorts::Get();
    const auto inputs = ports.ListInputs();
    for (size_t i = 0; i < inputs.size(); ++i)
        if (belongs(inputs[i]))
            pairs.emplace_back(static_cast<int>(i), -1);
    const auto outputs = ports.ListOutputs();
    for (size_t j = 0; j < outputs.size(); ++j)
    {
        if (!belongs(outputs[j]))
            continue;
        auto free = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.second == -1; });
        if (free != pairs.end())
            free->second = static_cast<int>(j);
        else
            pairs.emplace_back(-1, static_cast<int>(j));
    }
    return pairs;
}

void LinuxDeviceManager::AddListener(Listener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mListenersLock);
    mListeners.push_back(listener);
}

void LinuxDeviceManager::RemoveListener(Listener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mListenersLock);
    mListeners.remove(listener);
}

void LinuxDeviceManager::ReportVirtualDevice(const std::string& key, uint16_t vendorId, uint16_t productId,
                                             bool arrived)
{
    {
        std::lock_guard<std::mutex> lock(mVirtualLock);
        auto it = mVirtualPresent.find(key);
        if (arrived)
        {
            // A device first known without ids (its connection alone) may announce them later.
            const bool idsLearnt = it != mVirtualPresent.end() && it->second == std::pair<uint16_t, uint16_t> {0, 0}
                                   && (vendorId != 0 || productId != 0);
            if (it != mVirtualPresent.end() && !idsLearnt)
                return;
            mVirtualPresent[key] = {vendorId, productId};
        }
        else
        {
            if (it == mVirtualPresent.end())
                return;
            vendorId = it->second.first;
            productId = it->second.second;
            mVirtualPresent.erase(it);
        }
    }
    CLog::GetInstance()->Log("usb", kLogInfo, "Virtual device ", key, arrived ? " arrived" : " left");
    if (IsWatched(vendorId, productId))
        Report(vendorId, productId, arrived, false);
    ReportDevicesChanged();
}

} // namespace Korvane
