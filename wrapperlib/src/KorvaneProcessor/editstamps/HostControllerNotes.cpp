#include "KorvaneProcessor/editstamps/HostControllerNotes.h"

#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
constexpr uint64_t kNoted = uint64_t {1} << 32;

uint64_t NoteOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return kNoted | bits;
}
} // namespace

void HostControllerNotes::Note(uint32_t paramId, float value)
{
    if (std::atomic<uint64_t>* note = mNotes.Find(paramId))
        note->store(NoteOf(value), std::memory_order_release);
}

bool HostControllerNotes::Holds(uint32_t paramId, float value) const
{
    const std::atomic<uint64_t>* note = mNotes.Find(paramId);
    return note != nullptr && note->load(std::memory_order_acquire) == NoteOf(value);
}

void HostControllerNotes::Answer(uint32_t paramId, float value)
{
    // Counted first: the audio side that finds the note used up finds the answer counted too.
    mAnswers.fetch_add(1, std::memory_order_acq_rel);
    if (std::atomic<uint64_t>* note = mNotes.Find(paramId))
    {
        uint64_t noted = NoteOf(value);
        note->compare_exchange_strong(noted, 0, std::memory_order_acq_rel);
    }
}

bool HostControllerNotes::Take(uint32_t paramId, float value)
{
    if (!Holds(paramId, value))
        return false;
    Answer(paramId, value);
    return true;
}

bool HostControllerNotes::IsNoted(uint32_t paramId) const
{
    const std::atomic<uint64_t>* note = mNotes.Find(paramId);
    return note != nullptr && note->load(std::memory_order_acquire) != 0;
}
} // namespace Korvane::WrapperLib
