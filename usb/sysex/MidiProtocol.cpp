#include "sysex/MidiProtocol.h"

#include "sysex/SysexFrames.h"
#include "sysex/SysexTransfer.h"

#include <CLog.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace Korvane
{
namespace
{
std::mutex gConstantsLock;
DeviceConstants gConstants;

const DeviceConstants kKnownDevices[] = {
    {0x07, 0x01, 2, true, "Quartonyx", "*.qxf", "KorvanequartonyxFirmware", 8},
};
} // namespace

MidiProtocol::MidiProtocol(const std::string& productName)
{
    {
        std::lock_guard<std::mutex> lock(gConstantsLock);
        gConstants.productName.clear();
    }
    SelectDevice(productName);
}

MidiProtocol::~MidiProtocol()
{
    // The handler leaves the process-wide slots in its own destructor; the subscription goes too,
    // so the registry never calls a destroyed protocol.
    if (mDevice != nullptr && !mPortName.empty())
    {
        auto* entry = mDevicesRef->FindDevice(mDevice->name);
        if (entry != nullptr &&
            std::find(entry->subscribers.begin(), entry->subscribers.end(), this) != entry->subscribers.end())
            mDevicesRef->UnsubscribeMidiCallback(this, mPortName);
    }
}

void MidiProtocol::SelectDevice(const std::string& productName)
{
    for (const auto& device : kKnownDevices)
    {
        if (device.productName != productName)
            continue;
        {
            std::lock_guard<std::mutex> lock(gConstantsLock);
            gConstants = device;
        }
        Sysex::SetDeviceBytes(device.deviceByte, device.versionByte);
        mHandler.Activate();
        return;
    }
    throw std::invalid_argument("Cannot find Device called " + productName);
}

DeviceConstants MidiProtocol::GetDeviceConstants()
{
    std::lock_guard<std::mutex> lock(gConstantsLock);
    return gConstants;
}

void MidiProtocol::handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() > 0 && message.getRawData()[0] == 0xFE)
        return;
    mHandler.HandleMessage(message);
}

std::string MidiProtocol::GetLastError() const
{
    std::lock_guard<std::mutex> lock(mErrorLock);
    return mLastError;
}

bool MidiProtocol::StoppedBetweenBlocks(const TransferStop* stop)
{
    if (stop == nullptr || !stop->IsRequested())
        return false;
    std::lock_guard<std::mutex> lock(mErrorLock);
    mLastError = "stopped between two blocks";
    return true;
}

bool MidiProtocol::EnsureDevice()
{
    if (mDevice != nullptr)
        return true;
    if (mPortName.empty())
        return false;
    mDevice = mDevicesRef->SubscribeMidiCallback(this, mPortName);
    mHandler.SetListening(mDevice != nullptr);
    return mDevice != nullptr;
}

std::shared_ptr<MidiOutputPort> MidiProtocol::Output() { return mDevicesRef->GetOutput(mDevice); }

bool MidiProtocol::ReceiveData(int bank, int program, uint8_t command, size_t packedSize, size_t count,
                               uint8_t* destination, int blockIndex, const TransferStop* stop)
{
    SysexTransfer transfer;
    auto fail = [&](const std::string& why) {
        std::lock_guard<std::mutex> lock(mErrorLock);
        mLastError = why;
        return false;
    };
    if (mDevice == nullptr)
    {
        KLOG("midi", kLogError, "Error receiving data from device, because current device is null.");
        return fail("no device");
    }
    const uint8_t payload[3] = {uint8_t(bank & 0x7F), uint8_t(program & 0x7F), uint8_t(blockIndex & 0x7F)};
    if (!transfer.SendRequest(Output(), command, payload, 3, packedSize, stop))
    {
        KLOG("midi", kLogError, "Error receiving data from device. ", transfer.GetError());
        return fail(transfer.GetError());
    }
    const auto& block = transfer.GetBlock();
    if (block.size() != packedSize)
    {
        const std::string why = "block " + std::to_string(blockIndex) + " of " + std::to_string(block.size()) +
                                " bytes where " + std::to_string(packedSize) + " were expected";
        KLOG("midi", kLogError, "Error receiving data from device. ", why);
        return fail(why);
    }
    // Room for the whole packed form of `count` bytes, zero beyond what was received.
    std::vector<uint8_t> buffer(std::max(packedSize, Sysex::PackedSize(count)), 0);
    std::copy(block.begin(), block.end(), buffer.begin());
    Sysex::Unpack7BitMsbFirst(buffer.data(), buffer.size(), destination, count);
    return true;
}

bool MidiProtocol::SendData(int bank, int program, uint8_t command, size_t packedSize, size_t count,
                            const uint8_t* source, int blockIndex, const TransferStop* stop)
{
    if (packedSize == 0 || mDevice == nullptr)
        return false;
    std::vector<uint8_t> packed(std::max(packedSize, Sysex::PackedSize(count)), 0);
    Sysex::Pack7BitMsbFirst(source, count, packed.data(), packed.size());
    SysexTransfer transfer(packedSize);
    std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize), transfer.GetBlock().begin());
    const uint8_t prefix[3] = {uint8_t(bank & 0x7F), uint8_t(program & 0x7F), uint8_t(blockIndex & 0x7F)};
    const bool sent = transfer.SendChunked(Output(), command, prefix, 3, stop);
    if (!sent)
    {
        KLOG("midi", kLogWarning, "Error sending data to device. ", transfer.GetError());
        std::lock_guard<std::mutex> lock(mErrorLock);
        mLastError = transfer.GetError();
    }
    return sent;
}

bool MidiProtocol::ReceivePresetData(int bank, int program, uint8_t* metadataOut, uint8_t* dataOut,
                                     uint8_t* secondOut, const TransferStop* stop)
{
    if (!EnsureDevice())
        return false;
    const auto constants = GetDeviceConstants();
    MidiProtocol* meta = mMetadataProtocol != nullptr ? mMetadataProtocol : this;
    if (constants.metadataFormat == 2)
    {
        if (!meta->ReceiveData(bank, program, Sysex::kCommandRead, kMetadataPackedSize, kMetadataSize, metadataOut, 0,
                               stop))
            return false;
    }
    else if (constants.metadataFormat == 1)
    {
        auto output = meta->Output();
        if (StoppedBetweenBlocks(stop) || !RequestShortMetadata(output.get(), bank, program, metadataOut))
            return false;
    }
    else
    {
        std::cout << "Metadata format not yet supported \n";
        return false;
    }
    const size_t packed = constants.metadataFormat == 2 ? kDataPackedSize : kDataPackedSizeFormat1;
    if (StoppedBetweenBlocks(stop) ||
        !ReceiveData(bank, program, Sysex::kCommandRead, packed, kDataSize, dataOut, 1, stop))
        return false;
    if (constants.secondDataBlock &&
        (StoppedBetweenBlocks(stop) ||
         !ReceiveData(bank, program, Sysex::kCommandRead, kDataPackedSize, kDataSize, secondOut, 2, stop)))
        return false;
    return true;
}

bool MidiProtocol::SendPresetData(int bank, int program, const uint8_t* metadata, const uint8_t* data,
                                  const uint8_t* second, const TransferStop* stop)
{
    if (!EnsureDevice())
        return false;
    const auto constants = GetDeviceConstants();
    MidiProtocol* meta = mMetadataProtocol != nullptr ? mMetadataProtocol : this;
    if (constants.metadataFormat == 2)
    {
        if (!meta->SendData(bank, program, Sysex::kCommandWrite, kMetadataPackedSize, kMetadataSize, metadata, 0,
                            stop))
            return false;
    }
    else if (constants.metadataFormat == 1)
    {
        auto output = meta->Output();
        if (StoppedBetweenBlocks(stop))
            return false;
        SendShortMetadata(output.get(), bank, program, metadata);
    }
    else
    {
        std::cout << "Metadata format not yet supported \n";
        return false;
    }
    const size_t packed = constants.metadataFormat == 2 ? kDataPackedSize : kDataPackedSizeFormat1;
    if (StoppedBetweenBlocks(stop) ||
        !SendData(bank, program, Sysex::kCommandWrite, packed, kDataSize, data, 1, stop))
        return false;
    if (constants.secondDataBlock &&
        (StoppedBetweenBlocks(stop) ||
         !SendData(bank, program, Sysex::kCommandWrite, kDataPackedSize, kDataSize, second, 2, stop)))
        return false;
    return true;
}

std::vector<uint8_t> BuildShortMetadataPayload(int bank, int program, const uint8_t* metadata)
{
    std::vector<uint8_t> payload = {uint8_t(bank & 0x7F), uint8_t(program & 0x7F), 0, 0};
    uint8_t header = 0;
    for (int k = 0; k < 7; ++k)
    {
        header = static_cast<uint8_t>(header | (((metadata[k] >> 7) & 1) << (6 - k)));
        payload.push_back(metadata[k] & 0x7F);
    }
    payload[3] = header;
    for (int k = 8; k < 32; ++k)
        payload.push_back(metadata[k] & 0x7F);
    return payload;
}

bool RequestShortMetadata(MidiOutputPort* port, int bank, int program, uint8_t* out)
{
    std::lock_guard<PriorityInheritanceMutex> exchange(SysexLayer::GetExchangeLock());
    const uint8_t payload[3] = {uint8_t(bank & 0x7F), uint8_t(program & 0x7F), 0};
    std::vector<uint8_t> reply;
    if (!SysexLayer::SendAndAwaitReply(port, Sysex::BuildFrame(Sysex::TakeSequenceNumber(), Sysex::kCommandRead,
                                                                 payload, 3),
                                       Sysex::kCommandWrite, reply))
        return false;
    if (reply.size() < 45)
        return false;  // too short to hold a record: nothing is read past its end
    const uint8_t header = reply[12];
    for (int k = 0; k < 7; ++k)
        out[k] = static_cast<uint8_t>((reply[13 + k] & 0x7F) | (((header >> (6 - k)) & 1) << 7));
    out[7] = 0;
    std::copy(reply.begin() + 20, reply.begin() + 44, out + 8);
    return true;
}

bool SendShortMetadata(MidiOutputPort* port, int bank, int program, const uint8_t* metadata)
{
    std::lock_guard<PriorityInheritanceMutex> exchange(SysexLayer::GetExchangeLock());
    const auto payload = BuildShortMetadataPayload(bank, program, metadata);
    return SysexLayer::SendThroughExchangeHandler(
        port, Sysex::BuildFrame(Sysex::TakeSequenceNumber(), Sysex::kCommandWrite, payload.data(), payload.size()));
}
} // namespace Korvane
