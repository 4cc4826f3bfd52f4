#pragma once
// The edit numbers of the values that the process data manager hands to the processors, and
// their acknowledgements once a processor has them (see ParamEditStamps).

#include "KorvaneProcessor/datamanager/ProcessDataStore.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
class PlugInsManager;

/// Numbers the controller's edits, pairs the host's with its hand-overs, and acknowledges each
/// once its processor has it: at once, at the end of the load that runs (BeginLoad, EndLoad),
/// or, for what a block took, once the block's processor has it (HoldAck, ReleaseAcks). Without
/// a processor manager every edit is number 0 and nothing is acknowledged.
class ProcessDataEditAcks
{
public:
    void SetManager(PlugInsManager* manager) { mManager = manager; }

    /// Controller threads: the host's own edit of one of its parameters takes its number. True
    /// when a hand-over of the parameter taken for the host's copy of a performed edit may have
    /// carried the edit (see PerformedCopies): the processor may not have it.
    /// `handedFirst`, when given, answers whether the host handed the edit to the processor
    /// before it told it here. `words`: the host's tells the edit stands for (at least 1).
    bool ExpectHostEdit(uint32_t paramId, float value, bool* handedFirst = nullptr, uint32_t words = 1);
    /// Controller threads: an edit performed on the host goes to the processor through the
    /// queue: the host's hand-over of that value is its copy (Forget: it is not).
    void ExpectPerformedCopy(uint32_t paramId, float value);
    void ForgetPerformedCopy(uint32_t paramId);
    /// Controller threads: the host's edit told before its hand-over goes through the queue.
    void ExpectToldCopy(uint32_t paramId, float value);
    /// Controller threads: the host told a value the controller holds already.
    void NoteHostValueHeld(uint32_t paramId);
    /// Any thread: the last edit of the parameter that its processor has applied.
    uint32_t AppliedEdit(uint32_t paramId) const;
    /// Any thread: the processors' output count (upper half) and AppliedEdit.
    uint64_t ReadBackStamp(uint32_t paramId) const;
    /// The controller's own edit: the host's edits of the parameter that wait give way to it.
    uint32_t NoteEdit(uint32_t paramId);
    void AcknowledgeEdit(uint32_t paramId, uint32_t edit);
    /// Controller threads: the processor was handed edit `edit` directly: acknowledged now, or
    /// at the end of the load that runs.
    void AcknowledgeHandedEdit(uint32_t paramId, uint32_t edit);
    void BeginLoad();
    void EndLoad();

    /// Audio side: keeps what a block took until the processor has it; false when the slot has
    /// no room left for it (nothing kept).
    static bool TryHoldAck(SlotProcessData& data, const PendingAck& ack);
    /// Audio side: the processor has been handed what the slot's blocks took: acknowledged.
    void ReleaseAcks(SlotProcessData& data);
    void AcknowledgeAll(const PendingAck* acks, uint32_t count);

private:
    PlugInsManager* mManager = nullptr;
    std::mutex mLoadMutex; ///< guards mLoadDepth and mLoadAcks (controller threads only)
    uint32_t mLoadDepth = 0;
    /// The edits handed over directly during a load: (parameter, edit), acknowledged at its end.
    std::vector<std::pair<uint32_t, uint32_t>> mLoadAcks;
};
} // namespace Korvane::WrapperLib
