#include "widgets/Button.h"

namespace Korvane::JuceKorvaneLib
{

Button::Button(const std::string& name, uint8_t mode) : SmartComponent(name), mMode(mode) {}

void Button::SetToggleState(bool state)
{
    mToggleState = state;
    ForEachListener([this](DeclarativeUI::ISmartComponentListener* l) { l->onSmartComponentStateChanged(this); });
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
