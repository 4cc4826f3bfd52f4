#pragma once
// The seam between the device link and MIDI ports: JUCE's port classes are final, so the link
// talks to ports through these small interfaces, served by one backend per kind of port.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane
{
class MidiInputPort;

/// Receiver of the messages of an input port. Called on the port's own input thread.
class MidiPortCallback
{
public:
    virtual ~MidiPortCallback() = default;
    virtual void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) = 0;
};

/// One listed port. `usbVendorId`/`usbProductId` are -1 when the backend cannot tell the USB
/// device behind the port.
struct MidiPortInfo
{
    std::string name;
    std::string identifier;  ///< backend-specific key used to open the port
    int backend = -1;        ///< index of the backend in MidiPorts
    int32_t usbVendorId = -1;
    int32_t usbProductId = -1;
};

/// An open input port. Messages flow to the callback between Start and Stop.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual std::string GetName() const = 0;
    virtual void Start() = 0;
    /// Stops delivery; when it returns, the callback is no longer running (unless Stop is called
    /// from the callback itself).
    virtual void Stop() = 0;
};

/// An open output port. Send may be called from any thread; concurrent sends are serialised so
/// that the bytes of two messages never interleave.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual std::string GetName() const = 0;

    /// Sends the message at once; false when the port is gone.
    bool Send(const juce::MidiMessage& message)
    {
        std::lock_guard<std::mutex> lock(mSendLock);
        return SendNow(message);
    }
    bool Send(const uint8_t* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return false;
        return Send(juce::MidiMessage(data, static_cast<int>(size)));
    }

protected:
    /// Called under the send lock.
    virtual bool SendNow(const juce::MidiMessage& message) = 0;

private:
    std::mutex mSendLock;
};

/// One kind of ports (the platform's, virtual ones, a test's).
class IMidiBackend
{
public:
    virtual ~IMidiBackend() = default;
    virtual std::vector<MidiPortInfo> ListInputs() = 0;
    virtual std::vector<MidiPortInfo> ListOutputs() = 0;
    virtual std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& info, MidiPortCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& info) = 0;
};

/// Builds a MIDI message from raw bytes without interpreting them (SysEx included).
inline juce::MidiMessage MakeMidiMessage(const uint8_t* data, size_t size)
{
    return juce::MidiMessage(data, static_cast<int>(size));
}
} // namespace Korvane
