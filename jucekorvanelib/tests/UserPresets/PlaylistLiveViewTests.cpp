// The stage page of the playlists in a built GUI: its song and preset columns follow the playlist
// controller, the navigation slots and arrow keys walk the presets, clicks and the playlists menu
// load through the controller, and deferred work survives a GUI rebuild.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLivePanel.h"
#include "widgets/MenuRunner.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace PlaylistLiveViewTests
{
constexpr const char* kLiveLayout =
    R"(<predefined-styles><predefined-style title="LiveRows" item-height="30" item-text-x-pos="8"
    item-bg-color-active="FF208020" item-hover-color="FF404040" item-text-color-active="FFFFFFFF"
    item-text-color-inactive="FFA0A0A0"/></predefined-styles>
<components x="0" y="0">
  <zoomablecomponent title="Playlist Live Viewport" attached_comp="Live Songs" x="0" y="0" w="200" h="120">
    <liveplaylistpanel title="Live Songs" predefined-style="LiveRows" x="0" y="0" w="200" h="120" bg-color="FF101010"/>
  </zoomablecomponent>
  <zoomablecomponent title="Playlist Content Viewport" attached_comp="Live Playlist Component" x="200" y="0" w="200" h="120">
    <liveplaylistcomponent title="Live Playlist Component" predefined-style="LiveRows" x="0" y="0" w="200" h="120" bg-color="FF181818"/>
  </zoomablecomponent>
  <button title="Stage Choose Playlist Menu Button" x="0" y="130" w="200" h="30" monostable="1"/>
</components>)";

SSongInfo LiveSong(int32_t idx, const std::string& name, const std::vector<std::string>& presets)
{
    SSongInfo song;
    song.idx = idx;
    song.name = name;
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        SSongPresetInfo preset;
        preset.idx = static_cast<int32_t>(i);
        preset.songIdx = idx;
        preset.songName = name;
        preset.name = presets[i];
        // "-" marks an entry whose file is missing: it gets no button.
        preset.filePath = presets[i] == "-" ? std::string() : "/presets/" + name + "/" + presets[i];
        preset.uuid = name + "-" + presets[i];
        song.presets.push_back(preset);
    }
    return song;
}

/// Playlists kept in memory: "Live" (Intro: Pad, Bass; Verse: -, Lead, Keys; Outro: none) and
/// "Studio" (Take: Brass).
class LiveMemoryPlaylists : public IPlaylistController
{
public:
    explicit LiveMemoryPlaylists(PresetBrowserController* browser) : IPlaylistController(nullptr, browser, false)
    {
        mStore["Live"] = {LiveSong(0, "Intro", {"Pad", "Bass"}), LiveSong(1, "Verse", {"-", "Lead", "Keys"}), LiveSong(2, "Outro", {})};
        mStore["Studio"] = {LiveSong(0, "Take", {"Brass"})};
        mPlaylists = {{"Live", 0}, {"Studio", 1}};
    }
    bool GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs) override
    {
        const auto found = mStore.find(name);
        if (found == mStore.end())
            return false;
        songs = found->second;
        return true;
    }
    std::map<std::string, std::vector<SSongInfo>> mStore;
};

/// A browser whose playlists the test chooses; preset loads are only recorded.
class LiveBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    bool LoadPresetFile(const std::string& path, int32_t mode) override
    {
        (void)mode;
        mLoads.push_back(path);
        return true;
    }
    std::unique_ptr<IPlaylistController> mPlaylists;
    std::vector<std::string> mLoads;
};

class LiveLibraryManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    std::string mLibraryRoot;
};

void LivePump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

void LiveSavePng(const fs::path& path, const juce::Image& image)
{
    juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

class PlaylistLiveView : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<LiveBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PresetBrowserTest::SetUp();
        mLive = static_cast<LiveBrowser*>(mBrowser.get());
        mLive->mPlaylists = MakePlaylists(*mLive);
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(400, 200);
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    virtual std::unique_ptr<IPlaylistController> MakePlaylists(LiveBrowser& browser)
    {
        return std::make_unique<LiveMemoryPlaylists>(&browser);
    }
    void Build()
    {
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kLiveLayout))), 1) << mBuilder->GetLastError();
        ASSERT_NE(Panel(), nullptr);
        for (const char* name : {"song-name-changed", "preset-name-changed", "preset-comments-changed", "song-preset-name-changed"})
        {
            SignalInfo info;
            ASSERT_TRUE(Panel()->GetSignal(name, info)) << name;
            boost::any_cast<StringSignal*>(info.value)->connect([this, key = std::string(name)](const std::string& text) {
                mTexts[key] = text;
            });
        }
    }
    PlaylistLivePanel* Panel() const
    {
        return mBuilder ? dynamic_cast<PlaylistLivePanel*>(mBuilder->GetShared().FindComponent("Live Songs")) : nullptr;
    }
    PlaylistLiveComponent* Column() const { return Panel()->GetPresetColumn(); }
    IPlaylistController& Playlists() const { return *mLive->mPlaylists; }
    void RunSlot(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(Panel()->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.value)();
    }
    std::vector<std::string> ButtonTexts(bool songs) const
    {
        std::vector<std::string> texts;
        if (songs)
            for (const auto& button : Panel()->GetSongButtons())
                texts.push_back(button->GetText() + (button->GetToggleState() ? "*" : ""));
        else
            for (const auto& button : Column()->GetPresetButtons())
                texts.push_back(button->GetText() + (button->GetToggleState() ? "*" : ""));
        return texts;
    }
    std::string LastLoad() const { return mLive->mLoads.empty() ? std::string() : mLive->mLoads.back(); }
    void Click(SmartComponent& component) { component.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }

    LiveLibraryManager mManager;
    LiveBrowser* mLive = nullptr;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::map<std::string, std::string> mTexts;
};

/// The real playlists of the library.
class PlaylistLiveLibrary : public PlaylistLiveView
{
protected:
    std::unique_ptr<IPlaylistController> MakePlaylists(LiveBrowser& browser) override
    {
        return std::make_unique<PlaylistController>(nullptr, &browser, true);
    }
};
} // namespace PlaylistLiveViewTests

using PlaylistLiveViewTests::kLiveLayout;
using PlaylistLiveViewTests::LiveMemoryPlaylists;
using PlaylistLiveViewTests::LivePump;
using PlaylistLiveViewTests::LiveSavePng;
using PlaylistLiveViewTests::PlaylistLiveLibrary;
using PlaylistLiveViewTests::PlaylistLiveView;

TEST_F(PlaylistLiveLibrary, NextPresetOfAGigOfTwoPresetsLoadsItsSecondEntry)
{
    auto& playlists = dynamic_cast<PlaylistController&>(Playlists());
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists.SavePlaylist(name, error, false, {})) << error;
    const fs::path user = mRoot / "Quartonyx Connect" / "User";
    playlists.AddPresetsToPlaylist({(user / "Pads" / "Warm Glass").string(), (user / "Pads" / "Airy_1").string()}, "Gig");
    ASSERT_TRUE(playlists.SetPlaylist("Gig"));
    Build();

    EXPECT_EQ(ButtonTexts(true), (std::vector<std::string> {"New Song*"}));
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Warm Glass", "Airy_1"}));
    EXPECT_EQ(mTexts["song-name-changed"], "");  // told before the signals were connected

    RunSlot("next-preset"); // nothing current: the first preset
    ASSERT_EQ(playlists.GetCurrentItem(), 1);
    RunSlot("next-preset");
    ASSERT_EQ(playlists.GetCurrentItem(), 2);
    const SSongPresetInfo second = playlists.GetPresetOfItem(2);
    EXPECT_EQ(second.name, "Airy_1");
    EXPECT_EQ(LastLoad(), second.filePath);
    EXPECT_TRUE(fs::exists(second.filePath)) << "the playlist's own copy is loaded";
    EXPECT_NE(second.filePath.find("/Playlists/Gig/New Song/"), std::string::npos);
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Warm Glass", "Airy_1*"}));
    EXPECT_EQ(mTexts["preset-name-changed"], "Airy_1");
    EXPECT_EQ(mTexts["song-preset-name-changed"], "New Song : Airy_1");
    // The last entry: next changes nothing.
    RunSlot("next-preset");
    EXPECT_EQ(playlists.GetCurrentItem(), 2);
    EXPECT_EQ(mLive->mLoads.size(), 2u);

    LivePump(50);
    mRootComponent.setSize(400, 200);
    const juce::Image shot = mRootComponent.createComponentSnapshot(mRootComponent.getLocalBounds());
    LiveSavePng(fs::path(::testing::UnitTest::GetInstance()->original_working_dir()) / "playlist_live_view.png", shot);
    // The current preset's row (second row of the preset column) shows the active background.
    EXPECT_EQ(shot.getPixelAt(390, 45), juce::Colour(0xFF208020));
    EXPECT_EQ(shot.getPixelAt(390, 15), juce::Colour(0xFF181818));
}

TEST_F(PlaylistLiveView, RowsTakeTheLookOfTheLayoutAndTheColumnsFitThem)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    EXPECT_EQ(ButtonTexts(true), (std::vector<std::string> {"Intro*", "Verse", "Outro"}));
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Pad", "Bass"}));
    const auto& songs = Panel()->GetSongButtons();
    for (std::size_t i = 0; i < songs.size(); ++i)
    {
        EXPECT_EQ(songs[i]->getBounds(), juce::Rectangle<int>(0, static_cast<int>(i) * 30, 200, 30));
        EXPECT_FLOAT_EQ(songs[i]->mFont.getHeight(), 0.44f * 30.0f);
        EXPECT_NEAR(songs[i]->GetTextArea().getX(), 8, 1);
        EXPECT_EQ(songs[i]->mJustification, juce::Justification::centredLeft);
    }
    EXPECT_EQ(songs[0]->GetShownBackground(), juce::Colour(0xFF208020));
    EXPECT_EQ(songs[1]->GetShownBackground(), juce::Colour(0xFF101010));
    EXPECT_EQ(songs[1]->GetTextColour(), juce::Colour(0xFFA0A0A0));
    EXPECT_EQ(Panel()->getHeight(), 90);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Column()->getHeight(), 60);

    // A song without presets: an empty, hidden preset column.
    Panel()->ShowSong(2);
    EXPECT_TRUE(Column()->GetPresetButtons().empty());
    EXPECT_FALSE(Column()->isVisible());
    EXPECT_EQ(Column()->getHeight(), 1);
    EXPECT_EQ(mTexts["song-name-changed"], "Outro");
}

TEST_F(PlaylistLiveView, AnEmptyPlaylistShowsNothing)
{
    mLive->mPlaylists = std::make_unique<LiveMemoryPlaylists>(mLive);
    dynamic_cast<LiveMemoryPlaylists&>(Playlists()).mStore["Empty"] = {};
    ASSERT_TRUE(Playlists().SetPlaylist("Empty"));
    Build();
    Playlists().RecordPlaylistEdit("Empty");
    EXPECT_TRUE(Panel()->GetSongButtons().empty());
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(Panel()->getHeight(), 1);
    EXPECT_FALSE(Column()->isVisible());
    EXPECT_EQ(mTexts["song-name-changed"], "");
    RunSlot("next-preset");
    RunSlot("previous-preset");
    RunSlot("next-song");
    EXPECT_TRUE(mLive->mLoads.empty());
}

TEST_F(PlaylistLiveView, PresetStepsWalkOverTheSongHeaders)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    // Items: 0 [Intro] 1 Pad 2 Bass 3 [Verse] 4 - 5 Lead 6 Keys 7 [Outro]
    struct Step
    {
        int32_t from;
        const char* slot;
        int32_t current;
        std::string load;
    };
    const Step steps[] = {
        {-1, "next-preset", 1, "/presets/Intro/Pad"},
        {2, "next-preset", 4, ""},                       // over the Verse header, onto an entry without a file
        {4, "previous-preset", 2, "/presets/Intro/Bass"}, // first preset of the second song: last of the first
        {1, "previous-preset", 0, ""},                   // nothing before: the first header, no load
        {6, "next-preset", 7, ""},                       // nothing after: the last header, no load
        {7, "next-preset", 7, ""},
        {0, "previous-preset", 0, ""},
    };
    for (const Step& step : steps)
    {
        Playlists().PlaceCurrentItem(step.from);
        mLive->mLoads.clear();
        RunSlot(step.slot);
        EXPECT_EQ(Playlists().GetCurrentItem(), step.current) << step.slot << " from " << step.from;
        EXPECT_EQ(LastLoad(), step.load) << step.slot << " from " << step.from;
    }

    // The arrow keys step too, but not with a modifier.
    Playlists().PlaceCurrentItem(1);
    EXPECT_TRUE(Panel()->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Playlists().GetCurrentItem(), 2);
    EXPECT_TRUE(Panel()->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(Playlists().GetCurrentItem(), 1);
    EXPECT_FALSE(Panel()->keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(Panel()->keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(Panel()->keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(Playlists().GetCurrentItem(), 1);
}

TEST_F(PlaylistLiveView, HighlightsFindThePresetButtonByItsNumberPastASkippedEntry)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    Panel()->ShowSong(1); // Verse: its entry 0 has no file, so no button; it still becomes current
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Lead", "Keys"}));
    EXPECT_EQ(Playlists().GetCurrentItem(), 4);
    EXPECT_TRUE(mLive->mLoads.empty());

    ASSERT_TRUE(Playlists().SetCurrentItem(6, false)); // Keys, preset number 2
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Lead", "Keys*"}));
    EXPECT_EQ(mTexts["song-preset-name-changed"], "Verse : Keys");

    // Clicking Lead loads preset number 1 of the song.
    Click(*Column()->GetPresetButtons()[0]);
    EXPECT_EQ(Playlists().GetCurrentItem(), 5);
    EXPECT_EQ(LastLoad(), "/presets/Verse/Lead");
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Lead*", "Keys"}));

    // The cue marks Keys (hover colour), not the button at position 2.
    Panel()->CuedItemChanged(6);
    EXPECT_EQ(Column()->GetPresetButtons()[1]->GetShownBackground(), juce::Colour(0xFF404040));
    EXPECT_EQ(Column()->GetPresetButtons()[0]->GetShownBackground(), juce::Colour(0xFF208020));
}

TEST_F(PlaylistLiveView, ACueInAnotherSongShowsOnceThatSongIsDisplayed)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    ASSERT_TRUE(Playlists().SetCurrentItem(5, true)); // Lead of Verse: current and cued, not displayed
    EXPECT_TRUE(Panel()->HasPendingCue());
    for (const auto& button : Column()->GetPresetButtons())
        EXPECT_EQ(button->GetShownBackground(), juce::Colour(0xFF181818));
    EXPECT_EQ(mTexts["preset-name-changed"], "");
    RunSlot("next-song"); // Verse is the current item's song: shown, nothing loaded
    EXPECT_EQ(Panel()->GetDisplayedSong(), 1);
    EXPECT_FALSE(Panel()->HasPendingCue());
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Lead*", "Keys"}));
    EXPECT_EQ(Column()->GetPresetButtons()[1]->GetShownBackground(), juce::Colour(0xFF181818));
    EXPECT_TRUE(mLive->mLoads.empty());

    RunSlot("previous-song");
    EXPECT_EQ(Panel()->GetDisplayedSong(), 0);
    RunSlot("previous-song");
    EXPECT_EQ(Panel()->GetDisplayedSong(), 0);
    EXPECT_EQ(Panel()->GetItemPosition(0), std::make_pair(-1, -1));
    EXPECT_EQ(Panel()->GetItemPosition(3), std::make_pair(-1, -1));
    EXPECT_EQ(Panel()->GetItemPosition(99), std::make_pair(-1, -1));
    EXPECT_EQ(Panel()->GetItemPosition(6), std::make_pair(1, 2));
}

TEST_F(PlaylistLiveView, ThePlaylistsMenuLoadsTheFirstPresetOfAnotherPlaylistOnly)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    std::vector<std::string> shown;
    int answer = 1;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        shown = GetMenuItemTexts(menu);
        return answer;
    });
    auto* button = mBuilder->GetShared().FindComponent("Stage Choose Playlist Menu Button");
    ASSERT_NE(button, nullptr);
    Click(*button); // the current playlist: nothing
    EXPECT_EQ(shown, (std::vector<std::string> {"Live", "Studio"}));
    EXPECT_EQ(Playlists().GetCurrentPlaylistName(), "Live");
    EXPECT_TRUE(mLive->mLoads.empty());
    answer = 0; // dismissed
    Click(*button);
    EXPECT_TRUE(mLive->mLoads.empty());
    answer = 2;
    Click(*button);
    EXPECT_EQ(Playlists().GetCurrentPlaylistName(), "Studio");
    EXPECT_EQ(LastLoad(), "/presets/Take/Brass");
    EXPECT_EQ(ButtonTexts(true), (std::vector<std::string> {"Take*"}));
    EXPECT_EQ(ButtonTexts(false), (std::vector<std::string> {"Brass*"}));
}

TEST_F(PlaylistLiveView, ThePlaylistsMenuChoiceComesLaterAndFindsThePanelGoneDoesNothing)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 2; }, true);
    auto* button = mBuilder->GetShared().FindComponent("Stage Choose Playlist Menu Button");
    ASSERT_NE(button, nullptr);
    // The menu stays open past the click; "Studio" opens when the choice comes.
    Click(*button);
    EXPECT_EQ(Playlists().GetCurrentPlaylistName(), "Live");
    LivePump(50);
    EXPECT_EQ(Playlists().GetCurrentPlaylistName(), "Studio");
    EXPECT_EQ(LastLoad(), "/presets/Take/Brass");

    // The editor closes while the menu is open: the choice changes nothing.
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Click(*mBuilder->GetShared().FindComponent("Stage Choose Playlist Menu Button"));
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    mLive->mLoads.clear();
    LivePump(50);
    EXPECT_EQ(Playlists().GetCurrentPlaylistName(), "Live");
    EXPECT_TRUE(mLive->mLoads.empty());
}

TEST_F(PlaylistLiveView, DeferredWorkFindsThePanelGoneAfterARebuild)
{
    ASSERT_TRUE(Playlists().SetPlaylist("Live"));
    Build();
    // A song click is posted: it shows the song and loads its first preset when it runs.
    Click(*Panel()->GetSongButtons()[1]);
    EXPECT_EQ(Panel()->GetDisplayedSong(), 0);
    LivePump(50);
    EXPECT_EQ(Panel()->GetDisplayedSong(), 1);
    EXPECT_EQ(Playlists().GetCurrentItem(), 4); // its first preset (which has no file to load)

    // Scrolling to an item of another song is posted too.
    ASSERT_TRUE(Playlists().SetCurrentItem(1, true));
    LivePump(50);
    EXPECT_EQ(Panel()->GetDisplayedSong(), 0);

    // Posted work of a panel that is gone does nothing, and the controller no longer tells it.
    Click(*Panel()->GetSongButtons()[2]);
    ASSERT_TRUE(Playlists().SetCurrentItem(5, true));
    mBuilder.reset();
    mLive->mLoads.clear();
    LivePump(50);
    EXPECT_TRUE(mLive->mLoads.empty());
    EXPECT_TRUE(Playlists().SetCurrentItem(2, false));
    Playlists().RecordPlaylistEdit("Live");
}

TEST_F(PlaylistLiveView, MissingNamedComponentsStopTheBuildWithTheirMessages)
{
    struct Case
    {
        std::string from, to, message;
    };
    const Case cases[] = {
        {R"(title="Playlist Live Viewport")", R"(title="Other Viewport")", "Cannot find zoomable parent of PlaylistLivePanel."},
        {"<liveplaylistcomponent ", "<smartcomponent ", "Cannot find \"Live Playlist Component\" for PlaylistLivePanel."},
        {R"(title="Stage Choose Playlist Menu Button")", R"(title="Other Button")",
         "Cannot find \"Stage Choose Playlist Menu Button\" button for PlaylistLivePanel."},
        {R"(title="Playlist Content Viewport")", R"(title="Other Content")",
         "Cannot find zoomable parent of PlaylistLiveComponent(Live Playlist Component) named Playlist Content Viewport"},
    };
    for (const auto& [from, to, message] : cases)
    {
        std::string layout = kLiveLayout;
        const std::size_t at = layout.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        layout.replace(at, from.size(), to);
        const std::string renamed = from;
        ViewComp root("JUCED_VIEW_COMP");
        root.setSize(400, 200);
        BuilderTest::TestBuilder builder(&mManager, &root, 0);
        EXPECT_NE(builder.BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout))), 1) << renamed;
        const std::string caught = builder.GetLastError();
        EXPECT_NE(caught.find(message), std::string::npos) << caught;
    }
}

TEST(PlaylistLivePanelCreation, NeedsThePresetBrowserController)
{
    IPresetManager manager;
    try
    {
        PlaylistLivePanel panel("Live", manager);
        FAIL() << "a panel was made without a browser";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
}
