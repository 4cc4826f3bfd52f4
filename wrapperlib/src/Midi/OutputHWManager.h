#pragma once
// The controller keyboard's output as the plug-in controller drives it: button LEDs and the
// display of a parameter change.

#include <cstdint>

namespace Korvane::WrapperLib
{
/// The output side of an attached controller keyboard. The plain manager keeps the LED-enable
/// flag and counts what it was asked to show; a keyboard model's manager sends it. Message
/// thread.
class OutputHWManager
{
public:
    virtual ~OutputHWManager() = default;

    /// Whether the keyboard's LEDs follow the plug-in.
    bool IsLedEnabled() const { return mLedEnabled; }
    void SetLedEnabled(bool enabled) { mLedEnabled = enabled; }

    /// Brings a button LED up to date with the plug-in's state.
    virtual void SetHardwareButtonLed(int32_t led) { (void)led; }
    /// Shows a parameter change made by a controller of the keyboard (`takeover` when the
    /// controller waits to pick the value up).
    virtual void DisplayParamChange(uint32_t id, int32_t controller, bool takeover, float value)
    {
        (void)id, (void)controller, (void)takeover, (void)value;
    }

private:
    bool mLedEnabled = false;
};
} // namespace Korvane::WrapperLib
