#pragma once
// The time a part's splash shows before the part's GUI is built.

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <map>

namespace Korvane::WrapperLib
{
/// Runs the build of a part's GUI once its splash has shown for its time, from a timer of the
/// message thread: the message loop goes on meanwhile (the splash gets drawn, other events are
/// served) and nothing runs a loop of its own. A slot asked for again while it waits waits
/// afresh with the newer build only. Message thread only; its owner destroys it there before
/// anything a waiting build uses goes, and a build never runs after that.
class SlotGuiSplash : private juce::Timer
{
public:
    SlotGuiSplash() = default;
    ~SlotGuiSplash() override;
    SlotGuiSplash(const SlotGuiSplash&) = delete;
    SlotGuiSplash& operator=(const SlotGuiSplash&) = delete;

    /// `build` runs `milliseconds` from now unless the slot is asked for again first.
    void Show(uint32_t slot, int milliseconds, std::function<void()> build);
    bool IsShowing(uint32_t slot) const { return mWaiting.count(slot) != 0; }

private:
    struct Waiting
    {
        juce::uint32 mDue = 0;
        std::function<void()> mBuild;
    };
    void timerCallback() override;
    /// Sets the timer to the earliest wait left, or stops it.
    void Rearm();

    std::map<uint32_t, Waiting> mWaiting;
};
} // namespace Korvane::WrapperLib
