#pragma once
// The processor slots a slot switch works on: their entries, lock words and parameter holds.

#include "KorvaneProcessor/hosting/ProcessorSlot.h"
#include "KorvaneProcessor/hosting/SlotLockWord.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// What a slot switch reaches of the processor manager (PlugInsManager implements it). Per
/// slot, three instance entries: the main list's (the instance that plays), the second list's
/// (the outgoing instance during a switch ramp) and the pending one (the standby instance the
/// next switch makes active). The accessors, the holds and the readings of the switch settings
/// are audio-safe: they neither allocate nor block; PutProcessorInstanceInSlot runs on the
/// message thread only.
class ISlotBank
{
public:
    enum class SlotList
    {
        kMain,
        kSecond
    };

    /// Slots in use (1 for one processor, else 3); slot indices below are under it.
    virtual uint32_t GetSlotCount() const = 0;
    virtual ProcessorSlot& GetSlot(SlotList list, uint32_t slot) = 0;
    virtual ProcessorSlot& GetPendingSlot(uint32_t slot) = 0;
    virtual SlotLockWord& GetLockWord(SlotList list, uint32_t slot) = 0;
    /// The parameter hold of a slot (any thread): while it is set no queued or host value
    /// reaches the slot's instance.
    virtual void SetParamHold(uint32_t slot, bool hold) = 0;
    virtual bool IsParamHeld(uint32_t slot) const = 0;
    /// The mode of slot switches: 0 holds them back, 3 lets the controller choose the switch
    /// mode from the slots' instruments, any other value is the switch mode itself.
    virtual int32_t GetTransitionKind() const = 0;
    /// The layering flag that every block start copies into the slot run state. Read without a
    /// call through the table of functions: no other part of an idle block meets that table's page.
    uint8_t GetLayeringFlag() const { return mLayeringFlag.load(); }
    /// The set-up an instance is told of when its switch ramp ends.
    virtual const Processor::ProcessSetup& GetProcessSetup() const = 0;
    /// Message thread: places an instance of the processor into `slot` (−1: empties it).
    virtual bool PutProcessorInstanceInSlot(ProcessorSlot& slot, int32_t processorId, uint32_t instrumentId) = 0;

    /// Written by the controller (any thread); in the bank's first line.
    std::atomic<uint8_t> mLayeringFlag {0};

protected:
    ~ISlotBank() = default;
};
} // namespace Korvane::WrapperLib
