#pragma once
// Runs a long task on a thread of its own while the message thread keeps dispatching.

#include <functional>

namespace Korvane::QuartonyxEditor
{
/// Starts `task` on its own thread and, until it has finished, runs the message loop in slices
/// of 100 ms between checks 1 ms apart, so that timers, posted calls and user input go on being
/// handled. An exception of the task is thrown again here. Message thread only.
void RunWhilePumpingMessages(const std::function<void()>& task);
} // namespace Korvane::QuartonyxEditor
