#include "actions/IParamAction.h"

#include "Params/ParamListenerRegistry.h"

namespace Korvane::WrapperLib
{

void IParamAction::MoveToLoadingSet()
{
    for (const auto& [id, registry] : mListenedParams)
    {
        const uint32_t slot = InternalParamIds::GetSlot(id);
        if (registry == nullptr || slot >= kSlotCount)
            continue;
        auto& live = registry->mLiveSlotListeners[slot];
        auto& loading = registry->mLoadingSlotListeners[slot];
        const auto range = live.equal_range(id);
        for (auto it = range.first; it != range.second;)
        {
            if (it->second != this)
            {
                ++it;
                continue;
            }
            loading.emplace(id, this);
            it = live.erase(it);
            // A notification pass that is running checks its listeners again.
            ++registry->mRemovalCount;
        }
    }
}

} // namespace Korvane::WrapperLib
