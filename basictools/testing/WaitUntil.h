#pragma once
// Test helper shared by the tests of every library (header only): a bounded wait for a condition
// that no event announces, polled on the calling thread.

#include <chrono>
#include <thread>

namespace QnxTest
{
/// Asks `condition` every `poll` until it holds or `bound` has passed; answers whether it held
/// (asked once more at the bound).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10),
               std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}
} // namespace QnxTest
