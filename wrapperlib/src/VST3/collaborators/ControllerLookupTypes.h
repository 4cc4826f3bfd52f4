#pragma once
// The value types of the controller's lookups: the view of a slot a parameter lookup is made in
// and the bytes of a data-valued parameter.

#include "VST3/controller/BaseController.h"

#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// The view of one slot that a lookup is made in: the slot's record, slot 0's host parameter
/// container, the listener registry, the slot number and whether the record is the copy
/// being loaded.
struct BaseController::SlotData
{
    const SlotRecord* mSlot = nullptr;
    Steinberg::Vst::ParameterContainer* mVstParameters = nullptr;
    ParamListenerRegistry* mListeners = nullptr;
    uint32_t mSlotIndex = 0;
    bool mLoading = false;
};

/// The bytes of a data-valued parameter; `mValid` is false for id -1, an unknown id or a
/// float value.
struct BaseController::ParamData
{
    const void* mData = nullptr;
    uint32_t mSize = 0;
    bool mValid = false;
};
} // namespace Korvane::WrapperLib
