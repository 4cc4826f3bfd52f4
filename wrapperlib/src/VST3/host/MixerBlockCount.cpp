#include "VST3/host/MixerBlockCount.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"

#include "CLog.h"

namespace Korvane::WrapperLib
{
bool MixerBlockCount::WaitUntilNone() const
{
    if (WaitForAudioSide([this] { return mBlocks.load() <= 0; }, mLeaveWait))
        return true;
    KLOG("process", kLogError, mBlocks.load(), " audio block(s) still inside the mixer after ", mLeaveWait.count(),
         " ms: the processors are kept, not released under them");
    return false;
}
} // namespace Korvane::WrapperLib
