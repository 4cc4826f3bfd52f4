#pragma once
// A one-line label whose text, when wider than the label, slides while the pointer rests on it.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "autoscroll-label": while the pointer is over a label whose text (with a space each side) is
/// wider than the label, the text rests for "scroll-Delay" ms, slides left one pixel per
/// "scroll-period" ms until its end shows, rests, slides back, and so on; it snaps back to its
/// start when the pointer leaves. Message thread only.
class AutoScrollLabel : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    explicit AutoScrollLabel(const std::string& name);
    ~AutoScrollLabel() override;

    /// Reads "scroll-period" (10 ... 1000, else 60 with a warning) and "scroll-Delay" (0 ... 2000,
    /// else the period with a warning).
    static std::unique_ptr<AutoScrollLabel> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    static void Register();

    /// Measures the text and decides whether it needs to scroll.
    void UpdateTextWidth();
    /// One step of the slide (the timer's tick).
    void Tick();

    bool IsScrollingNeeded() const { return mScrollingNeeded; }
    int GetTextWidth() const { return mTextWidth; }
    int GetTextOffset() const { return mTextOffset; }
    float GetScrollClock() const { return mScrollClock; }
    int GetDirection() const { return mDirection; }
    float mScrollDelay = 500.0f;
    float mScrollPeriod = 60.0f;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetText(std::string_view text) override;

private:
    void timerCallback() override { Tick(); }
    float DrawableWidth() const;

    bool mScrollingNeeded = false;
    int mTextWidth = 0;
    float mTravelTime = 0.0f;
    int mMaxOffset = 0;
    float mScrollClock = 0.0f;
    int mTextOffset = 0;
    int mDirection = 0;
};

} // namespace Korvane::JuceKorvaneLib
