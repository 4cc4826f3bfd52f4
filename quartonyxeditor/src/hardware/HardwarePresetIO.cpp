#include "hardware/HardwarePresetIO.h"

#include <CLog.h>
#include <device/UsbTypes.h>
#include <sysex/SysexFrames.h>

#include <algorithm>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;

HardwarePresetIO::HardwarePresetIO(const std::string& deviceName)
    : mDeviceName(deviceName), mProtocol(deviceName)
{
    mDevices->RegisterExpectedDevice(ExpectedDevice(), false);
}

HardwarePresetIO::~HardwarePresetIO()
{
    try
    {
        if (mSubscribed)
            Unsubscribe();
    }
    catch (...)
    {
    }
}

MidiDeviceEntry HardwarePresetIO::ExpectedDevice()
{
    MidiDeviceEntry entry;
    entry.name = "Quartonyx VST";
    entry.tag = 1;
    entry.vendorId = USB::MakerUsbVendorId;
    entry.productIds = {USB::kQuartonyx6ProductId, USB::kQuartonyx12ProductId};
    return entry;
}

bool HardwarePresetIO::IsValidTarget(int bank, int program)
{
    if (bank == kEditBufferBank && program == kEditBufferProgram)
        return true;
    return bank >= 0 && bank < kMemoryBanks && program >= 0 && program < kProgramsPerBank;
}

void HardwarePresetIO::Subscribe()
{
    const std::string port = GetPortName();
    mProtocol.SetPortName(port);
    mProtocol.SetDevice(mDevices->SubscribeMidiCallback(&mProtocol, port));
    mSubscribed = mProtocol.GetDevice() != nullptr;
    // The replies to this protocol's transfers come to it now: its handler hands them on, also
    // when a protocol made later (another instance's, not listening) holds the slots.
    mProtocol.GetHandler().SetListening(mSubscribed);
}

void HardwarePresetIO::Unsubscribe()
{
    mProtocol.SetDevice(mDevices->UnsubscribeMidiCallback(&mProtocol, GetPortName()));
    mSubscribed = false;
    mProtocol.GetHandler().SetListening(false);
}

bool HardwarePresetIO::LoadProgram(int bank, int program)
{
    if (bank < 0 || bank >= kMemoryBanks || program < 0 || program >= kProgramsPerBank)
    {
        SetLastError("No memory program " + std::to_string(program) + " in bank " + std::to_string(bank));
        return false;
    }
    const std::shared_ptr<MidiOutputPort> output = mSubscribed ? mDevices->GetOutput(mProtocol.GetDevice()) : nullptr;
    if (output == nullptr)
    {
        SetLastError("The synthesizer's output is not open");
        return false;
    }
    const uint8_t bankSelect[3] = {0xB0, 0x00, static_cast<uint8_t>(bank)};
    const uint8_t programChange[2] = {0xC0, static_cast<uint8_t>(program)};
    if (!output->Send(bankSelect, sizeof bankSelect) || !output->Send(programChange, sizeof programChange))
    {
        SetLastError("The synthesizer's output is gone");
        return false;
    }
    return true;
}

void HardwarePresetIO::SetLastError(const std::string& error)
{
    std::lock_guard<std::mutex> lock(mErrorLock);
    mLastError = error;
}

std::string HardwarePresetIO::GetLastError() const
{
    std::lock_guard<std::mutex> lock(mErrorLock);
    return mLastError;
}

bool HardwarePresetIO::ReceivePreset(int bank, int program, PresetData& out, const PresetConverter& converter,
                                     std::vector<uint8_t>& bytes, bool flagsOnly, const TransferStop* stop)
{
    if (!IsValidTarget(bank, program))
    {
        SetLastError("No preset at bank " + std::to_string(bank) + ", program " + std::to_string(program));
        KLOG("midi", kLogError, "[HardwarePresetIO] ", GetLastError());
        return false;
    }
    if (mProtocol.GetPortName().empty())
        mProtocol.SetPortName(GetPortName());
    HardwareMetadata metadata = PresetConverter::DefaultMetadata();
    std::vector<uint8_t> data(mBufferSize, 0);
    std::vector<uint8_t> sequence(mBufferSize, 0);
    if (!mProtocol.ReceivePresetData(bank, program, metadata.data(), data.data(), sequence.data(), stop))
    {
        SetLastError("Could not receive the preset: " + mProtocol.GetLastError());
        return false;
    }
    bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(PresetConverter::kPresetBytes));
    const std::string sequenceText(reinterpret_cast<const char*>(sequence.data()), sequence.size());
    converter.HardwareToPresetData(bytes.data(), bytes.size(), sequenceText, out);
    PresetConverter::ReadHardwareMetadata(metadata, out, flagsOnly);
    return true;
}

bool HardwarePresetIO::ReceiveMetadata(int bank, int program, HardwareMetadata& metadata, const TransferStop* stop)
{
    if (!IsValidTarget(bank, program))
    {
        SetLastError("No preset at bank " + std::to_string(bank) + ", program " + std::to_string(program));
        return false;
    }
    if (mProtocol.GetDevice() == nullptr)
    {
        SetLastError("The synthesizer's input is not subscribed");
        return false;
    }
    if (!mProtocol.ReceiveData(bank, program, Sysex::kCommandRead, MidiProtocol::kMetadataPackedSize,
                               MidiProtocol::kMetadataSize, metadata.data(), 0, stop))
    {
        SetLastError("Could not receive the preset's metadata: " + mProtocol.GetLastError());
        return false;
    }
    return true;
}

bool HardwarePresetIO::SendPreset(int bank, int program, const PresetData& preset, const PresetConverter& converter,
                                  std::vector<uint8_t>& bytes, const std::string& firmwareVersion,
                                  const TransferStop* stop)
{
    if (!IsValidTarget(bank, program))
    {
        SetLastError("No preset at bank " + std::to_string(bank) + ", program " + std::to_string(program));
        KLOG("midi", kLogError, "[HardwarePresetIO] ", GetLastError(), ". Preset not sent.");
        return false;
    }
    if (mProtocol.GetPortName().empty())
        mProtocol.SetPortName(GetPortName());
    HardwareMetadata metadata = PresetConverter::DefaultMetadata();
    PresetConverter::WriteHardwareMetadata(preset, metadata);
    std::string sequence;
    std::string error;
    if (!converter.PresetDataToHardware(preset, bytes, sequence, firmwareVersion, error))
    {
        SetLastError(error);
        KLOG("Midi", kLogError, "[HardwarePresetIO] ", error, ". Preset not sent.");
        return false;
    }
    // The synthesizer takes whole 4096-byte blocks; what the preset does not fill stays zero.
    std::vector<uint8_t> data(mBufferSize, 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), data.size()), data.begin());
    std::vector<uint8_t> sequenceBlock(mBufferSize, 0);
    std::copy_n(sequence.begin(), std::min(sequence.size(), sequenceBlock.size()), sequenceBlock.begin());
    if (!mProtocol.SendPresetData(bank, program, metadata.data(), data.data(), sequenceBlock.data(), stop))
    {
        SetLastError("Could not send the preset: " + mProtocol.GetLastError());
        KLOG("Midi", kLogError, "Problem with the sent preset sequence. Preset not sent.\n");
        return false;
    }
    return true;
}

} // namespace Korvane::QuartonyxEditor
