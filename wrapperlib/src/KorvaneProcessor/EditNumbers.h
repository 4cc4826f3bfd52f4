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
/// processor has applied; a value read back with a number below the latest edit is superseded,
/// unless the processor had that edit from the host before the host told it here: then a value
/// produced since that hand-over (at its output count or later) with every earlier edit
/// applied is the edit's own.
class EditNumbers
{
public:
    /// Controller threads: a new value of the parameter goes to a processor. Returns the edit's
    /// number (never 0).
    uint32_t NoteEdit(uint32_t paramId);
    /// Message thread: true when the value read back with number `applied` was produced before
    /// the processor applied the parameter's latest edit.
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const;
    /// Message thread: the same for a value produced at output count `produced`, which a
    /// hand-over noted for the latest edit (NoteHandedBefore) may show to be the edit's own.
    bool IsSuperseded(uint32_t paramId, uint32_t applied, uint32_t produced) const;
    /// Controller threads: the processor had the value of edit `edit` of the parameter (the
    /// host's, told after it handed it on) from output count `handedAt` on. Changes nothing
    /// when a newer edit was noted meanwhile.
    void NoteHandedBefore(uint32_t paramId, uint32_t edit, uint32_t handedAt);
    /// Any thread: the processor has applied edit `edit` (an older number changes nothing).
    /// Lock-free.
    void Acknowledge(uint32_t paramId, uint32_t edit);
    /// Any thread: the number of the last edit the processor has applied (0 before any).
    /// Lock-free.
    uint32_t Applied(uint32_t paramId) const;

private:
    struct LastEdit
    {
        uint32_t mEdit = 0;         ///< the number of the parameter's latest edit
        uint32_t mBefore = 0;       ///< the number of the edit before it
        bool mHandedFirst = false;  ///< the processor had it from the host's hand-over at mHandedAt
        uint32_t mHandedAt = 0;
    };
    mutable std::mutex mMutex; ///< guards mSequence and mLastEdits; never taken on the audio side
    uint32_t mSequence = 0;
    std::unordered_map<uint32_t, LastEdit> mLastEdits;
    ParamStampTable<std::atomic<uint32_t>> mApplied;
};
} // namespace Korvane::WrapperLib
