#pragma once
// The library button: a component with an on/off state, flipped by clicks in toggle mode.

#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The state part of the library button that the wrappers and the list cloning rely on: its
/// mode and its toggle state, whose changes reach every listener of the button. Message thread.
class Button : public DeclarativeUI::SmartComponent
{
public:
    /// `mode` true: each click flips the state; false: on while pressed.
    Button(const std::string& name, uint8_t mode);

    uint8_t GetMode() const { return mMode; }
    bool GetToggleState() const { return mToggleState; }
    /// Changes the state, then tells every listener (onSmartComponentStateChanged) and repaints.
    virtual void SetToggleState(bool state);

private:
    uint8_t mMode;
    bool mToggleState = false;
};

} // namespace Korvane::JuceKorvaneLib
