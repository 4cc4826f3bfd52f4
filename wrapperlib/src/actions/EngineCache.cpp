#include "actions/EngineCache.h"

#include "KorvaneProcessor/PlugInsManager.h"

namespace Korvane::WrapperLib
{
void EngineCache::ApplyTo(PlugInsManager& manager) const
{
    manager.SetCacheCapacity(mMaxCount);
    for (const auto& [id, limits] : mLimits)
        manager.SetCacheLimits(id, limits.mMinCount, limits.mMaxCount);
    manager.mPresetTransitionKind = mTransitionKind;
    manager.mWaitForAsyncLoad = mWaitForAsyncLoad;
    manager.InitEngineCache();
}
} // namespace Korvane::WrapperLib
