#pragma once
// A row of voice indicators that flash the voice a parameter points at.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// "voicemodulator": its children are the voices. With one parameter its value chooses the voice
/// (0 … 1 over the voices); with a list, parameter i belongs to voice i (modulo the voice count)
/// and lights it at full value. A lit voice shows "active-color" as its foreground colour until
/// 300 ms after the last activity, and at least 300 ms from the first frame that shows it: a
/// message thread held up past the 300 ms still paints the flash. Nothing changes while the
/// widget is not showing. Message thread.
class VoiceModulator : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kHoldMs = 300;

    /// Throws CException when the node names no parameter.
    static std::unique_ptr<VoiceModulator> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, bool listMode, juce::Colour active);
    ~VoiceModulator() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    /// Paints the voices; the first frame after a lighting starts the 300 ms.
    void paint(juce::Graphics& g) override;

    /// The voice a parameter addresses (list mode: its place in the list modulo the voices;
    /// single mode: its value over the voices); −1 without voices or for an id not bound.
    int VoiceOf(uint32_t paramId, float value) const;
    bool IsLit(int voice) const;
    int GetActiveIndex() const { return mActive; }
    bool IsHolding() const { return isTimerRunning(); }
    /// The 300 ms end: every lit voice returns to its colour (the timer's callback).
    void EndHold();
    /// The timer's step (the toolkit's timer calls it; tests may too).
    void timerCallback() override;
    /// The clock of the hold in milliseconds (the toolkit's millisecond counter unless a test
    /// steps its own).
    void SetClock(std::function<juce::uint32()> clock) { mClock = std::move(clock); }

private:
    /// Visible with every parent, in a window.
    bool OnScreen() const;
    void Light(int voice);
    void Darken(int voice);
    DeclarativeUI::SmartComponent* Voice(int voice) const;

    juce::Colour mActiveColour;
    juce::Colour mSavedColour;
    std::vector<uint32_t> mIds;
    bool mListMode;
    int mActive = -1;
    std::vector<bool> mLit;
    /// A voice was lit and no frame has shown it yet.
    bool mAwaitingFrame = false;
    /// When the first frame of the last lighting was painted (millisecond counter).
    juce::uint32 mShownAtMs = 0;
    std::function<juce::uint32()> mClock = [] { return juce::Time::getMillisecondCounter(); };
};

} // namespace Korvane::JuceKorvaneLib
