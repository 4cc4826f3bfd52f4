#pragma once
// A USB device reached through libusb 1.0: descriptors and strings, control transfers under the
// device's lock, the clock queries of an audio-class device, and the DFU 1.1 firmware transfer
// with the maker's requests (select image, leave DFU mode).

#include "device/IDevice.h"
#include "device/LibusbApi.h"

namespace Korvane::USB
{
class LibusbDevice : public IDevice
{
public:
    LibusbDevice(const UniqueDeviceIdentifier& identifier, const MutexType& type,
                 const LibusbApi& api = RealLibusbApi());
    ~LibusbDevice() override;

    void Close() override;
    bool IsOpen() override { return device != nullptr && handle != nullptr; }
    void SetSerialNumber(const std::string& serial) override;
    UsbResult GetDeviceDescriptor(libusb_device_descriptor& out) override { return RawDeviceDescriptor(out); }
    UsbResult GetStrings(std::string& manufacturerOut, std::string& productOut, std::string& serialOut) override;
    UsbResult GetActiveConfigDescriptor(ConfigDescriptor& out) override;
    UsbResult GetStringDescriptor(std::string& text, uint8_t index, uint16_t languageId) override;
    UsbResult ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                              uint8_t* data, int* transferred, int timeout) override;
    UsbResult ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                              std::vector<uint8_t>& data, int* transferred, int timeout) override;

    UsbResult GetClockSourceNames(uint8_t interface, uint8_t clockEntity, std::vector<std::string>& names) override;
    UsbResult GetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t& index, int timeout) override;
    UsbResult SetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t index, int timeout) override;
    UsbResult GetSampleRates(uint8_t interface, uint8_t clockEntity, std::vector<uint32_t>& rates) override;
    UsbResult GetSampleRate(uint8_t interface, uint8_t clockEntity, int& rate, int timeout) override;
    UsbResult SetSampleRate(uint8_t interface, uint8_t clockEntity, int rate, int timeout) override;

    UsbResult SetConfiguration(int configurationValue) override;
    bool IsHighSpeed() override;

    UsbResult RawControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                                 uint16_t length, int* transferred, int timeout) override;
    UsbResult RawDeviceDescriptor(libusb_device_descriptor& out) override;
    UsbResult RawActiveConfigDescriptor(libusb_config_descriptor** out) override;
    UsbResult RawConfigDescriptor(uint8_t configIndex, libusb_config_descriptor** out) override;
    UsbResult RawStringDescriptor(uint8_t index, uint16_t languageId, uint8_t* buffer, int length,
                                  int* transferred) override;

    /// Attaches to the libusb device (one reference held) and reads its strings (which opens it).
    virtual UsbResult AttachDevice(libusb_device* dev);
    virtual UsbResult Open();

    /// Whether the object speaks to this libusb device (a device that re-enumerated is another).
    bool IsAttachedTo(const libusb_device* dev) const { return device != nullptr && device == dev; }

    bool IsDfuDevice();
    /// GETSTATUS; `pollTimeoutMs` receives the device's bwPollTimeout when given.
    UsbResult DfuGetStatus(uint16_t interface, DfuProgress& progressOut, uint32_t* pollTimeoutMs = nullptr);
    UsbResult DfuLeave();
    UsbResult DfuSelectImage(uint16_t imageNumber);
    UsbResult DfuDownloadBlock(uint16_t blockNumber, uint16_t length, const uint8_t* data);
    /// Downloads the file as DFU blocks; waits each busy period the device asks for, within bounds.
    UsbResult DownloadImage(const char* path, uint16_t imageNumber);
    /// Uploads the device's image into transferBuffer; a transfer error is a failure.
    UsbResult UploadImage(const char* path);

    const uint8_t* FindEntityDescriptor(const uint8_t* begin, const uint8_t* end, uint8_t entity);
    UsbResult GetEntityDescriptor(uint8_t interface, uint8_t alternateSetting, uint8_t entity,
                                  std::vector<uint8_t>& bytes, InterfaceDescriptor* interfaceCopy);
    UsbResult GetSelectedClockSource(uint8_t interface, uint8_t clockEntity, uint8_t& source, int timeout);

    DfuProgress GetProgress() const;
    /// Marks a transfer as starting (before its worker runs), so progress never shows the last one's end.
    void PrepareTransfer();
    const std::vector<uint8_t>& GetTransferBuffer() const { return transferBuffer; }

protected:
    void OnClose() override;

private:
    UsbResult CurrentAlternateSetting(uint8_t interface, uint8_t& alternate);
    /// Polls GETSTATUS while the device is busy, sleeping the poll time it asks for.
    UsbResult WaitWhileBusy();
    void SetState(int state);

    const LibusbApi& api;
    libusb_device* device = nullptr;
    libusb_device_handle* handle = nullptr;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::atomic<int> progressState {Idle};
    std::atomic<uint8_t> progressStatus {0};
    std::atomic<uint32_t> progressTransferred {0};
    std::atomic<uint32_t> progressTotal {0xFFFFFFFF};
    std::vector<uint8_t> transferBuffer;
};
} // namespace Korvane::USB
