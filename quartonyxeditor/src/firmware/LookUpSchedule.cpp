#include "firmware/LookUpSchedule.h"

#include <CLog.h>

#include <algorithm>

namespace Korvane::QuartonyxEditor
{
LookUpSchedule::LookUpSchedule(Duration period, Duration longest)
    : mPeriod(std::max(period, Duration(1))), mLongest(std::max(longest, mPeriod)), mPause(mPeriod)
{
}

LookUpSchedule::Duration LookUpSchedule::After(const std::string& failure)
{
    if (failure.empty())
    {
        if (mFailures > 0)
            KLOG("update", kLogNotice, "The resources server answered again after ", mFailures, " failed look-ups of the latest firmware");
        mFailures = 0;
        mPause = mPeriod;
        return mPause;
    }
    if (mFailures++ == 0)
    {
        KLOG("update", kLogWarning, "The latest firmware cannot be looked up: ", failure,
             "; it is asked again less and less often (at most every ",
             std::chrono::duration_cast<std::chrono::minutes>(mLongest).count(), " min) until the server answers");
        mPause = mPeriod;
        return mPause;
    }
    mPause = std::min(mPause * 2, mLongest);
    return mPause;
}
} // namespace Korvane::QuartonyxEditor
