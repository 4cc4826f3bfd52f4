#pragma once
// Threads of the firmware update that no message-thread caller waits for while they work: their
// owner stops them and joins them, within a bound, when it goes (a server session with its
// controller), and whatever is still registered is joined at the module's exit (ModuleExitSteps),
// before the host unloads the code. Never from a static object's destructor: that runs under the
// system loader's lock, which an ending thread may wait for itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::QuartonyxEditor
{
class BackgroundThreads
{
public:
    /// Names one started thread (never 0).
    using Id = std::uint64_t;
    /// How long the joins wait for threads to end, by default.
    static constexpr std::chrono::milliseconds kJoinBound {10000};

    /// Runs `body` on a new thread named `name` (at most 15 characters are kept). An exception
    /// of the body is logged. Threads that have ended are joined at the next start. Any thread.
    /// Each holds a reference on the logger (AcquireLogger) until its body has ended.
    static Id Start(const std::string& name, std::function<void()> body);
    /// How many have not ended yet.
    static std::size_t Running();
    /// How many are started and not joined yet (ended or not).
    static std::size_t Registered();
    /// Waits up to `bound` for thread `id` to end and joins it: true then (also when it was joined
    /// already). False, logged, when it runs on (or `id` is the caller's own): it stays registered.
    static bool Join(Id id, std::chrono::milliseconds bound = kJoinBound);
    /// Waits up to `bound` in all for every thread started so far and joins those that ended;
    /// those that did not stay registered (logged), and so does the caller's own. True when no
    /// other is left. The module's exit, and tests.
    static bool JoinAll(std::chrono::milliseconds bound = kJoinBound);
};
} // namespace Korvane::QuartonyxEditor
