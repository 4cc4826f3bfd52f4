#include "device/VirtualLibusb.h"

#include "device/VirtualUsbProtocol.h"
#include "midi/VirtualPortProtocol.h"
#include "midi/VirtualUsbWatcher.h"

#include <CLog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <poll.h>
#include <unistd.h>

namespace Korvane::USB
{
namespace
{
namespace VM = Korvane::VirtualMidi;

constexpr int kDescriptorWaitMs = 1000;
constexpr int kRealEventSliceUs = 10000;

/// A virtual device as libusb_device*: one appearance of a simulator on the bus.
struct VirtualDevice
{
    std::atomic<int> refs {1};
    std::string key;
    std::string socketPath;
    VM::BusDescriptors descriptors;
    libusb_device_descriptor device {};
    std::atomic<bool> gone {false};
};

/// An open virtual device as libusb_device_handle*: its own bus connection.
struct VirtualHandle
{
    VirtualDevice* device = nullptr;
    int fd = -1;
    uint32_t sequence = 0;
    VM::FrameReader reader;
    std::mutex lock;
};

/// A parsed configuration descriptor with the storage its pointers point into.
struct ConfigHolder
{
    struct Setting
    {
        libusb_interface_descriptor descriptor {};
        std::vector<uint8_t> extra;
        std::vector<libusb_endpoint_descriptor> endpoints;
        std::vector<std::vector<uint8_t>> endpointExtras;
    };
    libusb_config_descriptor config {};
    std::vector<uint8_t> extra;
    std::vector<std::vector<Setting>> interfaces;
    std::vector<libusb_interface> interfaceArray;
    std::vector<std::vector<libusb_interface_descriptor>> settingArrays;
};

struct Callback
{
    int id = 0;
    int events = 0;
    int vendorId = LIBUSB_HOTPLUG_MATCH_ANY;
    int productId = LIBUSB_HOTPLUG_MATCH_ANY;
    libusb_hotplug_callback_fn fn = nullptr;
    void* user = nullptr;
    bool hasReal = false;
    libusb_hotplug_callback_handle real {};
};

/// What a context of this table is (libusb_context*).
struct BusContext
{
    libusb_context* real = nullptr;
    std::string folder;
    std::mutex lock;
    std::condition_variable signal;
    std::deque<std::pair<VirtualDevice*, bool>> pending;  // each holds a reference
    bool interrupted = false;
    std::vector<Callback> callbacks;
    int nextCallback = 1;
    std::map<std::string, VirtualDevice*> present;  // each holds a reference
    std::unique_ptr<VM::VirtualUsbWatcher> watcher;
};

/// Which pointers are ours. Kept for the whole process (never destroyed: contexts may outlive
/// static destruction in a host).
struct Registry
{
    std::mutex lock;
    std::set<const void*> contexts;
    std::set<const void*> devices;
    std::set<const void*> handles;
};

/// The parsed configuration descriptors handed out, by the address of their libusb structure.
std::mutex gConfigLock;
std::map<const libusb_config_descriptor*, std::unique_ptr<ConfigHolder>>& Configs()
{
    static auto* configs = new std::map<const libusb_config_descriptor*, std::unique_ptr<ConfigHolder>>;
    return *configs;
}

Registry& Objects()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool IsIn(std::set<const void*> Registry::*set, const void* pointer)
{
    auto& registry = Objects();
    std::lock_guard<std::mutex> guard(registry.lock);
    return (registry.*set).count(pointer) != 0;
}

void Enter(std::set<const void*> Registry::*set, const void* pointer)
{
    auto& registry = Objects();
    std::lock_guard<std::mutex> guard(registry.lock);
    (registry.*set).insert(pointer);
}

void Leave(std::set<const void*> Registry::*set, const void* pointer)
{
    auto& registry = Objects();
    std::lock_guard<std::mutex> guard(registry.lock);
    (registry.*set).erase(pointer);
}

BusContext* Bus(libusb_context* context) { return reinterpret_cast<BusContext*>(context); }
VirtualDevice* AsVirtual(libusb_device* device)
{
    return IsIn(&Registry::devices, device) ? reinterpret_cast<VirtualDevice*>(device) : nullptr;
}
VirtualHandle* AsVirtual(libusb_device_handle* handle)
{
    return IsIn(&Registry::handles, handle) ? reinterpret_cast<VirtualHandle*>(handle) : nullptr;
}
libusb_device* AsDevice(VirtualDevice* device) { return reinterpret_cast<libusb_device*>(device); }

void Ref(VirtualDevice* device) { ++device->refs; }
void Unref(VirtualDevice* device)
{
    if (--device->refs == 0)
    {
        Leave(&Registry::devices, device);
        delete device;
    }
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

libusb_device_descriptor ParseDeviceDescriptor(const std::vector<uint8_t>& bytes)
{
    libusb_device_descriptor d {};
    if (bytes.size() < 18)
        return d;
    d.bLength = bytes[0];
    d.bDescriptorType = bytes[1];
    d.bcdUSB = Word(&bytes[2]);
    d.bDeviceClass = bytes[4];
    d.bDeviceSubClass = bytes[5];
    d.bDeviceProtocol = bytes[6];
    d.bMaxPacketSize0 = bytes[7];
    d.idVendor = Word(&bytes[8]);
    d.idProduct = Word(&bytes[10]);
    d.bcdDevice = Word(&bytes[12]);
    d.iManufacturer = bytes[14];
    d.iProduct = bytes[15];
    d.iSerialNumber = bytes[16];
    d.bNumConfigurations = bytes[17];
    return d;
}

/// The configuration descriptor's bytes as libusb's structure: interfaces grouped by number in
/// the order they first appear, class-specific descriptors kept as the extra bytes of the
/// interface or endpoint they follow. Null when the bytes are not a configuration descriptor.
ConfigHolder* ParseConfig(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 9 || bytes[1] != LIBUSB_DT_CONFIG)
        return nullptr;
    auto holder = std::make_unique<ConfigHolder>();
    auto& c = holder->config;
    c.bLength = bytes[0];
    c.bDescriptorType = bytes[1];
    c.wTotalLength = Word(&bytes[2]);
    c.bNumInterfaces = bytes[4];
    c.bConfigurationValue = bytes[5];
    c.iConfiguration = bytes[6];
    c.bmAttributes = bytes[7];
    c.MaxPower = bytes[8];
    std::map<uint8_t, size_t> interfaceIndex;
    ConfigHolder::Setting* setting = nullptr;
    std::vector<uint8_t>* extra = &holder->extra;
    size_t at = bytes[0];
    while (at + 2 <= bytes.size())
    {
        const uint8_t length = bytes[at];
        if (length < 2 || at + length > bytes.size())
            return nullptr;
        const uint8_t type = bytes[at + 1];
        if (type == LIBUSB_DT_INTERFACE && length >= 9)
        {
            const uint8_t number = bytes[at + 2];
            auto found = interfaceIndex.find(number);
            if (found == interfaceIndex.end())
            {
                found = interfaceIndex.emplace(number, holder->interfaces.size()).first;
                holder->interfaces.emplace_back();
            }
            holder->interfaces[found->second].emplace_back();
            setting = &holder->interfaces[found->second].back();
            auto& d = setting->descriptor;
            d.bLength = length;
            d.bDescriptorType = type;
            d.bInterfaceNumber = number;
            d.bAlternateSetting = bytes[at + 3];
            d.bNumEndpoints = bytes[at + 4];
            d.bInterfaceClass = bytes[at + 5];
            d.bInterfaceSubClass = bytes[at + 6];
            d.bInterfaceProtocol = bytes[at + 7];
            d.iInterface = bytes[at + 8];
            extra = &setting->extra;
        }
        else if (type == LIBUSB_DT_ENDPOINT && length >= 7 && setting != nullptr)
        {
            libusb_endpoint_descriptor e {};
            e.bLength = length;
            e.bDescriptorType = type;
            e.bEndpointAddress = bytes[at + 2];
            e.bmAttributes = bytes[at + 3];
            e.wMaxPacketSize = Word(&bytes[at + 4]);
            e.bInterval = bytes[at + 6];
            setting->endpoints.push_back(e);
            setting->endpointExtras.emplace_back();
            extra = &setting->endpointExtras.back();
        }
        else
            extra->insert(extra->end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
    }
    // Every vector is complete: the pointers may be taken now.
    holder->settingArrays.resize(holder->interfaces.size());
    holder->interfaceArray.resize(holder->interfaces.size());
    for (size_t i = 0; i < holder->interfaces.size(); ++i)
    {
        for (auto& s : holder->interfaces[i])
        {
            for (size_t e = 0; e < s.endpoints.size(); ++e)
            {
                s.endpoints[e].extra = s.endpointExtras[e].empty() ? nullptr : s.endpointExtras[e].data();
                s.endpoints[e].extra_length = static_cast<int>(s.endpointExtras[e].size());
            }
            s.descriptor.endpoint = s.endpoints.empty() ? nullptr : s.endpoints.data();
            s.descriptor.extra = s.extra.empty() ? nullptr : s.extra.data();
            s.descriptor.extra_length = static_cast<int>(s.extra.size());
            holder->settingArrays[i].push_back(s.descriptor);
        }
        holder->interfaceArray[i].altsetting = holder->settingArrays[i].data();
        holder->interfaceArray[i].num_altsetting = static_cast<int>(holder->settingArrays[i].size());
    }
    c.interface = holder->interfaceArray.empty() ? nullptr : holder->interfaceArray.data();
    c.extra = holder->extra.empty() ? nullptr : holder->extra.data();
    c.extra_length = static_cast<int>(holder->extra.size());
    ConfigHolder* raw = holder.get();
    std::lock_guard<std::mutex> guard(gConfigLock);
    Configs()[&raw->config] = std::move(holder);
    return raw;
}

enum class Read
{
    Frame,
    TimedOut,
    Closed
};

/// Waits for the next frame of `wanted` on a bus connection.
Read ReadFrame(int fd, VM::FrameReader& reader, uint8_t wanted, std::vector<uint8_t>& payload, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, timeoutMs));
    uint8_t type = 0;
    for (;;)
    {
        while (reader.Next(type, payload))
            if (type == wanted)
                return Read::Frame;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Read::TimedOut;
        pollfd fds {fd, POLLIN, 0};
        const int ready = ::poll(&fds, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Read::TimedOut;
        if (ready < 0 || !VM::ReadInto(fd, reader))
            return Read::Closed;
    }
}

/// Opens a bus connection and reads the device's descriptors; -1 when it cannot.
int OpenBus(const std::string& socketPath, VM::FrameReader& reader, VM::BusDescriptors& descriptors)
{
    const int fd = VM::Connect(socketPath, VM::kRoleBus);
    if (fd < 0)
        return -1;
    std::vector<uint8_t> payload;
    if (!VM::WriteFrame(fd, VM::kDescriptorsFrame, nullptr, 0) ||
        ReadFrame(fd, reader, VM::kDescriptorsFrame, payload, kDescriptorWaitMs) != Read::Frame ||
        !VM::DecodeDescriptors(payload, descriptors))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Matches(const Callback& callback, const libusb_device_descriptor& d, bool arrived)
{
    const int event = arrived ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
    return (callback.events & event) != 0 &&
           (callback.vendorId == LIBUSB_HOTPLUG_MATCH_ANY || callback.vendorId == d.idVendor) &&
           (callback.productId == LIBUSB_HOTPLUG_MATCH_ANY || callback.productId == d.idProduct);
}

/// The watcher's report: a device arrived (its descriptors are read now) or left. `announce`
/// off: a device found when the context starts, listed without a hot-plug event (as libusb lists
/// the devices present at its start).
void OnVirtualDevice(BusContext& bus, const std::string& key, bool arrived, bool announce = true)
{
    VirtualDevice* arriving = nullptr;
    if (arrived)
    {
        std::string socketPath;
        for (const auto& info : VM::ListDevices(bus.folder))
            if (info.id == key)
                socketPath = info.socketPath;
        VM::FrameReader reader;
        VM::BusDescriptors descriptors;
        const int fd = socketPath.empty() ? -1 : OpenBus(socketPath, reader, descriptors);
        if (fd < 0)
        {
            KLOG("usb", kLogWarning, "The virtual device ", key, " announced itself but gave no descriptors");
            return;
        }
        ::close(fd);
        {
            // The watcher's first announcement of a device listed at the start is no news.
            std::lock_guard<std::mutex> guard(bus.lock);
            if (auto it = bus.present.find(key);
                it != bus.present.end() && it->second->descriptors.generation == descriptors.generation)
                return;
        }
        arriving = new VirtualDevice;
        arriving->key = key;
        arriving->socketPath = socketPath;
        arriving->descriptors = descriptors;
        arriving->device = ParseDeviceDescriptor(descriptors.device);
        Enter(&Registry::devices, arriving);
    }
    std::lock_guard<std::mutex> guard(bus.lock);
    if (auto it = bus.present.find(key); it != bus.present.end())
    {
        // Gone (also when it arrives again without having said so).
        it->second->gone = true;
        bus.pending.emplace_back(it->second, false);
        bus.present.erase(it);
    }
    if (arriving != nullptr)
    {
        bus.present[key] = arriving;
        if (announce)
        {
            Ref(arriving);
            bus.pending.emplace_back(arriving, true);
        }
    }
    bus.signal.notify_all();
}

/// Delivers the queued virtual hot-plug events on the caller's thread, as libusb does from its
/// event handling. Answers whether the handling was interrupted.
bool DeliverPending(BusContext& bus)
{
    std::unique_lock<std::mutex> guard(bus.lock);
    while (!bus.pending.empty())
    {
        auto [device, arrived] = bus.pending.front();
        bus.pending.pop_front();
        std::vector<Callback> callbacks = bus.callbacks;
        guard.unlock();
        for (const auto& callback : callbacks)
            if (Matches(callback, device->device, arrived))
                callback.fn(reinterpret_cast<libusb_context*>(&bus), AsDevice(device),
                            arrived ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                            callback.user);
        Unref(device);
        guard.lock();
    }
    const bool interrupted = bus.interrupted;
    bus.interrupted = false;
    return interrupted;
}

int StartContext(libusb_context** context, bool withLibusb)
{
    auto bus = std::make_unique<BusContext>();
    int realResult = LIBUSB_ERROR_NOT_SUPPORTED;
    if (withLibusb)
    {
        realResult = libusb_init(&bus->real);
        if (realResult != LIBUSB_SUCCESS)
            bus->real = nullptr;
    }
    bus->folder = VM::DefaultFolder();
    const bool virtualBus = VM::IsPrivateFolder(bus->folder);
    if (bus->real == nullptr && !virtualBus)
        return realResult == LIBUSB_SUCCESS ? LIBUSB_ERROR_NOT_FOUND : realResult;
    BusContext* raw = bus.get();
    if (virtualBus)
        for (const auto& info : VM::ListDevices(raw->folder))
            OnVirtualDevice(*raw, info.id, true, false);
    raw->watcher = std::make_unique<VM::VirtualUsbWatcher>(
        raw->folder,
        [raw](const std::string& key, uint16_t, uint16_t, bool arrived) { OnVirtualDevice(*raw, key, arrived); },
        "VirtualUsbBus");
    Enter(&Registry::contexts, raw);
    *context = reinterpret_cast<libusb_context*>(bus.release());
    return LIBUSB_SUCCESS;
}

void StopContext(libusb_context* context)
{
    BusContext* bus = Bus(context);
    bus->watcher.reset();
    {
        std::lock_guard<std::mutex> guard(bus->lock);
        for (auto& [device, arrived] : bus->pending)
            Unref(device);
        bus->pending.clear();
        for (auto& [key, device] : bus->present)
            Unref(device);
        bus->present.clear();
    }
    if (bus->real != nullptr)
        libusb_exit(bus->real);
    Leave(&Registry::contexts, bus);
    delete bus;
}

ssize_t ListDevices(libusb_context* context, libusb_device*** list)
{
    BusContext* bus = Bus(context);
    libusb_device** real = nullptr;
    ssize_t realCount = 0;
    if (bus->real != nullptr)
    {
        realCount = libusb_get_device_list(bus->real, &real);
        if (realCount < 0)
            realCount = 0;
    }
    std::vector<libusb_device*> all(real, real + realCount);
    if (real != nullptr)
        libusb_free_device_list(real, 0);  // the references go over to the merged list
    {
        std::lock_guard<std::mutex> guard(bus->lock);
        for (auto& [key, device] : bus->present)
        {
            Ref(device);
            all.push_back(AsDevice(device));
        }
    }
    *list = new libusb_device*[all.size() + 1];
    std::copy(all.begin(), all.end(), *list);
    (*list)[all.size()] = nullptr;
    return static_cast<ssize_t>(all.size());
}

void FreeDeviceList(libusb_device** list, int unrefDevices)
{
    if (list == nullptr)
        return;
    if (unrefDevices != 0)
        for (libusb_device** d = list; *d != nullptr; ++d)
        {
            if (VirtualDevice* v = AsVirtual(*d))
                Unref(v);
            else
                libusb_unref_device(*d);
        }
    delete[] list;
}

int OpenDevice(libusb_device* device, libusb_device_handle** handle)
{
    VirtualDevice* v = AsVirtual(device);
    if (v == nullptr)
        return libusb_open(device, handle);
    if (v->gone)
        return LIBUSB_ERROR_NO_DEVICE;
    auto opened = std::make_unique<VirtualHandle>();
    VM::BusDescriptors descriptors;
    opened->fd = OpenBus(v->socketPath, opened->reader, descriptors);
    if (opened->fd < 0)
        return LIBUSB_ERROR_NO_DEVICE;
    if (descriptors.generation != v->descriptors.generation)
    {
        // The device has left and come back since this appearance was listed.
        ::close(opened->fd);
        return LIBUSB_ERROR_NO_DEVICE;
    }
    Ref(v);
    opened->device = v;
    Enter(&Registry::handles, opened.get());
    *handle = reinterpret_cast<libusb_device_handle*>(opened.release());
    return LIBUSB_SUCCESS;
}

void CloseDevice(libusb_device_handle* handle)
{
    VirtualHandle* h = AsVirtual(handle);
    if (h == nullptr)
    {
        libusb_close(handle);
        return;
    }
    Leave(&Registry::handles, h);
    if (h->fd >= 0)
        ::close(h->fd);
    Unref(h->device);
    delete h;
}

int VirtualControl(VirtualHandle& h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                   unsigned char* data, uint16_t length, unsigned int timeout)
{
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.fd < 0 || h.device->gone)
        return LIBUSB_ERROR_NO_DEVICE;
    VM::ControlRequest out;
    out.sequence = ++h.sequence;
    out.requestType = requestType;
    out.request = request;
    out.value = value;
    out.index = index;
    out.length = length;
    out.timeoutMs = timeout;
    if (!out.IsIn() && length > 0 && data != nullptr)
        out.data.assign(data, data + length);
    else if (!out.IsIn())
        out.length = 0;
    const auto payload = VM::EncodeControlRequest(out);
    if (!VM::WriteFrame(h.fd, VM::kControlRequestFrame, payload.data(), payload.size()))
    {
        ::close(h.fd);
        h.fd = -1;
        return LIBUSB_ERROR_NO_DEVICE;
    }
    const int limit = timeout == 0 ? 60000 : static_cast<int>(timeout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    for (;;)
    {
        std::vector<uint8_t> answer;
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0)
            return LIBUSB_ERROR_TIMEOUT;
        const Read read = ReadFrame(h.fd, h.reader, VM::kControlReplyFrame, answer, left);
        if (read == Read::TimedOut)
            return LIBUSB_ERROR_TIMEOUT;
        if (read == Read::Closed)
        {
            // The device left the bus: it closes its connections.
            ::close(h.fd);
            h.fd = -1;
            return LIBUSB_ERROR_NO_DEVICE;
        }
        VM::ControlReply reply;
        if (!VM::DecodeControlReply(answer, reply) || reply.sequence != out.sequence)
            continue;  // a late answer to an earlier request that timed out
        if (out.IsIn() && reply.result > 0 && data != nullptr)
        {
            const size_t n = std::min<size_t>({reply.data.size(), length, static_cast<size_t>(reply.result)});
            std::memcpy(data, reply.data.data(), n);
            return static_cast<int>(n);
        }
        return reply.result;
    }
}

int ControlTransfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                    uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout)
{
    if (VirtualHandle* h = AsVirtual(handle))
        return VirtualControl(*h, requestType, request, value, index, data, length, timeout);
    return libusb_control_transfer(handle, requestType, request, value, index, data, length, timeout);
}

int GetConfig(libusb_device* device, libusb_config_descriptor** config)
{
    VirtualDevice* v = AsVirtual(device);
    if (v == nullptr)
        return LIBUSB_ERROR_INVALID_PARAM;
    ConfigHolder* holder = ParseConfig(v->descriptors.config);
    if (holder == nullptr)
        return LIBUSB_ERROR_IO;
    *config = &holder->config;
    return LIBUSB_SUCCESS;
}

int RegisterHotplug(libusb_context* context, int events, int flags, int vendorId, int productId, int deviceClass,
                    libusb_hotplug_callback_fn fn, void* user, libusb_hotplug_callback_handle* handle)
{
    BusContext* bus = Bus(context);
    Callback callback;
    callback.events = events;
    callback.vendorId = vendorId;
    callback.productId = productId;
    callback.fn = fn;
    callback.user = user;
    if (bus->real != nullptr && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0)
        callback.hasReal = libusb_hotplug_register_callback(bus->real, events, flags, vendorId, productId, deviceClass,
                                                            fn, user, &callback.real) == LIBUSB_SUCCESS;
    std::vector<VirtualDevice*> enumerate;
    {
        std::lock_guard<std::mutex> guard(bus->lock);
        callback.id = bus->nextCallback++;
        bus->callbacks.push_back(callback);
        if ((flags & LIBUSB_HOTPLUG_ENUMERATE) != 0)
            for (auto& [key, device] : bus->present)
            {
                Ref(device);
                enumerate.push_back(device);
            }
    }
    for (VirtualDevice* device : enumerate)
    {
        if (Matches(callback, device->device, true))
            fn(context, AsDevice(device), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, user);
        Unref(device);
    }
    *handle = callback.id;
    return LIBUSB_SUCCESS;
}

void DeregisterHotplug(libusb_context* context, libusb_hotplug_callback_handle handle)
{
    BusContext* bus = Bus(context);
    Callback removed;
    {
        std::lock_guard<std::mutex> guard(bus->lock);
        auto it = std::find_if(bus->callbacks.begin(), bus->callbacks.end(),
                               [&](const Callback& c) { return c.id == handle; });
        if (it == bus->callbacks.end())
            return;
        removed = *it;
        bus->callbacks.erase(it);
    }
    if (removed.hasReal)
        libusb_hotplug_deregister_callback(bus->real, removed.real);
}

int HandleEvents(libusb_context* context, struct timeval* timeout)
{
    BusContext* bus = Bus(context);
    const auto limit = timeout != nullptr ? std::chrono::microseconds(timeout->tv_sec * 1000000 + timeout->tv_usec)
                                          : std::chrono::microseconds(60000000);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        if (DeliverPending(*bus))
            return 0;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        if (bus->real != nullptr)
        {
            // libusb's own events in slices, so that virtual ones wait at most one slice.
            timeval slice {0, static_cast<long>(std::min<int64_t>(left.count(), kRealEventSliceUs))};
            const int result = libusb_handle_events_timeout(bus->real, &slice);
            if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_INTERRUPTED)
                return result;
        }
        else
        {
            std::unique_lock<std::mutex> guard(bus->lock);
            bus->signal.wait_for(guard, left, [bus] { return !bus->pending.empty() || bus->interrupted; });
        }
    }
}

void Interrupt(libusb_context* context)
{
    BusContext* bus = Bus(context);
    {
        std::lock_guard<std::mutex> guard(bus->lock);
        bus->interrupted = true;
        bus->signal.notify_all();
    }
    if (bus->real != nullptr)
        libusb_interrupt_event_handler(bus->real);
}

template <bool WithLibusb>
LibusbApi MakeTable()
{
    return {
        [](libusb_context** c) { return StartContext(c, WithLibusb); },
        [](libusb_context* c) { StopContext(c); },
        [](libusb_context* c, int level) {
            if (Bus(c)->real != nullptr)
                libusb_set_option(Bus(c)->real, LIBUSB_OPTION_LOG_LEVEL, level);
        },
        [](libusb_context* c, libusb_device*** l) { return ListDevices(c, l); },
        [](libusb_device** l, int u) { FreeDeviceList(l, u); },
        [](libusb_device* d) {
            if (VirtualDevice* v = AsVirtual(d))
            {
                Ref(v);
                return d;
            }
            return libusb_ref_device(d);
        },
        [](libusb_device* d) {
            if (VirtualDevice* v = AsVirtual(d))
                Unref(v);
            else
                libusb_unref_device(d);
        },
        [](libusb_device* d, libusb_device_descriptor* o) {
            if (VirtualDevice* v = AsVirtual(d))
            {
                *o = v->device;
                return int(LIBUSB_SUCCESS);
            }
            return libusb_get_device_descriptor(d, o);
        },
        [](libusb_device* d, libusb_config_descriptor** o) {
            return AsVirtual(d) != nullptr ? GetConfig(d, o) : libusb_get_active_config_descriptor(d, o);
        },
        [](libusb_device* d, uint8_t i, libusb_config_descriptor** o) {
            if (AsVirtual(d) != nullptr)
                return i == 0 ? GetConfig(d, o) : int(LIBUSB_ERROR_NOT_FOUND);
            return libusb_get_config_descriptor(d, i, o);
        },
        [](libusb_config_descriptor* c) {
            {
                std::lock_guard<std::mutex> guard(gConfigLock);
                if (Configs().erase(c) != 0)
                    return;
            }
            libusb_free_config_descriptor(c);
        },
        [](libusb_device* d, libusb_device_handle** h) { return OpenDevice(d, h); },
        [](libusb_device_handle* h) { CloseDevice(h); },
        [](libusb_device_handle* h, uint8_t t, uint8_t r, uint16_t v, uint16_t i, unsigned char* d, uint16_t l,
           unsigned int timeout) { return ControlTransfer(h, t, r, v, i, d, l, timeout); },
        [](libusb_device_handle* h, int i) {
            if (VirtualHandle* v = AsVirtual(h))
                return v->device->gone ? int(LIBUSB_ERROR_NO_DEVICE) : int(LIBUSB_SUCCESS);
            return libusb_claim_interface(h, i);
        },
        [](libusb_device_handle* h, int i) {
            return AsVirtual(h) != nullptr ? int(LIBUSB_SUCCESS) : libusb_release_interface(h, i);
        },
        [](libusb_device_handle* h, int c) {
            return AsVirtual(h) != nullptr ? int(LIBUSB_SUCCESS) : libusb_set_configuration(h, c);
        },
        [](libusb_device_handle* h, int* c) {
            if (AsVirtual(h) != nullptr)
            {
                *c = 1;
                return int(LIBUSB_SUCCESS);
            }
            return libusb_get_configuration(h, c);
        },
        [](libusb_device* d) {
            if (VirtualDevice* v = AsVirtual(d))
                return v->descriptors.port;
            return libusb_get_port_number(d);
        },
        [](libusb_device* d) {
            return AsVirtual(d) != nullptr ? int(LIBUSB_SPEED_HIGH) : libusb_get_device_speed(d);
        },
        [](uint32_t c) { return c == LIBUSB_CAP_HAS_HOTPLUG ? 1 : libusb_has_capability(c); },
        [](libusb_context* c, int e, int f, int v, int p, int k, libusb_hotplug_callback_fn fn, void* u,
           libusb_hotplug_callback_handle* h) { return RegisterHotplug(c, e, f, v, p, k, fn, u, h); },
        [](libusb_context* c, libusb_hotplug_callback_handle h) { DeregisterHotplug(c, h); },
        [](libusb_context* c, struct timeval* t) { return HandleEvents(c, t); },
        [](libusb_context* c) { Interrupt(c); },
        [](int code) { return libusb_error_name(code); },
    };
}
} // namespace

const LibusbApi& DefaultLibusbApi()
{
    static const LibusbApi api = MakeTable<true>();
    return api;
}

const LibusbApi& VirtualLibusbApi()
{
    static const LibusbApi api = MakeTable<false>();
    return api;
}
} // namespace Korvane::USB
