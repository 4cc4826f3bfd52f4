#pragma once
// The abstract USB device: identity, lock, the generic control and class requests (CUR, RANGE,
// MEM of the USB audio class 2.0) built on one raw control transfer.

#include "device/DeviceIdentifier.h"
#include "device/Descriptors.h"
#include "device/Mutex.h"
#include "device/UsbTypes.h"

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::USB
{
/// One sub-range of a RANGE parameter block.
struct ControlRange
{
    int32_t min = 0;
    int32_t max = 0;
    int32_t res = 0;
};

class IDevice
{
public:
    IDevice(const UniqueDeviceIdentifier& identifier, const MutexType& type);
    virtual ~IDevice();
    IDevice(const IDevice&) = delete;
    IDevice& operator=(const IDevice&) = delete;

    /// Stops the background worker and calls OnClose.
    virtual void Close();
    virtual bool IsOpen() = 0;
    virtual void SetSerialNumber(const std::string& serial) { identifier.serial = serial; }
    virtual UsbResult GetDeviceDescriptor(libusb_device_descriptor& out) = 0;
    virtual UsbResult GetStrings(std::string& manufacturer, std::string& product, std::string& serial) = 0;
    virtual UsbResult GetActiveConfigDescriptor(ConfigDescriptor& out) = 0;
    virtual UsbResult GetStringDescriptor(std::string& text, uint8_t index, uint16_t languageId) = 0;
    virtual UsbResult ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                      uint16_t length, uint8_t* data, int* transferred, int timeout) = 0;
    virtual UsbResult ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                      uint16_t length, std::vector<uint8_t>& data, int* transferred, int timeout) = 0;

    virtual UsbResult ControlTransferOut(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                         uint16_t length, const uint8_t* data, int* transferred, int timeout);
    virtual UsbResult ControlTransferOut(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                         const std::vector<uint8_t>& data, int* transferred, int timeout);
    virtual UsbResult ControlTransferIn(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                        uint16_t length, uint8_t* data, int* transferred, int timeout);
    virtual UsbResult ControlTransferIn(int type, int recipient, uint8_t request, uint16_t value, uint16_t index,
                                        uint16_t length, std::vector<uint8_t>& buffer, int* transferred, int timeout);

    /// `control`: low byte the control selector, high byte the width (0..4) of its values.
    virtual UsbResult GetRange(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel,
                               std::vector<ControlRange>& ranges, int timeout);
    virtual UsbResult SetRange(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel,
                               const std::vector<ControlRange>& ranges, int timeout);
    virtual UsbResult GetCur(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel, int& value,
                             int timeout);
    virtual UsbResult SetCur(uint8_t interface, uint8_t entity, uint16_t control, uint8_t channel, int value,
                             int timeout);
    virtual UsbResult ReadMemory(uint8_t interface, uint8_t entity, uint16_t offset, uint16_t length, uint8_t* data,
                                 int* transferred, int timeout);
    virtual UsbResult WriteMemory(uint8_t interface, uint8_t entity, uint16_t offset, uint16_t length,
                                  const uint8_t* data, int* transferred, int timeout);
    virtual UsbResult WriteMemory(uint8_t interface, uint8_t entity, uint8_t offsetHigh, uint8_t offsetLow,
                                  uint16_t length, const uint8_t* data, int* transferred, int timeout);
    virtual UsbResult ClassRequestOut(uint8_t interface, uint8_t entity, uint8_t request, uint8_t controlSelector,
                                      uint8_t channel, uint16_t length, const uint8_t* data, int* transferred,
                                      int timeout);
    virtual UsbResult ClassRequestIn(uint8_t interface, uint8_t entity, uint8_t request, uint8_t controlSelector,
                                     uint8_t channel, uint16_t length, uint8_t* data, int* transferred, int timeout);

    virtual UsbResult GetClockSourceNames(uint8_t interface, uint8_t clockEntity, std::vector<std::string>& names) = 0;
    virtual UsbResult GetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t& index, int timeout) = 0;
    virtual UsbResult SetClockSelectorIndex(uint8_t interface, uint8_t clockEntity, uint8_t index, int timeout) = 0;
    virtual UsbResult GetSampleRates(uint8_t interface, uint8_t clockEntity, std::vector<uint32_t>& rates) = 0;
    virtual UsbResult GetSampleRate(uint8_t interface, uint8_t clockEntity, int& rate, int timeout) = 0;
    virtual UsbResult SetSampleRate(uint8_t interface, uint8_t clockEntity, int rate, int timeout) = 0;

    virtual UsbResult SetConfiguration(int) { return Success; }
    virtual bool IsHighSpeed() { return true; }
    /// Hook of derived classes for work when the device closes.
    virtual void OnClose() {}

    virtual UsbResult RawControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                         uint8_t* data, uint16_t length, int* transferred, int timeout) = 0;
    virtual UsbResult RawDeviceDescriptor(libusb_device_descriptor& out) = 0;
    virtual UsbResult RawActiveConfigDescriptor(libusb_config_descriptor** out) = 0;
    virtual UsbResult RawConfigDescriptor(uint8_t configIndex, libusb_config_descriptor** out) = 0;
    virtual UsbResult RawStringDescriptor(uint8_t index, uint16_t languageId, uint8_t* buffer, int length,
                                          int* transferred) = 0;

    const UniqueDeviceIdentifier& GetIdentifier() const { return identifier; }

protected:
    void StopWorker();

    UniqueDeviceIdentifier identifier;
    std::unique_ptr<IMutex> lock;

private:
    std::thread mWorker;  // a worker a derived device may run; none does in this system
    std::atomic<bool> mPending {false};
    std::atomic<bool> mRunning {false};
    std::atomic<bool> mStopping {false};
};
} // namespace Korvane::USB
