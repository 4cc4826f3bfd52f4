#pragma once
// One text block of the edited step in the step editor: its text, its style and "Remove".

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
/// Writes its edits into the substep at its index of the current step. Message thread only.
class SubstepComponent : public juce::Component,
                         private juce::Button::Listener,
                         private juce::TextEditor::Listener,
                         private juce::ComboBox::Listener,
                         private TutoCompObserver
{
public:
    /// `post` runs an operation on the controller after the click that asks for it (the rebuild
    /// that follows deletes this row).
    SubstepComponent(int index, TutoEditorController& controller,
                     std::function<void(std::function<void(TutoEditorController&)>)> post);
    ~SubstepComponent() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    int GetIndex() const { return mIndex; }
    juce::TextEditor& GetTextEditor() { return mText; }
    juce::ComboBox& GetStyleBox() { return mStyleBox; }
    juce::TextButton& GetRemoveButton() { return mRemoveButton; }

private:
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void OnTutoChanged() override {}
    /// The substep this row edits, or null when there is none.
    Substep* Edited() const;

    TELookAndFeel mLookAndFeel;
    int mIndex;
    juce::TextEditor mText;
    juce::ComboBox mStyleBox;
    juce::TextButton mRemoveButton;
    TutoEditorController* mController;
    std::function<void(std::function<void(TutoEditorController&)>)> mPost;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
