#pragma once
// Identity of a USB device: vendor and product id, and for a unique identity its serial number
// and the key of its place on the bus.

#include <cstdint>
#include <ostream>
#include <string>

namespace Korvane::USB
{
class DeviceIdentifier
{
public:
    DeviceIdentifier() = default;
    DeviceIdentifier(int32_t vendor, int32_t product) : vid(vendor), pid(product) {}
    virtual ~DeviceIdentifier() = default;
    DeviceIdentifier(const DeviceIdentifier&) = default;
    DeviceIdentifier& operator=(const DeviceIdentifier&) = default;

    /// "{ vid: 0x1c75, pid: 0x406 }".
    virtual std::string ToString() const;

    int32_t vid = -1;
    int32_t pid = -1;
};

class UniqueDeviceIdentifier : public DeviceIdentifier
{
public:
    UniqueDeviceIdentifier() = default;
    UniqueDeviceIdentifier(int32_t vendor, int32_t product, std::string serialNumber, std::string busKey)
        : DeviceIdentifier(vendor, product), serial(std::move(serialNumber)), uid(std::move(busKey))
    {
    }

    /// "{ vid: 0x1c75, pid: 0x406, serial: ABC, uid: p2_1c75/0406 }".
    std::string ToString() const override;

    /// All four fields equal.
    bool operator==(const UniqueDeviceIdentifier& other) const;
    bool operator!=(const UniqueDeviceIdentifier& other) const { return !(*this == other); }
    /// vid, then pid, then serial; uid takes no part.
    bool operator<(const UniqueDeviceIdentifier& other) const;
    /// Same vid, pid and serial (the identity that survives re-enumeration).
    bool SameDevice(const UniqueDeviceIdentifier& other) const;
    bool IsEmpty() const { return vid == -1 && pid == -1 && serial.empty() && uid.empty(); }

    std::string serial;
    std::string uid;
};

/// Writes ToString; the stream's integer base is left hexadecimal.
std::ostream& operator<<(std::ostream& stream, const UniqueDeviceIdentifier& identifier);

/// Order that tells every field apart (uid included): two identical devices on two ports are
/// two keys.
struct FullIdentifierLess
{
    bool operator()(const UniqueDeviceIdentifier& a, const UniqueDeviceIdentifier& b) const;
};
} // namespace Korvane::USB
