// The test program's operator new and delete, its pthread_mutex_lock and its clock_gettime,
// counted on a thread while an AudioThreadWatch is alive there.

#include "support/AudioThreadWatch.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool tWatching = false;
thread_local HostingTest::AudioThreadWatch::Counts tCounts;

void* Allocate(std::size_t size)
{
    if (tWatching)
        ++tCounts.allocations;
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void Release(void* p) noexcept
{
    if (p != nullptr && tWatching)
        ++tCounts.releases;
    std::free(p);
}
} // namespace

namespace HostingTest
{
AudioThreadWatch::AudioThreadWatch()
{
    tCounts = Counts();
    tWatching = true;
}

AudioThreadWatch::~AudioThreadWatch() { tWatching = false; }

AudioThreadWatch::Counts AudioThreadWatch::Taken() const { return tCounts; }
} // namespace HostingTest

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

// The next definition of a function this program replaces, looked up once. No function-local
// static here: its guard may itself lock a mutex.
template <typename Function>
Function NextOf(std::atomic<Function>& next, const char* name)
{
    Function found = next.load(std::memory_order_acquire);
    if (found == nullptr)
    {
        found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        next.store(found, std::memory_order_release);
    }
    return found;
}

std::atomic<int (*)(pthread_mutex_t*)> gNextMutexLock {nullptr};

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (tWatching)
        ++tCounts.locks;
    return NextOf(gNextMutexLock, "pthread_mutex_lock")(mutex);
}

std::atomic<int (*)(clockid_t, timespec*)> gNextClockRead {nullptr};

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept
{
    if (tWatching)
        ++tCounts.clockReads;
    return NextOf(gNextClockRead, "clock_gettime")(clock, time);
}
