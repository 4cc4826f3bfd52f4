#pragma once
// A firmware version of the synthesizer: major, minor, patch.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Korvane::QuartonyxEditor
{
/// Three unsigned 16-bit numbers compared in order; 0.0.0 stands for no known version.
struct FirmwareVersion
{
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t patch = 0;

    bool IsZero() const { return major == 0 && minor == 0 && patch == 0; }
    /// "3.1.1".
    std::string ToString() const;

    /// The device release number of the USB device descriptor: major in bits 15-12, minor in
    /// bits 11-8, patch in bits 7-0 (0x3101 is 3.1.1).
    static FirmwareVersion FromDeviceRelease(uint16_t release);

    /// The server's text of a version: three numbers joined by "." (a fourth is ignored). Any
    /// other text answers nothing and puts the log line into `error` ("Invalid firmware version
    /// format: " for the wrong number of parts, "Cannot parse version " for a part that is no
    /// number of 16 bits).
    static std::optional<FirmwareVersion> Parse(const std::string& text, std::string& error);

    bool operator==(const FirmwareVersion& o) const { return std::tie(major, minor, patch) == std::tie(o.major, o.minor, o.patch); }
    bool operator!=(const FirmwareVersion& o) const { return !(*this == o); }
    bool operator<(const FirmwareVersion& o) const { return std::tie(major, minor, patch) < std::tie(o.major, o.minor, o.patch); }
    bool operator>(const FirmwareVersion& o) const { return o < *this; }
};

/// The firmware this editor is made for.
constexpr FirmwareVersion ExpectedFirmwareVersion {3, 1, 1};
} // namespace Korvane::QuartonyxEditor
