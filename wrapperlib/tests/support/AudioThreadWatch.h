#pragma once
// Counts what a stretch of code on one thread asks of the heap, of mutexes and of the system's
// clock: while a watch is alive on a thread, every operator new and delete, every
// pthread_mutex_lock and every clock_gettime of that thread is counted (the test program replaces
// them; other threads are not counted).

namespace HostingTest
{
class AudioThreadWatch
{
public:
    struct Counts
    {
        int allocations = 0;
        int releases = 0;
        int locks = 0;
        int clockReads = 0;
    };
    AudioThreadWatch();
    ~AudioThreadWatch();
    AudioThreadWatch(const AudioThreadWatch&) = delete;
    AudioThreadWatch& operator=(const AudioThreadWatch&) = delete;
    /// What this thread did since the watch began.
    Counts Taken() const;
};
} // namespace HostingTest
