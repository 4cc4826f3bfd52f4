#include "debug/DebugWindow.h"

#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;

DebugController::DebugController() : ISmartComponentListener("DebugController") {}

DebugController::~DebugController()
{
    Select(nullptr);
}

SmartComponent* DebugController::GetSelected() const
{
    return dynamic_cast<SmartComponent*>(mSelected.getComponent());
}

void DebugController::Select(SmartComponent* component)
{
    if (SmartComponent* previous = GetSelected())
    {
        previous->mSelectionOutline = false;
        previous->repaint();
    }
    mSelected = component;
    if (component != nullptr)
    {
        component->mSelectionOutline = true;
        component->repaint();
    }
    if (mOnSelection)
        mOnSelection(component);
}

void DebugController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    Select(component);
}

void DebugController::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == GetSelected())
    {
        mSelected = nullptr;
        if (mOnSelection)
            mOnSelection(nullptr);
    }
}

DebugWindow::DebugWindow(IPresetManager* presetManager, bool option)
    : juce::Component("GUI debug"), mPresetManager(presetManager), mOption(option),
      mController(std::make_unique<DebugController>())
{
    mLabel.setJustificationType(juce::Justification::topLeft);
    mLabel.setText("No component selected", juce::dontSendNotification);
    addAndMakeVisible(mLabel);
    mCloseButton.onClick = [this] { CloseButtonPressed(); };
    addAndMakeVisible(mCloseButton);
    mController->SetSelectionCallback([this](SmartComponent* component) { ShowSelection(component); });
}

DebugWindow::~DebugWindow()
{
    mController->SetSelectionCallback(nullptr);
}

void DebugWindow::CloseButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

void DebugWindow::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::darkgrey);
    g.setColour(juce::Colours::black);
    g.fillRect(getLocalBounds().removeFromTop(kTitleBarHeight));
    g.setColour(juce::Colours::white);
    g.drawText(getName(), getLocalBounds().removeFromTop(kTitleBarHeight).reduced(6, 0),
               juce::Justification::centredLeft);
}

void DebugWindow::resized()
{
    auto area = getLocalBounds();
    auto titleBar = area.removeFromTop(kTitleBarHeight);
    mCloseButton.setBounds(titleBar.removeFromRight(kTitleBarHeight));
    mLabel.setBounds(area.reduced(4));
}

void DebugWindow::mouseDown(const juce::MouseEvent& event)
{
    mDragger.startDraggingComponent(this, event);
}

void DebugWindow::mouseDrag(const juce::MouseEvent& event)
{
    mDragger.dragComponent(this, event, nullptr);
}

void DebugWindow::ShowSelection(SmartComponent* component)
{
    if (component == nullptr)
    {
        mLabel.setText("No component selected", juce::dontSendNotification);
        return;
    }
    juce::String text = juce::String(component->GetComponentName()) + "  " + component->getBounds().toString();
    if (mOption)
        for (auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent()); parent != nullptr;
             parent = dynamic_cast<SmartComponent*>(parent->getParentComponent()))
            text += "\n< " + juce::String(parent->GetComponentName());
    mLabel.setText(text, juce::dontSendNotification);
}

} // namespace Korvane::JuceKorvaneLib::Debug
