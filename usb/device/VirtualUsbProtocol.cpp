#include "device/VirtualUsbProtocol.h"

namespace Korvane::VirtualMidi
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
} // namespace

std::vector<uint8_t> EncodeDescriptors(const BusDescriptors& descriptors)
{
    std::vector<uint8_t> out;
    Put32(out, descriptors.generation);
    out.push_back(descriptors.port);
    out.insert(out.end(), descriptors.device.begin(), descriptors.device.end());
    out.insert(out.end(), descriptors.config.begin(), descriptors.config.end());
    return out;
}

bool DecodeDescriptors(const std::vector<uint8_t>& payload, BusDescriptors& descriptors)
{
    constexpr size_t kFixed = 4 + 1 + 18;
    if (payload.size() < kFixed || payload[5] != 18)
        return false;
    descriptors.generation = Get32(payload.data());
    descriptors.port = payload[4];
    descriptors.device.assign(payload.begin() + 5, payload.begin() + kFixed);
    descriptors.config.assign(payload.begin() + kFixed, payload.end());
    return true;
}

std::vector<uint8_t> EncodeControlRequest(const ControlRequest& request)
{
    std::vector<uint8_t> out;
    Put32(out, request.sequence);
    out.push_back(request.requestType);
    out.push_back(request.request);
    Put16(out, request.value);
    Put16(out, request.index);
    Put16(out, request.length);
    Put32(out, request.timeoutMs);
    if (!request.IsIn())
        out.insert(out.end(), request.data.begin(), request.data.end());
    return out;
}

bool DecodeControlRequest(const std::vector<uint8_t>& payload, ControlRequest& request)
{
    constexpr size_t kFixed = 4 + 2 + 6 + 4;
    if (payload.size() < kFixed)
        return false;
    const uint8_t* p = payload.data();
    request.sequence = Get32(p);
    request.requestType = p[4];
    request.request = p[5];
    request.value = Get16(p + 6);
    request.index = Get16(p + 8);
    request.length = Get16(p + 10);
    request.timeoutMs = Get32(p + 12);
    request.data.assign(payload.begin() + kFixed, payload.end());
    return request.IsIn() ? request.data.empty() : request.data.size() == request.length;
}

std::vector<uint8_t> EncodeControlReply(const ControlReply& reply)
{
    std::vector<uint8_t> out;
    Put32(out, reply.sequence);
    Put32(out, static_cast<uint32_t>(reply.result));
    out.insert(out.end(), reply.data.begin(), reply.data.end());
    return out;
}

bool DecodeControlReply(const std::vector<uint8_t>& payload, ControlReply& reply)
{
    if (payload.size() < 8)
        return false;
    reply.sequence = Get32(payload.data());
    reply.result = static_cast<int32_t>(Get32(payload.data() + 4));
    reply.data.assign(payload.begin() + 8, payload.end());
    return true;
}
} // namespace Korvane::VirtualMidi
