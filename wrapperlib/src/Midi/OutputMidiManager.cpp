#include "Midi/OutputMidiManager.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
OutputMidiManager::OutputMidiManager() = default;
OutputMidiManager::~OutputMidiManager() = default;

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const OutputParameterEntry& entry)
{
    if (mParameters.Push(entry))
        return true;
    KLOG("parameters", kLogError, "No more space available in the parameter outputqueue");
    return false;
}

bool OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue(uint32_t slot)
{
    const uint32_t word = Processor::EngineMidiEvent::MakeWord(static_cast<uint8_t>(0xB0 | ((slot - 1) & 0x0F)), 123, 0);
    const bool pushed = mNotes.Push(word);
    if (!pushed)
        KLOG("parameters", kLogError, "No more space available in the midi notes outputqueue");
    Wake();
    return pushed;
}

void OutputMidiManager::SendNote(uint8_t note, uint8_t velocity, bool on, uint32_t slot, uint8_t channel)
{
    const uint8_t status = static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F));
    mNotes.Push(Processor::EngineMidiEvent::MakeWord(status, note & 0x7F, on ? (velocity & 0x7F) : 0));
}

void OutputMidiManager::Wake()
{
    mWake.exchange(1, std::memory_order_acq_rel);
    mWakeCondition.notify_one();
}

bool OutputMidiManager::WaitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mWakeMutex);
    const bool woken = mWakeCondition.wait_for(lock, timeout, [this] { return mWake.load() != 0; });
    mWake.store(0);
    return woken;
}
} // namespace Korvane::WrapperLib
