#include "sysex/TransferStop.h"

#include <utility>

namespace Korvane
{
void TransferStop::Request()
{
    // Set before the wakes run: a waiter registered after them finds it set.
    mRequested.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mLock);
    for (const std::function<void()>& wake : mWakes)
        wake();
}

TransferStop::Wake::Wake(const TransferStop* stop, std::function<void()> wake) : mStop(stop)
{
    if (mStop == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mStop->mLock);
    mEntry = mStop->mWakes.insert(mStop->mWakes.end(), std::move(wake));
}

TransferStop::Wake::~Wake()
{
    if (mStop == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mStop->mLock);
    mStop->mWakes.erase(mEntry);
}
} // namespace Korvane
