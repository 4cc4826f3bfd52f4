#include "KorvaneProcessor/HostControllerNotes.h"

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

bool HostControllerNotes::Take(uint32_t paramId, float value)
{
    std::atomic<uint64_t>* note = mNotes.Find(paramId);
    if (note == nullptr)
        return false;
    uint64_t noted = NoteOf(value);
    return note->compare_exchange_strong(noted, 0, std::memory_order_acq_rel);
}
} // namespace Korvane::WrapperLib
