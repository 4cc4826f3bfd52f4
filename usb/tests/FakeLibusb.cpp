#include "FakeLibusb.h"

#include <chrono>
#include <cstring>

namespace FakeUsb
{
namespace
{
FakeDevice* D(libusb_device* d) { return reinterpret_cast<FakeDevice*>(d); }
FakeDevice* H(libusb_device_handle* h) { return reinterpret_cast<FakeDevice*>(h); }

struct ConfigHolder
{
    libusb_config_descriptor config {};
    std::vector<libusb_interface> interfaces;
    std::vector<libusb_interface_descriptor> settings;
    std::vector<std::vector<uint8_t>> extras;
};

std::shared_ptr<ConfigHolder> BuildConfig(const FakeDevice& device)
{
    auto holder = std::make_shared<ConfigHolder>();
    const int count = device.dfuMode ? 1 : 2;
    holder->settings.resize(static_cast<size_t>(count));
    holder->interfaces.resize(static_cast<size_t>(count));
    holder->extras.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto& s = holder->settings[static_cast<size_t>(i)];
        s.bLength = 9;
        s.bDescriptorType = LIBUSB_DT_INTERFACE;
        s.bInterfaceNumber = static_cast<uint8_t>(i);
        const bool dfu = device.dfuMode || i == 1;
        s.bInterfaceClass = dfu ? 0xFE : 0xFF;
        s.bInterfaceSubClass = dfu ? 0x01 : 0x00;
        if (dfu)
        {
            holder->extras[static_cast<size_t>(i)] = {9, 0x21, 0x0B, 0xFF, 0x00, uint8_t(device.transferSize & 0xFF),
                                                      uint8_t(device.transferSize >> 8), 0x10, 0x01};
            s.extra = holder->extras[static_cast<size_t>(i)].data();
            s.extra_length = 9;
        }
        holder->interfaces[static_cast<size_t>(i)].altsetting = &s;
        holder->interfaces[static_cast<size_t>(i)].num_altsetting = 1;
    }
    holder->config.bLength = 9;
    holder->config.bDescriptorType = LIBUSB_DT_CONFIG;
    holder->config.bNumInterfaces = static_cast<uint8_t>(count);
    holder->config.bConfigurationValue = 1;
    holder->config.interface = holder->interfaces.data();
    return holder;
}

int StringDescriptor(FakeDevice& device, uint8_t index, unsigned char* data, uint16_t length)
{
    std::vector<uint8_t> answer;
    if (index == 2 && !device.rawProductString.empty())
        answer = device.rawProductString;
    else
    {
        const std::u16string* text = index == 1 ? &device.manufacturer : index == 2 ? &device.product
                                   : index == 3 ? &device.serial : nullptr;
        answer = {2, 3};
        if (index == 0)
            answer.insert(answer.end(), {0x09, 0x04});
        else if (text != nullptr)
            for (char16_t c : *text)
            {
                answer.push_back(static_cast<uint8_t>(c & 0xFF));
                answer.push_back(static_cast<uint8_t>(c >> 8));
            }
        else
            return LIBUSB_ERROR_PIPE;
        answer[0] = static_cast<uint8_t>(answer.size());
    }
    const size_t n = std::min<size_t>(answer.size(), length);
    std::memcpy(data, answer.data(), n);
    return static_cast<int>(n);
}

int Control(FakeBus& bus, FakeDevice& device, uint8_t type, uint8_t request, uint16_t value, uint16_t index,
            unsigned char* data, uint16_t length, unsigned timeout)
{
    device.requests.push_back({type, request, value, index, length, timeout});
    if (!device.present)
        return LIBUSB_ERROR_NO_DEVICE;
    if (type == 0x80 && request == LIBUSB_REQUEST_GET_DESCRIPTOR && (value >> 8) == 3)
        return StringDescriptor(device, static_cast<uint8_t>(value & 0xFF), data, length);
    if (type == 0x81 && request == LIBUSB_REQUEST_GET_INTERFACE)
    {
        data[0] = 0;
        return 1;
    }
    if (type == 0x21 && request == 0xF2)  // enter DFU mode: the device leaves and comes back
    {
        bus.pending.emplace_back(&device, false);
        device.present = false;
        if (device.comesBack)
        {
            auto back = std::make_unique<FakeDevice>(device);
            back->dfuMode = true;
            back->present = true;
            back->requests.clear();
            bus.pending.emplace_back(back.get(), true);
            bus.devices.push_back(std::move(back));
        }
        bus.events.notify_all();
        return 0;
    }
    if (type == 0x21 && (request == 0xF3 || request == 0xF4))
        return 0;
    if (type == 0x21 && request == 1)  // DNLOAD
    {
        if (length == 0)
        {
            device.manifested = true;
            return 0;
        }
        if (static_cast<int>(value) == device.failAtBlock)
        {
            device.error = true;
            return length;
        }
        const size_t offset = static_cast<size_t>(value) * device.transferSize;
        if (device.downloaded.size() < offset + length)
            device.downloaded.resize(offset + length);
        std::memcpy(device.downloaded.data() + offset, data, length);
        device.busyLeft = device.busyPolls;
        return length;
    }
    if (type == 0xA1 && request == 3)  // GETSTATUS
    {
        uint8_t state = 5;
        uint8_t status = 0;
        if (device.error)
        {
            state = 10;
            status = device.errorStatus;
        }
        else if (device.busyLeft > 0)
        {
            --device.busyLeft;
            state = 4;
        }
        else if (device.manifested)
            state = 6;
        const uint8_t answer[6] = {status, uint8_t(device.pollTimeoutMs & 0xFF), uint8_t((device.pollTimeoutMs >> 8) & 0xFF),
                                   uint8_t((device.pollTimeoutMs >> 16) & 0xFF), state, 0};
        const size_t n = std::min<size_t>(6, length);
        std::memcpy(data, answer, n);
        return static_cast<int>(n);
    }
    if (type == 0xA1 && request == 2)  // UPLOAD
    {
        if (static_cast<int>(value) == device.uploadErrorAtBlock)
            return LIBUSB_ERROR_PIPE;
        const size_t offset = static_cast<size_t>(value) * length;
        if (offset >= device.uploadImage.size())
            return 0;
        const size_t n = std::min<size_t>(length, device.uploadImage.size() - offset);
        std::memcpy(data, device.uploadImage.data() + offset, n);
        return static_cast<int>(n);
    }
    return LIBUSB_ERROR_PIPE;
}
} // namespace

FakeBus& FakeBus::Get()
{
    static FakeBus bus;
    return bus;
}

void FakeBus::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    devices.clear();
    pending.clear();
    callback = nullptr;
    callbackData = nullptr;
    interrupted = false;
    initFails = false;
    configs.clear();
}

FakeDevice* FakeBus::Add(const FakeDevice& device, bool announce)
{
    std::lock_guard<std::mutex> guard(lock);
    devices.push_back(std::make_unique<FakeDevice>(device));
    FakeDevice* added = devices.back().get();
    if (announce)
    {
        pending.emplace_back(added, true);
        events.notify_all();
    }
    return added;
}

void FakeBus::Remove(FakeDevice* device)
{
    std::lock_guard<std::mutex> guard(lock);
    device->present = false;
    pending.emplace_back(device, false);
    events.notify_all();
}

std::vector<Request> FakeBus::Requests(FakeDevice* device)
{
    std::lock_guard<std::mutex> guard(lock);
    return device->requests;
}

const Korvane::USB::LibusbApi& FakeBus::Api()
{
    static const Korvane::USB::LibusbApi api = {
        [](libusb_context** c) {
            if (Get().initFails)
                return int(LIBUSB_ERROR_OTHER);
            *c = reinterpret_cast<libusb_context*>(&Get());
            return 0;
        },
        [](libusb_context*) {},
        [](libusb_context*, int) {},
        [](libusb_context*, libusb_device*** list) -> ssize_t {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            std::vector<FakeDevice*> present;
            for (auto& d : bus.devices)
                if (d->present)
                    present.push_back(d.get());
            *list = new libusb_device*[present.size() + 1];
            for (size_t i = 0; i < present.size(); ++i)
                (*list)[i] = AsDevice(present[i]);
            (*list)[present.size()] = nullptr;
            return static_cast<ssize_t>(present.size());
        },
        [](libusb_device** list, int) { delete[] list; },
        [](libusb_device* d) { return d; },
        [](libusb_device*) {},
        [](libusb_device* d, libusb_device_descriptor* out) {
            std::memset(out, 0, sizeof(*out));
            out->bLength = 18;
            out->idVendor = D(d)->vid;
            out->idProduct = D(d)->pid;
            out->bcdDevice = 0x1203;
            out->iManufacturer = 1;
            out->iProduct = 2;
            out->iSerialNumber = 3;
            out->bNumConfigurations = 1;
            return 0;
        },
        [](libusb_device* d, libusb_config_descriptor** out) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            auto holder = BuildConfig(*D(d));
            *out = &holder->config;
            bus.configs[*out] = holder;
            return 0;
        },
        [](libusb_device* d, uint8_t index, libusb_config_descriptor** out) {
            if (index != 0)
                return int(LIBUSB_ERROR_NOT_FOUND);
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            auto holder = BuildConfig(*D(d));
            *out = &holder->config;
            bus.configs[*out] = holder;
            return 0;
        },
        [](libusb_config_descriptor* c) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            bus.configs.erase(c);
        },
        [](libusb_device* d, libusb_device_handle** h) {
            if (!D(d)->present)
                return int(LIBUSB_ERROR_NO_DEVICE);
            *h = reinterpret_cast<libusb_device_handle*>(d);
            return 0;
        },
        [](libusb_device_handle*) {},
        [](libusb_device_handle* h, uint8_t t, uint8_t r, uint16_t v, uint16_t i, unsigned char* data, uint16_t l,
           unsigned timeout) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            return Control(bus, *H(h), t, r, v, i, data, l, timeout);
        },
        [](libusb_device_handle* h, int) { return H(h)->present ? 0 : int(LIBUSB_ERROR_NO_DEVICE); },
        [](libusb_device_handle*, int) { return 0; },
        [](libusb_device_handle*, int) { return 0; },
        [](libusb_device_handle*, int* c) {
            *c = 1;
            return 0;
        },
        [](libusb_device* d) { return D(d)->port; },
        [](libusb_device*) { return int(LIBUSB_SPEED_HIGH); },
        [](uint32_t) { return 1; },
        [](libusb_context*, int, int, int, int, int, libusb_hotplug_callback_fn fn, void* user,
           libusb_hotplug_callback_handle* handle) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            bus.callback = fn;
            bus.callbackData = user;
            *handle = 1;
            return 0;
        },
        [](libusb_context*, libusb_hotplug_callback_handle) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            bus.callback = nullptr;
        },
        [](libusb_context* c, struct timeval* timeout) {
            auto& bus = Get();
            std::unique_lock<std::mutex> guard(bus.lock);
            const auto limit = std::chrono::microseconds(timeout->tv_sec * 1000000 + timeout->tv_usec);
            bus.events.wait_for(guard, limit, [&] { return !bus.pending.empty() || bus.interrupted; });
            bus.interrupted = false;
            while (!bus.pending.empty())
            {
                auto [device, arrived] = bus.pending.front();
                bus.pending.pop_front();
                auto fn = bus.callback;
                auto data = bus.callbackData;
                guard.unlock();
                if (fn != nullptr)
                    fn(c, AsDevice(device),
                       arrived ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, data);
                guard.lock();
            }
            return 0;
        },
        [](libusb_context*) {
            auto& bus = Get();
            std::lock_guard<std::mutex> guard(bus.lock);
            bus.interrupted = true;
            bus.events.notify_all();
        },
        [](int) { return "LIBUSB_ERROR_OTHER"; },
    };
    return api;
}
} // namespace FakeUsb
