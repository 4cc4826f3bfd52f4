#pragma once
// The USB device managers: which devices are present, the open device objects, listeners of
// arrivals and departures, and the firmware update of a device in DFU mode.

#include "device/DeviceIdentifier.h"
#include "device/IDevice.h"
#include "device/UsbTypes.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::USB
{
enum DeviceManagerType : int
{
    Libusb = 0,
    NullManager = 1
};

class IDeviceManager
{
public:
    class Listener
    {
    public:
        virtual void OnDeviceConnectionChanged(const UniqueDeviceIdentifier& identifier, bool connected) = 0;

    protected:
        ~Listener() = default;
    };

    explicit IDeviceManager(int managerType) : type(managerType) {}
    virtual ~IDeviceManager() { listeners.clear(); }

    virtual bool Refresh() = 0;
    virtual unsigned GetDeviceCount() = 0;
    virtual UniqueDeviceIdentifier GetDeviceIdentifier(unsigned index) = 0;
    virtual std::weak_ptr<IDevice> GetDevice(unsigned index) = 0;
    virtual std::weak_ptr<IDevice> GetDevice(const UniqueDeviceIdentifier& identifier) = 0;
    virtual std::vector<std::weak_ptr<IDevice>> GetOpenDevices() = 0;
    virtual UsbResult SetFirmwareFile(const std::string& path) = 0;
    virtual UsbResult SetFirmwareFile(const std::wstring& path) = 0;
    virtual UsbResult SaveUploadedFirmware(const std::string& path) = 0;
    virtual UsbResult EnterDfuMode(unsigned index) = 0;
    virtual UsbResult EnterDfuMode(const UniqueDeviceIdentifier& identifier) = 0;
    virtual UsbResult StartDownload(uint16_t imageNumber) = 0;
    virtual UsbResult StartUpload() = 0;
    virtual UsbResult GetProgress(DfuProgress& out) = 0;
    virtual UsbResult LeaveDfuMode(bool sendToApplication) = 0;
    virtual bool IsInDfuMode() = 0;

    /// Listeners are called on the manager's event thread, in the order added.
    void AddListener(Listener* listener) { listeners.push_back(listener); }
    int GetType() const { return type; }

protected:
    std::list<Listener*> listeners;
    int type;
};

/// Answers every operation without doing anything (no USB here).
class NullDeviceManager : public IDeviceManager
{
public:
    NullDeviceManager() : IDeviceManager(NullManager) {}
    bool Refresh() override { return true; }
    unsigned GetDeviceCount() override { return 0; }
    UniqueDeviceIdentifier GetDeviceIdentifier(unsigned) override { return {}; }
    std::weak_ptr<IDevice> GetDevice(unsigned) override { return {}; }
    std::weak_ptr<IDevice> GetDevice(const UniqueDeviceIdentifier&) override { return {}; }
    std::vector<std::weak_ptr<IDevice>> GetOpenDevices() override { return {}; }
    UsbResult SetFirmwareFile(const std::string&) override { return Success; }
    UsbResult SetFirmwareFile(const std::wstring&) override { return Success; }
    UsbResult SaveUploadedFirmware(const std::string&) override { return Success; }
    UsbResult EnterDfuMode(unsigned) override { return Success; }
    UsbResult EnterDfuMode(const UniqueDeviceIdentifier&) override { return Success; }
    UsbResult StartDownload(uint16_t) override { return Success; }
    UsbResult StartUpload() override { return Success; }
    UsbResult GetProgress(DfuProgress&) override { return Success; }
    UsbResult LeaveDfuMode(bool) override { return Success; }
    bool IsInDfuMode() override { return false; }
};
} // namespace Korvane::USB
