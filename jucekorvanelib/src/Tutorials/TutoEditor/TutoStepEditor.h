#pragma once
// The step editor of the tutorial editor: the current step's title, preloaded preset, texts,
// zones, components and listener rows, and the spell check of its texts.

#include "Tutorials/TutoEditor/SubstepComponent.h"
#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
/// Every edit goes to the controller at once; rebuilt at every change it reports. Message
/// thread only.
class TutoStepEditor : public juce::Component,
                       private juce::Button::Listener,
                       private juce::TextEditor::Listener,
                       private juce::ComboBox::Listener,
                       private TutoCompObserver
{
public:
    static constexpr int kListenerRows = 6;
    static constexpr const char* kWrongTitleText = "Wrong character in step name !";

    explicit TutoStepEditor(TutoEditorController& controller);
    ~TutoStepEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextEditor& GetTitleEditor() { return mTitleEditor; }
    juce::TextButton& GetAddTextButton() { return mAddTextButton; }
    juce::TextButton& GetComponentSelectionButton() { return mComponentSelectionButton; }
    juce::TextButton& GetZonesButton() { return mZonesButton; }
    juce::TextButton& GetCheckSpellButton() { return mCheckSpellButton; }
    juce::TextButton& GetSelectButton(int row) { return *mSelectButtons.at(row); }
    juce::ComboBox& GetSwitchBox(int row) { return *mSwitchBoxes.at(row); }
    const std::vector<std::unique_ptr<SubstepComponent>>& GetSubsteps() const { return mSubsteps; }
    const std::vector<std::unique_ptr<juce::Label>>& GetWarningLabels() const { return mWarningLabels; }
    /// The rebuild, as the controller's change runs it.
    void Refresh() { OnTutoChanged(); }

private:
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void OnTutoChanged() override;
    void RefreshListenerRows();
    void SaveZones();
    void SetZonesButtonOff();
    void CheckSpell();
    /// Runs `operation` on the controller after the current click, unless this editor is gone.
    void Post(std::function<void(TutoEditorController&)> operation);
    /// Runs `operation`; a thrown error is logged and shown in the preset label.
    void Guarded(const char* what, const std::function<void()>& operation);

    TELookAndFeel mLookAndFeel;
    TutoEditorController& mController;
    juce::Label mTitleLabel;
    juce::TextEditor mTitleEditor;
    juce::Label mPresetLabel;
    juce::TextButton mSavePresetButton;
    juce::Component mSubstepList;
    juce::Viewport mSubstepViewport;
    juce::TextButton mAddTextButton;
    juce::Component mWarningList;
    juce::Viewport mWarningViewport;
    juce::Label mWarningTitle;
    juce::TextButton mComponentSelectionButton;
    juce::TextButton mZonesButton;
    juce::TextButton mCheckSpellButton;
    std::map<int, std::unique_ptr<juce::TextButton>> mSelectButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSwitchBoxes;
    int mBottomButtonWidth = 0;
    juce::Colour mBackgroundColour;
    int mBottomBarHeight = 30;
    int mHeaderWidth = 250;
    int mRowHeight = 30;
    int mWarningHeight = 16;
    int mSubstepHeight = 60;
    int mSubstepGap = 5;
    int mMargin = 10;
    std::vector<std::unique_ptr<SubstepComponent>> mSubsteps;
    std::vector<std::unique_ptr<juce::Label>> mWarningLabels;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
