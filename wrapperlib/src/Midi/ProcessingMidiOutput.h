#pragma once
// What the processing does with the MIDI output from the audio thread: forwards parameter values
// and notes to its queues and wakes its send thread.

#include <Processor/IProcessor.h>

#include <cstdint>

namespace Korvane::WrapperLib
{
/// One parameter value for the MIDI output from the audio side: the packet and a channel or
/// the note of a key-pressure message.
struct OutputParameterEntry
{
    Processor::ParameterPacket mPacket;
    uint8_t mChannelOrNote = 0;
    uint8_t mFiller[3] = {0, 0, 0};
};
static_assert(sizeof(OutputParameterEntry) == 16, "entries are 16 bytes");

/// The MIDI output as the processing sees it (OutputMidiManager is one; its doc comments tell
/// what each does). The blocks call these on the audio thread; none blocks.
class ProcessingMidiOutput
{
public:
    /// Whether the processing forwards to the MIDI output, and the forward mode (1: notes go out
    /// through SendNote; 2: a part's reset sends all-notes-off on its channel).
    virtual bool IsForwardingActive() const = 0;
    virtual int32_t GetMidiForwardMode() const = 0;
    /// Queues one parameter value; does not wake the send thread.
    virtual bool AddParameterPacketOnAudioMidiOutputQueue(const OutputParameterEntry& entry) = 0;
    /// Forward mode 1: one note on or off for the part, queued for the send thread.
    virtual void SendNote(uint8_t note, uint8_t velocity, bool on, uint32_t part, uint8_t channel) = 0;
    /// All-notes-off on the part's channel, then wakes the send thread.
    virtual bool SendAllNotesOffOnAudioMidiOutputQueue(uint32_t part) = 0;
    /// True while queued entries wait for the send thread.
    virtual bool HasQueuedAudioOutput() const = 0;
    /// Wakes the send thread without blocking.
    virtual void NotifySendThreadFromAudio() = 0;

protected:
    /// Never deleted through this interface: its owner deletes the manager.
    ~ProcessingMidiOutput() = default;
};
} // namespace Korvane::WrapperLib
