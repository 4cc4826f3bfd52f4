// The playlists menu in a built GUI over a small library: entries follow the controller's
// playlists, a click opens one, renames and duplicates refuse with the controller's message,
// deletion asks first, presets dropped on an entry go into that playlist, and drops between
// entries find their place.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistsMenu.h"
#include "dialogs/MessagePopup.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace PlaylistsMenuTests
{
const std::string kMenuLayout = std::string(R"(<components x="0" y="0">
  <playlistsmenu title="Playlists" x="0" y="0" w="200" h="300" item-h="30" icon-text="&#xF03A;"/>
)") + PopupTest::kSharedPopupsLayout + "</components>";

void MenuPump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

/// Counts the menu's clicks it hears.
class MenuPlaylists : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    void OnPlaylistsMenuClicked() override { ++mMenuClicks; }
    int mMenuClicks = 0;
};

class MenuBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    std::unique_ptr<MenuPlaylists> mPlaylists;
};

class MenuManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    std::string mLibraryRoot;
};

class MenuDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }
    std::vector<PresetData> mPresets;
};

class PlaylistsMenuTest : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<MenuBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PopupTest::RegisterElements();
        PresetBrowserTest::SetUp();
        auto* browser = static_cast<MenuBrowser*>(mBrowser.get());
        browser->mPlaylists = std::make_unique<MenuPlaylists>(nullptr, browser, true);
        mPlaylists = browser->mPlaylists.get();
        for (std::string name : {"Gig", "Set"})
        {
            std::string error;
            ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, false, {})) << error;
        }
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(400, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kMenuLayout))), 1)
            << mBuilder->GetLastError();
        mMenu = dynamic_cast<PlaylistsMenu*>(mBuilder->GetShared().FindComponent("Playlists"));
        ASSERT_NE(mMenu, nullptr);
        MenuPump();
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRootComponent.RemoveAllChildComponents();
        MenuPump();
        PresetBrowserTest::TearDown();
    }
    std::vector<std::string> EntryTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& item : mMenu->GetItems())
            texts.push_back(item->GetText() + (item->GetToggleState() ? "*" : ""));
        return texts;
    }
    int EntryOf(const std::string& name) const
    {
        for (std::size_t i = 0; i < mMenu->GetItems().size(); ++i)
            if (mMenu->GetItems()[i]->GetText() == name)
                return static_cast<int>(i);
        return -1;
    }
    std::string Message() const { return mMenu->mMessagePopup->GetMessageComponent()->GetText(); }

    MenuManager mManager;
    MenuPlaylists* mPlaylists = nullptr;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    PlaylistsMenu* mMenu = nullptr;
};
} // namespace PlaylistsMenuTests

using PlaylistsMenuTests::MenuDragSource;
using PlaylistsMenuTests::MenuPump;
using PlaylistsMenuTests::PlaylistsMenuTest;

TEST_F(PlaylistsMenuTest, EntriesFollowThePlaylistsAndAClickOpensOne)
{
    std::vector<std::string> texts = EntryTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string> {"Gig", "Set"}));
    for (const auto& entry : mMenu->GetItems())
    {
        EXPECT_TRUE(entry->IsIconShown()) << "the menu's icon goes to every entry";
        EXPECT_EQ(entry->GetIconText(), "\xEF\x80\xBA");
    }
    const int set = EntryOf("Set");
    Button& entry = *mMenu->GetItems()[static_cast<std::size_t>(set)];
    mMenu->onSmartComponentClicked(&entry, Tests::MouseEventOn(entry));
    MenuPump();
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistName(), "Set");
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(set)), "Set*");
    EXPECT_EQ(mPlaylists->mMenuClicks, 1) << "the controller hears the click after the playlist opened";

    // A rename to a name in use is refused in the message popup; a free name renames.
    mMenu->RenamePlaylist("Set", "Gig");
    MenuPump();
    ASSERT_NE(mMenu->mMessagePopup, nullptr);
    EXPECT_EQ(mMenu->mMessagePopup->GetTitleComponent()->GetText(), "Error");
    EXPECT_FALSE(Message().empty());
    mMenu->mMessagePopup->Close();
    mMenu->RenamePlaylist("Set", "Show");
    MenuPump();
    EXPECT_GE(EntryOf("Show"), 0);
    EXPECT_EQ(EntryOf("Set"), -1);
    mMenu->DuplicatePlaylist("Show", "Show");
    MenuPump();
    EXPECT_EQ(Message(), "You must select a different name");
    mMenu->mMessagePopup->Close();

    // Deletion asks first; "Ok" deletes.
    mMenu->OpenPopupDeletePlaylist("Gig");
    EXPECT_EQ(mMenu->mMessagePopup->GetTitleComponent()->GetText(), "Delete");
    EXPECT_EQ(Message(), "Are you sure you want to delete Gig ?");
    mMenu->mMessagePopup->OnButtonClicked(mMenu->mMessagePopup->GetButton(0));
    MenuPump();
    EXPECT_FALSE(mPlaylists->PlaylistExists("Gig"));
    EXPECT_EQ(EntryOf("Gig"), -1);
}

TEST_F(PlaylistsMenuTest, AFailingDatabaseEndsInsideAClickOnAnEntry)
{
    // Another program (or a damaged page met later) leaves the playlists' rows unreadable.
    {
        PresetDatabase other(DatabasePath());
        other.execute("DROP TABLE Playlist_Presets");
        other.execute("DROP TABLE Playlist_Songs");
    }
    QnxTest::LogCapture log({"database"});
    const int set = EntryOf("Set");
    ASSERT_GE(set, 0);
    Button& entry = *mMenu->GetItems()[static_cast<std::size_t>(set)];
    EXPECT_NO_THROW(mMenu->onSmartComponentClicked(&entry, Tests::MouseEventOn(entry)))
        << "an exception out of a mouse callback ends the host";
    MenuPump();
    EXPECT_EQ(log.Count("PlaylistsMenu::onSmartComponentClicked: the preset library's database failed"), 1)
        << log.All();
}

TEST_F(PlaylistsMenuTest, PresetsDroppedOnAnEntryGoIntoThatPlaylist)
{
    MenuDragSource source;
    PresetData sub;
    sub.mId.mName = "Deep Sub";
    sub.mId.mPackName = "Bass";
    sub.mId.mInstrumentId = 48;
    source.mPresets = {sub};
    const int gig = EntryOf("Gig");
    ASSERT_GE(gig, 0);
    const juce::Rectangle<int> bounds = mMenu->GetItems()[static_cast<std::size_t>(gig)]->getBounds();
    const juce::DragAndDropTarget::SourceDetails details(juce::var("ROW_PRESET_DRAG"), &source, bounds.getCentre());
    ASSERT_TRUE(mMenu->isInterestedInDragSource(details));
    mMenu->itemDragEnter(details);
    mMenu->itemDragMove(details);
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(gig)), "Gig*") << "the drop target shows";
    mMenu->itemDropped(details);
    std::vector<SSongInfo> songs;
    ASSERT_TRUE(mPlaylists->GetSongsInPlaylist("Gig", songs));
    ASSERT_EQ(songs.size(), 1u);
    ASSERT_EQ(songs[0].presets.size(), 1u);
    EXPECT_EQ(songs[0].presets[0].name, "Deep Sub");
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(gig)), "Gig");

    // An empty drag is not taken.
    MenuDragSource empty;
    EXPECT_FALSE(mMenu->isInterestedInDragSource({juce::var("ROW_PRESET_DRAG"), &empty, {1, 1}}));
}

TEST_F(PlaylistsMenuTest, DropsBetweenEntriesFindTheirPlace)
{
    ASSERT_EQ(mMenu->GetItems().size(), 2u);
    struct Case
    {
        int y;
        int index;
    };
    // Entries of 30 pixels: the upper half of an entry puts the drop before it.
    for (const Case& c : {Case {5, -1}, Case {20, 0}, Case {40, 0}, Case {50, 1}, Case {200, 1}})
        EXPECT_EQ(mMenu->EntryIndexAt(c.y), c.index) << c.y;
    // Leaving the controller: its later refreshes reach no menu.
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    mPlaylists->RefreshPlaylists();
    MenuPump();
    mMenu = nullptr;
}
