#include "device/FirmwareImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Korvane::USB
{
namespace
{
constexpr char kMagic[4] = {'Q', 'X', 'F', 'W'};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
} // namespace

uint32_t FirmwareCrc32(const uint8_t* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

bool ReadFirmwareImageHeader(const uint8_t* data, size_t size, FirmwareImageHeader& header, std::string& reason)
{
    if (data == nullptr || size < FirmwareImageHeader::kSize || std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
    {
        reason = "no firmware image header";
        return false;
    }
    if (Get16(data + 4) != FirmwareImageHeader::kFormat || Get16(data + 6) != FirmwareImageHeader::kSize)
    {
        reason = "unknown firmware image format";
        return false;
    }
    header.productId = Get16(data + 8);
    header.imageNumber = Get16(data + 10);
    header.major = data[12];
    header.minor = data[13];
    header.patch = Get16(data + 14);
    header.payloadLength = Get32(data + 16);
    header.payloadCrc = Get32(data + 20);
    return true;
}

FirmwareImageVerdict CheckFirmwareImage(const uint8_t* data, size_t size, uint16_t productId, uint16_t imageNumber,
                                        FirmwareImageHeader& header, std::string& reason)
{
    if (size > kMaxFirmwareImageBytes)
    {
        reason = "the image is larger than " + std::to_string(kMaxFirmwareImageBytes) + " bytes";
        return FirmwareImageVerdict::Malformed;
    }
    if (!ReadFirmwareImageHeader(data, size, header, reason))
        return FirmwareImageVerdict::Malformed;
    if (header.payloadLength == 0 || header.payloadLength != size - FirmwareImageHeader::kSize)
    {
        reason = "the image holds " + std::to_string(size - FirmwareImageHeader::kSize) + " bytes, its header says " +
                 std::to_string(header.payloadLength);
        return FirmwareImageVerdict::Malformed;
    }
    if (header.productId != productId)
    {
        reason = "the image is made for product id " + std::to_string(header.productId);
        return FirmwareImageVerdict::WrongTarget;
    }
    if (header.imageNumber != imageNumber)
    {
        reason = "the image is image " + std::to_string(header.imageNumber) + ", not " + std::to_string(imageNumber);
        return FirmwareImageVerdict::WrongTarget;
    }
    if (FirmwareCrc32(data + FirmwareImageHeader::kSize, header.payloadLength) != header.payloadCrc)
    {
        reason = "the image fails its checksum";
        return FirmwareImageVerdict::BadChecksum;
    }
    return FirmwareImageVerdict::Good;
}

std::vector<uint8_t> MakeFirmwareImage(uint16_t productId, uint16_t imageNumber, uint8_t major, uint8_t minor,
                                       uint16_t patch, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> image(FirmwareImageHeader::kSize, 0);
    std::memcpy(image.data(), kMagic, sizeof(kMagic));
    Put16(&image[4], FirmwareImageHeader::kFormat);
    Put16(&image[6], FirmwareImageHeader::kSize);
    Put16(&image[8], productId);
    Put16(&image[10], imageNumber);
    image[12] = major;
    image[13] = minor;
    Put16(&image[14], patch);
    Put32(&image[16], static_cast<uint32_t>(payload.size()));
    Put32(&image[20], FirmwareCrc32(payload.data(), payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    return image;
}
} // namespace Korvane::USB
