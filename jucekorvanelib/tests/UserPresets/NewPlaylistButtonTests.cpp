// The "+ New Playlist" button in a built GUI over a small library: a new playlist from the presets
// selected in the result list, from presets dropped on it, and the refusal of a name in use.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/NewPlaylistButton.h"
#include "UserPresets/PlaylistController.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace NewPlaylistButtonTests
{
const std::string kNewPlaylistLayout = std::string(R"(<components x="0" y="0">
  <newplaylistbutton title="New Playlist Button" x="0" y="0" w="200" h="30" text="+ New Playlist"/>
)") + PopupTest::kSharedPopupsLayout + "</components>";

void NewPlaylistPump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

/// A browser with the library's real playlists.
class NewPlaylistBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    std::unique_ptr<PlaylistController> mPlaylists;
};

class NewPlaylistManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    std::string mLibraryRoot;
};

class NewPlaylistDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }
    std::vector<PresetData> mPresets;
};

class NewPlaylistButtonTest : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<NewPlaylistBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PopupTest::RegisterElements();
        PresetBrowserTest::SetUp();
        mUser = UserFolder();
        auto* browser = static_cast<NewPlaylistBrowser*>(mBrowser.get());
        browser->mPlaylists = std::make_unique<PlaylistController>(nullptr, browser, true);
        mPlaylists = browser->mPlaylists.get();
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kNewPlaylistLayout))), 1)
            << mBuilder->GetLastError();
        mButton = dynamic_cast<NewPlaylistButton*>(mBuilder->GetShared().FindComponent("New Playlist Button"));
        ASSERT_NE(mButton, nullptr);
        ASSERT_NE(mButton->mTextInputPopup, nullptr);
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRootComponent.RemoveAllChildComponents();
        NewPlaylistPump(20);
        PresetBrowserTest::TearDown();
    }
    PresetBrowserController& Browser() { return *mManager.FindPresetBrowserController(); }
    /// Types the name into the open name popup and confirms it as "Ok" does.
    void Confirm(const std::string& name)
    {
        TextInputPopup& popup = *mButton->mTextInputPopup;
        ASSERT_TRUE(popup.isVisible());
        popup.GetEditor()->setText(name, false);
        popup.ConfirmAsTyped();
        NewPlaylistPump(30);
    }
    std::vector<std::string> PresetNames(const std::string& playlist, std::vector<SSongInfo>& songs)
    {
        songs.clear();
        EXPECT_TRUE(mPlaylists->GetSongsInPlaylist(playlist, songs)) << playlist;
        std::vector<std::string> names;
        for (const SSongInfo& song : songs)
            for (const SSongPresetInfo& preset : song.presets)
                names.push_back(preset.name);
        return names;
    }

    NewPlaylistManager mManager;
    PlaylistController* mPlaylists = nullptr;
    fs::path mUser;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    NewPlaylistButton* mButton = nullptr;
};
} // namespace NewPlaylistButtonTests

using NewPlaylistButtonTests::NewPlaylistButtonTest;
using NewPlaylistButtonTests::NewPlaylistDragSource;

TEST_F(NewPlaylistButtonTest, TwoSelectedPresetsMakeAPlaylistOfTheirCopies)
{
    Browser().RunFilterQuery(1, false);
    std::vector<int32_t> rows;
    const auto& results = Browser().GetResultRows();
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].mId.mName == "Warm Glass" || results[i].mId.mName == "Airy_1")
            rows.push_back(static_cast<int32_t>(i));
    ASSERT_EQ(rows.size(), 2u);
    // One selected row makes nothing.
    Browser().SetSelectedResultRows({rows[0]});
    Tests::CallSlot(*mButton, "NewPlaylistFromToolbar");
    EXPECT_FALSE(mButton->mTextInputPopup->isVisible());

    Browser().SetSelectedResultRows(rows);
    Tests::CallSlot(*mButton, "NewPlaylistFromToolbar");
    EXPECT_EQ(mButton->mTextInputPopup->GetTitleComponent()->GetText(), "New Playlist");
    Confirm("Gig");
    std::vector<SSongInfo> songs;
    std::vector<std::string> names = PresetNames("Gig", songs);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    for (const SSongInfo& song : songs)
        for (const SSongPresetInfo& preset : song.presets)
        {
            EXPECT_TRUE(fs::is_regular_file(preset.filePath)) << preset.filePath;
            EXPECT_EQ(fs::path(preset.filePath).string().find(mUser.string()), std::string::npos)
                << "a private copy, not the library's file";
        }

    // A name in use is refused in the message popup.
    Tests::CallSlot(*mButton, "NewPlaylistFromToolbar");
    Confirm("Gig");
    ASSERT_NE(mButton->mMessagePopup, nullptr);
    EXPECT_TRUE(mButton->mMessagePopup->isVisible());
    EXPECT_EQ(mButton->mMessagePopup->GetTitleComponent()->GetText(), "Error");
    EXPECT_EQ(mButton->mMessagePopup->GetMessageComponent()->GetText(), "This Playlist already exists.");
}

TEST_F(NewPlaylistButtonTest, PresetsDroppedOnTheButtonGoIntoTheNewPlaylist)
{
    NewPlaylistDragSource source;
    PresetData glass;
    glass.mId.mName = "Deep Sub";
    glass.mId.mPackName = "Bass";
    glass.mId.mInstrumentId = 48;
    source.mPresets = {glass};
    const juce::DragAndDropTarget::SourceDetails details(juce::var("ROW_PRESET_DRAG"), &source, {5, 5});
    ASSERT_TRUE(mButton->isInterestedInDragSource(details));
    mButton->itemDragEnter(details);
    EXPECT_TRUE(mButton->IsDragHovering());
    EXPECT_TRUE(mButton->IsHovered());
    mButton->itemDropped(details);
    EXPECT_FALSE(mButton->IsDragHovering());
    Confirm("Dropped");
    std::vector<SSongInfo> songs;
    EXPECT_EQ(PresetNames("Dropped", songs), std::vector<std::string> {"Deep Sub"});

    // A drag that leaves drops nothing.
    mButton->itemDragEnter(details);
    mButton->itemDragExit(details);
    mButton->itemDropped(details);
    EXPECT_FALSE(mButton->mTextInputPopup->isVisible());
}
