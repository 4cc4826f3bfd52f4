#include "device/DeviceIdentifier.h"

#include <sstream>
#include <tuple>

namespace Korvane::USB
{
std::string DeviceIdentifier::ToString() const
{
    std::ostringstream text;
    text << "{ vid: 0x" << std::hex << vid << ", pid: 0x" << pid << " }";
    return text.str();
}

std::string UniqueDeviceIdentifier::ToString() const
{
    std::ostringstream text;
    text << "{ vid: 0x" << std::hex << vid << ", pid: 0x" << pid << ", serial: " << serial << ", uid: " << uid
         << " }";
    return text.str();
}

bool UniqueDeviceIdentifier::operator==(const UniqueDeviceIdentifier& other) const
{
    return vid == other.vid && pid == other.pid && serial == other.serial && uid == other.uid;
}

bool UniqueDeviceIdentifier::operator<(const UniqueDeviceIdentifier& other) const
{
    return std::tie(vid, pid, serial) < std::tie(other.vid, other.pid, other.serial);
}

bool UniqueDeviceIdentifier::SameDevice(const UniqueDeviceIdentifier& other) const
{
    return vid == other.vid && pid == other.pid && serial == other.serial;
}

std::ostream& operator<<(std::ostream& stream, const UniqueDeviceIdentifier& identifier)
{
    stream << "{ vid: 0x" << std::hex << identifier.vid << ", pid: 0x" << identifier.pid
           << ", serial: " << identifier.serial << ", uid: " << identifier.uid << " }";
    return stream;
}

bool FullIdentifierLess::operator()(const UniqueDeviceIdentifier& a, const UniqueDeviceIdentifier& b) const
{
    return std::tie(a.vid, a.pid, a.serial, a.uid) < std::tie(b.vid, b.pid, b.serial, b.uid);
}
} // namespace Korvane::USB
