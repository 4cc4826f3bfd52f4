#include "device/Mutex.h"

#include <CLog.h>

#include <sstream>
#include <thread>

namespace Korvane
{
void TimedUnlockMutex::Unlock()
{
    if (mDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(mDelayMs));
    mMutex.unlock();
}

std::unique_ptr<IMutex> CreateMutex(MutexType type)
{
    std::unique_ptr<IMutex> mutex;
    const char* name = "Std";
    switch (type)
    {
    case Null:
        mutex = std::make_unique<NullMutex>();
        name = "Null";
        break;
    case TimedUnlock:
        mutex = std::make_unique<TimedUnlockMutex>(5);
        name = "TimedUnlock";
        break;
    default:
        mutex = std::make_unique<StdMutex>();
        break;
    }
    if (CLog::GetInstance()->IsEnabled("usb", 3, kLogWarning))
    {
        std::ostringstream thread;
        thread << std::this_thread::get_id();
        KLOG("usb", kLogWarning, "Instantiating mutex type ", name, " in thread ", thread.str());
    }
    return mutex;
}
} // namespace Korvane
