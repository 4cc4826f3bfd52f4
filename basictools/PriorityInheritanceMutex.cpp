#include "PriorityInheritanceMutex.h"

namespace Korvane
{
PriorityInheritanceMutex::PriorityInheritanceMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

PriorityInheritanceMutex::~PriorityInheritanceMutex() { pthread_mutex_destroy(&mMutex); }

void PriorityInheritanceMutex::lock() { pthread_mutex_lock(&mMutex); }

void PriorityInheritanceMutex::unlock() { pthread_mutex_unlock(&mMutex); }

bool PriorityInheritanceMutex::try_lock() { return pthread_mutex_trylock(&mMutex) == 0; }
} // namespace Korvane
