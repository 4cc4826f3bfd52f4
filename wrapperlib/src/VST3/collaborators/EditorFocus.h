#pragma once
// The keyboard focus of an attached editor: its root view is given the focus until it holds it.

#include <functional>

namespace juce
{
class Component;
}

namespace Korvane::WrapperLib
{
/// While the editor is attached, one try per tick of a timer gives the editor's root view the
/// keyboard focus; the tries stop once the focus is inside the root or no editor shows.
/// Message thread.
class EditorFocus
{
public:
    /// Every 50 ms while trying.
    static constexpr int kPeriodMs = 50;

    /// `runTimer(true)` starts the periodic tick (every kPeriodMs) that calls Tick,
    /// `runTimer(false)` stops it; `shownRoot` answers the editor's root view while an editor
    /// shows it, else null.
    EditorFocus(std::function<void(bool run)> runTimer, std::function<juce::Component*()> shownRoot);

    void Start() { mRunTimer(true); }
    void Stop() { mRunTimer(false); }
    /// One try: stops once the focus is inside the root or no editor shows.
    void Tick();

private:
    std::function<void(bool run)> mRunTimer;
    std::function<juce::Component*()> mShownRoot;
};
} // namespace Korvane::WrapperLib
