#include "actions/SlotParamActions.h"

#include <utility>

namespace Korvane::WrapperLib
{

void SlotParamActions::Clear()
{
    while (!mActions.empty())
        mActions.pop_back();
    while (!mLocks.empty())
        mLocks.pop_back();
    mSamplesManager.reset();
    mEngineCache.reset();
    mVoiceLimiter.reset();
}

void SlotParamActions::TransferTo(SlotParamActions& target)
{
    if (&target == this)
        return;
    auto moveList = [](std::vector<std::unique_ptr<IParamAction>>& from, std::vector<std::unique_ptr<IParamAction>>& to) {
        to.reserve(to.size() + from.size());
        for (auto& action : from)
        {
            if (action == nullptr)
                continue;
            action->MoveToLoadingSet();
            to.push_back(std::move(action));
        }
        from.clear();
    };
    auto moveSingle = [](std::unique_ptr<IParamAction>& from, std::unique_ptr<IParamAction>& to) {
        if (from == nullptr)
            return;
        if (to == nullptr)
        {
            from->MoveToLoadingSet();
            to = std::move(from);
        }
        from.reset();
    };
    moveList(mActions, target.mActions);
    moveList(mLocks, target.mLocks);
    moveSingle(mSamplesManager, target.mSamplesManager);
    moveSingle(mEngineCache, target.mEngineCache);
    moveSingle(mVoiceLimiter, target.mVoiceLimiter);
    if (target.mInstrumentId == 0)
        target.mInstrumentId = mInstrumentId;
}

void SlotParamActions::Swap(SlotParamActions& other)
{
    std::swap(mInstrumentId, other.mInstrumentId);
    std::swap(mActions, other.mActions);
    std::swap(mLocks, other.mLocks);
    std::swap(mSamplesManager, other.mSamplesManager);
    std::swap(mEngineCache, other.mEngineCache);
    std::swap(mVoiceLimiter, other.mVoiceLimiter);
}

} // namespace Korvane::WrapperLib
