#pragma once
// Frames of the synthesizer's SysEx protocol, the process-wide sequence counter, the device
// constants and the two 7-bit packings.
//
// Frame: F0 00 20 6B dd vv seq n cmd payload[n] F7 (n + 10 bytes).
// Acknowledgements from the synthesizer carry their status packed:
//   F0 00 20 6B dd vv seq n 18 checksum packed[8 * ceil(n / 7)] F7.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::Sysex
{
constexpr uint8_t kManufacturer[3] = {0x00, 0x20, 0x6B};
constexpr uint8_t kCommandStart = 0x15;
constexpr uint8_t kCommandChunk = 0x16;
constexpr uint8_t kCommandEnd = 0x17;
constexpr uint8_t kCommandAck = 0x18;
constexpr uint8_t kCommandRead = 0x19;
constexpr uint8_t kCommandWrite = 0x52;
constexpr uint8_t kCommandSetGlobal = 0x42;
constexpr uint8_t kCommandRequestGlobal = 0x43;

constexpr uint8_t kStatusAccepted = 0x00;
constexpr uint8_t kStatusBadMessage = 0xFD;
constexpr uint8_t kStatusResend = 0xFE;
constexpr uint8_t kStatusResendToo = 0xFF;

constexpr size_t kChunkSize = 32;
constexpr size_t kFrameOverhead = 10;

/// Frame bytes 4 and 5 as selected by the protocol (MidiProtocol::SelectDevice).
uint8_t GetDeviceByte();
uint8_t GetVersionByte();
void SetDeviceBytes(uint8_t device, uint8_t version);

/// The process-wide sequence counter (0..127).
uint8_t TakeSequenceNumber();          ///< current value, then counter = value + 1 (mod 128)
void SetSequenceCounter(uint8_t next);  ///< the next frame takes `next`
uint8_t PeekSequenceNumber();

/// A frame with explicit device bytes (the simulator's side) or the selected ones.
std::vector<uint8_t> BuildFrame(uint8_t device, uint8_t version, uint8_t sequence, uint8_t command,
                                const uint8_t* payload, size_t length);
std::vector<uint8_t> BuildFrame(uint8_t sequence, uint8_t command, const uint8_t* payload, size_t length);

/// The acknowledgement this side sends: status as one plain payload byte.
std::vector<uint8_t> BuildPlainAck(uint8_t device, uint8_t version, uint8_t sequence, uint8_t status);
/// The acknowledgement the synthesizer sends: status packed with checksum.
std::vector<uint8_t> BuildPackedAck(uint8_t device, uint8_t version, uint8_t sequence, uint8_t status);

/// A frame whose structure was checked: starts F0 00 20 6B, ends F7, every byte between is 7-bit,
/// and the length byte agrees with the message length.
struct Frame
{
    uint8_t device = 0;
    uint8_t version = 0;
    uint8_t sequence = 0;
    uint8_t command = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
};

/// True and the frame's fields for a well-formed standard frame.
bool ParseFrame(const uint8_t* data, size_t size, Frame& frame);

/// True for a SysEx message of the maker (any layout); sets command and sequence when long enough.
bool PeekFrame(const uint8_t* data, size_t size, uint8_t& command, uint8_t& sequence);

/// Parses a packed acknowledgement. False (with a reason) unless the frame is complete, its
/// length matches the count byte, and the packed status unpacks with a matching checksum.
bool ParsePackedAck(const uint8_t* data, size_t size, uint8_t& sequence, uint8_t& status, std::string& reason);

/// LSB-last 7-bit packing of the acknowledgements: 8 bytes per group of 7; byte k of a group is
/// (e_k << 1) | bit k of e_7. Answers 0, -1 (source length is not 8 * ceil(n / 7): nothing
/// written) or -3 (checksum (sum of the bytes & 0x7F) differs).
int Unpack7BitLsbLast(const uint8_t* source, int count, int sourceLength, uint8_t* destination, uint8_t checksum);
/// Inverse; answers the number of packed bytes and the checksum.
int Pack7BitLsbLast(const uint8_t* source, int count, uint8_t* destination, int capacity, uint8_t& checksum);

/// MSB-first 7-bit packing of the data blocks: per group of up to 7 bytes one header byte whose
/// bit k is bit 7 of byte k, then the low 7 bits. n bytes take n + ceil(n / 7) bytes. Writes at
/// most `capacity` bytes and answers the packed size, or 0 when the capacity is too small.
size_t Pack7BitMsbFirst(const uint8_t* source, size_t count, uint8_t* destination, size_t capacity);
/// Unpacks `count` bytes; false when the source is shorter than count + ceil(count / 7).
bool Unpack7BitMsbFirst(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t count);
constexpr size_t PackedSize(size_t count) { return count + (count + 6) / 7; }

/// Hexadecimal text of a message for logs ("F0 00 20 ...").
std::string ToHex(const uint8_t* data, size_t size, size_t limit = 64);
} // namespace Korvane::Sysex
