#include "DeclarativeUI/SmartComponentAH.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

SmartComponent::SmartComponentAH::SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role)
    : juce::AccessibilityHandler(component, role,
                                 juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                        [this] { Press(); })),
      mComponent(&component)
{
}

void SmartComponent::SmartComponentAH::Press()
{
    if (mComponent != nullptr)
        mComponent->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
