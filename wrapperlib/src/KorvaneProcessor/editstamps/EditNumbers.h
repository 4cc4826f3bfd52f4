#pragma once
// The controller's edits of parameter values, numbered, and the processors' acknowledgement of
// each.

#include "KorvaneProcessor/editstamps/ParamStampTable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// Invariant: a parameter's latest edit number only grows, and so does the number the
/// processor has applied; a value read back with a number below the latest edit is superseded,
/// unless the latest edit is the host's and the processor had it from the host's hand-over before
/// the host told it here: a value produced since that hand-over (at its output count or later)
/// with every earlier edit of the parameter applied is then the edit's own.
class EditNumbers
{
public:
    /// The hand-over a host's edit was paired with when it was numbered (NoteHostEdit).
    struct Pairing
    {
        bool mHandedFirst = false; ///< the processor had the edit from a hand-over made before
        uint32_t mHandedAt = 0;    ///< the processors' output count at that hand-over
    };

    /// Controller threads: a new value of the parameter goes to a processor. Returns the edit's
    /// number (never 0).
    uint32_t NoteEdit(uint32_t paramId);
    /// Controller threads: the host's own edit of the parameter, which the host hands to the
    /// processor itself: numbered like NoteEdit and paired by `pair` (uint32_t edit -> Pairing;
    /// lock-free, it never takes this object's lock) in the same step, so that no value read
    /// back is judged between the two. Returns the edit's number.
    template <class Pair>
    uint32_t NoteHostEdit(uint32_t paramId, Pair&& pair)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint32_t edit = ++mSequence;
        const Pairing paired = pair(edit);
        if (mApplied.Find(paramId) != nullptr)
        {
            LastEdit& last = mLastEdits[paramId];
            last = LastEdit {edit, last.mEdit, paired.mHandedFirst, paired.mHandedAt};
        }
        return edit;
    }
    /// Message thread: true when the value read back with number `applied` was produced before
    /// the processor applied the parameter's latest edit.
    bool IsSuperseded(uint32_t paramId, uint32_t applied) const;
    /// Message thread: the same for a value produced at output count `produced`: one produced
    /// since the hand-over that the host's latest edit was paired with when it was told (see
    /// NoteHostEdit), with every edit before it applied, is the edit's own.
    bool IsSuperseded(uint32_t paramId, uint32_t applied, uint32_t produced) const;
    /// Any thread: the processor has applied edit `edit` (an older number changes nothing).
    /// Lock-free.
    void Acknowledge(uint32_t paramId, uint32_t edit);
    /// Any thread: the number of the last edit the processor has applied (0 before any).
    /// Lock-free.
    uint32_t Applied(uint32_t paramId) const;

private:
    struct LastEdit
    {
        uint32_t mEdit = 0;        ///< the number of the parameter's latest edit
        uint32_t mBefore = 0;      ///< the number of the edit before it
        bool mHandedFirst = false; ///< the host's, handed to the processor before it was told
        uint32_t mHandedAt = 0;    ///< the processors' output count at that hand-over
    };

    mutable std::mutex mMutex; ///< guards mSequence and mLastEdits; never taken on the audio side
    uint32_t mSequence = 0;
    std::unordered_map<uint32_t, LastEdit> mLastEdits; ///< each parameter's latest edit
    ParamStampTable<std::atomic<uint32_t>> mApplied;
};
} // namespace Korvane::WrapperLib
