#include "KorvaneProcessor/hosting/SlotLockWord.h"

#include "KorvaneProcessor/datamanager/AudioSideWait.h"

#include "CLog.h"

namespace Korvane::WrapperLib
{
bool SlotLockWord::TakeForController()
{
    mWaiters.fetch_add(1, std::memory_order_acq_rel);
    const bool taken = WaitForAudioSide(
        [this] {
            int32_t expected = kFree;
            return mWord.compare_exchange_strong(expected, kController, std::memory_order_acq_rel);
        },
        mControllerWait);
    mWaiters.fetch_sub(1, std::memory_order_acq_rel);
    if (!taken)
        KLOG("process", kLogError, "A slot's lock word is still held by the ",
             Get() == kAudio ? "audio thread" : "controller", " after ", mControllerWait.count(),
             " ms: the change that waited for it is not made now");
    return taken;
}
} // namespace Korvane::WrapperLib
