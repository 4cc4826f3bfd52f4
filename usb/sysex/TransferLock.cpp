#include "sysex/TransferLock.h"

#include "sysex/HWHandler.h"
#include "sysex/SysexSettings.h"

#include <CLog.h>

namespace Korvane
{
bool TransferLock::LockWithin(std::chrono::milliseconds bound, const TransferStop* stop, const std::string& who)
{
    const std::thread::id self = std::this_thread::get_id();
    const auto stopped = [stop] { return stop != nullptr && stop->IsRequested(); };
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The wake takes the lock before it notifies: a stop requested after the test below is seen.
    const TransferStop::Wake wake(stop, [this] {
        std::lock_guard<std::mutex> lock(mLock);
        mFree.notify_all();
    });
    std::unique_lock<std::mutex> lock(mLock);
    const bool mine = mFree.wait_until(lock, deadline, [&] {
        return stopped() || mDepth == 0 || mOwner == self;
    });
    if (mine && !stopped())
    {
        mOwner = self;
        ++mDepth;
        return true;
    }
    lock.unlock();
    if (stopped())
        KLOG("midi", kLogWarning, "[TransferLock] ", who, ": stopped while waiting for the transfer lock");
    else
        KLOG("midi", kLogWarning, "[TransferLock] ", who, ": the transfer lock was not free within ", bound.count(),
             " ms");
    return false;
}

bool TransferLock::TryLock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mLock);
    if (mDepth != 0 && mOwner != self)
        return false;
    mOwner = self;
    ++mDepth;
    return true;
}

void TransferLock::Unlock()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mDepth == 0 || mOwner != std::this_thread::get_id())
    {
        KLOG("midi", kLogError, "[TransferLock] let go by a thread that does not hold it");
        return;
    }
    if (--mDepth == 0)
    {
        mOwner = std::thread::id();
        mFree.notify_all();
    }
}

bool TransferLock::IsHeldByThisThread() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDepth != 0 && mOwner == std::this_thread::get_id();
}

TransferLockHold::TransferLockHold(const TransferStop* stop, const std::string& who)
    : TransferLockHold(std::chrono::milliseconds(GetSysexSettings().transferLockWaitMs), stop, who)
{
}

TransferLockHold::TransferLockHold(std::chrono::milliseconds bound, const TransferStop* stop, const std::string& who)
    : mHeld(SysexLayer::GetTransferLock().LockWithin(bound, stop, who)), mWho(who)
{
}

TransferLockHold::~TransferLockHold()
{
    if (!mAsked)
        KLOG("midi", kLogError, "[TransferLock] ", mWho, " never asked whether it held the transfer lock (it ",
             mHeld ? "did" : "did not", ")");
    Release();
}

void TransferLockHold::Release()
{
    if (mHeld)
        SysexLayer::GetTransferLock().Unlock();
    mHeld = false;
}
} // namespace Korvane
