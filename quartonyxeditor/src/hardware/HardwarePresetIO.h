#pragma once
// Moves one preset between the plug-in and the synthesizer: the preset stored at a bank and
// program (bank 127, program 127 is the edit buffer, banks 0 to 7 with programs 0 to 95 the
// memory) is received into a preset record, or a preset record is sent there.

#include "controller/PresetConverter.h"

#include <CSingleton.h>
#include <midi/MidiDevices.h>
#include <sysex/MidiProtocol.h>
#include <sysex/TransferStop.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{

/// Owns the SysEx protocol object of the synthesizer and registers the synthesizer with the MIDI
/// device registry. Transfers block until the synthesizer answered or gave up; they run on the
/// edit buffer's writer, on a memory worker or (the receives of the start-up exchange and of a
/// preset the synthesizer reports) on the message thread, never on the MIDI input thread.
class HardwarePresetIO
{
public:
    static constexpr int kEditBufferBank = 127;
    static constexpr int kEditBufferProgram = 127;
    static constexpr int kMemoryBanks = 8;
    static constexpr int kProgramsPerBank = 96;

    /// `deviceName` selects the protocol constants ("Quartonyx"); the port is deviceName + " VST".
    explicit HardwarePresetIO(const std::string& deviceName);
    ~HardwarePresetIO();
    HardwarePresetIO(const HardwarePresetIO&) = delete;
    HardwarePresetIO& operator=(const HardwarePresetIO&) = delete;

    /// The expected device of the registry: "Quartonyx VST", vendor 0x1C75, products 0x0406/0x0407.
    static MidiDeviceEntry ExpectedDevice();
    /// True for the edit buffer (127/127) and for the memory slots (bank 0-7, program 0-95).
    static bool IsValidTarget(int bank, int program);

    /// Subscribes the protocol to the synthesizer's input (on ActiveConnected). Message thread.
    void Subscribe();
    /// The inverse (on Inactive). Message thread.
    void Unsubscribe();
    bool IsSubscribed() const { return mSubscribed; }

    /// Receives the preset at (bank, program) into `out`; `bytes` gets its 3466 preset bytes.
    /// With `flagsOnly` the metadata gives only the init and model flags. False on a refused
    /// target or a failed transfer; `out` is then untouched. A requested `stop` ends the
    /// transfer at its next packet or wait: false.
    bool ReceivePreset(int bank, int program, JuceKorvaneLib::PresetData& out, const PresetConverter& converter,
                       std::vector<uint8_t>& bytes, bool flagsOnly, const TransferStop* stop = nullptr);
    /// Encodes and sends `preset` to (bank, program); `bytes` receives the encoded preset. Nothing
    /// is sent when the preset cannot be encoded completely. False, with GetLastError, when the
    /// target is refused, the encoding failed or the transfer failed. A requested `stop` ends the
    /// transfer between two packets (or in the wait for an acknowledgement): false, and the
    /// synthesizer, which takes a preset whole at its last block, keeps the one it had.
    bool SendPreset(int bank, int program, const JuceKorvaneLib::PresetData& preset, const PresetConverter& converter,
                    std::vector<uint8_t>& bytes, const std::string& firmwareVersion,
                    const TransferStop* stop = nullptr);

    /// Asks the synthesizer to load the memory program (bank 0-7, program 0-95) into its edit
    /// buffer: a bank select (controller 0) and a program change on channel 1. The synthesizer
    /// reports the load like one made on its front panel ("LoadingPreset"). False, with
    /// GetLastError, for another target or while the link is not subscribed or has no output:
    /// nothing is sent then. Any thread (the port serialises its sends).
    bool LoadProgram(int bank, int program);

    /// Receives only the 64-byte metadata record of a memory slot (what the memory view shows).
    /// Needs the subscription of Subscribe. A requested `stop` ends it at its next wait: false.
    bool ReceiveMetadata(int bank, int program, HardwareMetadata& metadata, const TransferStop* stop = nullptr);

    /// Why the last transfer of this object failed.
    std::string GetLastError() const;

    /// The synthesizer's Memory Protect switch as last reported; writes to memory are refused
    /// while it is on.
    bool IsMemoryProtected() const { return mMemoryProtect; }
    void SetMemoryProtected(bool on) { mMemoryProtect = on; }

    MidiProtocol& GetProtocol() { return mProtocol; }
    const std::string& GetDeviceName() const { return mDeviceName; }
    std::string GetPortName() const { return mDeviceName + mPortSuffix; }

private:
    void SetLastError(const std::string& error);

    std::string mDeviceName;
    std::string mPortSuffix = " VST";
    size_t mEncodedPresetSize = MidiProtocol::kDataPackedSize;
    size_t mBufferSize = MidiProtocol::kDataSize;
    MidiProtocol mProtocol;
    CRefCountedSingleton<MidiDevices>::Ref mDevices;
    std::atomic<bool> mMemoryProtect {false};
    std::atomic<bool> mSubscribed {false};
    mutable std::mutex mErrorLock;
    std::string mLastError;
};

} // namespace Korvane::QuartonyxEditor
