// The playlist view in a built GUI over a small library with the real playlist controller:
// the entries follow the open playlist, clicks select and play, deletion asks first and deletes
// what it asked about, renames and new songs go through the controller, the menus answer later
// and act on their entry, drops from result lists land at their place.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Json/PlaylistFile.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistComponent.h"
#include "UserPresets/PlaylistController.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/MenuRunner.h"

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace PlaylistViewTests
{
const std::string kViewLayout = std::string(R"(<components x="0" y="0">
  <zoomablecomponent title="Playlist Zoomable" attached_comp="Playlist" x="0" y="0" w="300" h="100">
    <playlistcomponent title="Playlist" x="0" y="0" w="300" h="100" item-h="30"/>
  </zoomablecomponent>
  <smartcomponent title="Playlist Current Playlist Name" x="0" y="110" w="300" h="20"/>
)") + PopupTest::kSharedPopupsLayout + "</components>";

void ViewPump(int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

/// The library's playlists; preset loads are only recorded.
class ViewBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    bool LoadPresetFile(const std::string& path, int32_t) override
    {
        mLoads.push_back(path);
        return true;
    }
    std::unique_ptr<PlaylistController> mPlaylists;
    std::vector<std::string> mLoads;
};

class ViewManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    std::string mLibraryRoot;
};

class ViewDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }
    std::vector<PresetData> mPresets;
};

PresetData ViewPreset(const std::string& pack, const std::string& name)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = pack;
    preset.mId.mInstrumentId = 48;
    return preset;
}

/// "Gig": New Song (Warm Glass, Airy_1), Chorus (Deep Sub), open; entries 0 to 4.
class PlaylistView : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<ViewBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PopupTest::RegisterElements();
        PresetBrowserTest::SetUp();
        mView = static_cast<ViewBrowser*>(mBrowser.get());
        mView->mPlaylists = std::make_unique<PlaylistController>(nullptr, mView, true);
        mPlaylists = mView->mPlaylists.get();
        std::string name = "Gig";
        std::string error;
        ASSERT_TRUE(mPlaylists->SavePlaylist(name, error, false,
                                             {ViewPreset("Pads", "Warm Glass"), ViewPreset("Pads", "Airy_1")}))
            << error;
        ASSERT_TRUE(mPlaylists->AddSong("Gig", "Chorus", error, false)) << error;
        mPlaylists->AddPresetToSong(PlaylistFile::FindLibraryFile(*mView, ViewPreset("Bass", "Deep Sub").mId), "Gig",
                                    "Chorus");
        ASSERT_TRUE(mPlaylists->SetPlaylist("Gig"));
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(400, 400);
        Build();
    }
    void Build()
    {
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kViewLayout))), 1)
            << mBuilder->GetLastError();
        mList = dynamic_cast<PlaylistComponent*>(mBuilder->GetShared().FindComponent("Playlist"));
        ASSERT_NE(mList, nullptr);
        ASSERT_NE(mList->mMessagePopup, nullptr);
        ASSERT_NE(mList->mTextInputPopup, nullptr);
        ViewPump();
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        mBuilder.reset();
        mRootComponent.RemoveAllChildComponents();
        ViewPump();
        PresetBrowserTest::TearDown();
    }
    /// Entry texts, "#" before song headers, "*" after toggled entries.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> texts;
        for (const auto& item : mList->GetItems())
        {
            const auto* preset = dynamic_cast<const PresetsDetailComponent*>(item.get());
            texts.push_back((preset != nullptr ? preset->mPreset.name : "#" + item->GetText())
                            + (item->GetToggleState() ? "*" : ""));
        }
        return texts;
    }
    std::vector<std::string> PresetNames() const
    {
        std::vector<std::string> names;
        for (const SPlaylistItem& item : mPlaylists->GetItems())
            names.push_back(item.isSong ? "#" + item.song.name : item.preset.name);
        return names;
    }
    static juce::MouseEvent Event(juce::Component& entry, juce::ModifierKeys mods, int clicks)
    {
        const juce::Point<float> at(5.0f, 5.0f);
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &entry, &entry, time, at, time, clicks, false);
    }
    void Click(int index, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Button& entry = *mList->GetItems().at(static_cast<std::size_t>(index));
        mList->onSmartComponentClicked(&entry, Event(entry, mods, 1));
    }
    void DoubleClick(int index)
    {
        Button& entry = *mList->GetItems().at(static_cast<std::size_t>(index));
        mList->onSmartComponentDoubleClicked(&entry, Event(entry, juce::ModifierKeys::leftButtonModifier, 2));
    }
    void Confirm(const std::string& text)
    {
        TextInputPopup& popup = *mList->mTextInputPopup;
        ASSERT_TRUE(popup.isVisible());
        popup.GetEditor()->setText(text, false);
        popup.ConfirmAsTyped();
        ViewPump();
    }
    std::string Message() const { return mList->mMessagePopup->GetMessageComponent()->GetText(); }
    void PressOk()
    {
        mList->mMessagePopup->OnButtonClicked(mList->mMessagePopup->GetButton(0));
        ViewPump();
    }

    ViewManager mManager;
    ViewBrowser* mView = nullptr;
    PlaylistController* mPlaylists = nullptr;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    PlaylistComponent* mList = nullptr;
};
} // namespace PlaylistViewTests

using PlaylistViewTests::PlaylistView;
using PlaylistViewTests::ViewDragSource;
using PlaylistViewTests::ViewPreset;
using PlaylistViewTests::ViewPump;

TEST_F(PlaylistView, EntriesFollowThePlaylistAndClicksSelectAndPlay)
{
    EXPECT_EQ(Entries(), (std::vector<std::string> {"#New Song", "Warm Glass", "Airy_1", "#Chorus", "Deep Sub"}));
    EXPECT_EQ(mList->GetItems()[3]->GetName(), "Playlist_Item_3");
    EXPECT_EQ(mRootComponent.GetChildComponent("Playlist Current Playlist Name", true)->GetText(), "Gig");
    EXPECT_EQ(mList->getHeight(), 150) << "five entries of 30 pixels";

    // A plain click on a preset plays it; on a song header nothing loads.
    Click(2);
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 2);
    ASSERT_EQ(mView->mLoads.size(), 1u);
    EXPECT_EQ(mView->mLoads.back(), mPlaylists->GetItems()[2].preset.filePath);
    EXPECT_EQ(Entries()[2], "Airy_1*");
    Click(0);
    EXPECT_EQ(mView->mLoads.size(), 1u);
    EXPECT_EQ(mList->GetSelectionKind(), PlaylistComponent::kSongs);

    // A range from a preset across a song header takes the presets alone.
    Click(1);
    Click(4, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(mList->mSelection, (std::set<int> {1, 2, 4}));
    // Command toggles; an entry of the other kind replaces the selection.
    const juce::ModifierKeys command(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    Click(2, command);
    EXPECT_EQ(mList->mSelection, (std::set<int> {1, 4}));
    EXPECT_EQ(mList->anchorIndex, -1);
    Click(3, command);
    EXPECT_EQ(mList->mSelection, (std::set<int> {3}));
    EXPECT_EQ(mList->GetSelectionKind(), PlaylistComponent::kSongs);

    // The up arrow from the first preset stops on the header above it and loads nothing.
    mPlaylists->SetCurrentItem(1, false);
    const std::size_t loads = mView->mLoads.size();
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 0);
    EXPECT_EQ(mView->mLoads.size(), loads);
    mPlaylists->SetCurrentItem(2, false);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mPlaylists->GetCurrentItem(), 4) << "past the Chorus header to its preset";
}

TEST_F(PlaylistView, DeleteSelectedPresetsDeletesTheCurrentPresetAndWhatTheQuestionNamed)
{
    // Warm Glass plays; the user's focus is on Deep Sub.
    mList->PlayItem(1);
    Click(4, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    ASSERT_EQ(mList->anchorIndex, 4);
    Tests::CallSlot(*mList, "DeleteSelectedPresets");
    ASSERT_TRUE(mList->mMessagePopup->isVisible());
    EXPECT_EQ(mList->mMessagePopup->GetTitleComponent()->GetText(), "Delete");
    EXPECT_EQ(Message(), "Are you sure you want to delete 1 Preset ?\n");
    PressOk();
    EXPECT_EQ(PresetNames(), (std::vector<std::string> {"#New Song", "Airy_1", "#Chorus", "Deep Sub"}));
    EXPECT_EQ(Entries().size(), 4u);

    // No entry of the current uuid: no question.
    mList->mMessagePopup->Close();
    Tests::CallSlot(*mList, "DeleteSelectedPresets");
    EXPECT_FALSE(mList->mMessagePopup->isVisible());

    // Asked about Deep Sub while Airy_1 plays; before "Ok" an entry is pasted above and the list
    // rebuilt (the rebuild selects the playing entry): "Ok" still deletes Deep Sub.
    mList->PlayItem(1);
    mList->mSelection = {3};
    mList->anchorIndex = 3;
    mList->DeleteCurrentSelection();
    mPlaylists->StoreSelectedItems({1});
    ASSERT_TRUE(mPlaylists->PasteCopiedElements(0, ""));
    mPlaylists->RecordPlaylistEdit("Gig");
    ASSERT_EQ(mList->anchorIndex, 2);
    PressOk();
    EXPECT_EQ(PresetNames(), (std::vector<std::string> {"#New Song", "Airy_1", "Airy_1", "#Chorus"}));
}

TEST_F(PlaylistView, DeletionCountsWhatItDeletes)
{
    // One after the other on the same playlist: the entry clicked first gives the kind.
    struct Case
    {
        int clicked;
        std::set<int> selection;
        int anchor;
        std::string message;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        // The anchor outside a larger selection: the anchor alone.
        {1, {1, 2}, 4, "Are you sure you want to delete 1 Preset ?\n", {"#New Song", "Warm Glass", "Airy_1", "#Chorus"}},
        {1, {1, 2}, 1, "Are you sure you want to delete 2 Presets ?\n", {"#New Song", "#Chorus"}},
        {0, {0, 1}, 1, "Are you sure you want to delete 2 Songs ?\n", {}},
    };
    for (const Case& c : cases)
    {
        Click(c.clicked);
        mList->mSelection = c.selection;
        mList->anchorIndex = c.anchor;
        mList->DeleteCurrentSelection();
        EXPECT_EQ(Message(), c.message);
        PressOk();
        EXPECT_EQ(PresetNames(), c.left) << c.message;
        EXPECT_EQ(Entries().size(), c.left.size());
    }
}

TEST_F(PlaylistView, RenamesAndNewSongsGoThroughTheControllerAndRefusalsShowAnError)
{
    std::vector<std::string> done;
    SignalInfo info;
    ASSERT_TRUE(mList->GetSignal("RenamePresetDone", info));
    boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string& name) { done.push_back(name); });

    // A double click renames after the click's handling; the current preset tells its new name.
    mList->PlayItem(2);
    DoubleClick(2);
    EXPECT_FALSE(mList->mTextInputPopup->isVisible());
    ViewPump();
    EXPECT_EQ(mList->mTextInputPopup->GetTitleComponent()->GetText(), "Rename Preset");
    Confirm("Airy Two");
    EXPECT_EQ(PresetNames()[2], "Airy Two");
    EXPECT_EQ(done, std::vector<std::string> {"Airy Two"});
    // Not the current preset: renamed, nothing told.
    mList->OpenPopupRenamePreset(*dynamic_cast<PresetsDetailComponent*>(mList->GetItems()[1].get()));
    Confirm("Glass");
    EXPECT_EQ(PresetNames()[1], "Glass");
    EXPECT_EQ(done.size(), 1u);

    // A new song takes a free name; a song renamed to a name in use is refused.
    Tests::CallSlot(*mList, "CreateNewSong");
    EXPECT_EQ(mList->mTextInputPopup->GetTitleComponent()->GetText(), "New Song");
    Confirm("Chorus");
    EXPECT_EQ(PresetNames().back(), "#Chorus (1)");
    mList->OpenPopupRenameSong(*dynamic_cast<SongDetailComponent*>(mList->GetItems()[0].get()));
    Confirm("Chorus");
    EXPECT_FALSE(mList->mTextInputPopup->isVisible()) << "the text popup closes also on a refusal";
    EXPECT_EQ(mList->mMessagePopup->GetTitleComponent()->GetText(), "Error");
    EXPECT_EQ(Message(), "This song already exists");
    EXPECT_EQ(PresetNames()[0], "#New Song");

    // A double click whose view is gone before it runs does nothing.
    DoubleClick(0);
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    ViewPump();
    mPlaylists->RecordPlaylistEdit("Gig");
    EXPECT_EQ(PresetNames().size(), 6u) << "the controller has no view left to tell";
}

TEST_F(PlaylistView, MenusAnswerLaterAndActOnTheirEntry)
{
    std::vector<std::vector<std::string>> shown;
    int choice = 0;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        shown.push_back(GetMenuItemTexts(menu));
        return choice;
    });
    // A preset's menu; "Copy" then "Paste" on the Chorus header puts a copy at its top.
    Click(2, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string> {"Rename", "Copy", "Paste", "Delete", "Duplicate"}));
    choice = 1;
    mList->ShowItemMenu(*mList->GetItems()[2]);
    ASSERT_EQ(mPlaylists->GetClipboard().size(), 1u);
    choice = 0;
    Click(3, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(shown.back(), (std::vector<std::string> {"Rename", "Paste", "Delete"}));
    choice = 3;
    mList->ShowItemMenu(*mList->GetItems()[3]);
    ViewPump();
    EXPECT_EQ(PresetNames(), (std::vector<std::string> {"#New Song", "Warm Glass", "Airy_1", "#Chorus", "Airy_1", "Deep Sub"}));
    // Command-D duplicates the selection after it.
    Click(1);
    ASSERT_TRUE(mList->keyPressed(juce::KeyPress('d', juce::ModifierKeys::commandModifier, 'd')));
    ViewPump();
    EXPECT_EQ(PresetNames()[2], "Warm Glass");
    EXPECT_EQ(PresetNames().size(), 7u);

    // The playlist's menu names the playlist word and fires the menu's signals.
    bool renamed = false;
    SignalInfo info;
    ASSERT_TRUE(mList->GetSignal("RenamePlaylist", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { renamed = true; });
    choice = 1;
    Tests::CallSlot(*mList, "PlaylistMenuClicked");
    EXPECT_EQ(shown.back(), (std::vector<std::string> {"Rename Playlist", "Save Playlist As", "Export Playlist", "Delete Playlist"}));
    EXPECT_TRUE(renamed);
    choice = 2;
    Tests::CallSlot(*mList, "PlaylistMenuClicked");
    EXPECT_EQ(mList->mTextInputPopup->GetTitleComponent()->GetText(), "Save Playlist As");
    Confirm("Gig 2");
    EXPECT_TRUE(mPlaylists->PlaylistExists("Gig 2"));
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistName(), "Gig 2");
}

TEST_F(PlaylistView, PresetsFromResultListsDropAtTheirPlaceAndOtherPlaylistViewsAreRefused)
{
    ViewDragSource source;
    source.mPresets = {ViewPreset("Bass", "Deep Sub")};
    const juce::DragAndDropTarget::SourceDetails none(juce::var("ROW_PRESET_DRAG"), nullptr, {5, 5});
    EXPECT_FALSE(mList->isInterestedInDragSource(none));
    EXPECT_FALSE(mList->isInterestedInDragSource({juce::var(PlaylistComponent::kDragPresets), &source, {5, 5}}))
        << "entries dragged out of another playlist view";
    // Onto the lower half of Warm Glass: right after it, the song header shown as the target.
    const juce::DragAndDropTarget::SourceDetails details(juce::var("ROW_PRESET_DRAG"), &source, {50, 50});
    ASSERT_TRUE(mList->isInterestedInDragSource(details));
    mList->itemDragMove(details);
    EXPECT_EQ(Entries()[0], "#New Song*");
    EXPECT_TRUE(mList->GetDropLine().isVisible());
    mList->itemDropped(details);
    EXPECT_EQ(PresetNames(),
              (std::vector<std::string> {"#New Song", "Warm Glass", "Deep Sub", "Airy_1", "#Chorus", "Deep Sub"}));
    EXPECT_FALSE(mList->GetDropLine().isVisible());
    EXPECT_EQ(Entries()[0], "#New Song");

    // Where a drag position drops: 30-pixel entries, the upper half of a preset puts it before.
    Click(1);
    struct Case
    {
        int y;
        bool before;
        int index;
    };
    for (const Case& c : {Case {40, false, 0}, Case {50, false, 1}, Case {50, true, 1}, Case {5, true, -1},
                          Case {400, false, 5}})
        EXPECT_EQ(mList->GetItemIndexAt({10, c.y}, c.before), c.index) << c.y;
}

TEST_F(PlaylistView, ADragOutStartsPastSixPixelsWithTheSelectedPresets)
{
    bool restricted = false;
    SignalInfo info;
    ASSERT_TRUE(mList->GetSignal("ItemDraggedRestricted", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { restricted = true; });
    Button& entry = *mList->GetItems()[2];
    const auto drag = [&](float dy) {
        const juce::Point<float> down(5.0f, 5.0f);
        const auto time = juce::Time::getCurrentTime();
        mList->onSmartComponentMouseDrag(&entry, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                                  down + juce::Point<float>(0.0f, dy),
                                                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                                                  0.0f, 0.0f, 0.0f, &entry, &entry, time, down, time,
                                                                  1, true));
    };
    drag(6.0f);
    EXPECT_FALSE(restricted);
    EXPECT_TRUE(mList->mSelection.empty()) << "a drag of 6 pixels is none";
    drag(7.0f);
    EXPECT_TRUE(restricted);
    EXPECT_EQ(mList->mSelection, std::set<int> {2});
    ASSERT_EQ(mPlaylists->GetClipboard().size(), 1u);
    EXPECT_EQ(mList->GetDraggedPresetCount(), 1);
    EXPECT_EQ(mList->GetDraggedPresetPath(), mPlaylists->GetItems()[2].preset.filePath);
    const std::vector<PresetData> presets = mList->GetDraggedPresets();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mName, "Airy_1");
    // The view's own drag is taken back; a song header drags no presets.
    EXPECT_TRUE(mList->isInterestedInDragSource({juce::var(PlaylistComponent::kDragPresets), mList, {5, 5}}));
    Click(0);
    EXPECT_EQ(mList->GetDraggedPresetCount(), 0);
    EXPECT_TRUE(mList->GetDraggedPresets().empty());
    ViewPump();
}
