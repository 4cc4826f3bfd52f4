#include "device/IDevice.h"

namespace Korvane::USB
{
namespace
{
uint32_t ReadLittle(const uint8_t* p, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

void WriteLittle(uint8_t* p, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}
} // namespace

IDevice::IDevice(const UniqueDeviceIdentifier& id, const MutexType& type) : identifier(id), lock(CreateMutex(type)) {}

IDevice::~IDevice() { StopWorker(); }

void IDevice::StopWorker()
{
    mPending = false;
    mRunning = false;
    if (!mStopping.exchange(true) && mWorker.joinable())
        mWorker.join();
    mStopping = false;
}

void IDevice::Close()
{
    StopWorker();
    OnClose();
}

UsbResult IDevice::ControlTransferOut(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                      uint16_t length, const uint8_t* data, int* transferred, int timeout)
{
    const auto requestType = static_cast<uint8_t>((recipient & 0x1F) | ((type << 5) & 0x60));
    return ControlTransfer(requestType, request, value, index, length, const_cast<uint8_t*>(data), transferred,
                           timeout);
}

UsbResult IDevice::ControlTransferOut(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                      const std::vector<uint8_t>& data, int* transferred, int timeout)
{
    return ControlTransferOut(type, recipient, request, value, index, static_cast<uint16_t>(data.size()), data.data(),
                              transferred, timeout);
}

UsbResult IDevice::ControlTransferIn(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                     uint16_t length, uint8_t* data, int* transferred, int timeout)
{
    const auto requestType = static_cast<uint8_t>(((recipient & 0x1F) | (type << 5) | 0x80) & 0xFF);
    return ControlTransfer(requestType, request, value, index, length, data, transferred, timeout);
}

UsbResult IDevice::ControlTransferIn(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                     uint16_t length, std::vector<uint8_t>& buffer, int* transferred, int timeout)
{
    if (buffer.size() < length)
        return InvalidParameter;  // the caller sizes the buffer; never write past it
    return ControlTransferIn(type, recipient, request, value, index, length, buffer.data(), transferred, timeout);
}

UsbResult IDevice::ClassRequestOut(uint8_t interface, uint8_t entity, uint8_t request, uint8_t controlSelector,
                                   uint8_t channel, uint16_t length, const uint8_t* data, int* transferred, int timeout)
{
    return ControlTransfer(0x21, request, static_cast<uint16_t>(controlSelector * 256 + channel),
                           static_cast<uint16_t>(entity * 256 + interface), length, const_cast<uint8_t*>(data),
                           transferred, timeout);
}

UsbResult IDevice::ClassRequestIn(uint8_t interface, uint8_t entity, uint8_t request, uint8_t controlSelector,
                                  uint8_t channel, uint16_t length, uint8_t* data, int* transferred, int timeout)
{
    return ControlTransfer(0xA1, request, static_cast<uint16_t>(controlSelector * 256 + channel),
                           static_cast<uint16_t>(entity * 256 + interface), length, data, transferred, timeout);
}

UsbResult IDevice::GetCur(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel, int& value,
                          int timeout)
{
    const int width = control >> 8;
    if (width > 4)
        return NotSupported;
    uint8_t buffer[4] = {0, 0, 0, 0};
    int transferred = 0;
    const auto result = ClassRequestIn(interface, entity, 1, control & 0xFF, channel, static_cast<uint16_t>(width),
                                       buffer, &transferred, timeout);
    if (result != Success)
        return result;
    if (transferred != width)
        return BadDeviceResponse;
    value = static_cast<int>(ReadLittle(buffer, width));
    return Success;
}

UsbResult IDevice::SetCur(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel, int value,
                          int timeout)
{
    const int width = control >> 8;
    if (width > 4)
        return NotSupported;
    uint8_t buffer[4] = {0, 0, 0, 0};
    WriteLittle(buffer, width, static_cast<uint32_t>(value));
    int transferred = 0;
    return ClassRequestOut(interface, entity, 1, control & 0xFF, channel, static_cast<uint16_t>(width), buffer,
                           &transferred, timeout);
}

UsbResult IDevice::GetRange(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel,
                            std::vector<ControlRange>& ranges, int timeout)
{
    const int width = control >> 8;
    if (width > 4)
        return NotSupported;
    ranges.clear();
    uint8_t head[2] = {0, 0};
    int transferred = 0;
    auto result = ClassRequestIn(interface, entity, 2, control & 0xFF, channel, 2, head, &transferred, timeout);
    if (result != Success)
        return result;
    if (transferred != 2)
        return BadDeviceResponse;
    const uint16_t count = static_cast<uint16_t>(head[0] | (head[1] << 8));
    const uint32_t wanted = 2u + 3u * static_cast<uint32_t>(width) * count;
    if (wanted > 0xFFFF)
        return BadDeviceResponse;  // a count that does not fit one request
    const auto total = static_cast<uint16_t>(wanted);
    std::vector<uint8_t> block(total, 0);
    result = ClassRequestIn(interface, entity, 2, control & 0xFF, channel, total, block.data(), &transferred, timeout);
    if (result != Success)
        return result;
    if (transferred != total)
        return BadDeviceResponse;
    ranges.resize(count);
    if (width > 0)
        for (uint16_t i = 0; i < count; ++i)
        {
            const uint8_t* p = block.data() + 2 + 3 * width * i;
            ranges[i].min = static_cast<int32_t>(ReadLittle(p, width));
            ranges[i].max = static_cast<int32_t>(ReadLittle(p + width, width));
            ranges[i].res = static_cast<int32_t>(ReadLittle(p + 2 * width, width));
        }
    return Success;
}

UsbResult IDevice::SetRange(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel,
                            const std::vector<ControlRange>& ranges, int timeout)
{
    const int width = control >> 8;
    if (width > 4)
        return NotSupported;
    const auto count = static_cast<uint16_t>(ranges.size());
    const auto total = static_cast<uint16_t>(2 + 3 * width * count);
    std::vector<uint8_t> block(total, 0);
    block[0] = static_cast<uint8_t>(count & 0xFF);
    block[1] = static_cast<uint8_t>(count >> 8);
    if (count > 0 && width > 0)
        for (uint16_t i = 0; i < count && 2u + 3u * width * (i + 1u) <= total; ++i)
        {
            uint8_t* p = block.data() + 2 + 3 * width * i;
            WriteLittle(p, width, static_cast<uint32_t>(ranges[i].min));
            WriteLittle(p + width, width, static_cast<uint32_t>(ranges[i].max));
            WriteLittle(p + 2 * width, width, static_cast<uint32_t>(ranges[i].res));
        }
    int transferred = 0;
    const auto result =
        ClassRequestOut(interface, entity, 2, control & 0xFF, channel, total, block.data(), &transferred, timeout);
    if (result != Success)
        return result;
    return transferred == total ? Success : BadDeviceResponse;
}

UsbResult IDevice::ReadMemory(uint8_t interface, uint8_t entity, uint16_t offset, uint16_t length, uint8_t* data,
                              int* transferred, int timeout)
{
    return ClassRequestIn(interface, entity, 3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF),
                          length, data, transferred, timeout);
}

UsbResult IDevice::WriteMemory(uint8_t interface, uint8_t entity, uint16_t offset, uint16_t length,
                               const uint8_t* data, int* transferred, int timeout)
{
    return WriteMemory(interface, entity, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF),
                       length, data, transferred, timeout);
}

UsbResult IDevice::WriteMemory(uint8_t interface, uint8_t entity, uint8_t offsetHigh, uint8_t offsetLow,
                               uint16_t length, const uint8_t* data, int* transferred, int timeout)
{
    return ClassRequestOut(interface, entity, 3, offsetHigh, offsetLow, length, data, transferred, timeout);
}
} // namespace Korvane::USB
