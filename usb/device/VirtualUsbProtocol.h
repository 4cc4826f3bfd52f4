#pragma once
// The USB side of a virtual device (the simulator) on its socket: a connection in the bus role
// asks for the device's descriptors and sends it control transfers, one at a time, each answered
// before the next. Frames as on every connection of the virtual ports: [type][length LE32][payload].
//
//   'D' (empty)                  -> 'D' generation LE32, port, device descriptor (18 bytes),
//                                       the whole configuration descriptor
//   'X' sequence LE32, bmRequestType, bRequest, wValue LE16, wIndex LE16, wLength LE16,
//       time limit in ms LE32, the data of an OUT transfer
//                                -> 'Y' sequence LE32, result LE32 (signed: a byte count or a
//                                       libusb error code), the data of an IN transfer
//
// The generation counts the device's appearances on the bus: a handle opened on an earlier
// appearance is refused. A device that leaves the bus closes its bus connections.

#include <cstdint>
#include <vector>

namespace Korvane::VirtualMidi
{
// The bus connection's role is kRoleBus of midi/VirtualPortProtocol.h.
constexpr uint8_t kDescriptorsFrame = 'D';
constexpr uint8_t kControlRequestFrame = 'X';
constexpr uint8_t kControlReplyFrame = 'Y';

struct BusDescriptors
{
    uint32_t generation = 0;
    uint8_t port = 0;
    std::vector<uint8_t> device;  ///< 18 bytes
    std::vector<uint8_t> config;  ///< wTotalLength bytes
};

struct ControlRequest
{
    uint32_t sequence = 0;
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    uint32_t timeoutMs = 0;
    std::vector<uint8_t> data;  ///< OUT transfers only

    bool IsIn() const { return (requestType & 0x80) != 0; }
};

struct ControlReply
{
    uint32_t sequence = 0;
    int32_t result = 0;
    std::vector<uint8_t> data;  ///< IN transfers only
};

std::vector<uint8_t> EncodeDescriptors(const BusDescriptors& descriptors);
/// False for a payload shorter than its fixed part or a device descriptor of the wrong length.
bool DecodeDescriptors(const std::vector<uint8_t>& payload, BusDescriptors& descriptors);
std::vector<uint8_t> EncodeControlRequest(const ControlRequest& request);
/// False when the payload is too short or an OUT transfer's data disagrees with wLength.
bool DecodeControlRequest(const std::vector<uint8_t>& payload, ControlRequest& request);
std::vector<uint8_t> EncodeControlReply(const ControlReply& reply);
bool DecodeControlReply(const std::vector<uint8_t>& payload, ControlReply& reply);
} // namespace Korvane::VirtualMidi
