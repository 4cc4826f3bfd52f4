#pragma once
// The browser panel's buttons as nodes of the browse tree see them, and the programmatic click
// that opens a filter list as if the user had clicked its button.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib
{
/// A mouse press and release at the main mouse source's position, delivered to the component as
/// if the user had clicked it; nothing for a disabled component.
void ClickComponent(juce::Component& component);

/// A panel button shown by a node of the browse tree. Holds the button weakly: once the panel
/// is gone every operation does nothing.
class ButtonVisitable : public IVisitableButton
{
public:
    explicit ButtonVisitable(juce::Button* button) : mButton(button) {}
    bool GetToggleState() const override { return mButton != nullptr && mButton->getToggleState(); }
    void SetToggleState(bool on) override;
    void Click() override;
    void Refresh() override;
    /// Set while Click delivers its press and release.
    bool IsClickingProgrammatically() const { return mClicking; }

private:
    juce::Component::SafePointer<juce::Button> mButton;
    bool mClicking = false;
};
} // namespace Korvane::JuceKorvaneLib
