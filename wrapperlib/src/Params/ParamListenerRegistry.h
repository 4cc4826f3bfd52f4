#pragma once
// Who listens to which parameter, per slot, for one plug-in instance.

#include "Params/InternalParamIds.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace Korvane::WrapperLib
{

class IParamListener;

/// The listener registrations of one plug-in instance: per slot, one multimap for the
/// parameters in use and one for the set being built while a preset loads. Does not own the
/// listeners. Used on the message thread only; no locking.
struct ParamListenerRegistry
{
    using SlotListeners = std::unordered_multimap<uint32_t, IParamListener*>;

    ParamListenerRegistry();
    /// Detaches every listener (BaseParameter::ClearAllListeners), then frees the maps.
    ~ParamListenerRegistry();
    ParamListenerRegistry(const ParamListenerRegistry&) = delete;
    ParamListenerRegistry& operator=(const ParamListenerRegistry&) = delete;

    std::array<SlotListeners, kSlotCount> mLiveSlotListeners;
    std::array<SlotListeners, kSlotCount> mLoadingSlotListeners;
    /// True while at least one notification pass runs.
    bool mIsNotifying = false;
    /// Set by BaseParameter::ClearAllListeners: later removals are silent. The controller clears
    /// it again when it initialises.
    bool mIsCleared = false;

    /// Depth of nested notification passes.
    uint32_t mNotifyDepth = 0;
    /// Counts removals, so that a running pass knows when to check that a listener it is about
    /// to call is still registered.
    uint64_t mRemovalCount = 0;
    /// Told of each parameter whose value changes otherwise than from the processor (the
    /// processor's value is then read back again); none while no processor runs.
    void (*mValueSetOtherwise)(void* argument, uint32_t id) = nullptr;
    void* mValueSetArgument = nullptr;
};

} // namespace Korvane::WrapperLib
