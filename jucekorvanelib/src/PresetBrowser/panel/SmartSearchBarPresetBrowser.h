#pragma once
// The preset browser's search field ("smartsearchbarpresetbrowser"): quick suggestions under the
// field while typing, Enter to validate the search or a suggestion, arrow keys into the chips of
// the active filters, and spoken texts for screen readers.

#include "PresetBrowser/panel/SmartSearchBar.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
class SearchResultComponent;
class SearchResultDialog;
class SimpleFilledComponent;

/// Timer 0 is the base's search timer; timer 1 validates after Return. Message thread only.
class SmartSearchBarPresetBrowser : public SmartSearchBar
{
public:
    static constexpr int kValidationTimer = 1;

    SmartSearchBarPresetBrowser(const std::string& name, const STextBoxAttribute& attributes,
                                DeclarativeUI::SmartComponent* searchRoot, PresetBrowserController& controller);
    ~SmartSearchBarPresetBrowser() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a controller.
    static std::unique_ptr<SmartSearchBarPresetBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                               DeclarativeUI::SShared& shared, IPresetManager* presetManager);
    static void Register();

    /// Applies a suggestion: its value toggles in the browser's filters and the text is cleared.
    void ApplyResult(SearchResultComponent& suggestion);
    /// "Currently <n> Active filters : a, b, " (or "Currently  no active filters.").
    static std::string GetActiveFiltersText(const SimpleFilledComponent* bar);
    /// The browser's result list takes the focus with its first row selected.
    void FocusResultList();

    SearchResultDialog* GetResultDialog() const { return mResultDialog; }
    void SetActiveFiltersBar(SimpleFilledComponent* bar) { mActiveFiltersBar = bar; }

    // The base's hook when its search timer fires.
    void OnSearchTimer() override;
    void timerCallback(int timerId) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void InitAfterAllGUILoaded() override;
    void SetClickedOutside(bool clicked) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void UpdateEditorTitle() override;

private:
    void CloseResultDialog();
    /// Moves the focus onto the first or last chip, or says there is none.
    void FocusChip(bool first);
    void EmitValidated();

    DeclarativeUI::VoidSignal mFilterValidatedVoid;
    DeclarativeUI::IntSignal mFilterValidated;
    DeclarativeUI::VoidSignal mDeleteKeyPressed;
    SearchResultDialog* mResultDialog = nullptr;
    DeclarativeUI::SmartComponent* mSearchRoot = nullptr;
    SimpleFilledComponent* mActiveFiltersBar = nullptr;
    PresetBrowserController& mController;
};
} // namespace Korvane::JuceKorvaneLib
