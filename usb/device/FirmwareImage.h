#pragma once
// The synthesizer's firmware image: a 32-byte header, then the payload the device programs.
//
//   offset  size  field
//        0     4  magic "QXFW"
//        4     2  format (1)
//        6     2  header size (32)
//        8     2  target USB product id
//       10     2  DFU image number
//       12     1  firmware version major, 13 minor, 14-15 patch (LE16)
//       16     4  payload length
//       20     4  payload CRC-32 (zlib's)
//       24     8  zero
//
// All numbers little-endian. The device refuses an image of another product (errTARGET), a
// malformed one or one of another image number (errFILE) and one whose payload fails its CRC
// (errVERIFY); the editor checks the same before it enters DFU mode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::USB
{
struct FirmwareImageHeader
{
    static constexpr size_t kSize = 32;
    static constexpr uint16_t kFormat = 1;

    uint16_t productId = 0;
    uint16_t imageNumber = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t patch = 0;
    uint32_t payloadLength = 0;
    uint32_t payloadCrc = 0;
};

/// Highest DFU image number of the synthesizer.
constexpr int kMaxFirmwareImageNumber = 7;
/// Largest image (header and payload) the synthesizer takes.
constexpr size_t kMaxFirmwareImageBytes = 16u << 20;

enum class FirmwareImageVerdict
{
    Good,
    WrongTarget,  ///< made for another product, or for another image number
    Malformed,    ///< no header, a wrong length, empty or too large
    BadChecksum   ///< the payload fails its CRC
};

/// The CRC-32 of the bytes (the polynomial of zlib and ZIP).
uint32_t FirmwareCrc32(const uint8_t* data, size_t size);

/// Reads the header; false (with a reason) when the bytes do not begin with one.
bool ReadFirmwareImageHeader(const uint8_t* data, size_t size, FirmwareImageHeader& header, std::string& reason);

/// Checks a whole image against the device and image number it is meant for; `reason` says what
/// is wrong.
FirmwareImageVerdict CheckFirmwareImage(const uint8_t* data, size_t size, uint16_t productId, uint16_t imageNumber,
                                        FirmwareImageHeader& header, std::string& reason);

/// An image of the payload with its header (the CRC and length computed here).
std::vector<uint8_t> MakeFirmwareImage(uint16_t productId, uint16_t imageNumber, uint8_t major, uint8_t minor,
                                       uint16_t patch, const std::vector<uint8_t>& payload);
} // namespace Korvane::USB
