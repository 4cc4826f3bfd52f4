#include "VST3/slots/SlotTables.h"

#include <utility>

namespace Korvane::WrapperLib
{
void SwapSlotTables(SlotTables& current, SlotTables& stored, uint32_t slot, int32_t flag)
{
    if (flag == 0 || slot >= SlotTables::kSlots)
        return;
    SlotTables::Slot& a = current.mSlots[slot];
    SlotTables::Slot& b = stored.mSlots[slot];
    std::swap(a.mFirst, b.mFirst);
    std::swap(a.mSecond, b.mSecond);
    std::swap(a.mThird, b.mThird);
    // Whole pairs change sides, so a value set on one side alone ends up set on the other only.
    std::swap(a.mOptional, b.mOptional);
}
} // namespace Korvane::WrapperLib
