#pragma once
// The values the processor took from controllers the host maps to its parameters, so that their
// read-backs are recognised as the host's MIDI edits, whichever road brings them first.

#include "KorvaneProcessor/ParamStampTable.h"

#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Invariant: per parameter at most one note, the latest value taken; a note is used up once.
class HostControllerNotes
{
public:
    /// Audio side: the processor took `value` for `paramId` from the host's controller. Lock-free.
    void Note(uint32_t paramId, float value);
    /// Message thread: true when `value` read back for `paramId` is the noted value, which is
    /// then used up; false for any other value. Lock-free.
    bool Take(uint32_t paramId, float value);

private:
    ParamStampTable<std::atomic<uint64_t>> mNotes; ///< kNoted | the value's bits, or 0
};
} // namespace Korvane::WrapperLib
