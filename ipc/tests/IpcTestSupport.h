#pragma once
// What the transport's tests share: endpoints of their own and a bounded wait.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace IpcTest
{
/// A new endpoint name of this process for each call.
inline std::string UniqueEndpoint(const std::string& kind)
{
    static int counter = 0;
    return "qnx-ipc-" + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

/// Polls the condition for up to three seconds.
inline bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}
} // namespace IpcTest
