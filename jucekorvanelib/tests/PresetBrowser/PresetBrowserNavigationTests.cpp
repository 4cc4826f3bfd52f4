// A controller keyboard browsing the preset library without the mouse: the encoder moving through
// the browse tree, its push entering entries down to the presets, leaving, the buttons of the
// browser panel that show the tree, the keyboard's screen, and stepping through a playlist.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include "PresetBrowserTestSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
/// What the keyboard's output was asked to show, one text per call.
class RecordingHardwareOutput : public IBrowserHardwareOutput
{
public:
    void ShowPreset(const PresetData& preset, bool flag) override
    {
        mCalls.push_back("preset " + preset.mId.mName + (flag ? " 1" : " 0"));
    }
    void ShowPartsScreen() override { mCalls.push_back("parts screen"); }
    void RefreshParts() override { mCalls.push_back("refresh parts"); }
    void SelectPart() override { mCalls.push_back("select part"); }
    void ShowBrowseDisplay(const BrowseDisplay& display) override
    {
        mCalls.push_back("display " + display.mCategory + "/" + display.mItem + "/" + display.mDetail);
    }
    void LeaveBrowseScreen() override { mCalls.push_back("leave browse screen"); }
    std::string GetLikedMark() const override { return "<3"; }
    std::vector<std::string> mCalls;
};

/// A panel button: its toggle state and the clicks it received.
class FakeVisitableButton : public IVisitableButton
{
public:
    bool GetToggleState() const override { return mOn; }
    void SetToggleState(bool on) override { mOn = on; }
    void Click() override
    {
        ++mClicks;
        mOn = true;
    }
    bool mOn = false;
    int mClicks = 0;
};

class PresetBrowserNavigationTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        QnxTest::PresetBrowserTest::SetUp();
        PresetBrowserHooks& hooks = mBrowser->GetHooks();
        hooks.mRequestPresetLoad = [this](const BrowserLoadRequest& request) { mLoaded.push_back(request.mFilePath); };
        hooks.mGetHardwareOutput = [this]() -> IBrowserHardwareOutput* { return &mOutput; };
        hooks.mSignalBrowsing = [this](float value) { mBrowsingSignals.push_back(value); };
        mBrowser->mAnnounce = [this](const std::string& text) { mAnnounced.push_back(text); };
        mBrowser->RunFilterQuery(1, false);
    }
    BrowseDisplay Display() { return mBrowser->GetBrowseDisplay(); }
    std::string Shown() { return Display().mCategory + "/" + Display().mItem; }

    RecordingHardwareOutput mOutput;
    std::vector<std::string> mLoaded;
    std::vector<std::string> mAnnounced;
    std::vector<float> mBrowsingSignals;
};

TEST_F(PresetBrowserNavigationTest, TheEncoderWalksTheTypesDownToSubtypesAndBackOut)
{
    // A first turn starts at the types category, whatever its direction.
    EXPECT_EQ(mBrowser->StepBrowse(1, 0.0f).mCategory, "Types");
    EXPECT_EQ(Shown(), "Types/Bass");
    EXPECT_EQ(mBrowser->StepBrowse(1, 0.0f).mItem, "Pad");
    EXPECT_EQ(mAnnounced.back(), "Types, Pad");

    // The push selects the type and descends to its subtypes.
    const BrowseDisplay entered = mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetTypesController().mSelectedItems, std::set<std::string> {"Pad"});
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    EXPECT_EQ(entered.mCategory, "Pad");
    EXPECT_EQ(mBrowser->GetCurrentVisitable()->mKind, 2);

    // Turning back past the first subtype leaves the level: the filters go, the types list stays
    // on the type it came from.
    mBrowser->StepBrowse(-1, 0.0f);
    EXPECT_EQ(mBrowser->GetCurrentVisitable()->mKind, 1);
    EXPECT_EQ(Shown(), "Types/Pad");
    EXPECT_TRUE(mBrowser->GetTypesController().mSelectedItems.empty());
    EXPECT_EQ(RowNames().size(), 4u);

    // Back past the first type, with presets not stepped at leaves, ends the navigation.
    mBrowser->StepBrowse(-1, 0.0f);
    EXPECT_EQ(Shown(), "Types/Bass");
    mBrowser->StepBrowse(-1, 0.0f);
    EXPECT_EQ(mBrowser->GetCurrentVisitable(), nullptr);
    EXPECT_EQ(Shown(), "/");
}

TEST_F(PresetBrowserNavigationTest, FractionsOfTurnsAddUpToWholeSteps)
{
    mBrowser->StepBrowse(1, 0.0f);
    EXPECT_EQ(mBrowser->StepBrowse(0, 0.3f).mItem, "Bass");
    EXPECT_EQ(mBrowser->StepBrowse(0, 0.3f).mItem, "Pad") << "0.6 makes one step";
}

TEST_F(PresetBrowserNavigationTest, FavouritesEntriesSwitchTheBrowseModeAndTagsOpenTheirPresets)
{
    PresetDatabase& database = mBrowser->GetDatabase();
    database.AddTag("live", "Live Set", "FFFFFF");
    database.TagPreset(mBrowser->GetResultRows()[static_cast<std::size_t>(RowOf("Deep Sub"))].mKey, "live", true);
    mBrowser->BuildBrowseTree();

    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(5));
    EXPECT_EQ(Shown(), "My Favorites/Liked Sounds");
    EXPECT_EQ(mOutput.mCalls.back(), "display My Favorites/Liked Sounds/");
    EXPECT_EQ(mAnnounced.back(), "Browsing My Favorites, Liked Sounds");
    mBrowser->StepBrowse(1, 0.0f);
    EXPECT_EQ(Shown(), "My Favorites/Live Set");
    EXPECT_EQ(mBrowser->mPendingTagMenuText, "live") << "the tag menu shows the tag the press would open";

    mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetBrowseMode(), 2);
    EXPECT_EQ(mBrowser->mCurrentTagName, "live");
    EXPECT_EQ(RowNames(), std::vector<std::string> {"Deep Sub"});
    EXPECT_EQ(mOutput.mCalls.back(), "leave browse screen") << "a tag has no entries: its presets are next";

    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(5));
    EXPECT_EQ(mBrowser->GetBrowseMode(), 0) << "starting a category leaves the tag";
    mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetBrowseMode(), 1) << "Liked Sounds";
}

TEST_F(PresetBrowserNavigationTest, AtALeafTheEncoderStepsThroughPresetsAndThePushLoads)
{
    mBrowser->mNavigationFlags[0] = true;
    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    EXPECT_EQ(Shown(), "Sound Banks/Bass");
    mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetPacksController().mSelectedItems, std::set<std::string> {"Bass"});
    EXPECT_EQ(Shown(), "Bass/Deep Sub");
    EXPECT_FALSE(Display().mSelected) << "stepped to, not loaded yet";

    mBrowser->StepBrowse(1, 0.0f);
    EXPECT_EQ(Shown(), "Bass/It's 50% Off");
    EXPECT_TRUE(mLoaded.empty());
    mBrowser->EnterBrowse(true);
    ASSERT_EQ(mLoaded.size(), 1u);
    EXPECT_NE(mLoaded[0].find("It's 50% Off"), std::string::npos);
    EXPECT_TRUE(Display().mSelected);

    // The keyboard's screen marks a liked preset.
    mBrowser->SetFavorite(mBrowser->GetResultRows()[1].mKey, true, 1, false);
    EXPECT_EQ(Display().mDetail, "<3");

    // Leaving the browse returns the current preset and tells the manager and the keyboard.
    const PresetDataId current = mBrowser->ExitBrowse(false);
    EXPECT_EQ(current.mName, "It's 50% Off");
    EXPECT_EQ(mBrowser->GetCurrentVisitable(), nullptr);
    EXPECT_EQ(mBrowsingSignals, std::vector<float> {1.0f});
    EXPECT_EQ(mOutput.mCalls.back(), "preset It's 50% Off 0");
}

TEST_F(PresetBrowserNavigationTest, ThePushNeverSelectsTheAllItem)
{
    mBrowser->GetPacksController().SetHasAllItem(true);
    mBrowser->UpdateSmartFilledControllers(true);
    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    ASSERT_EQ(Display().mItem, "All");
    mBrowser->EnterBrowse(true);
    EXPECT_TRUE(mBrowser->GetPacksController().mSelectedItems.empty());
    EXPECT_EQ(RowNames().size(), 4u);
}

TEST_F(PresetBrowserNavigationTest, AnOnlyEntryWithAutoDescentIsEnteredAndSelectedAtOnce)
{
    // Banks with a second level listing the artists, entered by itself when it offers one name.
    PresetDatabase& database = mBrowser->GetDatabase();
    database.execute("INSERT INTO Artists (name) VALUES ('Ann'), ('Ben')");
    database.execute("UPDATE Preset_Id SET artist = (SELECT key_id FROM Artists WHERE name = 'Ann') WHERE name = 'Airy_1'");
    database.execute("UPDATE Preset_Id SET artist = (SELECT key_id FROM Artists WHERE name = 'Ben') WHERE name != 'Airy_1'");
    mBrowser->UpdateSmartFilledControllers(true);
    Visitable* banks = nullptr;
    for (const auto& node : mBrowser->GetRootVisitable().mChildren)
        if (node->mKind == 3)
            banks = node.get();
    ASSERT_NE(banks, nullptr);
    Visitable* artists = banks->mChildren.front().get();
    artists->mController = &mBrowser->GetArtistsController();
    artists->mItemsFromController = true;
    artists->mAutoDescend = 1;
    mBrowser->AddChildVisitable(*artists, "", 4, nullptr, nullptr);

    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    mBrowser->StepBrowse(1, 0.0f);
    ASSERT_EQ(Display().mItem, "Pads");
    mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetCurrentVisitable(), artists) << "two artists: the level waits for a choice";
    EXPECT_TRUE(mBrowser->GetArtistsController().mSelectedItems.empty());

    database.execute("UPDATE Preset_Id SET artist = (SELECT key_id FROM Artists WHERE name = 'Ben')");
    mBrowser->UpdateSmartFilledControllers(true);
    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    mBrowser->StepBrowse(1, 0.0f);
    mBrowser->EnterBrowse(true);
    EXPECT_EQ(mBrowser->GetCurrentVisitable()->mKind, 4) << "one artist only: entered by itself";
    EXPECT_EQ(mBrowser->GetArtistsController().mSelectedItems, std::set<std::string> {"Ben"});
}

TEST_F(PresetBrowserNavigationTest, PanelButtonsAreClickedOnlyWhenOffAndFollowTheHighlight)
{
    FakeVisitableButton banksButton;
    FakeVisitableButton likedButton;
    Visitable* favorites = nullptr;
    for (const auto& node : mBrowser->GetRootVisitable().mChildren)
    {
        if (node->mKind == 3)
            node->mView = &banksButton;
        if (node->mKind == 5)
            favorites = node.get();
    }
    ASSERT_NE(favorites, nullptr);
    favorites->mChildren.front()->mView = &likedButton;

    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(3));
    EXPECT_EQ(banksButton.mClicks, 1) << "the category's button opens its list";
    EXPECT_TRUE(banksButton.mOn);
    mBrowser->ClickVisitableButton(*mBrowser->GetCurrentVisitable());
    EXPECT_EQ(banksButton.mClicks, 1) << "a button already on is not clicked again";

    mBrowser->GetDatabase().AddTag("live", "Live Set", "FFFFFF");
    mBrowser->RebuildMyFavoritesFilter();
    favorites->mChildren.front()->mView = &likedButton;
    ASSERT_TRUE(mBrowser->SetCurrentFilterCategory(5));
    EXPECT_TRUE(likedButton.mOn);
    mBrowser->StepBrowse(1, 0.0f);
    EXPECT_FALSE(likedButton.mOn) << "the highlight moved to the tag";
}

TEST_F(PresetBrowserNavigationTest, HardwareForwardsReachTheKeyboardOnlyWhenOneIsAttached)
{
    PresetData current;
    current.mId.mName = "Current";
    mBrowser->GetHooks().mGetCurrentPreset = [&current] { return current; };
    PresetDataId other;
    other.mName = "Other";
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { mBrowser->ForwardCurrentPresetToHardware(true); }, "preset Current 1"},
        {[&] { mBrowser->ForwardPartsScreenToHardware(); }, "parts screen"},
        {[&] { mBrowser->ForwardPartsChangeToHardware(); }, "refresh parts"},
        {[&] { mBrowser->ForwardPartSelectionToHardware(); }, "select part"},
        {[&] { mBrowser->ForwardPresetIdToHardware(other); }, "preset Other 0"},
        {[&] { mBrowser->ForwardBrowseDisplayToHardware({"item", "category", "detail", false}); },
         "display category/item/detail"},
    };
    for (const auto& [forward, expected] : cases)
    {
        mOutput.mCalls.clear();
        forward();
        EXPECT_EQ(mOutput.mCalls, std::vector<std::string> {expected});
    }
    mBrowser->GetHooks().mGetHardwareOutput = [] { return static_cast<IBrowserHardwareOutput*>(nullptr); };
    mOutput.mCalls.clear();
    for (const auto& forward : cases)
        forward.first();
    EXPECT_TRUE(mOutput.mCalls.empty());
}

TEST_F(PresetBrowserNavigationTest, AnnouncingTheBrowseStartsAtTheTopAndTellsEveryone)
{
    mBrowser->GetTypesController().SetSelectedItems({"Bass"}, true);
    mBrowser->AnnounceBrowsing();
    EXPECT_TRUE(mBrowser->IsHardwareBrowsing());
    EXPECT_TRUE(mBrowser->GetTypesController().mSelectedItems.empty());
    EXPECT_EQ(mAnnounced.back(), "Browsing Types, Bass");
    EXPECT_EQ(mOutput.mCalls.back(), "display Types/Bass/");
    EXPECT_EQ(mBrowsingSignals, std::vector<float> {0.0f});

    // While the keyboard browses, previous and next enter the neighbouring entry of the list.
    mBrowser->EnterBrowse(true);
    ASSERT_EQ(mBrowser->GetCurrentVisitable()->mKind, 2);
    EXPECT_EQ(mBrowser->SelectNext(false), 1);
    EXPECT_EQ(mBrowser->GetTypesController().mSelectedItems, std::set<std::string> {"Pad"});
    EXPECT_TRUE(mLoaded.empty());
    // Forced, they load the next preset.
    EXPECT_EQ(mBrowser->SelectNext(true), 1);
    EXPECT_EQ(mLoaded.size(), 1u);
}

/// A browser showing a playlist of three songs: A (two presets), B (one), C (none).
class PlaylistBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    bool IsPlaylistMode() const override { return mPlaylistMode; }
    bool LoadPresetFile(const std::string& path, int32_t mode) override
    {
        (void)mode;
        mLoadedFiles.push_back(path);
        return true;
    }
    std::unique_ptr<IPlaylistController> mPlaylists;
    bool mPlaylistMode = true;
    std::vector<std::string> mLoadedFiles;
};

class PresetBrowserPlaylistTest : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        auto browser = std::make_unique<PlaylistBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        browser->mPlaylists = std::make_unique<IPlaylistController>(nullptr, browser.get(), true);
        IPlaylistController& playlists = *browser->mPlaylists;
        playlists.SetPlaylistsFolder((mRoot / "Playlists").string());
        const auto song = [](int32_t idx, const std::string& name, std::vector<std::string> presets) {
            SSongInfo info;
            info.idx = idx;
            info.name = name;
            for (std::size_t i = 0; i < presets.size(); ++i)
            {
                SSongPresetInfo preset;
                preset.idx = static_cast<int32_t>(i);
                preset.songIdx = idx;
                preset.songName = name;
                preset.name = presets[i];
                preset.filePath = "/presets/" + presets[i];
                preset.uuid = presets[i];
                info.presets.push_back(preset);
            }
            return info;
        };
        EXPECT_TRUE(playlists.WritePlaylistFile("Gig", {song(0, "A", {"a1", "a2"}), song(1, "B", {"b1"}), song(2, "C", {})}));
        EXPECT_TRUE(playlists.SetPlaylist("Gig"));
        return browser;
    }
    PlaylistBrowser& Browser() { return static_cast<PlaylistBrowser&>(*mBrowser); }
    int32_t Current() { return Browser().mPlaylists->GetCurrentItem(); }
};

TEST_F(PresetBrowserPlaylistTest, ArrowKeysStepThroughThePresetItemsOverSongHeaders)
{
    // Items: 0 song A, 1 a1, 2 a2, 3 song B, 4 b1, 5 song C.
    ASSERT_EQ(Browser().mPlaylists->GetItems().size(), 6u);
    constexpr int32_t kUp = 0xF700;
    constexpr int32_t kDown = 0xF701;
    const std::vector<std::pair<int32_t, int32_t>> keysAndPositions = {
        {kDown, 1}, {kDown, 2}, {kDown, 4}, {kDown, 4}, {kUp, 2}, {kUp, 1}, {kUp, 1}};
    for (const auto& [key, position] : keysAndPositions)
    {
        EXPECT_TRUE(mBrowser->HandlePlaylistKey(key));
        EXPECT_EQ(Current(), position);
    }
    EXPECT_EQ(Browser().mLoadedFiles, (std::vector<std::string> {"/presets/a1", "/presets/a2", "/presets/b1",
                                                                 "/presets/a2", "/presets/a1"}));
    EXPECT_FALSE(mBrowser->HandlePlaylistKey('a'));
    Browser().mPlaylistMode = false;
    EXPECT_FALSE(mBrowser->HandlePlaylistKey(kDown));
    EXPECT_EQ(Current(), 1);
}

TEST_F(PresetBrowserPlaylistTest, TheKeyboardStepsPresetsOrSongsAndShowsTheCurrentItem)
{
    const BrowseDisplay first = mBrowser->GetBrowseDisplay();
    EXPECT_EQ(first.mItem, "a1") << "the first preset item becomes current";
    EXPECT_EQ(first.mCategory, "A");
    EXPECT_TRUE(Browser().mLoadedFiles.empty()) << "shown, not loaded";

    mBrowser->AnnounceBrowsing();
    ASSERT_TRUE(mBrowser->IsHardwareBrowsing());
    EXPECT_EQ(mBrowser->SelectNext(false), 1);
    EXPECT_EQ(Current(), 4) << "browsing: next goes to the next song's first preset";
    EXPECT_EQ(mBrowser->SelectPrevious(false), -1);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(mBrowser->SelectNext(true), 1);
    EXPECT_EQ(Current(), 2) << "forced: the next preset item";

    const BrowseDisplay stepped = mBrowser->StepBrowse(1, 0.0f);
    EXPECT_EQ(stepped.mItem, "b1");
    EXPECT_EQ(stepped.mCategory, "B");
    mBrowser->EnterBrowse(true);
    EXPECT_EQ(Browser().mLoadedFiles.back(), "/presets/b1");
}
} // namespace

#include "PresetBrowser/filters/VisitableButton.h"

namespace
{
TEST(PresetBrowserVisitableButton, AProgrammaticClickActsLikeTheUsersOnAnEnabledButtonOnly)
{
    juce::ToggleButton button("Packs Filter Button");
    button.setClickingTogglesState(true);
    button.setVisible(true);
    int clicks = 0;
    ButtonVisitable visitable(&button);
    bool clickingSeen = false;
    button.onClick = [&] {
        ++clicks;
        clickingSeen = visitable.IsClickingProgrammatically();
    };
    visitable.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(clickingSeen);
    EXPECT_TRUE(visitable.GetToggleState());
    EXPECT_FALSE(visitable.IsClickingProgrammatically());

    visitable.SetToggleState(false);
    EXPECT_EQ(clicks, 1) << "showing a state is no click";
    button.setEnabled(false);
    ClickComponent(button);
    EXPECT_EQ(clicks, 1);

    auto gone = std::make_unique<juce::ToggleButton>();
    ButtonVisitable dangling(gone.get());
    gone.reset();
    dangling.Click();
    dangling.SetToggleState(true);
    EXPECT_FALSE(dangling.GetToggleState());
}
} // namespace
