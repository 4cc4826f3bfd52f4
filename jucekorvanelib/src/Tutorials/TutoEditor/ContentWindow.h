#pragma once
// The content of the tutorial editor's window: the toolbar and the list of steps on the left
// third (with "New Step", "Move Up", "Move Down" below it), the step editor on the right.

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorToolbar.h"
#include "Tutorials/TutoEditor/TutoStepEditor.h"
#include "Tutorials/TutoEditor/TutoStepItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
class TutoEditorController;

/// Rebuilt at every change the controller reports. Message thread only.
class ContentWindow : public juce::Component, public juce::Button::Listener, public TutoCompObserver
{
public:
    explicit ContentWindow(TutoEditorController& controller);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /// Rebuilds the step items from the controller's steps.
    void OnTutoChanged() override;

    /// Runs `operation` on the controller later on the message thread, unless this content is
    /// gone by then: for the clicks of items that the operation deletes.
    void Post(std::function<void(TutoEditorController&)> operation);

    TutoEditorToolbar& GetToolbar() { return mToolbar; }
    TutoStepEditor& GetStepEditor() { return mStepEditor; }
    juce::Component& GetStepList() { return mStepList; }
    juce::Viewport& GetStepViewport() { return mStepViewport; }
    juce::TextButton& GetNewStepButton() { return mNewStepButton; }
    juce::TextButton& GetMoveUpButton() { return mMoveUpButton; }
    juce::TextButton& GetMoveDownButton() { return mMoveDownButton; }
    const std::vector<std::unique_ptr<TutoStepItem>>& GetStepItems() const { return mStepItems; }

private:
    void DeleteStepItems();

    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    juce::Colour mBackgroundColour;
    TutoEditorToolbar mToolbar;
    TutoStepEditor mStepEditor;
    juce::Component mStepList;
    juce::Viewport mStepViewport;
    juce::TextButton mNewStepButton;
    juce::TextButton mMoveUpButton;
    juce::TextButton mMoveDownButton;
    int mStepCount = 0;
    std::vector<std::unique_ptr<TutoStepItem>> mStepItems;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
