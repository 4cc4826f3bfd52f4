#include "KorvaneProcessor/editstamps/OutputOrder.h"

namespace Korvane::WrapperLib
{
bool OutputOrder::TakeInOrder(uint32_t paramId, uint32_t produced)
{
    uint64_t* taken = mTaken.Find(paramId);
    if (taken == nullptr)
        return true;
    if (*taken != 0 && static_cast<int32_t>(produced - static_cast<uint32_t>(*taken)) < 0)
        return false;
    *taken = kTaken | produced;
    return true;
}
} // namespace Korvane::WrapperLib
