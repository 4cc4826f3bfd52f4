#pragma once
// The controller's edits of parameter values, numbered, and the processors' acknowledgement of
// each.

#include "KorvaneProcessor/ParamStampTable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// Invariant: a parameter's latest edit number only grows, and so does the number the
/// processor has applied; a value read back with a number below the latest edit is superseded.
class EditNumbers
{
public:
    /// Controller threads: a new value of the parameter goes to a processor. Returns the edit's
    /// number (never 0).
    uint32_t NoteEdit(uint32_t paramId);
    /// Message thread: true when the value read back with number `applied` was produced before
    /// the processor applied the parameter's latest edit.
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const;
    /// Any thread: the processor has applied edit `edit` (an older number changes nothing).
    /// Lock-free.
    void Acknowledge(uint32_t paramId, uint32_t edit);
    /// Any thread: the number of the last edit the processor has applied (0 before any).
    /// Lock-free.
    uint32_t Applied(uint32_t paramId) const;

private:
    mutable std::mutex mMutex; ///< guards mSequence and mLastEdits; never taken on the audio side
    uint32_t mSequence = 0;
    std::unordered_map<uint32_t, uint32_t> mLastEdits; ///< the number of each parameter's latest edit
    ParamStampTable<std::atomic<uint32_t>> mApplied;
};
} // namespace Korvane::WrapperLib
