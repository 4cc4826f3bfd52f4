#include "actions/SlotParamActions.h"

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

} // namespace Korvane::WrapperLib
