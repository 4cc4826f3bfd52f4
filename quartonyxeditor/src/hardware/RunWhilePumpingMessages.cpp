#include "hardware/RunWhilePumpingMessages.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <future>

namespace Korvane::QuartonyxEditor
{
void RunWhilePumpingMessages(const std::function<void()>& task)
{
    std::future<void> result = std::async(std::launch::async, task);
    while (result.wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1)) !=
           std::future_status::ready)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager != nullptr && manager->isThisTheMessageThread())
            manager->runDispatchLoopUntil(100);
    }
    result.get();
}
} // namespace Korvane::QuartonyxEditor
