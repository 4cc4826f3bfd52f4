#include "sysex/SysexFrames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

namespace Korvane::Sysex
{
namespace
{
std::atomic<uint8_t> gDevice {0x07};
std::atomic<uint8_t> gVersion {0x01};
std::atomic<uint8_t> gSequence {0};

bool HasHeader(const uint8_t* data, size_t size)
{
    return data != nullptr && size >= kFrameOverhead && data[0] == 0xF0 && data[1] == kManufacturer[0] &&
           data[2] == kManufacturer[1] && data[3] == kManufacturer[2] && data[size - 1] == 0xF7;
}

bool AllSevenBit(const uint8_t* data, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (data[i] & 0x80)
            return false;
    return true;
}
} // namespace

uint8_t GetDeviceByte() { return gDevice.load(); }
uint8_t GetVersionByte() { return gVersion.load(); }
void SetDeviceBytes(uint8_t device, uint8_t version)
{
    gDevice.store(device);
    gVersion.store(version);
}

uint8_t TakeSequenceNumber()
{
    uint8_t value = gSequence.load();
    while (!gSequence.compare_exchange_weak(value, static_cast<uint8_t>((value + 1) & 0x7F)))
    {
    }
    return value;
}
void SetSequenceCounter(uint8_t next) { gSequence.store(next & 0x7F); }
uint8_t PeekSequenceNumber() { return gSequence.load(); }

std::vector<uint8_t> BuildFrame(uint8_t device, uint8_t version, uint8_t sequence, uint8_t command,
                                const uint8_t* payload, size_t length)
{
    const uint8_t header[] = {0xF0, kManufacturer[0], kManufacturer[1], kManufacturer[2], device, version,
                              static_cast<uint8_t>(sequence & 0x7F), static_cast<uint8_t>(length & 0x7F), command};
    // Sized once and filled in place (GCC's optimised builds misjudge the bounds of inserts here).
    std::vector<uint8_t> frame(sizeof(header) + length + 1);
    std::copy(std::begin(header), std::end(header), frame.begin());
    if (length > 0)
        std::copy(payload, payload + length, frame.begin() + static_cast<std::ptrdiff_t>(sizeof(header)));
    frame.back() = 0xF7;
    return frame;
}

std::vector<uint8_t> BuildFrame(uint8_t sequence, uint8_t command, const uint8_t* payload, size_t length)
{
    return BuildFrame(GetDeviceByte(), GetVersionByte(), sequence, command, payload, length);
}

std::vector<uint8_t> BuildPlainAck(uint8_t device, uint8_t version, uint8_t sequence, uint8_t status)
{
    return BuildFrame(device, version, sequence, kCommandAck, &status, 1);
}

std::vector<uint8_t> BuildPackedAck(uint8_t device, uint8_t version, uint8_t sequence, uint8_t status)
{
    uint8_t packed[8] {};
    uint8_t checksum = 0;
    Pack7BitLsbLast(&status, 1, packed, 8, checksum);
    const uint8_t header[] = {0xF0, kManufacturer[0], kManufacturer[1], kManufacturer[2], device, version,
                              static_cast<uint8_t>(sequence & 0x7F), 1, kCommandAck, checksum};
    std::vector<uint8_t> frame(sizeof(header) + sizeof(packed) + 1);
    std::copy(std::begin(header), std::end(header), frame.begin());
    std::copy(std::begin(packed), std::end(packed), frame.begin() + static_cast<std::ptrdiff_t>(sizeof(header)));
    frame.back() = 0xF7;
    return frame;
}

bool ParseFrame(const uint8_t* data, size_t size, Frame& frame)
{
    if (!HasHeader(data, size) || !AllSevenBit(data, 1, size - 1))
        return false;
    if (static_cast<size_t>(data[7]) + kFrameOverhead != size)
        return false;
    frame.device = data[4];
    frame.version = data[5];
    frame.sequence = data[6];
    frame.command = data[8];
    frame.length = data[7];
    frame.payload = data + 9;
    return true;
}

bool PeekFrame(const uint8_t* data, size_t size, uint8_t& command, uint8_t& sequence)
{
    if (data == nullptr || size < 9 || data[0] != 0xF0 || data[1] != kManufacturer[0] ||
        data[2] != kManufacturer[1] || data[3] != kManufacturer[2])
        return false;
    command = data[8];
    sequence = data[6] & 0x7F;
    return true;
}

bool ParsePackedAck(const uint8_t* data, size_t size, uint8_t& sequence, uint8_t& status, std::string& reason)
{
    if (!HasHeader(data, size) || data[8] != kCommandAck)
    {
        reason = "not an acknowledgement frame";
        return false;
    }
    if (!AllSevenBit(data, 1, size - 1))
    {
        reason = "acknowledgement holds 8-bit bytes";
        return false;
    }
    const int count = data[7];
    if (count < 1)
    {
        reason = "acknowledgement without status";
        return false;
    }
    const size_t packedLength = 8 * static_cast<size_t>((count + 6) / 7);
    if (size != 11 + packedLength)
    {
        reason = "acknowledgement of " + std::to_string(size) + " bytes is not in the packed form";
        return false;
    }
    std::vector<uint8_t> unpacked(static_cast<size_t>(count));
    const int result =
        Unpack7BitLsbLast(data + 10, count, static_cast<int>(packedLength), unpacked.data(), data[9]);
    if (result != 0)
    {
        reason = result == -3 ? "acknowledgement checksum mismatch" : "acknowledgement length mismatch";
        return false;
    }
    sequence = data[6];
    status = unpacked[0];
    return true;
}

int Unpack7BitLsbLast(const uint8_t* source, int count, int sourceLength, uint8_t* destination, uint8_t checksum)
{
    if (count < 0 || sourceLength != 8 * ((count + 6) / 7))
        return -1;
    unsigned sum = 0;
    int produced = 0;
    for (int group = 0; produced < count; ++group)
    {
        const uint8_t* e = source + 8 * group;
        for (int k = 0; k < 7 && produced < count; ++k)
        {
            const uint8_t byte = static_cast<uint8_t>((e[k] << 1) | ((e[7] >> k) & 1));
            destination[produced++] = byte;
            sum += byte;
        }
    }
    return ((sum & 0xFF) & 0x7F) == (checksum & 0x7F) ? 0 : -3;
}

int Pack7BitLsbLast(const uint8_t* source, int count, uint8_t* destination, int capacity, uint8_t& checksum)
{
    const int packed = 8 * ((count + 6) / 7);
    if (count < 0 || packed > capacity)
        return -1;
    std::memset(destination, 0, static_cast<size_t>(packed));
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
    {
        uint8_t* e = destination + 8 * (i / 7);
        const int k = i % 7;
        e[k] = static_cast<uint8_t>(source[i] >> 1);
        e[7] = static_cast<uint8_t>(e[7] | ((source[i] & 1) << k));
        sum += source[i];
    }
    checksum = static_cast<uint8_t>((sum & 0xFF) & 0x7F);
    return packed;
}

size_t Pack7BitMsbFirst(const uint8_t* source, size_t count, uint8_t* destination, size_t capacity)
{
    const size_t packed = PackedSize(count);
    if (packed > capacity)
        return 0;
    size_t out = 0;
    for (size_t start = 0; start < count; start += 7)
    {
        const size_t group = std::min<size_t>(7, count - start);
        uint8_t header = 0;
        for (size_t k = 0; k < group; ++k)
            header = static_cast<uint8_t>(header | (((source[start + k] >> 7) & 1) << k));
        destination[out++] = header;
        for (size_t k = 0; k < group; ++k)
            destination[out++] = source[start + k] & 0x7F;
    }
    return packed;
}

bool Unpack7BitMsbFirst(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t count)
{
    if (sourceLength < PackedSize(count))
        return false;
    size_t in = 0;
    for (size_t start = 0; start < count; start += 7)
    {
        const size_t group = std::min<size_t>(7, count - start);
        const uint8_t header = source[in++];
        for (size_t k = 0; k < group; ++k)
            destination[start + k] = static_cast<uint8_t>((source[in++] & 0x7F) | (((header >> k) & 1) << 7));
    }
    return true;
}

std::string ToHex(const uint8_t* data, size_t size, size_t limit)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < size && i < limit; ++i)
    {
        if (i > 0)
            text += ' ';
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    if (size > limit)
        text += " ...";
    return text;
}
} // namespace Korvane::Sysex
