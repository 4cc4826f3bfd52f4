#pragma once
// The editor's mirror of the controller keyboard's screen (slot 0): while a knob's readout shows
// on the keyboard, its name and value show here too, on the mirror's active colour; with no text
// the mirror draws nothing. Layout element "editor-hardware-display" (attribute "color-active").

#include "Midi/OutputHWManager.h"

#include <DeclarativeUI/SmartComponent.h>

namespace Korvane::WrapperLib
{
class BaseController;

class EditorHardwareDisplay : public JuceKorvaneLib::DeclarativeUI::SmartComponent, public IEditorHardwareDisplay
{
public:
    static constexpr const char* kElement = "editor-hardware-display";

    /// Registers with the controller as its keyboard screen's mirror.
    EditorHardwareDisplay(const std::string& name, BaseController& controller, juce::Colour active);
    /// Leaves the controller when it is still the mirror.
    ~EditorHardwareDisplay() override;

    void SetDisplayText(const std::string& text) override;
    const std::string& GetDisplayText() const { return mShown; }
    void PaintContent(juce::Graphics& g) override;

private:
    BaseController& mController;
    juce::Colour mActive;
    std::string mShown;
};
} // namespace Korvane::WrapperLib
