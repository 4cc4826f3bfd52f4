#pragma once
// The "Validation" page: the last validation's findings grouped by code in two framed, scrolling
// areas (errors and warnings), a preset loaded by double-clicking its line, "Fix" and "Fix All"
// for the correctable codes, and the export of every finding into a CSV report.

#include "sounddesign/SDLookAndFeel.h"
#include "sounddesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class GroupPresetToValidate;
class TabPresetValidator;

/// What a line shows of its finding; the finding itself (with its preset copy) stays in the
/// controller's container and is looked up by code and preset index when it is fixed.
struct FindingRow
{
    std::string mMessage;
    std::string mTargetPath;
    int32_t mCode = 0;
    int32_t mIndex = 0;
};

/// The label of a line: selects the line, and loads the preset on a double click.
class CustomLabelListener : public juce::Label
{
public:
    explicit CustomLabelListener(GroupPresetToValidate* group) : mGroup(group) {}
    void mouseDown(const juce::MouseEvent& event) override;

    GroupPresetToValidate* mGroup;
    int mRow = 0;
    std::string mFilePath;
};

class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    LinePresetToValidate(const FindingRow& finding, GroupPresetToValidate* group, bool fixable, int row);
    ~LinePresetToValidate() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    SDLookAndFeel mLookAndFeel;
    FindingRow mFinding;
    GroupPresetToValidate* mGroup;
    bool mFixable;
    CustomLabelListener mLabel;
    juce::TextButton mFixButton {"Fix"};
    float mFixButtonWidth = 30.0f;
};

/// One finding code with its presets.
class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    GroupPresetToValidate(const int& code, const std::vector<PresetCheckResult>& findings, bool correctable,
                          SoundDesignerModeController* controller, TabPresetValidator* tab, float width,
                          float maxHeight);
    ~GroupPresetToValidate() override;

    int getNumRows() override { return static_cast<int>(mRows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void buttonClicked(juce::Button* button) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void resized() override;

    /// "Fix" of one line: corrects and saves the finding, reporting either way.
    void FixOne(const FindingRow& finding);
    /// "Fix All": corrects every finding and saves those the correction reached.
    void FixAll();

    int GetCode() const { return mCode; }
    bool IsFixable() const { return mFixable; }
    juce::ListBox& GetList() { return mList; }
    juce::TextButton& GetFixAllButton() { return mFixAllButton; }
    juce::ToggleButton& GetToggle() { return mToggle; }
    SoundDesignerModeController* GetController() const { return mController; }
    const std::vector<FindingRow>& GetRows() const { return mRows; }
    juce::String GetTitleText() const { return mTitle.getText(); }

    std::function<void()> onHeightChanged;

private:
    SDLookAndFeel mLookAndFeel;
    TabPresetValidator* mTab;
    bool mFixable;
    SoundDesignerModeController* mController;
    std::vector<FindingRow> mRows;
    int mCode;
    juce::ListBox mList;
    int mFixAllWidth = 40;
    int mHeaderHeight = 20;
    int mBottomMargin = 5;
    int mExpandedHeight = 0;
    int mRowHeight = 25;
    int mIndent = 12;
    juce::ToggleButton mToggle;
    juce::TextButton mFixAllButton;
    juce::Label mTitle;
    std::string mHelpText;
    uint32_t mListBackground = 0xFF27272D;
};

class PresetValidatorContainer : public juce::Component
{
public:
    std::vector<std::unique_ptr<GroupPresetToValidate>> mGroups;
};

class TabPresetValidator : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    TabPresetValidator(SoundDesignerModeController* controller, float width, float height);
    ~TabPresetValidator() override;

    void OnSelectionChanged() override {}
    void OnTaskFinished(const int& currentTab) override;
    void FillContainerComponent(PresetValidatorContainer& container, PresetCheckResultContainer& results);
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    /// Clears the selection of every group but `keep`.
    void DeselectOtherGroups(GroupPresetToValidate* keep);
    /// Rebuilds both lists from the controller's findings.
    void Rebuild();
    /// Writes the report of the last validation (both containers) to the stream.
    void WriteReport(std::ostream& out) const;
    /// Asks for the report's file and writes it there.
    void ExportReport();

    PresetValidatorContainer& GetErrorsContainer() { return mErrorsContainer; }
    PresetValidatorContainer& GetWarningsContainer() { return mWarningsContainer; }
    juce::GroupComponent& GetErrorsFrame() { return mErrorsFrame; }
    juce::GroupComponent& GetWarningsFrame() { return mWarningsFrame; }
    juce::TextButton& GetExportButton() { return mExportButton; }
    /// Whether the fix and export buttons may act: not while a task fills the findings.
    bool FindingsAreStable() const;

private:
    void LayoutArea(bool errors, bool otherEmpty, bool wide);

    SDLookAndFeel mLookAndFeel;
    juce::GroupComponent mWarningsFrame {"Warnings", "Warnings "};
    juce::GroupComponent mErrorsFrame {"Errors", "Errors "};
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    PresetValidatorContainer mWarningsContainer;
    PresetValidatorContainer mErrorsContainer;
    juce::TextButton mExportButton {"Export"};
    SoundDesignerModeController* mController;
    juce::Colour mBackgroundColour = juce::Colour::fromString("FF27272d");
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
