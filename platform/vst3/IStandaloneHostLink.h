#pragma once
// How the maker's standalone host program and the plug-in it loads reach each other: the host
// queries the plug-in's component for IStandaloneHostLink, hands it the receiver of the
// plug-in's messages and sends it its events. Both sides include this header; the interface id
// is our own.

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

namespace Korvane::StandaloneHost
{
/// The host's receiver of the plug-in's numbered messages (owned by the host program). Called on
/// the plug-in's message thread; `data` lives for the call only.
class IStandaloneHostReceiver
{
public:
    virtual ~IStandaloneHostReceiver() = default;
    virtual void ReceiveMessage(int32_t messageId, const void* data) = 0;
};

/// Message 2 of the plug-in: one raw MIDI message for the host to play into the plug-in; its
/// data is a `MidiBlock`.
constexpr int32_t kMidiMessage = 2;
/// Event 1 of the host: the plug-in opens its remote console (no data).
constexpr int32_t kRemoteConsoleEvent = 1;

/// The bytes of one MIDI message.
struct MidiBlock
{
    int64_t length;
    const uint8_t* bytes;
};

class IStandaloneHostLink : public Steinberg::FUnknown
{
public:
    /// The receiver of the plug-in's messages from now on (null: the host goes). Messages kept
    /// while no receiver was set are delivered to it.
    virtual void PLUGIN_API setStandaloneHostReceiver(IStandaloneHostReceiver* receiver) = 0;
    /// One event of the host (its kind and data, or null); handled on the plug-in's message
    /// thread before the call returns.
    virtual void PLUGIN_API sendStandaloneHostEvent(Steinberg::int32 kind, const void* data) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IStandaloneHostLink, 0x4B4F5256, 0x53544C4B, 0xA4C1D27E, 0x19B63F05)
} // namespace Korvane::StandaloneHost
