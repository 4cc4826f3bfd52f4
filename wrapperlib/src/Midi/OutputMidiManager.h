#pragma once
// The MIDI output manager as the audio side of the processor hosting uses it: two rings written
// by the audio side and drained by the send thread, a wake flag and a condition variable.

#include "KorvaneProcessor/SpscQueue.h"

#include <Processor/IProcessor.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Korvane::WrapperLib
{
/// One parameter value for the MIDI output: the packet and a channel or note.
struct OutputParameterEntry
{
    Processor::ParameterPacket mPacket;
    uint8_t mChannelOrNote = 0;
    uint8_t mFiller[3] = {0, 0, 0};
};
static_assert(sizeof(OutputParameterEntry) == 16, "entries are 16 bytes");

/// Sends parameter changes and notes to the synthesizer's MIDI output on its own thread. The
/// audio side only pushes onto the two rings and wakes the send thread; it never blocks.
class OutputMidiManager
{
public:
    static constexpr std::size_t kQueueCapacity = 512;

    OutputMidiManager();
    virtual ~OutputMidiManager();

    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire); }
    void SetEnabled(bool enabled) { mEnabled.store(enabled, std::memory_order_release); }
    /// 1: the audio side sends notes at once; 2: it queues all-notes-off on slot changes.
    int32_t GetNoteOutputMode() const { return mNoteOutputMode.load(std::memory_order_acquire); }
    void SetNoteOutputMode(int32_t mode) { mNoteOutputMode.store(mode, std::memory_order_release); }

    /// Audio side: queues one entry; logs when the ring is full.
    bool AddParameterPacketOnAudioMidiOutputQueue(const OutputParameterEntry& entry);
    /// Queues all-notes-off (CC 123) for the slot's channel and wakes the send thread.
    bool SendAllNotesOffOnAudioMidiOutputQueue(uint32_t slot);
    /// Audio side, note-output mode 1: one note at once (queued for the send thread here).
    virtual void SendNote(uint8_t note, uint8_t velocity, bool on, uint32_t slot, uint8_t channel);
    /// Sets the wake flag and notifies the send thread.
    void Wake();

    /// Send thread side: the two rings and the wait for work.
    SpscQueue<uint32_t, kQueueCapacity>& GetNotesQueue() { return mNotes; }
    SpscQueue<OutputParameterEntry, kQueueCapacity>& GetParameterQueue() { return mParameters; }
    /// Waits until woken (or the timeout passes); clears the wake flag.
    bool WaitForWork(std::chrono::milliseconds timeout);

private:
    std::atomic<bool> mEnabled {true};
    std::atomic<int32_t> mNoteOutputMode {0};
    SpscQueue<uint32_t, kQueueCapacity> mNotes;
    SpscQueue<OutputParameterEntry, kQueueCapacity> mParameters;
    std::atomic<uint8_t> mWake {0};
    std::mutex mWakeMutex;
    std::condition_variable mWakeCondition;
};
} // namespace Korvane::WrapperLib
