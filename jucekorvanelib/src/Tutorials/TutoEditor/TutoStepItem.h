#pragma once
// One step of the tutorial editor's step list: its number, its title and "Remove"; a click
// elsewhere on it makes the step current.

#include "Tutorials/TutoEditor/TELookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
class ContentWindow;
class TutoEditorController;

/// Built by the content for the step at `position` (from 1). Message thread only.
class TutoStepItem : public juce::ToggleButton, public juce::Button::Listener
{
public:
    TutoStepItem(ContentWindow& content, TutoEditorController& controller, int position, int stepId,
                 const std::string& title, bool selected);
    ~TutoStepItem() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    /// Selects or removes the step; the rebuild that deletes this item comes after the click.
    void buttonClicked(juce::Button* button) override;

    /// The first 50 characters of a title, without line feeds.
    static juce::String ShownTitle(const std::string& title);

    bool IsSelected() const { return mSelected; }
    bool IsHovered() const { return mHovered; }
    juce::Label& GetNumberLabel() { return mNumberLabel; }
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextButton& GetRemoveButton() { return mRemoveButton; }

private:
    TELookAndFeel mLookAndFeel;
    ContentWindow* mContent;
    TutoEditorController* mController;
    juce::Label mNumberLabel;
    juce::Label mTitleLabel;
    juce::TextButton mRemoveButton;
    int mStepId;
    juce::Colour mBackgroundColour;
    juce::Colour mSelectedColour;
    juce::Colour mHoverColour;
    bool mHovered = false;
    bool mSelected;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
