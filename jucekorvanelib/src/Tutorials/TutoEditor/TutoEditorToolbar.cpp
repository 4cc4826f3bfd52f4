#include "Tutorials/TutoEditor/TutoEditorToolbar.h"

#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutorialAction.h"
#include "dialogs/KorvaneDialog.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"

#include <CLog.h>
#include <SharedConstants.h>

#include <exception>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
constexpr const char* kNameExistsText = TutoEditorController::kNameExistsMessage;
} // namespace

TutoEditorToolbar::TutoEditorToolbar(TutoEditorController& controller, ContentWindow& content)
    : mController(&controller), mContent(&content), mBackgroundColour(juce::Colour::fromString("FF27272d"))
{
    mMenuButton.setButtonText("Menu");
    mMenuButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    mMigrationButton.setButtonText("Migration");
    mMigrationButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkcyan);
    mSaveButton.setButtonText("Save");
    mSaveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(&mLookAndFeel);
    mTitleLabel.setJustificationType(juce::Justification::centred);
    mNameLabel.setText("Define the tutorial title:", juce::dontSendNotification);
    mNameEditor.setMultiLine(false);
    mNameSaveButton.setButtonText("Save");
    mNameCancelButton.setButtonText("Cancel");
    mNameExistsLabel.setText(kNameExistsText, juce::dontSendNotification);
    mYesButton.setButtonText("Yes");
    mNoButton.setButtonText("No");
    mDeleteLabel.setText("Delete the current tutorial ?", juce::dontSendNotification);

    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton, &mNameSaveButton,
                                     &mNameCancelButton, &mYesButton, &mNoButton})
        button->addListener(this);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &mMenuButton, &mMigrationButton, &mTitleLabel, &mSaveButton, &mNameLabel, &mNameEditor, &mNameSaveButton,
             &mNameCancelButton, &mNameExistsLabel, &mYesButton, &mNoButton, &mDeleteLabel})
        addChildComponent(*c);
    mMenuButton.setVisible(true);
    mTitleLabel.setVisible(true);
    mMigrationButton.setVisible(controller.mMigrationAllowed);
    // The controller's failures (a file that cannot be written, a folder that is missing) show in
    // the title until the next tutorial is named there.
    juce::Component::SafePointer<TutoEditorToolbar> alive(this);
    controller.SetMessageHandler([alive](const std::string& message) {
        if (alive != nullptr)
            alive->ShowFailure(message);
    });
}

TutoEditorToolbar::~TutoEditorToolbar()
{
    mController->SetMessageHandler(nullptr);
    mParseDialog.reset();
    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(nullptr);
}

void TutoEditorToolbar::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void TutoEditorToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = w / 5;
    mMenuButton.setBounds(0, 0, b, h);
    mMigrationButton.setBounds(b + 5, 0, b, h);
    mTitleLabel.setBounds(b, 0, w - 2 * b, h);
    mSaveButton.setBounds(w - b, 0, b, h);
    // The name and delete rows start their fields 200 pixels in, and move them left in a bar too
    // narrow for that, so that their buttons stay inside it.
    const int nameX = juce::jmin(200, w / 3);
    const int nameWidth = juce::jmax(0, juce::jmin(200, w - nameX - 2 * b));
    mNameLabel.setBounds(10, 0, nameX, h);
    mNameEditor.setBounds(nameX, 0, nameWidth, h);
    mNameSaveButton.setBounds(nameX + nameWidth, 0, b, h);
    mNameCancelButton.setBounds(nameX + nameWidth + b, 0, b, h);
    mNameExistsLabel.setBounds(10, 0, nameX, h);
    const int deleteX = juce::jmax(0, juce::jmin(200, w - 2 * b));
    mDeleteLabel.setBounds(10, 0, deleteX, h);
    mYesButton.setBounds(deleteX, 0, b, h);
    mNoButton.setBounds(deleteX + b, 0, b, h);
}

void TutoEditorToolbar::ShowRow(int row)
{
    if (row != kNameRow)
        mNameFocusWait.Stop();
    for (juce::Component* c : std::initializer_list<juce::Component*> {&mMenuButton, &mTitleLabel, &mSaveButton})
        c->setVisible(row == kMainRow);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> {&mNameLabel, &mNameEditor, &mNameSaveButton, &mNameCancelButton})
        c->setVisible(row == kNameRow);
    for (juce::Component* c : std::initializer_list<juce::Component*> {&mYesButton, &mNoButton, &mDeleteLabel})
        c->setVisible(row >= kDeleteRow);
    // The step editor shows only while a tutorial is loaded.
    mContent->GetStepEditor().setVisible(row == kMainRow && mController->IsLoaded());
    mContent->GetStepViewport().setVisible(row == kMainRow);
    mContent->GetStepList().setVisible(row == kMainRow);
}

bool TutoEditorToolbar::Guarded(const char* what, const std::function<void()>& operation)
{
    try
    {
        operation();
        return true;
    }
    catch (const std::exception& error)
    {
        KLOG("TutoEditor", kLogError, "[", what, "] ", error.what());
        ShowFailure(std::string(what) + " failed: " + error.what());
    }
    return false;
}

juce::PopupMenu TutoEditorToolbar::BuildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(kNew, "New");
    menu.addItem(kDuplicate, "Duplicate");
    juce::PopupMenu load;
    if (TutorialAction* action = mController->GetTutorialAction())
    {
        const std::vector<std::string> names = action->GetTutoNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            load.addItem(kLoadFirst + static_cast<int>(i), juce::String::fromUTF8(names[i].c_str()));
    }
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(kParse, "Parse Google Docs");
    menu.addSeparator();
    menu.addItem(kDelete, "Delete");
    menu.addItem(kExport, "Export");
    menu.addItem(kExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(kRunTuto, "Run Tuto");
    return menu;
}

void TutoEditorToolbar::buttonClicked(juce::Button* button)
{
    if (button == &mMenuButton)
    {
        juce::Component::SafePointer<TutoEditorToolbar> alive(this);
        ShowPopupMenuAsync(BuildMenu(),
                           juce::PopupMenu::Options().withTargetComponent(&mMenuButton).withMinimumWidth(
                               mMenuButton.getWidth()),
                           [alive](int chosen) {
                               if (alive != nullptr)
                                   alive->OnMenuChosen(chosen);
                           });
    }
    else if (button == &mNameSaveButton)
        OnNameSave();
    else if (button == &mNameCancelButton)
    {
        mDuplicate = false;
        ShowRow(kMainRow);
        mNameExistsLabel.setVisible(false);
    }
    else if (button == &mYesButton)
    {
        Guarded("Delete", [this] { mController->DeleteCurrentTuto(); });
        mTitleLabel.setText({}, juce::dontSendNotification);
        ShowRow(kMainRow);
    }
    else if (button == &mNoButton)
        ShowRow(kMainRow);
    else if (button == &mSaveButton)
        Guarded("Save", [this] { mController->SaveTuto(); });
    else if (button == &mMigrationButton)
        RunMigration();
}

bool TutoEditorToolbar::TakeKeyboardBack()
{
    if (!mNameEditor.isShowing())
        return false;
    mNameEditor.grabKeyboardFocus();
    return true;
}

void TutoEditorToolbar::OnMenuChosen(int id)
{
    switch (id)
    {
    case 0:
        return;
    case kNew:
    case kDuplicate:
        mMigrationButton.setVisible(false);
        mDuplicate = id == kDuplicate;
        // The name is typed at once: the field takes the keyboard as the row shows.
        mNameFocusWait.Open([this] {
            ShowRow(kNameRow);
            mNameEditor.grabKeyboardFocus();
        });
        return;
    case kDelete:
        ShowRow(kDeleteRow);
        return;
    case kExport:
    case kExportAll:
        ExportInto(id == kExportAll);
        return;
    case kRunTuto:
        Guarded("Run Tuto", [this] { mController->RunTuto(); });
        return;
    case kParse:
        OpenParseDialog();
        return;
    default:
        break;
    }
    const int index = id - kLoadFirst;
    TutorialAction* action = mController->GetTutorialAction();
    const std::vector<std::string> names = action != nullptr ? action->GetTutoNames() : std::vector<std::string>();
    if (index < 0 || index >= static_cast<int>(names.size()))
    {
        KLOG("TutoEditor", kLogError, "[ButtonClicked] id ", index, " not found");
        return;
    }
    const std::string name = names[static_cast<std::size_t>(index)];
    bool loaded = false;
    Guarded("Load", [this, &name, &loaded] { loaded = mController->LoadTutoFromName(name); });
    if (!loaded)
        return;
    ShowTitle(name);
    mSaveButton.setVisible(true);
    mMigrationButton.setVisible(false);
}

void TutoEditorToolbar::OnNameSave()
{
    const std::string name = mNameEditor.getText().toStdString();
    if (!HasOnlyNameCharacters(name))
    {
        KLOG("TutoEditor", kLogWarning, "[TutoEditorToolbar] the tutorial name \"", name, "\" is refused");
        mNameEditor.setText(kWrongNameText, false);
        return;
    }
    bool created = false;
    Guarded(mDuplicate ? "Duplicate" : "New", [this, &name, &created] {
        created = mController->CreateTuto(name, mDuplicate);
    });
    if (!created)
    {
        // A taken name, an empty one, or a file that could not be made: the row stays.
        const std::string& reason = mController->GetLastMessage();
        if (reason == TutoEditorController::kWrongNameMessage)
        {
            mNameEditor.setText(kWrongNameText, false);
            return;
        }
        mNameExistsLabel.setText(reason.empty() ? juce::String(kNameExistsText) : juce::String::fromUTF8(reason.c_str()),
                                 juce::dontSendNotification);
        mNameExistsLabel.setVisible(true);
        return;
    }
    ShowTitle(name);
    mDuplicate = false;
    ShowRow(kMainRow);
    mNameExistsLabel.setVisible(false);
}

void TutoEditorToolbar::ShowTitle(const std::string& name)
{
    mTitleLabel.removeColour(juce::Label::textColourId);
    mTitleLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
}

void TutoEditorToolbar::ShowFailure(const std::string& message)
{
    mTitleLabel.setText(juce::String::fromUTF8(message.c_str()), juce::dontSendNotification);
    mTitleLabel.setColour(juce::Label::textColourId, juce::Colours::red);
}

void TutoEditorToolbar::ExportInto(bool all)
{
    FileChooserRequest request;
    request.title = all ? "Export all tutorials into: " : "Export current tutorial into: ";
    request.patterns = "*";
    request.mode = FileChooserRequest::Mode::OpenFolder;
    juce::Component::SafePointer<TutoEditorToolbar> alive(this);
    LaunchFileChooserAsync(request, [alive, all](const std::vector<juce::File>& files) {
        if (alive == nullptr || files.empty() || files.front().getFullPathName().isEmpty())
            return;
        std::string folder = files.front().getFullPathName().toStdString();
        alive->Guarded(all ? "Export All" : "Export",
                       [&alive, &folder, all] { alive->mController->ExportTutorials(folder, all); });
    });
}

void TutoEditorToolbar::OpenParseDialog()
{
    mParseDialog = std::make_unique<KorvaneDialog>("TEST", 500, 150, this, true);
    mParseDialog->SetTitle("Parse Tutorials from Google Docs");
    mParseDialog->SetModal(false);
    mParseDialog->SetDescription("WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence "
                                 "deleting zones and linked presets. A backup will be created in the tutorial root "
                                 "folder.",
                                 -1);
    mParseDialog->AddTextEditor("tuto_id", "Tuto ID", "Tuto ID", 75, 150, [](KorvaneDialog&) { return true; }, false);
    juce::Component::SafePointer<TutoEditorToolbar> alive(this);
    mParseDialog->AddButton("Parse", [alive](KorvaneDialog& dialog) {
        return alive != nullptr && alive->ParseTutorials(dialog);
    });
    mParseDialog->Open();
}

bool TutoEditorToolbar::ParseTutorials(KorvaneDialog& dialog)
{
    dialog.CollectValues();
    const std::string id = dialog.GetAttributeValue("tuto_id");
    if (id.empty())
    {
        dialog.SetDescription(TutoEditorController::kParseInternalError, -1);
        return false;
    }
    // The parser runs off the message thread; the dialog shows how it ended, and closes on success.
    juce::Component::SafePointer<KorvaneDialog> shown(&dialog);
    Guarded("Parse Google Docs", [this, &id, shown] {
        if (mController->ParseTutorials(id, [shown](bool success, const std::string& message) {
                if (shown == nullptr)
                    return;
                shown->SetDescription(message, -1);
                if (success)
                    shown->Close();
            }))
            shown->SetDescription("Parsing the tutorials . . .", -1);
    });
    return false;
}

void TutoEditorToolbar::RunMigration()
{
    Guarded("Migration", [this] { mController->MigrateTutorials(); });
    mMigrationButton.setVisible(false);
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
