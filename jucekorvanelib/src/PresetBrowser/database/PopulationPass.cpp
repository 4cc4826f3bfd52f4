#include "PresetBrowser/database/PopulationPass.h"

#include <CLog.h>

#include <exception>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
bool PopulationPass::Start(std::function<PopulationResult()> task)
{
    if (mFuture.valid())
        return false;
    mFuture = std::async(std::launch::async, std::move(task));
    return true;
}

bool PopulationPass::IsFinished(std::chrono::milliseconds bound) const
{
    return mFuture.valid() && mFuture.wait_for(bound) == std::future_status::ready;
}

void PopulationPass::Stop()
{
    if (!mFuture.valid())
        return;
    // The pass stops at its next file or step, and none of its reads waits on a peer (a named
    // pipe in the library is refused, not opened for reading): it ends well within the bound.
    // Past the bound it is still waited for, since it reads and writes its owner's state; the
    // log tells what the host waits on.
    RequestStop();
    if (mFuture.wait_for(kStopWait) != std::future_status::ready)
        KLOG("database", kLogError, "The preset library update has not stopped ",
             std::chrono::duration_cast<std::chrono::seconds>(kStopWait).count(),
             " s after it was asked to; closing waits for it");
    try
    {
        mFuture.get();
    }
    catch (const std::exception& e)
    {
        KLOG("database", kLogError, "The preset library update failed: ", e.what());
    }
}
} // namespace Korvane::JuceKorvaneLib
