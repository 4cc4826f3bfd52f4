#pragma once
// The stand-alone tooltip bubble: a text pointing at a component, hidden after a deadline.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A bubble on the desktop that shows one text beside a component. Hiding is scheduled with a
/// deadline that a 77 ms timer checks; a click on the bubble cancels a pending hide.
/// Message thread only.
class Tooltip : public juce::BubbleComponent, private juce::Timer
{
public:
    static constexpr int kCheckMs = 77;
    static constexpr int kFadeMs = 150;

    Tooltip();
    ~Tooltip() override;

    /// Lays the text out (14 pt, centred, at most 256 px wide) and shows the bubble at
    /// `target`, 15 px away with a 10 px arrow, on top of every window (a bubble without a
    /// parent component goes on the desktop as a temporary window that ignores keys).
    void ShowText(juce::Component* target, const std::string& text);
    /// Hides the bubble `delayMs` from now; 0 or less cancels a scheduled hide.
    void HideAfter(int delayMs);

    const std::string& GetText() const { return mText; }
    /// The millisecond-counter time of the scheduled hide; 0 when none.
    uint32_t GetHideDeadline() const { return mHideDeadline; }
    /// Checks the deadline now (what the timer does every 77 ms).
    void CheckDeadline() { timerCallback(); }
    /// The clock of the deadline in milliseconds (the toolkit's millisecond counter unless a test
    /// steps its own).
    void SetClock(std::function<uint32_t()> clock) { mClock = std::move(clock); }

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    void timerCallback() override;

    std::string mText;
    juce::TextLayout mLayout;
    uint32_t mHideDeadline = 0;
    std::function<uint32_t()> mClock = [] { return juce::Time::getMillisecondCounter(); };
};

} // namespace Korvane::JuceKorvaneLib
