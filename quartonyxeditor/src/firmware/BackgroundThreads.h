#pragma once
// Threads of the firmware update that no message-thread caller waits for: they end by themselves
// (after their current request, within its time limits), and whatever is still running when the
// plug-in's library goes away is waited for then.

#include <cstddef>
#include <functional>
#include <string>

namespace Korvane::QuartonyxEditor
{
class BackgroundThreads
{
public:
    /// Runs `body` on a new thread named `name` (at most 15 characters are kept). An exception
    /// of the body is logged. Threads that have ended are joined at the next start. Any thread.
    /// Each holds a reference on the logger (AcquireLogger) until its body has ended.
    static void Start(const std::string& name, std::function<void()> body);
    /// How many have not ended yet.
    static std::size_t Running();
    /// Waits for every thread started so far (tests; and the library's unloading).
    static void JoinAll();
};
} // namespace Korvane::QuartonyxEditor
