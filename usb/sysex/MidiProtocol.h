#pragma once
// The plug-in's protocol object for one hardware device: selects the device's constants by
// product name, becomes the sender of the SysEx layer, subscribes to the device's input and
// moves the blocks of a preset (metadata, preset data, sequence) in 7-bit packed form.

#include "midi/MidiDevices.h"
#include "sysex/HWHandler.h"
#include "sysex/TransferStop.h"

#include <CSingleton.h>

#include <cstdint>
#include <string>

namespace Korvane
{
/// Constants of the selected device (process-wide).
struct DeviceConstants
{
    uint8_t deviceByte = 0;
    uint8_t versionByte = 0;
    int32_t metadataFormat = 0;
    bool secondDataBlock = false;
    std::string productName;
    std::string firmwarePattern;
    std::string firmwareFolder;
    int32_t count = 0;
};

class MidiProtocol : public MidiPortCallback
{
public:
    static constexpr size_t kMetadataSize = 64;
    static constexpr size_t kMetadataPackedSize = 96;
    static constexpr size_t kDataSize = 4096;
    static constexpr size_t kDataPackedSize = 4704;
    static constexpr size_t kDataPackedSizeFormat1 = 4672;
    static constexpr size_t kShortMetadataSize = 32;

    /// Throws std::invalid_argument "Cannot find Device called <name>" for an unknown product.
    explicit MidiProtocol(const std::string& productName);
    ~MidiProtocol() override;

    void SelectDevice(const std::string& productName);
    static DeviceConstants GetDeviceConstants();

    /// Drops active sensing, then applies the incoming-message rule. MIDI input thread.
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;

    /// Requests one block and unpacks `count` bytes into destination. True only when exactly
    /// `packedSize` bytes arrived in order. A requested `stop` ends it early (SysexTransfer).
    bool ReceiveData(int bank, int program, uint8_t command, size_t packedSize, size_t count, uint8_t* destination,
                     int blockIndex, const TransferStop* stop = nullptr);
    /// Packs `count` bytes of source into `packedSize` bytes and sends them. A requested `stop`
    /// ends it early (SysexTransfer).
    bool SendData(int bank, int program, uint8_t command, size_t packedSize, size_t count, const uint8_t* source,
                  int blockIndex, const TransferStop* stop = nullptr);

    /// metadata 64 bytes, data and second 4096 bytes each. A requested `stop` ends the exchange
    /// at the next packet or wait, and no block after it begins.
    bool ReceivePresetData(int bank, int program, uint8_t* metadataOut, uint8_t* dataOut, uint8_t* secondOut,
                           const TransferStop* stop = nullptr);
    bool SendPresetData(int bank, int program, const uint8_t* metadata, const uint8_t* data, const uint8_t* second,
                        const TransferStop* stop = nullptr);

    void SetPortName(const std::string& name) { mPortName = name; }
    const std::string& GetPortName() const { return mPortName; }
    void SetDevice(MidiDeviceEntry* device) { mDevice = device; }
    MidiDeviceEntry* GetDevice() const { return mDevice; }
    void SetMetadataProtocol(MidiProtocol* protocol) { mMetadataProtocol = protocol; }
    HWHandler& GetHandler() { return mHandler; }
    /// Why the last block exchange failed.
    std::string GetLastError() const;

private:
    bool EnsureDevice();
    /// Whether `stop` was requested (recorded as the last error): the next block does not begin.
    bool StoppedBetweenBlocks(const TransferStop* stop);
    std::shared_ptr<MidiOutputPort> Output();

    CRefCountedSingleton<MidiDevices>::Ref mDevicesRef;
    HWHandler mHandler;
    MidiDeviceEntry* mDevice = nullptr;
    std::string mPortName;
    MidiProtocol* mMetadataProtocol = this;
    mutable std::mutex mErrorLock;
    std::string mLastError;
};

/// The format-1 metadata exchange (32-byte records in one short message).
std::vector<uint8_t> BuildShortMetadataPayload(int bank, int program, const uint8_t* metadata);
bool RequestShortMetadata(MidiOutputPort* port, int bank, int program, uint8_t* out);
bool SendShortMetadata(MidiOutputPort* port, int bank, int program, const uint8_t* metadata);
} // namespace Korvane
