#pragma once
// The engine-cache settings that the instrument's actions XML gives the processor manager.

#include <cstdint>
#include <map>
#include <string>

namespace Korvane::WrapperLib
{
class PlugInsManager;

/// Capacity, per-processor limits, transition kind and wait flag of the engine cache. Read from
/// the "EngineCache" action; the controller copies them into the processor manager.
struct EngineCache
{
    struct Limits
    {
        uint32_t mMinCount = 0;
        uint32_t mMaxCount = 0;
    };

    uint32_t mMaxCount = 0;
    std::map<int32_t, Limits> mLimits; ///< by processor id
    int32_t mTransitionKind = 0;
    bool mWaitForAsyncLoad = false;

    /// Copies the settings into the manager and re-initialises its cache.
    void ApplyTo(PlugInsManager& manager) const;
};
} // namespace Korvane::WrapperLib
