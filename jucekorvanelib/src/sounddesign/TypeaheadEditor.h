#pragma once
// The parameter-name field of the "Utilities" page: a text field that, once the listed presets
// were found to share one instrument, offers the names of that instrument's parameters in a
// pop-up list under the field, filtered by what is typed (a substring, any case).

#include "sounddesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
/// The pop-up list of the typeahead field: one row per matching name.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    TypeaheadPopupMenu();
    ~TypeaheadPopupMenu() override;

    int getNumRows() override { return static_cast<int>(mItems.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int lastRowSelected) override;
    void paint(juce::Graphics& g) override;
    void resized() override { mListBox.setBounds(getLocalBounds()); }

    std::function<void(std::string)> mOnSelect;
    juce::ListBox mListBox;
    std::vector<std::string> mItems;
    /// A row of this text is a hint, not a choice: clicking it does nothing.
    std::string mIgnoredText;
};

class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    explicit TypeaheadEditor(SoundDesignerModeController* controller);
    ~TypeaheadEditor() override;

    void resized() override { mEditor.setBounds(getLocalBounds()); }
    /// A press in the field gathers the candidates (and opens the list); a press elsewhere
    /// while the list is open closes it.
    void mouseDown(const juce::MouseEvent& event) override;
    void textEditorTextChanged(juce::TextEditor&) override { ShowMenu(); }
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void timerCallback() override;
    void OnSelectionChanged() override {}
    void OnTaskFinished(const int& currentTab) override;

    /// A press in the field: the parameter names of the listed presets' instrument become the
    /// candidates and the list opens; before the same-instrument check passed, only its hint.
    void PressedInField();
    /// Filters the candidates by the field's text and shows, moves or closes the list.
    void ShowMenu();
    /// The list goes, with the timer and the desktop-wide press listener.
    void ClosePopup();

    juce::TextEditor& Editor() { return mEditor; }
    const std::vector<std::string>& Matches() const { return mMatches; }
    const std::vector<std::string>& Candidates() const { return mCandidates; }
    TypeaheadPopupMenu* Popup() const { return mPopup.get(); }

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    std::vector<std::string> mCandidates;
    juce::TextEditor mEditor;
    SoundDesignerModeController* mController;
    std::string mPressCheckText = "Press Check ! The instrument must be the same for all presets";
    int mSlotSelector = 1;

private:
    void GatherCandidates();
    void Accept(const std::string& entry);
    bool mListening = false;
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
