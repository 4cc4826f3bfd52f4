#include "Tutorials/TutoEditor/SubstepComponent.h"

#include <GuiSharedConstants.h>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
SubstepComponent::SubstepComponent(int index, TutoEditorController& controller,
                                   std::function<void(std::function<void(TutoEditorController&)>)> post)
    : mIndex(index), mController(&controller), mPost(std::move(post))
{
    mText.setMultiLine(true, true);
    mText.setReturnKeyStartsNewLine(true);
    mText.addListener(this);
    for (int id = 1; id < static_cast<int>(TextStyleNames.size()); ++id)
        mStyleBox.addItem(juce::String(std::string(TextStyleNames[static_cast<std::size_t>(id)])), id);
    mStyleBox.setSelectedId(1, juce::dontSendNotification);
    mStyleBox.addListener(this);
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    addAndMakeVisible(mText);
    addAndMakeVisible(mStyleBox);
    addAndMakeVisible(mRemoveButton);
}

SubstepComponent::~SubstepComponent()
{
    mRemoveButton.setLookAndFeel(nullptr);
}

void SubstepComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mText.setBounds(0, 0, (7 * w) / 8, h);
    mStyleBox.setBounds((7 * w) / 8, h / 4, w / 16, h / 2);
    mRemoveButton.setBounds((15 * w) / 16, h / 4, w / 16, h / 2);
}

Substep* SubstepComponent::Edited() const
{
    StepController* step = mController->GetCurrentStep();
    if (!mController->IsLoaded() || step == nullptr || mIndex < 0
        || mIndex >= static_cast<int>(step->mSubsteps.size()))
        return nullptr;
    return &step->mSubsteps[static_cast<std::size_t>(mIndex)];
}

void SubstepComponent::buttonClicked(juce::Button* button)
{
    if (button != &mRemoveButton)
        return;
    // The removal rebuilds the rows, this one included: it runs once this click is over.
    const int index = mIndex;
    mPost([index](TutoEditorController& controller) { controller.RemoveText(index); });
}

void SubstepComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (Substep* substep = Edited(); substep != nullptr && &editor == &mText)
        substep->text = mText.getText().toStdString();
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (Substep* substep = Edited(); substep != nullptr && box == &mStyleBox)
        substep->style = mStyleBox.getSelectedId();
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
