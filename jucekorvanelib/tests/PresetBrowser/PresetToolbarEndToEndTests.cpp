// The preset toolbar and its save form in a built GUI over a seeded library: previous and next
// with their delayed load, the favourite shortcut, Save As through the form with its overwrite
// question, and the form's checks.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowserTestSupport.h"
#include "support/WindowInputSupport.h"
#include "Tutorials/TutoEditorTestLayout.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetBundle.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/PresetInfoModel.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledBank.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"
#include "UserPresets/PlaylistController.h"
#include "dialogs/MessagePopup.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <Resources.h>

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include "PresetBrowser/panel/SmartSearchBar.h"
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
const char* const kToolbar =
    R"(<browser_toolbar_preset title="ToolbarPreset" x="0" y="0" w="600" h="40" extension="qxp" backup-extension="bak">
  <button title="Toolbar_Preset_Previous" x="0" y="0" w="40" h="40" monostable="1"/>
  <button title="Toolbar_Preset_Next" x="40" y="0" w="40" h="40" monostable="1"/>
  <button title="Toolbar_Preset_Preset" x="80" y="0" w="200" h="40" monostable="1" fontsize="14"/>
  <button title="Toolbar_Preset_Favorite" x="280" y="0" w="40" h="40"/>
  <button title="Toolbar_Settings_Button" x="320" y="0" w="40" h="40"/>
</browser_toolbar_preset>)";

const std::string kSaveForm = BuilderTest::PresetSaveForm(60);

const char* const kMessagePopup =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
  <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
  <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
</message-popup>)";

/// The layout's notice popup: it leaves the editor usable.
const char* const kNoticePopup =
    R"(<message-popup title="Notice MessagePopup" x="0" y="200" w="320" h="140" modeless="1" hide="1">
  <smartcomponent title="Notice MessagePopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="Notice MessagePopup Message" x="10" y="40" w="300" h="40"/>
  <button title="Notice MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
</message-popup>)";

/// The signal `name` of the component (a failed look-up fails the test and answers null).
template <typename Signal>
Signal* SignalNamed(Signals& signals, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(signals.GetSignal(name, info)) << name;
    return info.value.empty() ? nullptr : boost::any_cast<Signal*>(info.value);
}

void Click(SmartComponent& component) { component.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }

void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

/// A preset manager whose library is the test's folder; it keeps the paths it was asked to load.
class ToolbarLibraryManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    int RequestPresetLoad(const PresetToLoadInfo& info) override
    {
        mRequested.push_back(info.mPath);
        return 0;
    }
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    std::string mLibraryRoot;
    std::vector<std::string> mRequested;
    bool mSoundDesign = false;
};

/// A runner that picks the item reached by `path` (0 when the menu lacks it).
PopupMenuRunner Picking(std::vector<std::string> path)
{
    return [path](const juce::PopupMenu& menu) {
        const juce::PopupMenu::Item* item = FindMenuItem(menu, path);
        return item != nullptr ? item->itemID : 0;
    };
}

class PresetToolbar : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PresetBrowserTest::SetUp();
        mBrowser->GetHooks().mRequestPresetLoad = [this](const BrowserLoadRequest& request) {
            mLoads.push_back(request.mFilePath);
        };
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        PresetDataId current = MakeId("Pads", "Warm Glass", "Pad", "Ambient Pad", "Ada");
        mManager.GetCurrentPreset().mId = current;
        Browser().RunFilterQuery(1, false);
        mRootComponent.setSize(640, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        SetFileChooserRunner(nullptr);
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + components +
                                                                              "</components>")));
    }
    PresetBrowserController& Browser() { return mManager.GetPresetBrowserController(); }
    BrowserToolbarPreset* Toolbar()
    {
        return dynamic_cast<BrowserToolbarPreset*>(mBuilder->GetShared().FindComponent("ToolbarPreset"));
    }
    /// The file chooser answers `file` and notes its title.
    void Choose(const fs::path& file)
    {
        SetFileChooserRunner([this, file](const FileChooserRequest& request, FileChooserAnswer answer) {
            mChooserTitles.push_back(request.title);
            answer({juce::File(file.string())});
        });
    }
    PresetSavePopup* Form() { return dynamic_cast<PresetSavePopup*>(mBuilder->GetShared().FindComponent("PresetSavePopup")); }
    MessagePopup* Messages() { return dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }
    std::string RowName(int32_t row) const
    {
        return mManager.GetPresetBrowserController().GetResultRows()[static_cast<std::size_t>(row)].mId.mName;
    }
    std::string RowPath(int32_t row) const
    {
        return mManager.GetPresetBrowserController().GetResultRows()[static_cast<std::size_t>(row)].mFilePath;
    }

    ToolbarLibraryManager mManager;
    std::vector<std::string> mLoads;
    std::vector<std::string> mChooserTitles;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(PresetToolbar, ThreeQuickNextClicksLoadOnlyTheThirdPresetAndNextWrapsAtTheEnd)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(Browser().GetResultRows().size(), 4u);
    EXPECT_EQ(Browser().GetToolbarBrowser(), toolbar);
    EXPECT_EQ(toolbar->GetFilePattern(), "*.qxp;*.bak");

    for (int i = 0; i < 3; ++i)
        Click(*toolbar->GetNextButton());
    EXPECT_TRUE(mLoads.empty());
    EXPECT_EQ(toolbar->GetPresetButton()->GetText(), RowName(2));
    Pump(100);
    ASSERT_EQ(mLoads.size(), 1u);
    EXPECT_EQ(mLoads.front(), RowPath(2));

    Click(*toolbar->GetNextButton());
    Pump(60);
    Click(*toolbar->GetNextButton());
    Pump(60);
    ASSERT_EQ(mLoads.size(), 3u);
    EXPECT_EQ(mLoads.back(), RowPath(0));
    Click(*toolbar->GetPreviousButton());
    Pump(60);
    EXPECT_EQ(mLoads.back(), RowPath(3));
    // The slot steps back with 0, forward with any other value.
    Tests::CallSlot<int>(*toolbar, "LoadPreviousOrNextPreset", 0);
    Pump(60);
    EXPECT_EQ(mLoads.back(), RowPath(2));
}

// An edit made while a step's load is on its way (Next clicked, the preset not in yet) is made
// over the preset coming: the header goes on showing that one, now marked, and never the preset
// before it again, through the delay and the load's request alike. Once a load is in, the header
// shows the current preset as the manager tells it.
TEST_F(PresetToolbar, AnEditDuringAStepsLoadMarksThePresetComingNotTheOneBefore)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    const auto shown = [&] { return toolbar->GetPresetButton()->GetText(); };
    Click(*toolbar->GetNextButton());
    const std::string coming = RowName(0);
    ASSERT_NE(coming, "Warm Glass");
    EXPECT_EQ(shown(), coming);
    // The user's edit inside the step's delay, then another once its load was asked for.
    mManager.MarkCurrentPresetModified(0);
    EXPECT_EQ(shown(), coming + "*") << "the header went back to the preset before the step";
    Pump(100);
    ASSERT_EQ(mLoads.size(), 1u);
    mManager.MarkCurrentPresetModified(0);
    EXPECT_EQ(shown(), coming + "*");
    // The load comes in, the edits made again over it.
    mManager.GetCurrentPreset().mId = Browser().GetResultRows()[0].mId;
    mManager.SetCurrentPresetModified(false);
    toolbar->RefreshToolbarState();
    EXPECT_EQ(shown(), coming);
    mManager.MarkCurrentPresetModified(0);
    EXPECT_EQ(shown(), coming + "*");
    mManager.SetCurrentPresetModified(false);
    EXPECT_EQ(shown(), coming);
}

// A step's load comes in unmarked (the loaded preset replaces the flag) and the edits made since
// its ask are made again over it afterwards: in between, the header keeps the mark whenever an
// edit followed the ask, whatever the order in which the load, the ask and the edits come; an
// edit before the ask only is replaced by the load, unmarked.
TEST_F(PresetToolbar, AnEditAfterTheLoadsAskKeepsTheMarkWhileTheLoadComesIn)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    const auto shown = [&] { return toolbar->GetPresetButton()->GetText(); };
    struct Case
    {
        const char* what;
        bool editBefore; ///< an edit before the load is asked for
        bool editAfter;  ///< an edit once it is asked for
        bool marked;     ///< the header as the load comes in
    };
    const Case cases[] = {{"an edit after the ask", false, true, true},
                          {"edits before and after the ask", true, true, true},
                          {"an edit before the ask only", true, false, false},
                          {"no edit", false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.ForgetLoadAsked();
        mManager.SetCurrentPresetModified(false);
        if (c.editBefore)
            mManager.MarkCurrentPresetModified(0);
        mManager.NoteLoadAsked();
        if (c.editAfter)
            mManager.MarkPresetElementModified(1, 0, -1);
        // The load comes in: the manager takes the preset unmarked and the header refreshes.
        PresetData loaded;
        loaded.mId = Browser().GetResultRows()[1].mId;
        mManager.SetCurrentPreset(loaded, 0);
        toolbar->RefreshToolbarState();
        Pump(20);
        EXPECT_EQ(shown(), RowName(1) + (c.marked ? "*" : "")) << "the header as the load came in";
        // The load no longer waited for (its edits made again, or none): an edit after the ask
        // leaves the preset marked.
        mManager.ForgetLoadAsked();
        EXPECT_EQ(mManager.IsModified(), c.editAfter);
        EXPECT_EQ(shown(), RowName(1) + (c.editAfter ? "*" : ""));
    }
}

TEST_F(PresetToolbar, NoSteppingWhileTheSaveFormShows)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    Tests::CallSlot(*toolbar, "SaveAs");
    ASSERT_TRUE(Form()->isVisible());
    toolbar->LoadNextPreset(1.0);
    Pump(60);
    EXPECT_TRUE(mLoads.empty());
    EXPECT_EQ(Browser().GetSelectedPath(), "");
}

TEST_F(PresetToolbar, SaveAsWritesTheFileAndItsRowAndAsksBeforeOverwriting)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    PresetSavePopup* form = Form();
    ASSERT_NE(form, nullptr);
    int saved = 0;
    SignalNamed<VoidSignal>(*toolbar, "SaveDone")->connect([&saved] { ++saved; });

    Tests::CallSlot(*toolbar, "SaveAs");
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->GetTitle()->GetText(), "Save As");
    EXPECT_EQ(form->GetNameBox()->GetText(), "Warm Glass");
    form->GetNameBox()->SetTextBoxText("E2E Pad");
    form->GetPackSelector()->SetText("MyBank");
    Click(*form->GetOkButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(saved, 1);

    const fs::path file = mRoot / "Quartonyx Connect" / "User" / "MyBank" / "E2E Pad";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(Texts(Browser().GetDatabase(), "SELECT COUNT(*) FROM Preset_Id WHERE name = 'E2E Pad'"),
              (std::vector<std::string> {"1"}));
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "E2E Pad");

    // After a restart the library lists it.
    {
        PresetBrowserController restarted(DatabasePath(), {"Quartonyx Connect"});
        restarted.Initialize(true, false, false);
        restarted.CompleteInitialization();
        restarted.RunFilterQuery(1, false);
        bool listed = false;
        for (const PresetResultRow& row : restarted.GetResultRows())
            listed = listed || row.mId.mName == "E2E Pad";
        EXPECT_TRUE(listed);
    }

    // The same name again: the form closes and asks first.
    Tests::CallSlot(*toolbar, "SaveAs");
    form->GetNameBox()->SetTextBoxText("E2E Pad");
    form->GetPackSelector()->SetText("MyBank");
    Click(*form->GetOkButton());
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(Messages()->isVisible());
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Overwrite existing file ?");
    EXPECT_EQ(saved, 1);
    // Cancel reopens the form with what was typed; Ok then saves without reopening it.
    Click(*Messages()->GetButton(1));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->GetNameBox()->GetText(), "E2E Pad");
    Click(*form->GetOkButton());
    Click(*Messages()->GetButton(0));
    EXPECT_EQ(saved, 2);
    EXPECT_FALSE(form->isVisible());

    // A listener whose save is good only until the form closes (the librarian's save into a
    // slot) hears the confirmed overwrite before the close, and the question's cancel closes
    // nothing: the form comes back.
    struct OneShotListener : SavePopupListener
    {
        void PopupSaveOk(const PresetDataId&, bool) override { told.push_back(open ? "save" : "save after close"); }
        void PopupSaveClose() override
        {
            told.push_back("close");
            open = false;
        }
        bool open = true;
        std::vector<std::string> told;
    } oneShot;
    PresetDataId again = MakeId("MyBank", "E2E Pad", "Pad", "Ambient Pad", "Ada");
    form->Show(again, &oneShot, 0);
    form->Open();
    form->GetNameBox()->SetTextBoxText("E2E Pad");
    form->GetPackSelector()->SetText("MyBank");
    Click(*form->GetOkButton());
    ASSERT_TRUE(Messages()->isVisible());
    Click(*Messages()->GetButton(1));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(oneShot.told.empty());
    Click(*form->GetOkButton());
    Click(*Messages()->GetButton(0));
    EXPECT_EQ(oneShot.told, (std::vector<std::string> {"save", "close"}));
}

// After Save As the list selects the new preset's row, as a load or an import selects its own, also
// where a search left the new row out of the results (the search is cleared then). The source's
// row once stayed selected beside the new current preset.
TEST_F(PresetToolbar, SaveAsSelectsTheNewPresetsRowEvenWhereASearchLeftItOut)
{
    // The library page's search bar beside the toolbar, as the product's layout names them.
    const char* const page = R"(<smartcomponent title="presetbrowser" x="0" y="300" w="300" h="40">
  <smartsearchbar title="searchbar" x="0" y="0" w="200" h="20" editable="1"/>
</smartcomponent>)";
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup + page), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    PresetSavePopup* form = Form();
    ASSERT_NE(form, nullptr);
    auto* bar = dynamic_cast<SmartSearchBar*>(mBuilder->GetShared().FindComponent("searchbar"));
    ASSERT_NE(bar, nullptr);
    struct Case
    {
        const char* search;
        const char* name;
        const char* searchAfter;
    };
    for (const Case& c : {Case {"", "Saved Pad", ""}, Case {"Glass", "Saved Again", ""},
                          Case {"Saved", "Saved Glass", "Saved"}})
    {
        bar->SetTextBoxText(c.search);
        Browser().SetSearchText(c.search);
        Browser().RunFilterQuery(1, false);
        const auto& before = Browser().GetResultRows();
        const char* const sourceName = std::string(c.search) == "Saved" ? "Saved Pad" : "Warm Glass";
        const auto source = std::find_if(before.begin(), before.end(),
                                         [&](const PresetResultRow& row) { return row.mId.mName == sourceName; });
        ASSERT_NE(source, before.end()) << c.search;
        Browser().SelectRowOfPath(source->mFilePath);
        ASSERT_EQ(Browser().GetModel().GetSelectedRow(), source - before.begin());

        Tests::CallSlot(*toolbar, "SaveAs");
        ASSERT_TRUE(form->isVisible());
        form->GetNameBox()->SetTextBoxText(c.name);
        form->GetPackSelector()->SetText("MyBank");
        Click(*form->GetOkButton());
        ASSERT_FALSE(form->isVisible()) << c.name;

        const int32_t row = Browser().GetModel().GetSelectedRow();
        ASSERT_GE(row, 0) << c.name << ": no row selected";
        EXPECT_EQ(RowName(row), c.name) << "the selection stayed on " << RowName(row);
        EXPECT_EQ(Browser().GetSelectedPath(), RowPath(row));
        EXPECT_EQ(bar->GetText(), c.searchAfter) << c.name << ": the search bar does not show the list's search";
        EXPECT_EQ(Browser().GetModel().GetSearchText(), c.searchAfter) << c.name;
    }
}

TEST_F(PresetToolbar, RefusedIdentitiesKeepTheFormOpenWithTheReason)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    PresetSavePopup* form = Form();
    struct Case
    {
        const char* name;
        const char* pack;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"   ", "MyBank", "Missing information", "Preset's name is mandatory"},
        {"New", "factory", "Reserved bank name", "factory is a reserved bank name"},
        {"New", "..", "Action canceled", nullptr},
    };
    for (const Case& c : cases)
    {
        Tests::CallSlot(*Toolbar(), "SaveAs");
        form->GetNameBox()->SetTextBoxText(c.name);
        form->GetPackSelector()->SetText(c.pack);
        Click(*form->GetOkButton());
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), c.title);
        if (c.message != nullptr)
        {
            EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), c.message);
        }
        Click(*form->GetCancelButton());
    }
    EXPECT_FALSE(fs::exists(mRoot / "Quartonyx Connect" / "User" / "factory"));
}

namespace
{
/// Counts what a save form asks of its listener.
class CountingSaveListener : public SavePopupListener
{
public:
    void PopupSaveOk(const PresetDataId&, bool) override { ++saves; }
    void PopupSaveClose() override {}
    int saves = 0;
};
} // namespace

TEST_F(PresetToolbar, WithoutAPresetLibraryTheFormSaysSoWhyAndWhereAndSavesNothing)
{
    // A library folder that cannot be made (a file holds its place, as a full disk or a read-only
    // home refuse it): the form names the system's reason and the folder.
    const std::string blocked = mFolder.Write("blocked", "not a folder");
    const std::string database = blocked + "/Presets/db.db3";
    struct Case
    {
        std::string databasePath;
        std::string message;
    };
    const Case cases[] = {
        {"", PresetSavePopup::kNoLibraryMessage},
        {database, std::string(PresetSavePopup::kNoLibraryMessage) + " Reason: Not a directory. Folder: \"" + blocked
                       + "/Presets\"."},
        // A folder that is there but takes no file (as a read-only or full home's): the system's
        // reason, not the database's "unable to open database file".
        {"/sys/db.db3", std::string(PresetSavePopup::kNoLibraryMessage) + " Reason: Permission denied. Folder: \"/sys\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.databasePath);
        UserNotices::Get().Clear();
        ToolbarLibraryManager manager;
        auto browser = std::make_unique<PresetBrowserController>(c.databasePath, std::vector<std::string> {});
        browser->Initialize(true, false, false);
        manager.SetPresetBrowserController(std::move(browser));
        ViewComp root {"JUCED_VIEW_COMP"};
        root.setSize(640, 400);
        BuilderTest::TestBuilder builder(&manager, &root, 0);
        ASSERT_EQ(builder.BuildUI(mFolder.Write("form.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + kSaveForm +
                                                                                kMessagePopup + "</components>"))),
                  1)
            << builder.GetLastError();
        auto* form = dynamic_cast<PresetSavePopup*>(builder.GetShared().FindComponent("PresetSavePopup"));
        auto* messages = dynamic_cast<MessagePopup*>(builder.GetShared().FindComponent("MessagePopup"));
        ASSERT_NE(form, nullptr);
        ASSERT_NE(messages, nullptr);
        CountingSaveListener listener;
        ASSERT_NO_THROW(form->Show(MakeId("Pads", "Warm Glass", "Pad", "Ambient Pad", "Ada"), &listener, 0));
        form->Open();
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(messages->isVisible());
        EXPECT_EQ(messages->GetTitleComponent()->GetText(), PresetSavePopup::kNoLibraryTitle);
        EXPECT_EQ(messages->GetMessageComponent()->GetText(), c.message);
        form->OnSave();
        EXPECT_TRUE(form->OnOverwriteConfirmed());
        EXPECT_EQ(listener.saves, 0);
        EXPECT_FALSE(form->isVisible());
        // The start told it already, once.
        const std::vector<UserNotices::Notice> told = UserNotices::Get().Take();
        EXPECT_EQ(told.size(), c.databasePath.empty() ? 0u : 1u);
        if (!told.empty())
        {
            EXPECT_EQ(told.front().text, c.message);
        }
    }
    UserNotices::Get().Clear();
}

TEST_F(PresetToolbar, TheFormBuildsTheIdentityFromItsFields)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    PresetSavePopup* form = Form();
    PresetDataId factory = MakeId("Factory", "Origin", "Bass", "", "Ada");
    factory.mIsFactory = true;
    factory.mInstrumentId = 66;
    form->Show(factory, nullptr, 0);
    // A "Factory" pack opens as "User" outside sound-design mode; no subtype opens as "Default".
    EXPECT_EQ(form->GetPackSelector()->GetTextBox()->GetText(), "User");
    EXPECT_EQ(form->GetTypeSelector()->GetTextBox()->GetText(), "Default");
    form->GetNameBox()->SetTextBoxText("  Copy  ");
    const PresetDataId built = form->BuildPresetDataId();
    EXPECT_EQ(built.mName, "Copy");
    EXPECT_FALSE(built.mIsFactory);
    EXPECT_TRUE(built.mOriginalFactory);
    EXPECT_EQ(built.mOriginalPackName, "Factory");
    EXPECT_EQ(built.mOriginalPresetName, "Origin");
    EXPECT_FALSE(built.mType.empty());
    form->Show(MakeId("Pads", "X", "Pad", "Unknown Thing", "Ada"), nullptr, 2);
    EXPECT_EQ(form->BuildPresetDataId().mType, "Custom");
}

TEST_F(PresetToolbar, ControlLTogglesTheFavouriteAndLoadStatusesShowTheirErrors)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    mRootComponent.addToDesktop(0);
    mRootComponent.setVisible(true);
    const bool liked = toolbar->GetFavoriteButton()->GetToggleState();
    EXPECT_TRUE(toolbar->keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_NE(toolbar->GetFavoriteButton()->GetToggleState(), liked);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mIsLiked, !liked);

    toolbar->ShowLoadStatus(1);
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "The preset can't be found.");
    toolbar->ShowLoadStatus(2);
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(),
              "This preset can't be opened in this version of Quartonyx Connect.\nPlease update to the latest version.");
    mRootComponent.removeFromDesktop();
}

TEST_F(PresetToolbar, TheControllerRefreshesTheRegisteredToolbarUntilItGoes)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(Browser().GetToolbarView(), static_cast<IPresetToolbarView*>(toolbar));
    EXPECT_FALSE(Browser().IsInfoViewShowing());

    // A like changed elsewhere (the library page's heart) reaches the toolbar's favourite button,
    // both through a liked-state refresh and through a load's refresh.
    for (const bool toolbarOnly : {true, false})
    {
        const bool liked = !toolbar->GetFavoriteButton()->GetToggleState();
        mManager.GetCurrentPreset().mId.mIsLiked = liked;
        Browser().NotifyPresetLoaded(toolbarOnly);
        EXPECT_EQ(toolbar->GetFavoriteButton()->GetToggleState(), liked) << toolbarOnly;
    }

    // A GUI rebuilt without a toolbar leaves the controller without a dangling one.
    ASSERT_EQ(Build(std::string(kSaveForm) + kMessagePopup), 1) << mBuilder->GetLastError();
    EXPECT_EQ(Toolbar(), nullptr);
    EXPECT_EQ(Browser().GetToolbarView(), nullptr);
    EXPECT_EQ(Browser().GetToolbarBrowser(), nullptr);
    Browser().NotifyPresetLoaded(true);
    Browser().NotifyPresetLoaded(false);
}

TEST_F(PresetToolbar, AToolbarWithoutItsFavouriteButtonIsRefused)
{
    std::string toolbar = kToolbar;
    const std::string favourite = R"(<button title="Toolbar_Preset_Favorite" x="280" y="0" w="40" h="40"/>)";
    toolbar.erase(toolbar.find(favourite), favourite.size());
    EXPECT_NE(Build(toolbar + kSaveForm + kMessagePopup), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Missing at least one mandatory button"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(PresetToolbar, ABankExportLeavesOutAndListsUnreadablePresetsAndItsBundleImportsAsANewPreset)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    const fs::path pads = mRoot / "Quartonyx Connect" / "User" / "Pads";
    std::ofstream(pads / "Airy_1", std::ios::trunc) << "not a preset";
    const fs::path bundle = mRoot / "Pads bank.qxp";
    Choose(bundle);
    SetPopupMenuRunner(Picking({"Export", "Export Bank", "Pads"}));
    toolbar->OpenSettingsMenu();
    ASSERT_EQ(mChooserTitles.size(), 1u);
    EXPECT_EQ(mChooserTitles.front(), "Export Bank User/Pads");
    ASSERT_TRUE(fs::exists(bundle)) << Messages()->GetTitleComponent()->GetText() << ": "
                                    << Messages()->GetMessageComponent()->GetText();
    // Written without the damaged preset, and told so with its name.
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Bank Export Error");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(),
              "The bank was exported without the presets that could not be read.");

    // The one-preset bundle back in: its name is taken, so the import writes a new file, and
    // that file (not the older "Warm Glass") is the one loaded.
    const fs::path older = pads / "Warm Glass";
    SetPopupMenuRunner(Picking({"Import..."}));
    toolbar->OpenSettingsMenu();
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Import");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "Presets imported successfully.");
    ASSERT_EQ(mManager.mRequested.size(), 1u);
    const fs::path loaded = mManager.mRequested.front();
    EXPECT_TRUE(fs::exists(loaded)) << loaded;
    EXPECT_NE(fs::weakly_canonical(loaded), fs::weakly_canonical(older));
    EXPECT_EQ(fs::weakly_canonical(loaded).string().rfind(fs::weakly_canonical(mRoot).string(), 0), 0u) << loaded;
}

TEST_F(PresetToolbar, TheBankExportsChooserNamesTheKindOfTheBankNotOfTheLoadedPreset)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    // A sound designer's factory bank beside the user's Pads.
    Browser().GetDatabase().execute("UPDATE Packs SET factory = 1 WHERE name = 'Bass'");
    struct Case
    {
        bool factoryLoaded;
        bool soundDesign;
        std::string bank;
        std::string title;
    };
    for (const Case& c : {Case {true, false, "Pads", "Export Bank User/Pads"},
                          Case {false, false, "Pads", "Export Bank User/Pads"},
                          Case {true, true, "Pads", "Export Bank User/Pads"},
                          Case {false, true, "Bass", "Export Bank Factory/Bass"}})
    {
        mManager.GetCurrentPreset().mId.mIsFactory = c.factoryLoaded;
        mManager.mSoundDesign = c.soundDesign;
        mChooserTitles.clear();
        SetFileChooserRunner([this](const FileChooserRequest& request, FileChooserAnswer answer) {
            mChooserTitles.push_back(request.title);
            answer({});
        });
        SetPopupMenuRunner(Picking({"Export", "Export Bank", c.bank}));
        Toolbar()->OpenSettingsMenu();
        ASSERT_EQ(mChooserTitles.size(), 1u) << c.bank << " sound design " << c.soundDesign;
        EXPECT_EQ(mChooserTitles.front(), c.title) << "a factory preset loaded: " << c.factoryLoaded;
    }
}

TEST_F(PresetToolbar, ABankExportIntoAMissingFolderMakesItAndChoosersOpenInAFolderThatExists)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    // A fresh home: the folder the user saves into (the documents folder) does not exist yet.
    const fs::path documents = mRoot / "home" / "Documents";
    const fs::path bundle = documents / "Pads bank.qxp";
    Choose(bundle);
    SetPopupMenuRunner(Picking({"Export", "Export Bank", "Pads"}));
    toolbar->OpenSettingsMenu();
    ASSERT_TRUE(fs::exists(bundle)) << Messages()->GetTitleComponent()->GetText() << ": "
                                    << Messages()->GetMessageComponent()->GetText();

    // The export folder is gone again: every chooser opens where a folder exists, an export's
    // with the proposed name.
    fs::remove_all(mRoot / "home");
    std::vector<FileChooserRequest> asked;
    SetFileChooserRunner([&asked](const FileChooserRequest& request, FileChooserAnswer answer) {
        asked.push_back(request);
        answer({});
    });
    for (const std::vector<std::string>& item :
         {std::vector<std::string> {"Export", "Export Bank", "Pads"}, std::vector<std::string> {"Import..."}})
    {
        SetPopupMenuRunner(Picking(item));
        toolbar->OpenSettingsMenu();
    }
    ASSERT_EQ(asked.size(), 2u);
    const juce::File mRootFolder(mRoot.string());
    EXPECT_TRUE(asked[0].start.getParentDirectory().isDirectory()) << asked[0].start.getFullPathName();
    EXPECT_TRUE(asked[0].start.getFileName().contains("_Bank_Pads_")) << asked[0].start.getFullPathName();
    EXPECT_EQ(asked[0].start.getParentDirectory(), mRootFolder);
    EXPECT_EQ(asked[1].start, mRootFolder);
}

TEST_F(PresetToolbar, AFailedImportSaysWhy)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    const fs::path notes = mRoot / "notes.qxp";
    std::ofstream(notes) << "not a bundle";
    const fs::path gone = mRoot / "gone.qxp";
    struct Case
    {
        fs::path file;
        std::string reason;
    };
    for (const Case& c : {Case {gone, "No such file or directory"},
                          Case {notes, "The file " + notes.string() + " is not a preset bundle"}})
    {
        Choose(c.file);
        SetPopupMenuRunner(Picking({"Import..."}));
        toolbar->OpenSettingsMenu();
        EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Error") << c.file;
        EXPECT_EQ(Messages()->GetMessageComponent()->GetText(),
                  "An error occured while importing " + c.file.string() + ". Reason: " + c.reason + ".");
    }
}

// The import takes playlists, bank bundles, backups and single preset files (a preset file copied
// out of a library has no extension): its chooser lists each of them. It once listed only the
// kinds with an extension, and a preset file could not be chosen.
TEST_F(PresetToolbar, TheImportsChooserListsEveryKindOfFileTheImportTakes)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    std::string patterns;
    SetFileChooserRunner([&](const FileChooserRequest& request, FileChooserAnswer answer) {
        patterns = request.patterns;
        answer({});
    });
    SetPopupMenuRunner(Picking({"Import..."}));
    toolbar->OpenSettingsMenu();
    SetFileChooserRunner(nullptr);
    ASSERT_FALSE(patterns.empty()) << "no chooser opened";
    // As the toolkit's own chooser filters (and, token by token, the desktop's). A preset's name
    // may hold a dot ("Lead 2.5"): a preset file is not told by its lack of an extension.
    const juce::WildcardFileFilter filter(juce::String(patterns), "*", "Import");
    for (const char* name : {"Warm Glass", "Lead 2.5", "Pads.qxp", "Pads.QXP", "Saved.bak", "Gig.tplst"})
        EXPECT_TRUE(filter.isFileSuitable(juce::File((mRoot / name).string())))
            << name << " not listed by " << patterns;
    EXPECT_EQ(patterns.rfind("*.tplst;*.qxp;*.bak;", 0), 0u) << "the bundles' kinds first: " << patterns;
}

TEST_F(PresetToolbar, APresetOfANewerReleaseIsRefusedAndSaidSoAloneOrInABundle)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    const auto preset = [](const std::string& name, const std::string& version) {
        PresetData made;
        made.mId.mName = name;
        made.mId.mPackName = "Future";
        made.mId.mInstrumentId = 48;
        made.mId.mInstrumentVersion = version;
        made.mValues["Cutoff"] = 0.25f;
        return made;
    };
    const auto libraryFiles = [this] {
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(mRoot / "Quartonyx Connect"))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    };
    // A newer version of the instrument, and records of a form this version cannot read.
    PresetData newerInstrument = preset("Future Lead", "99.0");
    PresetData ofThisRelease = preset("Future Pad", "1.0");
    std::string newerForm = WritePresetDataToString(ofThisRelease);
    const std::string head = "22 serialization::archive 10 0 7";
    ASSERT_EQ(newerForm.rfind(head, 0), 0u);
    newerForm = "22 serialization::archive 10 0 12" + newerForm.substr(head.size());
    const fs::path instrumentFile = mRoot / "Future Lead";
    const fs::path formFile = mRoot / "Future Pad";
    std::ofstream(instrumentFile, std::ios::binary) << WritePresetDataToString(newerInstrument);
    std::ofstream(formFile, std::ios::binary) << newerForm;
    const std::size_t before = libraryFiles();
    for (const fs::path& file : {instrumentFile, formFile})
    {
        Choose(file);
        SetPopupMenuRunner(Picking({"Import..."}));
        toolbar->OpenSettingsMenu();
        EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Error") << file;
        EXPECT_EQ(Messages()->GetMessageComponent()->GetText(),
                  "An error occured while importing " + file.string() +
                      ". Reason: It is a preset of a newer version of the plug-in, which this version cannot open.");
        EXPECT_EQ(libraryFiles(), before) << "nothing of " << file << " is written into the library";
        EXPECT_TRUE(mManager.mRequested.empty());
    }

    // In a bundle beside a preset of this release: that one is imported, the newer one is named.
    const fs::path bundle = mRoot / "Mixed.qxp";
    ASSERT_TRUE(PresetData::Export(bundle, {preset("Today Lead", "1.0"), newerInstrument}, {}).first);
    Choose(bundle);
    SetPopupMenuRunner(Picking({"Import..."}));
    toolbar->OpenSettingsMenu();
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Warning");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(),
              "An error occured while importing " + bundle.string() + ". List of preset in error :");
    EXPECT_TRUE(fs::exists(mRoot / "Quartonyx Connect" / "User" / "Future" / "Today Lead"));
    EXPECT_FALSE(fs::exists(mRoot / "Quartonyx Connect" / "User" / "Future" / "Future Lead"));
}

TEST_F(PresetToolbar, TheBankAnImportSelectsShowsItsChipAtOnce)
{
    // The library page beside the toolbar, closed (as it is while the toolbar imports): its
    // banks list and the chips of the active filters.
    const std::string page =
        R"(<presetbrowser title="Library" x="0" y="100" w="600" h="300" hide="1">
  <presetbrowserresultlist title="PRL Body" x="0" y="100" w="600" h="200" title-color="#FFE8A33D"
                           header-color="#FF262A31" bar-color="#FF393E44" font="Inter" fontsize-title="12" fontsize="12"
                           scrollbar-width="6" row-height="20" bg-hover-color="#FF2D323B" bg-active-color="#FF393E44"
                           text-hover-color="#FFFFFFFF" text-active-color="#FFE8A33D" text-color-grey="#FF888888"
                           text-color="#FFFFFFFF" padding-x="0.01" display-title="0"/>
  <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="600" h="24" item-h="20" elem-by-row="0" padding="4"/>
  <smartfilledcomponent title="List Types Filter" x="0" y="25" w="600" h="24" item-h="20" elem-by-row="0" padding="4"/>
  <activefilterscomponent title="Active Filters" x="0" y="50" w="600" h="20" item-h="20" elem-by-row="0" padding="4"
                          last-element="1" last-element-name="Clear all"/>
</presetbrowser>)";
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup + page), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    auto* chips = dynamic_cast<SimpleFilledComponent*>(mBuilder->GetShared().FindComponent("Active Filters"));
    ASSERT_NE(chips, nullptr);
    const auto texts = [chips] {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < chips->GetCount(); ++i)
            shown.push_back(chips->GetItem(i)->GetFullText());
        return shown;
    };
    const fs::path bundle = mRoot / "Pads bank.qxp";
    Choose(bundle);
    SetPopupMenuRunner(Picking({"Export", "Export Bank", "Pads"}));
    toolbar->OpenSettingsMenu();
    ASSERT_TRUE(fs::exists(bundle));
    // The chooser answers later, as the user does.
    SetFileChooserRunner([bundle](const FileChooserRequest&, FileChooserAnswer answer) {
        juce::MessageManager::callAsync([bundle, answer] { answer({juce::File(bundle.string())}); });
    });
    SetPopupMenuRunner(Picking({"Import..."}));
    toolbar->OpenSettingsMenu();
    const auto imported = [this] { return Messages()->GetMessageComponent()->GetText() == "Presets imported successfully."; };
    for (int i = 0; i < 500 && !imported(); ++i)
        Pump(10);
    ASSERT_TRUE(imported()) << Messages()->GetMessageComponent()->GetText();
    const std::set<std::string> selected = Browser().GetPacksController().mSelectedItems;
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(texts(), (std::vector<std::string> {*selected.begin(), "Clear all"}));
}

TEST_F(PresetToolbar, TheExportBankMenuListsTheBanksInNumberOrder)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    Browser().GetDatabase().execute("UPDATE Packs SET name = 'Bank 10' WHERE name = 'Pads' AND factory = 0");
    Browser().GetDatabase().execute("UPDATE Packs SET name = 'bank 2' WHERE name = 'Bass' AND factory = 0");
    std::vector<std::string> banks;
    SetPopupMenuRunner([&banks](const juce::PopupMenu& menu) {
        if (const juce::PopupMenu::Item* item = FindMenuItem(menu, {"Export", "Export Bank"});
            item != nullptr && item->subMenu != nullptr)
            banks = GetMenuItemTexts(*item->subMenu);
        return 0;
    });
    Toolbar()->OpenSettingsMenu();
    const auto at = [&banks](const std::string& name) { return std::find(banks.begin(), banks.end(), name) - banks.begin(); };
    ASSERT_LT(at("Bank 10"), static_cast<long>(banks.size()));
    ASSERT_LT(at("bank 2"), static_cast<long>(banks.size()));
    EXPECT_LT(at("bank 2"), at("Bank 10"));
}

namespace
{
/// The names of the files a bundle (a ZIP file) holds, in its order.
std::vector<std::string> BundleEntries(const fs::path& bundle)
{
    juce::ZipFile zip(juce::File(bundle.string()));
    std::vector<std::string> names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.push_back(zip.getEntry(i)->filename.toStdString());
    return names;
}
} // namespace

TEST_F(PresetToolbar, ABanksOwnMenuExportsItAsTheSettingsMenusExportBankDoes)
{
    // The product's toolbar and the library page's banks list beside it.
    std::string toolbar = kToolbar;
    toolbar.replace(toolbar.find("extension=\"qxp\""), 15, "extension=\"qxbank\"");
    const std::string banks =
        R"(<smartfilledbanklist title="List Packs Filter" x="0" y="300" w="600" h="60" item-h="40" elem-by-row="3" padding="10"/>)";
    ASSERT_EQ(Build(toolbar + banks + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    auto* list = dynamic_cast<SmartFilledBankList*>(mBuilder->GetShared().FindComponent("List Packs Filter"));
    ASSERT_NE(list, nullptr);
    list->mController = &Browser().GetPacksController();
    Browser().GetPacksController().AddView(list);
    Browser().GetPacksController().UpdateViews();
    EditableButton* pads = nullptr;
    for (std::size_t i = 0; i < list->GetCount(); ++i)
        if (list->GetItem(i)->GetFullText() == "Pads")
            pads = list->GetItem(i);
    ASSERT_NE(pads, nullptr);

    struct Case
    {
        const char* how;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"the bank's own menu",
         [&] {
             SetPopupMenuRunner(Picking({"Export bank Pads"}));
             const juce::MouseEvent at = Tests::MouseEventOn(*pads).withNewPosition(juce::Point<float>(2.0f, 2.0f));
             list->onSmartComponentClicked(
                 pads, juce::MouseEvent(at.source, at.position, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, pads, pads, at.eventTime, at.mouseDownPosition,
                                        at.mouseDownTime, 1, false));
         }},
        {"the settings menu",
         [&] {
             SetPopupMenuRunner(Picking({"Export", "Export Bank", "Pads"}));
             Toolbar()->OpenSettingsMenu();
         }},
    };
    std::vector<std::vector<std::string>> written;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        mChooserTitles.clear();
        const fs::path bundle = mRoot / "exports" / (std::string(c.how) + " Pads");
        Choose(bundle);
        c.choose();
        ASSERT_EQ(mChooserTitles, (std::vector<std::string> {"Export Bank User/Pads"}));
        fs::path file = bundle;
        file += ".qxbank";
        ASSERT_TRUE(fs::exists(file)) << Messages()->GetTitleComponent()->GetText() << ": "
                                      << Messages()->GetMessageComponent()->GetText();
        EXPECT_FALSE(Messages()->isVisible()) << Messages()->GetMessageComponent()->GetText();
        written.push_back(BundleEntries(file));
        EXPECT_FALSE(written.back().empty());
    }
    EXPECT_EQ(written[0], written[1]);
}

TEST_F(PresetToolbar, APlaylistImportReportsWhatTheImportDid)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    const fs::path playlist = mRoot / "Gig.tplst";
    std::ofstream(playlist) << "bundle";
    Choose(playlist);
    SetPopupMenuRunner(Picking({"Import..."}));
    struct Case
    {
        bool imported;
        const char* title;
    };
    for (const Case c : {Case {false, "Error"}, Case {true, "Import"}})
    {
        std::vector<std::string> asked;
        Browser().mImportPlaylist = [&asked, c](const std::string& path) {
            asked.push_back(path);
            return c.imported;
        };
        toolbar->OpenSettingsMenu();
        EXPECT_EQ(asked, (std::vector<std::string> {playlist.string()}));
        EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), c.title);
    }
    // Without a playlist importer the import fails visibly.
    Browser().mImportPlaylist = nullptr;
    toolbar->OpenSettingsMenu();
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Error");
}

namespace
{
/// A browser with the playlists of its library, as the plug-in's browser has them.
class BrowserWithPlaylists : public PresetBrowserController
{
public:
    BrowserWithPlaylists(const std::string& database)
        : PresetBrowserController(database, {"Quartonyx Connect"}),
          mPlaylists(std::make_unique<PlaylistController>(nullptr, this, true))
    {
    }
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    PlaylistController& Playlists() { return *mPlaylists; }

private:
    std::unique_ptr<PlaylistController> mPlaylists;
};

class PlaylistToolbar : public PresetToolbar
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<BrowserWithPlaylists>(DatabasePath());
    }
    PlaylistController& Playlists() { return dynamic_cast<BrowserWithPlaylists&>(Browser()).Playlists(); }
};
} // namespace

TEST_F(PlaylistToolbar, APlaylistBundleImportedThroughTheToolbarIsInTheLibrary)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    // A playlist of the library goes out as a bundle and is gone.
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(Playlists().SavePlaylist(name, error, false, {})) << error;
    Playlists().AddPresetsToPlaylist({(mRoot / "Quartonyx Connect" / "User" / "Pads" / "Warm Glass").string()}, "Gig");
    const fs::path bundle = mRoot / "Gig.tplst";
    ASSERT_TRUE(Playlists().Export("Gig", bundle.string(), "Gig"));
    ASSERT_TRUE(Playlists().DeletePlaylist("Gig"));
    ASSERT_FALSE(Playlists().PlaylistExists("Gig"));

    // The user picks it in the toolbar's import.
    std::string patterns;
    SetFileChooserRunner([&](const FileChooserRequest& request, FileChooserAnswer answer) {
        patterns = request.patterns;
        answer({juce::File(bundle.string())});
    });
    SetPopupMenuRunner(Picking({"Import..."}));
    // The import runs on the playlist controller's worker: the menu's action returns at once
    // with the popup saying so, and nothing else of the message loop runs inside it.
    bool served = false;
    juce::MessageManager::callAsync([&served] { served = true; });
    toolbar->OpenSettingsMenu();
    EXPECT_FALSE(served) << "no message loop ran inside the import";
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "Importing, please wait . . .");
    EXPECT_EQ(patterns.rfind("*.tplst;", 0), 0u) << patterns;
    const auto told = [this](const std::string& message) {
        for (int i = 0; i < 1000 && Messages()->GetMessageComponent()->GetText() != message; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return Messages()->GetMessageComponent()->GetText() == message;
    };
    EXPECT_TRUE(told("Presets imported successfully."));
    EXPECT_TRUE(served);
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Import");
    ASSERT_TRUE(Playlists().PlaylistExists("Gig"));
    ASSERT_TRUE(Playlists().SetPlaylist("Gig"));
    ASSERT_EQ(Playlists().GetItems().size(), 2u);
    EXPECT_EQ(Playlists().GetItems()[1].preset.name, "Warm Glass");
    EXPECT_TRUE(fs::is_regular_file(Playlists().GetItems()[1].preset.filePath));

    // A bundle that does not import is told.
    std::ofstream(mRoot / "Broken.tplst") << "not a bundle";
    SetFileChooserRunner([&](const FileChooserRequest&, FileChooserAnswer answer) {
        answer({juce::File((mRoot / "Broken.tplst").string())});
    });
    toolbar->OpenSettingsMenu();
    EXPECT_TRUE(told("An error occured while importing " + (mRoot / "Broken.tplst").string()));
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Error");
}

namespace
{
/// The library's database is damaged when the plug-in starts.
class DamagedDatabaseToolbar : public PresetToolbar
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        for (const char* companion : {"-wal", "-shm"})
            fs::remove(DatabasePath() + companion);
        std::ofstream(DatabasePath(), std::ios::trunc) << std::string(8192, 'k');
        return PresetToolbar::MakeBrowser();
    }
};
} // namespace

TEST_F(DamagedDatabaseToolbar, TheEditorSaysOnceBesideThePanelThatTheDatabaseWasSetAsideAndWhatWasLost)
{
    ASSERT_EQ(Browser().GetResultRows().size(), 4u) << "rebuilt from the library's files";
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup + kNoticePopup), 1) << mBuilder->GetLastError();
    auto* notices = dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("Notice MessagePopup"));
    ASSERT_NE(notices, nullptr);
    ASSERT_TRUE(notices->isVisible());
    EXPECT_FALSE(Messages()->isVisible()) << "the modal popup stays free for what opens next";
    EXPECT_FALSE(notices->GetTransparentPanel().isVisible()) << "nothing covers the panel";
    EXPECT_EQ(notices->GetTitleComponent()->GetText(), "Preset Library");
    EXPECT_EQ(notices->GetMessageComponent()->GetText(),
              "The preset database is damaged. It was kept as \"db.db3.damaged\" in \""
                  + fs::path(DatabasePath()).parent_path().string()
                  + "\" and a new one is being built from your preset files. What only the old database held is "
                    "not in the new one: the presets you liked are no longer liked, and the tags you gave presets "
                    "are gone.");
    EXPECT_TRUE(fs::is_regular_file(DatabasePath() + ".damaged"));
    EXPECT_TRUE(Browser().GetDatabaseNotice().empty()) << "a second editor says nothing more";
    // A question opened meanwhile comes in front of the notice, and both can be answered.
    Toolbar()->OpenMessagePopup("Question", "Asked while the notice shows", false);
    ASSERT_TRUE(Messages()->isVisible());
    EXPECT_TRUE(notices->isVisible());
    EXPECT_GT(Messages()->getParentComponent()->getIndexOfChildComponent(Messages()),
              notices->getParentComponent()->getIndexOfChildComponent(notices));
}

namespace
{
/// Runs the message loop until what was posted before this call has been delivered (a message
/// posted behind it comes back), for at most 5 s; false, and a line on the test's output, when it
/// did not come back.
bool DeliverPosted()
{
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { delivered->store(true); });
    for (int turn = 0; turn < 1000 && !delivered->load(); ++turn)
        Pump(5);
    if (!delivered->load())
        ADD_FAILURE() << "the messages posted before were not delivered within 5 s";
    return delivered->load();
}
} // namespace

TEST_F(PresetToolbar, TheNoticeCheckRunsOnlyWhileANoticeWaitsToBeTold)
{
    UserNotices::Get().Clear();
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup + kNoticePopup), 1) << mBuilder->GetLastError();
    auto* notices = dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("Notice MessagePopup"));
    ASSERT_NE(notices, nullptr);
    BrowserToolbarPreset* toolbar = Toolbar();
    const auto checking = [toolbar] { return toolbar->isTimerRunning(BrowserToolbarPreset::kNoticeTimer); };
    EXPECT_FALSE(checking()) << "nothing to tell: the editor does not look";

    // Posted from another thread while the editor is hidden: the check runs and keeps waiting.
    const auto post = [](const std::string& key, const std::string& text) {
        std::thread poster([&] { UserNotices::Get().Post(key, "Preset Library", text); });
        poster.join();
    };
    post("later", "Told later");
    ASSERT_TRUE(DeliverPosted());
    EXPECT_TRUE(checking());
    toolbar->timerCallback(BrowserToolbarPreset::kNoticeTimer);
    EXPECT_FALSE(notices->isVisible());
    EXPECT_TRUE(checking()) << "the notice waits for the editor to show";

    // Shown: the next tick tells it, and the check rests again.
    mRootComponent.addToDesktop(0);
    mRootComponent.setVisible(true);
    toolbar->timerCallback(BrowserToolbarPreset::kNoticeTimer);
    ASSERT_TRUE(notices->isVisible());
    EXPECT_EQ(notices->GetMessageComponent()->GetText(), "Told later");
    EXPECT_FALSE(checking()) << "told: nothing waits";

    // A notice offered again (its key posted already) keeps nothing: the check looks once and rests.
    post("later", "Told later");
    ASSERT_TRUE(DeliverPosted());
    EXPECT_FALSE(checking());
    mRootComponent.removeFromDesktop();

    // A toolbar that went hears of no notice posted after it.
    mBuilder.reset();
    post({}, "After the editor");
    EXPECT_TRUE(DeliverPosted());
    UserNotices::Get().Clear();
}

TEST_F(PresetToolbar, APresetOfTheTypeMenuOutsideTheResultsSelectsItsTypeOthersClearTheFilters)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    struct Case
    {
        std::vector<std::string> path;
        std::set<std::string> types;
    };
    // The results are the two pads (the Filter section); the menu lists the four presets under
    // "All Presets", then the two results, then the types "Bass" and "Pad".
    const Case cases[] = {
        {{"Bass", "Deep Sub"}, {"Bass"}},
        {{"Bass", "It's 50% Off"}, {"Bass"}},
        {{"Pad", "Airy_1"}, {"Pad"}},
        {{"All Presets", "Deep Sub"}, {}},
        {{"Filter", "Warm Glass"}, {}},
    };
    for (const Case& c : cases)
    {
        Browser().GetTypesController().SetSelectedItems({"Pad"}, false);
        Browser().RunFilterQuery(1, false);
        ASSERT_EQ(Browser().GetResultRows().size(), 2u);
        SetPopupMenuRunner(Picking(c.path));
        Click(*toolbar->GetPresetButton());
        EXPECT_EQ(Browser().GetTypesController().mSelectedItems, c.types) << c.path.front() << " " << c.path.back();
        EXPECT_EQ(toolbar->GetPresetButton()->GetText(), c.path.back());
    }
}

TEST_F(PresetToolbar, TheMenusOpenTheSaveFormAndAskToDelete)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    // "Save Preset As..." of the settings menu opens the save form.
    SetPopupMenuRunner(Picking({"Save Preset As..."}));
    toolbar->OpenSettingsMenu();
    EXPECT_TRUE(Form()->isVisible());
    Click(*Form()->GetCancelButton());
    EXPECT_FALSE(toolbar->GetSettingsButton()->GetToggleState());

    // "Delete Preset" of the information menu asks the layout to delete.
    int deletes = 0;
    SignalNamed<VoidSignal>(*toolbar, "DeletePreset")->connect([&deletes] { ++deletes; });
    SetPopupMenuRunner(Picking({"Delete Preset"}));
    toolbar->HandlePresetInfoMenu();
    EXPECT_EQ(deletes, 1);
}

TEST_F(PresetToolbar, TheSaveFormsComboBoxesApplyTheirMenusChoice)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    Tests::CallSlot(*Toolbar(), "SaveAs");
    BrowserCombobox* packs = Form()->GetPackSelector();
    SetPopupMenuRunner(Picking({"Bass"}));
    packs->OpenMenu(false);
    EXPECT_EQ(packs->GetTextBox()->GetText(), "Bass");

    // A subtype of the type menu names the type it lies under; " + New" starts a new subtype.
    BrowserCombobox* types = Form()->GetTypeSelector();
    SetPopupMenuRunner(Picking({"Bass", "Sub Bass"}));
    types->OpenMenu(false);
    EXPECT_EQ(types->GetTextBox()->GetText(), "Sub Bass");
    EXPECT_EQ(types->mChosenType, "Bass");
    EXPECT_FALSE(types->mNewSubtype);
    SetPopupMenuRunner(Picking({"Bass", BrowserCombobox::kNewEntry}));
    types->OpenMenu(false);
    EXPECT_TRUE(types->mNewSubtype);
    EXPECT_EQ(types->mChosenType, "Bass");
    EXPECT_EQ(types->GetTextBox()->GetText(), "");
    // A dismissed menu changes nothing.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 0; });
    packs->OpenMenu(false);
    EXPECT_EQ(packs->GetTextBox()->GetText(), "Bass");
}

namespace
{
/// The toolbar and its save form in a desktop window, keys pressed through the window's peer.
class SaveFormTabOrder : public PresetToolbar
{
protected:
    void SetUp() override
    {
        PresetToolbar::SetUp();
        mWindow.Hold(mRootComponent);
        mWindow.setSize(640, 400);
        mRootComponent.setSize(640, 400);
    }
    void TearDown() override
    {
        mWindow.removeFromDesktop();
        mWindow.removeChildComponent(&mRootComponent);
        PresetToolbar::TearDown();
    }
    void Press(const juce::KeyPress& key) { mWindow.getPeer()->handleKeyPress(key); }
    /// Builds the toolbar with the save form (its boxes taking typing, as the product's layout
    /// makes them) and the message popup, shows the window with the keyboard in it and opens the
    /// form by Save As: the form, or a failure.
    ::testing::AssertionResult OpenEditableForm(PresetSavePopup*& saveForm)
    {
        Tests::IgnoreXErrors();
        std::string form = kSaveForm;
        for (std::size_t at = 0; (at = form.find("<textbox ", at)) != std::string::npos; at += 9)
            form.insert(at + 9, "editable=\"1\" ");
        if (Build(std::string(kToolbar) + form + kMessagePopup) != 1)
            return ::testing::AssertionFailure() << mBuilder->GetLastError();
        mWindow.Show();
        mWindow.toFront(true);
        mRootComponent.grabKeyboardFocus();
        if (!mRootComponent.hasKeyboardFocus(false))
            return ::testing::AssertionFailure() << "the test window does not get the keyboard";
        Tests::CallSlot(*Toolbar(), "SaveAs");
        saveForm = Form();
        if (saveForm == nullptr || !saveForm->isShowing())
            return ::testing::AssertionFailure() << "Save As opened no form";
        return ::testing::AssertionSuccess();
    }

    Tests::ReturningWindow mWindow;
};
} // namespace

// Tab went nowhere in the form (the form kept every key from the toolkit's traversal): it now
// goes through the fields and the buttons in reading order, round within the form, and Shift+Tab
// the other way; the field it reaches takes the typing.
TEST_F(SaveFormTabOrder, TabAndShiftTabGoThroughTheFieldsInReadingOrderAndStayInTheForm)
{
    PresetSavePopup* saveForm = nullptr;
    ASSERT_TRUE(OpenEditableForm(saveForm));
    // The test layout's reading order (the product's form lists the bank and type first).
    const std::vector<std::pair<std::string, juce::Component*>> stops = {
        {"name", saveForm->GetNameBox()},
        {"sound designer", saveForm->GetAuthorBox()},
        {"bank", saveForm->GetPackSelector()->GetTextBox()},
        {"type", saveForm->GetTypeSelector()->GetTextBox()},
        {"comment", saveForm->GetCommentBox()},
        {"cancel", saveForm->GetCancelButton()},
        {"save", saveForm->GetOkButton()}};
    const auto holder = [&stops]() -> std::string {
        for (const auto& [name, stop] : stops)
            if (stop != nullptr && stop->hasKeyboardFocus(true))
                return name;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? "(none)" : "(" + focused->getName().toStdString() + ")";
    };
    ASSERT_EQ(holder(), "name") << "the form opens with the keyboard in its name";
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const std::size_t count = stops.size();
    for (std::size_t i = 1; i <= count; ++i)
    {
        Press(tab);
        EXPECT_EQ(holder(), stops[i % count].first) << "Tab " << i;
    }
    for (std::size_t i = 1; i <= count; ++i)
    {
        Press(shiftTab);
        EXPECT_EQ(holder(), stops[(count - i) % count].first) << "Shift+Tab " << i;
    }
    ASSERT_EQ(holder(), "name");
    for (const char ch : std::string("Zed"))
        Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
    Press(tab);
    EXPECT_EQ(holder(), "sound designer");
    // The editor tells its box of the focus it lost by a message: a bounded number of rounds.
    for (int i = 0; i < 100 && saveForm->GetNameBox()->GetText() != "Zed"; ++i)
        Pump(5);
    EXPECT_EQ(saveForm->GetNameBox()->GetText(), "Zed") << "Tab ends the field's entry as a click elsewhere does";
    EXPECT_TRUE(saveForm->isShowing());
}

// A message over the form ("Missing information") left its panel behind the form, which stands
// always on top: a click on a field of the form took the keyboard from the message and typing went
// into the form. The message now keeps the clicks and the keyboard until it closes.
TEST_F(SaveFormTabOrder, AMessageOverTheFormKeepsTheClicksAndTheKeyboardUntilItCloses)
{
    PresetSavePopup* saveForm = nullptr;
    ASSERT_TRUE(OpenEditableForm(saveForm));
    MessagePopup* message = Messages();
    ASSERT_NE(message, nullptr);
    // Window places of the fields outside the message (the form stands at y = 60, the message is
    // centred in the window: x 160 to 480, y 130 to 270).
    struct Case
    {
        const char* field;
        juce::Component* box;
        juce::Point<int> at;
    };
    const Case cases[] = {{"name", saveForm->GetNameBox(), {100, 82}},
                          {"bank", saveForm->GetPackSelector()->GetTextBox(), {100, 142}}};
    Tests::PeerClicks clicks;
    for (const Case& c : cases)
    {
        saveForm->GetNameBox()->SetTextBoxText("Keep");
        saveForm->GetPackSelector()->SetText("MyBank");
        saveForm->GetAuthorBox()->SetTextBoxText("");
        Click(*saveForm->GetOkButton());
        ASSERT_TRUE(message->isShowing()) << c.field << ": no message for the missing author";
        ASSERT_EQ(message->GetMessageComponent()->GetText(), "Author's name is mandatory");
        ASSERT_TRUE(message->hasKeyboardFocus(true)) << c.field << ": the message opens without the keyboard";

        ASSERT_TRUE(clicks.Click(mWindow, c.at.x, c.at.y));
        for (const char ch : std::string("behind"))
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        EXPECT_TRUE(message->isShowing()) << c.field;
        EXPECT_TRUE(message->hasKeyboardFocus(true)) << "a click on the " << c.field << " took the keyboard";
        EXPECT_FALSE(c.box->hasKeyboardFocus(true)) << "the " << c.field << " behind the message takes typing";
        EXPECT_TRUE(saveForm->isShowing()) << c.field;

        Press(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_FALSE(message->isShowing()) << c.field << ": Escape goes to the message first";
        EXPECT_TRUE(saveForm->isShowing()) << c.field;
        EXPECT_TRUE(saveForm->hasKeyboardFocus(true)) << c.field << ": the form has the keyboard back";
        EXPECT_EQ(saveForm->GetNameBox()->GetText(), "Keep") << c.field;
    }
}

TEST(PresetToolbarTexts, FilePatternsNameFitsAndBackgroundVariants)
{
    EXPECT_EQ(BrowserToolbarPreset::BuildFilePattern("abc", "bak"), "*.abc;*.bak");
    EXPECT_EQ(BrowserToolbarPreset::BuildFilePattern("", "bak"), "*.bak");
    EXPECT_EQ(BrowserToolbarPreset::BuildFilePattern("abc", ""), "*.abc");
    EXPECT_EQ(BrowserToolbarPreset::BuildFilePattern("", ""), "");

    const juce::Font font(14.0f);
    EXPECT_EQ(BrowserToolbarPreset::FitName("Pad", false, font, 500), "Pad");
    EXPECT_EQ(BrowserToolbarPreset::FitName("Pad", true, font, 500), "Pad*");
    const std::string fitted = BrowserToolbarPreset::FitName("A very long preset name indeed", true, font, 80);
    EXPECT_EQ(fitted.substr(fitted.size() - 4), "...*");
    EXPECT_LE(font.getStringWidthFloat(fitted), 80.0f);
    EXPECT_EQ(BrowserToolbarPreset::FitName("A", false, font, 1), "A");

    const uint32_t variant = BrowserToolbarPreset::PickBackgroundVariant("Warm Glass", 5);
    EXPECT_GE(variant, 1u);
    EXPECT_LE(variant, 5u);
    EXPECT_EQ(BrowserToolbarPreset::PickBackgroundVariant("Warm Glass", 5), variant);
    EXPECT_EQ(BrowserToolbarPreset::PickBackgroundVariant("Warm Glass", 0), 0u);

    const std::string stamp = BrowserToolbarPreset::FormatExportTimestamp();
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(stamp[8], '_');
    EXPECT_EQ(stamp[11], 'h');
}

TEST(PresetSaveChecks, TheManagerRefusesIncompleteAndUnusableIdentities)
{
    IPresetManager manager;
    PresetDataId id;
    id.mName = "Lead";
    id.mSoundDesigner = "Ada";
    id.mPackName = "Mine";
    id.mType = "Lead";
    EXPECT_TRUE(manager.CanSavePreset(id).ok);
    struct Case
    {
        std::string PresetDataId::*field;
        const char* value;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {&PresetDataId::mName, "", "Missing information", "Preset's name is mandatory"},
        {&PresetDataId::mSoundDesigner, "", "Missing information", "Author's name is mandatory"},
        {&PresetDataId::mPackName, "", "Missing information", "Bank's name is mandatory"},
        {&PresetDataId::mType, "", "Missing information", "Type's name is mandatory"},
        {&PresetDataId::mPackName, "FaCtOrY", "Reserved bank name", "FaCtOrY is a reserved bank name"},
        {&PresetDataId::mPackName, "a/b", "Action canceled", nullptr},
        {&PresetDataId::mName, ".hidden", "Action canceled", nullptr},
    };
    for (const Case& c : cases)
    {
        PresetDataId probe = id;
        probe.*(c.field) = c.value;
        const IPresetManager::SaveCheck check = manager.CanSavePreset(probe);
        EXPECT_FALSE(check.ok) << c.value;
        EXPECT_EQ(check.title, c.title) << c.value;
        if (c.message != nullptr)
        {
            EXPECT_EQ(check.message, c.message);
        }
        else
        {
            EXPECT_EQ(check.message.rfind("This ", 0), 0u) << check.message;
        }
    }
}

TEST_F(PresetToolbar, TheTutoEditorWindowOpensOnceItsCloseButtonDeletesItAndARebuildClosesItFirst)
{
    // The tutorial list's styles ask for the GUI's font below the resources.
    const std::string savedResources = Resources::GetInstance()->GetResourcesFolder();
    Resources::GetInstance()->SetResourcesFolder(mFolder.path + "/");
    std::error_code error;
    fs::create_directories(mFolder.path + "/fonts", error);
    fs::copy_file("/usr/share/fonts/opentype/inter/Inter-Regular.otf", mFolder.path + "/fonts/Inter-Regular.ttf", error);
    struct Restore
    {
        std::string folder;
        ~Restore() { Resources::GetInstance()->SetResourcesFolder(folder); }
    } restore {savedResources};
    const std::string layout = "<components x=\"0\" y=\"0\">" + std::string(kToolbar) + kSaveForm + kMessagePopup +
                               TutoEditorTest::kEditorLayout +
                               "</components><actions><tuto_action title=\"Tutorial\"/></actions>";
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->OpenTutoEditorWindow();
    TutoEditor::TutoEditorWindow* window = toolbar->GetTutoEditorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Tutorial Editor");
    EXPECT_FALSE(window->isAlwaysOnTop());
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->GetController().GetZoneOverlay(), nullptr);
    EXPECT_NE(window->GetController().GetTutorialAction(), nullptr);
    toolbar->OpenTutoEditorWindow();
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), window);
    // The close button is still delivering its click: the window goes after it.
    window->closeButtonPressed();
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), window);
    EXPECT_FALSE(window->isVisible());
    Pump(50);
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), nullptr);
    toolbar->OpenTutoEditorWindow();
    ASSERT_NE(toolbar->GetTutoEditorWindow(), nullptr);
    EXPECT_EQ(mBuilder->BuildUI(mFolder.path + "/gui.xml"), 1) << mBuilder->GetLastError();
    ASSERT_NE(Toolbar(), nullptr);
    EXPECT_EQ(Toolbar()->GetTutoEditorWindow(), nullptr);
}

namespace
{
/// The identity held by the preset file at `path` (empty: no file, or it holds none).
std::string UidAt(const fs::path& path)
{
    PresetDataId read;
    std::error_code error;
    return fs::exists(path, error) && ReadPresetId(path.string(), read, 0) ? GetPresetUid(read) : std::string();
}

/// The files of the user banks, as "bank/name", in name order.
std::vector<std::string> UserFiles(const fs::path& banks)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(banks))
        if (entry.is_regular_file())
            files.push_back(entry.path().parent_path().filename().string() + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

// A session holds its preset by name and bank, and by the identity the preset's file keeps: a
// session saved before the preset was renamed or moved in the library saves into the preset's
// file where it is now, never into a new file under the old name.
TEST_F(PresetToolbar, SavePresetOfAnOlderSessionWritesThePresetWhereTheLibraryRenamedOrMovedIt)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    PresetSavePopup* form = Form();
    ASSERT_NE(form, nullptr);
    const fs::path banks = mRoot / "Quartonyx Connect" / "User";

    // A plain save gives the preset an identity; Save As makes a new preset with one of its own.
    Tests::CallSlot(*toolbar, "Save");
    const std::string glass = UidAt(banks / "Pads" / "Warm Glass");
    ASSERT_FALSE(glass.empty());
    EXPECT_EQ(GetPresetUid(mManager.GetCurrentPreset().mId), glass);
    Tests::CallSlot(*toolbar, "SaveAs");
    form->GetNameBox()->SetTextBoxText("My Choir");
    form->GetPackSelector()->SetText("Bank 2");
    Click(*form->GetOkButton());
    const std::string choir = UidAt(banks / "Bank 2" / "My Choir");
    ASSERT_FALSE(choir.empty());
    EXPECT_NE(choir, glass);
    EXPECT_EQ(UidAt(banks / "Pads" / "Warm Glass"), glass) << "the source keeps its own";
    const PresetData session = mManager.GetCurrentPreset();

    // The library renames it, then moves it to another bank (the info panel's edits).
    const auto edit = [this](const fs::path& file, const std::string& name, const std::string& pack) {
        PresetInfoRecord record;
        record.name = name;
        record.pack = pack;
        record.presetKeys = {std::to_string(Browser().GetDatabase().GetPresetKeyByFilePath(file.string()))};
        Browser().ApplyInfoToPreset(record, record.presetKeys.front(), false);
    };
    edit(banks / "Bank 2" / "My Choir", "Choir Renamed", "Bank 2");
    edit(banks / "Bank 2" / "Choir Renamed", "Choir Renamed", "Bank 9");
    ASSERT_EQ(UidAt(banks / "Bank 9" / "Choir Renamed"), choir);

    // The older session, reopened, edited and saved: the preset's file is written, under its new
    // name and bank; then again once a new preset took the old name, which stays as it is.
    for (const bool taken : {false, true})
    {
        SCOPED_TRACE(taken ? "the old name taken by another preset" : "the old name free");
        if (taken)
        {
            PresetDataId other = MakeId("Bank 2", "My Choir", "Pad", "Choir", "Bo");
            other.mComment = "another preset";
            WriteLibraryPreset("User", other);
        }
        // Marked, to tell this save's write.
        PresetData renamed;
        ASSERT_TRUE(ReadPresetFile((banks / "Bank 9" / "Choir Renamed").string(), renamed, 0));
        renamed.mId.mTimeLastSave = 1;
        ASSERT_TRUE(WritePresetFile(banks / "Bank 9" / "Choir Renamed", renamed));
        const std::vector<std::string> before = UserFiles(banks);
        mManager.GetCurrentPreset() = session;
        mManager.GetCurrentPreset().mId.mComment = taken ? "saved again" : "edited in the session";
        Tests::CallSlot(*toolbar, "Save");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(UserFiles(banks), before) << "no file made, none removed";
        PresetDataId written;
        ASSERT_TRUE(ReadPresetId((banks / "Bank 9" / "Choir Renamed").string(), written, 0));
        EXPECT_EQ(GetPresetUid(written), choir);
        EXPECT_EQ(written.mName, "Choir Renamed");
        EXPECT_EQ(written.mPackName, "Bank 9");
        EXPECT_NE(written.mTimeLastSave, 1u) << "written by this save";
        if (taken)
        {
            PresetDataId untouched;
            ASSERT_TRUE(ReadPresetId((banks / "Bank 2" / "My Choir").string(), untouched, 0));
            EXPECT_EQ(untouched.mComment, "another preset") << "the preset now under the old name is not written";
        }
        EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Choir Renamed");
        EXPECT_EQ(mManager.GetCurrentPreset().mId.mPackName, "Bank 9");
        EXPECT_EQ(Texts(Browser().GetDatabase(), "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Choir Renamed'"),
                  (std::vector<std::string> {"1"}));
    }
}

// When no file can be told to be the preset's own, "Save Preset" asks where it goes, as "Save
// Preset As..." does, and writes nothing before the answer.
TEST_F(PresetToolbar, SavePresetAsksWhereItGoesWhenNoFileIsThePresetsOwn)
{
    ASSERT_EQ(Build(std::string(kToolbar) + kSaveForm + kMessagePopup), 1) << mBuilder->GetLastError();
    BrowserToolbarPreset* toolbar = Toolbar();
    PresetSavePopup* form = Form();
    ASSERT_NE(form, nullptr);
    const fs::path banks = mRoot / "Quartonyx Connect" / "User";
    const fs::path own = banks / "Pads" / "Warm Glass";
    const PresetData session = mManager.GetCurrentPreset();
    struct Case
    {
        const char* what;
        std::function<void(PresetData&)> arrange;
    };
    const Case cases[] {
        {"a preset of a session older than identities, its file renamed since",
         [&](PresetData&) { fs::rename(own, banks / "Pads" / "Glass Renamed"); }},
        {"its file deleted since", [&](PresetData& s) {
             SetPresetUid(s.mId, "5e5510a0-0000-4000-8000-000000000001");
             fs::remove(own);
         }},
        {"another preset under its name, its own nowhere", [&](PresetData& s) {
             SetPresetUid(s.mId, "5e5510a0-0000-4000-8000-000000000002");
         }},
        {"renamed, and a copy of it in another bank", [&](PresetData& s) {
             PresetDataId copy = s.mId;
             SetPresetUid(copy, "5e5510a0-0000-4000-8000-000000000003");
             SetPresetUid(s.mId, GetPresetUid(copy));
             fs::remove(own);
             copy.mName = "Glass Renamed";
             WriteLibraryPreset("User", copy);
             copy.mPackName = "Bass";
             WriteLibraryPreset("User", copy);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(banks))
            fs::remove_all(entry.path());
        WriteLibraryPreset("User", MakeId("Pads", "Warm Glass", "Pad", "Ambient Pad", "Ada"));
        PresetData reopened = session;
        c.arrange(reopened);
        const std::vector<std::string> before = UserFiles(banks);
        mManager.GetCurrentPreset() = reopened;

        Tests::CallSlot(*toolbar, "Save");
        EXPECT_TRUE(form->isVisible()) << "the save form asks";
        EXPECT_EQ(form->GetNameBox()->GetText(), "Warm Glass");
        EXPECT_EQ(UserFiles(banks), before) << "nothing written unasked";
        form->Close();
    }
}
