#include "VST3/keyboard/KeyboardPartModes.h"

#include <utility>

namespace Korvane::WrapperLib
{
PartModeRecord& KeyboardPartModes::Record(uint32_t slot, std::size_t mode, bool background)
{
    return (background ? mBackground : mLive).at(slot).at(mode);
}

void KeyboardPartModes::SwapControlId(uint32_t& id, bool shift) const
{
    std::array<uint32_t, 4> c = mLive[0][mCurrentMode].mControlIds;
    for (uint32_t& control : c)
        if (control == kNoParamId)
            control = 0;
    if (!shift)
    {
        if (id == c[0])
            id = c[1];
        else if (id == c[2])
            id = c[3];
    }
    else
    {
        if (id == c[1])
            id = c[0];
        else if (id == c[3])
            id = c[2];
    }
}

void KeyboardPartModes::ExchangeBackground(uint32_t slot)
{
    std::swap(mLive.at(slot), mBackground.at(slot));
}
} // namespace Korvane::WrapperLib
