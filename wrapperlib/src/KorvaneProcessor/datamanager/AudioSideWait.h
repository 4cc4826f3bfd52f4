#pragma once
// The message side's bounded waits on the audio thread.

#include <chrono>
#include <thread>

namespace Korvane::WrapperLib
{
/// Waits until `done()` holds, at most `bound`; true when it held (looked at once more at the
/// bound's end). The audio thread answers these waits with plain atomic stores and wakes no one:
/// a wake-up would put a system call, or a lock, on its path. So the waiting side looks again
/// every millisecond. The caller logs a wait that ends unmet: only it knows what goes on without
/// the audio thread's answer.
template <typename Done>
bool WaitForAudioSide(Done&& done, std::chrono::microseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace Korvane::WrapperLib
