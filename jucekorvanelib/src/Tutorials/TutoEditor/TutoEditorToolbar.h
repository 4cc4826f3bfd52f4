#pragma once
// The bar along the top of the tutorial editor: the menu of the tutorial files, the loaded
// tutorial's name and "Save"; in its place the row that names a new tutorial and the row that
// confirms a deletion.

#include "dialogs/WindowFocusWait.h"
#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class KorvaneDialog;
}

namespace Korvane::JuceKorvaneLib::TutoEditor
{
class ContentWindow;

/// The menu, the folder chooser and the parser dialog wait for nothing: their answers come later
/// on the message thread and find the toolbar gone or not. Every controller operation is guarded:
/// a failure is logged and shown in the title, never passed to the toolkit. Message thread only.
class TutoEditorToolbar : public juce::Component, private juce::Button::Listener
{
public:
    /// Menu ids; the "Load" entries start at kLoadFirst.
    enum MenuId : int
    {
        kNew = 1,
        kDuplicate = 2,
        kDelete = 3,
        kExport = 4,
        kExportAll = 5,
        kRunTuto = 6,
        kParse = 7,
        kLoadFirst = 8
    };
    enum Row : int
    {
        kMainRow = 0,
        kNameRow = 1,
        kDeleteRow = 2
    };

    TutoEditorToolbar(TutoEditorController& controller, ContentWindow& content);
    ~TutoEditorToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    /// Shows that row's widgets (and the step list and editor only with the main row).
    void ShowRow(int row);
    /// The menu, as the "Menu" button shows it.
    juce::PopupMenu BuildMenu() const;
    /// What a chosen menu entry does (0: nothing).
    void OnMenuChosen(int id);
    /// Runs the outside parser for the dialog's id; the dialog shows how it ended and closes on
    /// success. Answers false: the dialog stays open while it runs.
    bool ParseTutorials(KorvaneDialog& dialog);
    /// The window took the keyboard itself (its focus event, read after the name row's field had
    /// taken it): the field takes it back while the name row shows. False when no row waits for
    /// typing.
    bool TakeKeyboardBack();

    juce::TextButton& GetMenuButton() { return mMenuButton; }
    juce::TextButton& GetMigrationButton() { return mMigrationButton; }
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextButton& GetSaveButton() { return mSaveButton; }
    juce::TextEditor& GetNameEditor() { return mNameEditor; }
    juce::TextButton& GetNameSaveButton() { return mNameSaveButton; }
    juce::TextButton& GetNameCancelButton() { return mNameCancelButton; }
    juce::Label& GetNameExistsLabel() { return mNameExistsLabel; }
    juce::TextButton& GetYesButton() { return mYesButton; }
    juce::Label& GetDeleteLabel() { return mDeleteLabel; }
    bool IsDuplicating() const { return mDuplicate; }

    static constexpr const char* kWrongNameText = TutoEditorController::kWrongNameMessage;

private:
    void buttonClicked(juce::Button* button) override;
    void OnNameSave();
    /// The loaded tutorial's name in the title label.
    void ShowTitle(const std::string& name);
    /// A failure in the title label, in red, until the next name is shown there.
    void ShowFailure(const std::string& message);
    void ExportInto(bool all);
    void OpenParseDialog();
    void RunMigration();
    /// Runs `operation`; a thrown error is logged and shown in the title label. False then.
    bool Guarded(const char* what, const std::function<void()>& operation);

    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    ContentWindow* mContent;
    juce::TextButton mMenuButton;
    juce::TextButton mMigrationButton;
    juce::Label mTitleLabel;
    juce::TextButton mSaveButton;
    juce::Label mNameLabel;
    juce::TextEditor mNameEditor;
    /// The name row opened from the menu keeps its field's keyboard when the window gets the
    /// keyboard back from the menu's window (which gives it to the menu button).
    WindowFocusWait mNameFocusWait {mNameEditor, [this] { mNameEditor.grabKeyboardFocus(); }};
    juce::TextButton mNameSaveButton;
    juce::TextButton mNameCancelButton;
    juce::Label mNameExistsLabel;
    juce::TextButton mYesButton;
    juce::TextButton mNoButton;
    juce::Label mDeleteLabel;
    std::unique_ptr<KorvaneDialog> mParseDialog;
    juce::Colour mBackgroundColour;
    bool mDuplicate = false;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
