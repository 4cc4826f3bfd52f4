#pragma once
// Watches USB for the vendor and product ids that clients register and tells its listeners when
// such a device arrives or leaves. One instance serves the process.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane
{
class UsbMidiDeviceManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /// `synchronous`: the listener may work at once on the calling thread (registration
        /// reports carry the registering caller's flag; hot-plug reports always false).
        virtual void OnDeviceArrived(uint16_t vendorId, uint16_t productId, bool synchronous) = 0;
        virtual void OnDeviceRemoved(uint16_t vendorId, uint16_t productId) = 0;
    };

    virtual ~UsbMidiDeviceManager() = default;
    /// Watches the ids and reports an attached device of these ids to every listener at once.
    virtual void RegisterDevice(uint16_t vendorId, uint16_t productId, bool synchronous) = 0;
    virtual void UnregisterDevice(uint16_t vendorId, uint16_t productId) = 0;
    /// (input index, output index) pairs of the MIDI ports (MidiPorts listing) that belong to
    /// devices of these ids; -1 where a side is missing. A port whose USB device the MIDI
    /// backend cannot tell belongs to them when MatchesUsbMidiDevice accepts its name.
    virtual std::vector<std::pair<int, int>> FindMidiEndpoints(uint16_t vendorId, uint16_t productId) = 0;
    virtual void AddListener(Listener* listener) = 0;
    /// Removes every occurrence; when it returns no report to the listener is running.
    virtual void RemoveListener(Listener* listener) = 0;

    /// The process-wide manager, created on first use and kept until the module's exit
    /// (ModuleExitSteps; made again on a later use). A caller that keeps it holds GetShared.
    static UsbMidiDeviceManager& Get();
    /// The same, as a shared owner (holders keep it alive past static destruction).
    static std::shared_ptr<UsbMidiDeviceManager> GetShared();
};

/// Names the calling thread (at most 15 bytes are kept on Linux).
void SetCurrentThreadName(const char* utf8, size_t length);

/// Whether a MIDI device belongs to a USB device, by their names: the USB manufacturer equals
/// the MIDI manufacturer and the USB product the MIDI model, or the USB product equals the MIDI
/// name. `productId` is the USB device's product id.
bool MatchesUsbMidiDevice(uint16_t productId, const std::string& usbManufacturer, const std::string& midiManufacturer,
                          const std::string& usbProduct, const std::string& midiModel, const std::string& midiName);
} // namespace Korvane
