#include "GUI/EditorHardwareDisplay.h"

#include "VST3/controller/BaseController.h"

namespace Korvane::WrapperLib
{
EditorHardwareDisplay::EditorHardwareDisplay(const std::string& name, BaseController& controller, juce::Colour active)
    : SmartComponent(name), mController(controller), mActive(active)
{
    // It lies over the connection status and only shows text: clicks go through.
    setInterceptsMouseClicks(false, false);
    if (OutputHWManager* output = mController.GetOutputHWManager())
        output->SetEditorHardwareDisplay(this);
}

EditorHardwareDisplay::~EditorHardwareDisplay()
{
    if (OutputHWManager* output = mController.GetOutputHWManager())
        if (output->GetEditorHardwareDisplay() == this)
            output->SetEditorHardwareDisplay(nullptr);
}

void EditorHardwareDisplay::SetDisplayText(const std::string& text)
{
    if (text == mShown)
        return;
    mShown = text;
    repaint();
}

void EditorHardwareDisplay::PaintContent(juce::Graphics& g)
{
    if (mShown.empty())
        return;
    const auto area = getLocalBounds();
    g.setColour(mActive);
    g.fillRoundedRectangle(area.toFloat(), 4.0f);
    g.setColour(mActive.contrasting(0.8f));
    g.setFont(juce::Font(static_cast<float>(std::max(10, area.getHeight() - 8))));
    g.drawFittedText(juce::String::fromUTF8(mShown.c_str()), area.reduced(6, 0), juce::Justification::centredLeft, 1);
}
} // namespace Korvane::WrapperLib
