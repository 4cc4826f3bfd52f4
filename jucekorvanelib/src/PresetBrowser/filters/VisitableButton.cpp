#include "PresetBrowser/filters/VisitableButton.h"

namespace Korvane::JuceKorvaneLib
{
void ClickComponent(juce::Component& component)
{
    if (!component.isEnabled())
        return;
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> position = component.getLocalPoint(nullptr, source.getScreenPosition());
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::ModifierKeys pressed = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const juce::MouseEvent down(source, position, pressed, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                0.0f, &component, &component, now, position, now, 1, false);
    const juce::MouseEvent up(source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                              0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false);
    juce::Component::SafePointer<juce::Component> alive(&component);
    component.mouseDown(down);
    if (alive != nullptr)
        component.mouseUp(up);
}

void ButtonVisitable::SetToggleState(bool on)
{
    if (mButton != nullptr)
        mButton->setToggleState(on, juce::dontSendNotification);
}

void ButtonVisitable::Click()
{
    if (mButton == nullptr)
        return;
    mClicking = true;
    ClickComponent(*mButton);
    mClicking = false;
}

void ButtonVisitable::Refresh()
{
    if (mButton != nullptr)
        mButton->repaint();
}
} // namespace Korvane::JuceKorvaneLib
