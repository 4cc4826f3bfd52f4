#pragma once
// The accessibility handler of a component: its role, its title, description and help, and one
// press action that acts as the Return key.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Widgets that present themselves under another role derive from it and change only the role.
class SmartComponent::SmartComponentAH : public juce::AccessibilityHandler
{
public:
    SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role);

    /// Delivers one Return key press to the component (which clicks it when it is enabled).
    virtual void Press();

private:
    SmartComponent* mComponent;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
