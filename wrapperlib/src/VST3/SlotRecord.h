#pragma once
// The parameters and set-up of one slot of a plug-in instance.

#include "Params/InternalParam.h"
#include "Params/VstParam.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
/// One slot: its instrument, its host parameters (owned by the controller's parameter
/// container) and its internal parameters (owned here).
struct SlotRecord
{
    uint32_t mInstrumentId = 0;
    /// Indexed by the parameter's index in the slot.
    std::vector<VstParam*> mVstParameters;
    std::vector<std::unique_ptr<InternalParam>> mInternalParameters;
    bool mNeedsRefresh = false;

    void Clear()
    {
        mVstParameters.clear();
        mInternalParameters.clear();
        mInstrumentId = 0;
        mNeedsRefresh = false;
    }
};
} // namespace Korvane::WrapperLib
