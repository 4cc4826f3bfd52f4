#include "VST3/slots/SlotGuiSplash.h"

#include <algorithm>
#include <vector>

namespace Korvane::WrapperLib
{
SlotGuiSplash::~SlotGuiSplash() { stopTimer(); }

void SlotGuiSplash::Show(uint32_t slot, int milliseconds, std::function<void()> build)
{
    mWaiting[slot] = Waiting {juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(std::max(0, milliseconds)),
                              std::move(build)};
    Rearm();
}

void SlotGuiSplash::Rearm()
{
    if (mWaiting.empty())
    {
        stopTimer();
        return;
    }
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    int wait = -1;
    for (const auto& [slot, waiting] : mWaiting)
    {
        const int left = static_cast<int>(waiting.mDue - now);
        wait = wait < 0 ? left : std::min(wait, left);
    }
    startTimer(std::max(1, wait));
}

void SlotGuiSplash::timerCallback()
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    std::vector<std::function<void()>> due;
    for (auto it = mWaiting.begin(); it != mWaiting.end();)
    {
        if (static_cast<int>(it->second.mDue - now) <= 0)
        {
            due.push_back(std::move(it->second.mBuild));
            it = mWaiting.erase(it);
        }
        else
            ++it;
    }
    Rearm();
    // A build may ask for another splash (it is waited for afresh); the owner stays meanwhile.
    for (const std::function<void()>& build : due)
        if (build)
            build();
}
} // namespace Korvane::WrapperLib
