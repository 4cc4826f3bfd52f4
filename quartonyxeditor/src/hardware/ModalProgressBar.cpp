#include "hardware/ModalProgressBar.h"

namespace Korvane::QuartonyxEditor
{
ModalProgressBar::ModalProgressBar(const std::string& name) : SmartComponent(name)
{
    mBar.setTextToDisplay({});
    addAndMakeVisible(mMessage);
    addAndMakeVisible(mBar);
    setVisible(false);
}

void ModalProgressBar::SetProgress(bool visible, const std::string& text, float value)
{
    setVisible(visible);
    mValue = static_cast<double>(value);
    mMessage.setText(juce::String(text), juce::dontSendNotification);
    mMessage.repaint();
    mBar.repaint();
}

void ModalProgressBar::resized()
{
    SmartComponent::resized();
    auto area = getLocalBounds();
    mMessage.setBounds(area.removeFromTop(area.getHeight() / 2));
    mBar.setBounds(area);
}
} // namespace Korvane::QuartonyxEditor
