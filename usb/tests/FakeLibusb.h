#pragma once
// A stand-in for libusb behind the function table: devices with ids, UTF-16 strings, a DFU
// interface with its functional descriptor, DFU mode entry by re-enumeration, DNLOAD, UPLOAD and
// GETSTATUS with busy and error states, and hot-plug events delivered by the event handler.

#include <device/LibusbApi.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FakeUsb
{
struct Request
{
    uint8_t requestType;
    uint8_t request;
    uint16_t value;
    uint16_t index;
    uint16_t length;
    unsigned timeout;
};

struct FakeDevice
{
    uint16_t vid = 0x1C75;
    uint16_t pid = 0x0406;
    uint8_t port = 1;
    std::u16string manufacturer = u"Korvane";
    std::u16string product = u"Quartonyx";
    std::u16string serial = u"SN1";
    std::vector<uint8_t> rawProductString;  ///< when set, answered as the product string as is
    bool dfuMode = false;                   ///< only the DFU interface (already in DFU mode)
    uint16_t transferSize = 64;
    bool comesBack = true;                  ///< re-enumerates after the enter-DFU request
    int busyPolls = 0;                      ///< GETSTATUS answers dfuDNBUSY this often after a block
    uint32_t pollTimeoutMs = 0;
    int failAtBlock = -1;                   ///< DNLOAD of this block puts the device in dfuERROR
    uint8_t errorStatus = 0x06;
    std::vector<uint8_t> uploadImage;
    int uploadErrorAtBlock = -1;

    // State.
    std::vector<uint8_t> downloaded;
    std::vector<Request> requests;
    int busyLeft = 0;
    bool error = false;
    bool manifested = false;
    bool present = true;
};

class FakeBus
{
public:
    static FakeBus& Get();
    void Reset();
    const Korvane::USB::LibusbApi& Api();

    /// Attaches a device; with `announce` a hot-plug arrival is raised.
    FakeDevice* Add(const FakeDevice& device, bool announce = true);
    void Remove(FakeDevice* device);
    std::vector<Request> Requests(FakeDevice* device);

    bool initFails = false;

    // Called by the table.
    std::mutex lock;
    std::condition_variable events;
    std::vector<std::unique_ptr<FakeDevice>> devices;  // never freed before Reset
    std::deque<std::pair<FakeDevice*, bool>> pending;
    libusb_hotplug_callback_fn callback = nullptr;
    void* callbackData = nullptr;
    bool interrupted = false;
    std::map<libusb_config_descriptor*, std::shared_ptr<void>> configs;
};

inline libusb_device* AsDevice(FakeDevice* d) { return reinterpret_cast<libusb_device*>(d); }
} // namespace FakeUsb
