#include "Tutorials/TutoEditor/TutoStepItem.h"

#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

namespace Korvane::JuceKorvaneLib::TutoEditor
{
TutoStepItem::TutoStepItem(ContentWindow& content, TutoEditorController& controller, int position, int stepId,
                           const std::string& title, bool selected)
    : juce::ToggleButton("Step " + juce::String(position)),
      mContent(&content),
      mController(&controller),
      mStepId(stepId),
      mBackgroundColour(juce::Colour::fromString("FF27272d")),
      mSelectedColour(juce::Colour::fromString("FF007491")),
      mHoverColour(juce::Colour::fromString("FF47474d")),
      mSelected(selected)
{
    mNumberLabel.setText("Step " + juce::String(position) + ": ", juce::dontSendNotification);
    mTitleLabel.setText(ShownTitle(title), juce::dontSendNotification);
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::darkred);
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    for (juce::Label* label : {&mNumberLabel, &mTitleLabel})
    {
        label->setInterceptsMouseClicks(false, true);
        addAndMakeVisible(*label);
    }
    addAndMakeVisible(mRemoveButton);
    addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    mRemoveButton.setLookAndFeel(nullptr);
}

juce::String TutoStepItem::ShownTitle(const std::string& title)
{
    return juce::String::fromUTF8(title.c_str()).substring(0, 50).removeCharacters("\n");
}

void TutoStepItem::mouseEnter(const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseEnter(event);
    mHovered = true;
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseExit(event);
    mHovered = false;
    repaint();
}

void TutoStepItem::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    if (mHovered)
    {
        g.setColour(mHoverColour);
        g.fillRect(getLocalBounds());
    }
    if (mSelected)
    {
        g.setColour(mSelectedColour);
        g.drawRect(getLocalBounds(), 2);
    }
}

void TutoStepItem::resized()
{
    const int w = getWidth();
    const int y = (getHeight() - 20) / 2;
    mNumberLabel.setBounds(20, y, 50, 20);
    mTitleLabel.setBounds(90, y, juce::jmin(w / 2, 400), 20);
    mRemoveButton.setBounds(w - 70, y, 50, 20);
}

void TutoStepItem::buttonClicked(juce::Button* button)
{
    // The controller's change rebuilds the list, which deletes this item: the operation runs once
    // the click is over.
    const int id = mStepId;
    if (button == this)
        mContent->Post([id](TutoEditorController& controller) { controller.SelectStep(id); });
    else if (button == &mRemoveButton)
        mContent->Post([id](TutoEditorController& controller) { controller.RemoveStep(id); });
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
