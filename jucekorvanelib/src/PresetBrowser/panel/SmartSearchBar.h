#pragma once
// The preset browser's search field ("smartsearchbar"): announces the search text once typing
// has paused.

#include "DeclarativeUI/SignalTypes.h"
#include "widgets/text/TextBox.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// A text box that does not report each keystroke: "IsEmpty" follows every change at once, and
/// "SearchChanged" then "SearchChangedString" tell the text once `mRefreshDelay` ms have passed
/// without a change. Typed text keeps 20 file-name characters. Timer 0 is the search timer.
/// Message thread only.
class SmartSearchBar : public TextBox, public juce::MultiTimer, public juce::KeyListener
{
public:
    static constexpr int kSearchTimer = 0;

    SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes);
    ~SmartSearchBar() override;

    /// The node's text-box attributes (always editable) and "refresh-delay" (400 ms).
    static std::unique_ptr<SmartSearchBar> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    /// Registers "smartsearchbar" with the component factory.
    static void Register();

    /// Empties the field, tells "IsEmpty" 1 and announces the empty search after the delay.
    void ClearSearchBar();
    /// Empties the field and tells "IsEmpty" 1, announcing nothing: the search it showed was
    /// cleared in the list already.
    void ShowSearchCleared();
    /// Called just before the search is announced; the browser's own bar adds its work here.
    virtual void OnSearchTimer() {}

    void timerCallback(int timerId) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using TextBox::keyPressed;

    /// The text changed: the search waits again and "IsEmpty" tells whether it is empty.
    void EncodeText() override;

    int32_t mRefreshDelay = 400;

private:
    bool mClearing = false;
    DeclarativeUI::VoidSignal mSearchChanged;
    DeclarativeUI::StringSignal mSearchChangedString;
    DeclarativeUI::IntSignal mIsEmpty;
};

} // namespace Korvane::JuceKorvaneLib
