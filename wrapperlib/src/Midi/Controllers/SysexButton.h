#pragma once
// A toggle or push button of the SysEx tree bound to one of the keyboard's screen buttons, and a
// screen bound to the keyboard browser.

#include "Midi/Controllers/SysexComponent.h"

#include <rapidxml.hpp>

#include <optional>

namespace Korvane::WrapperLib
{
class MidiControllerBrowser;
class OutputHWManager;

class SysexButton : public SysexComponent
{
public:
    SysexButton(std::string_view name, std::optional<uint64_t> index);

    /// Stores the state; with notify emits "ToggleStatus" and "ToggleOn" or "ToggleOff"; then a
    /// display. The state already held: nothing at all.
    virtual void SetToggleState(bool on, bool notify);
    /// "index", "text-active", "color-active", "monostable".
    virtual void SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared);
    /// A screen-button event of the button's index: a press toggles (a monostable button pulses),
    /// and "ButtonPressed" follows for presses and releases; consumed.
    bool HandleEvent(const SysexEvent& event) override;

    std::optional<uint64_t> GetIndex() const { return mIndex; }
    void SetIndex(std::optional<uint64_t> index) { mIndex = index; }
    bool GetToggleState() const { return mToggleState; }
    bool IsMonostable() const { return mMonostable; }
    void SetMonostable(bool on) { mMonostable = on; }
    const std::string& GetActiveText() const { return mActiveText; }
    bool HasActiveColour() const { return mHasActiveColour; }
    uint32_t GetActiveColour() const { return mActiveColour; }

protected:
    JuceKorvaneLib::DeclarativeUI::VoidSignal mToggleOnSignal;
    JuceKorvaneLib::DeclarativeUI::VoidSignal mToggleOffSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mToggleStatusSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mButtonPressedSignal;

private:
    std::optional<uint64_t> mIndex;
    std::string mActiveText;
    uint32_t mActiveColour = 0;
    bool mHasActiveColour = false;
    bool mToggleState = false;
    bool mMonostable = false;
};

/// A component bound to the output manager's keyboard browser, which must exist when it is made.
class SysexScreen : public SysexComponent
{
public:
    /// Throws CException "[SYXML] Controller browser not initialized " without a browser.
    SysexScreen(std::string_view name, OutputHWManager& manager);
    MidiControllerBrowser* GetBrowser() const { return mBrowser; }

private:
    MidiControllerBrowser* mBrowser;
};
} // namespace Korvane::WrapperLib
