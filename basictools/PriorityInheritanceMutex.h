#pragma once

#include <pthread.h>

namespace Korvane
{
/// A recursive mutex with priority inheritance, usable with std::lock_guard: a real-time thread
/// that waits for it lends its priority to the holder.
class PriorityInheritanceMutex
{
public:
    PriorityInheritanceMutex();
    ~PriorityInheritanceMutex();
    PriorityInheritanceMutex(const PriorityInheritanceMutex&) = delete;
    PriorityInheritanceMutex& operator=(const PriorityInheritanceMutex&) = delete;

    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mMutex;
};
} // namespace Korvane
