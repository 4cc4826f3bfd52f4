#pragma once
// The content of the current playlist ("playlistcomponent"): a header entry per song with one
// entry per preset below it. The user selects, plays, renames, adds songs, copies, pastes,
// duplicates, reorders by drag and drop, drops presets from the result lists, drags presets out
// and deletes after a confirmation. The view owns no playlist data: every change goes to the
// playlist controller, which calls the view back to rebuild it. The librarian's memory and
// project lists derive from it.

#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/UserPresetsViewBase.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ZoomableComponent;

/// A song header of the playlist view.
class SongDetailComponent : public Button
{
public:
    SongDetailComponent(const std::string& componentName, const SSongInfo& song);
    SSongInfo mSong;
};

/// A preset of the playlist view: number, name and type in three columns; a placeholder is drawn
/// greyed and in italic.
class PresetsDetailComponent : public Button
{
public:
    PresetsDetailComponent(const std::string& componentName, const SSongPresetInfo& preset, juce::Colour grey);
    void PaintContent(juce::Graphics& g) override;
    SSongPresetInfo mPreset;
    juce::Colour mGrey;
};

/// Signals "ItemDropped", "ItemDraggedRestricted", "RenamePresetDone" (string), "RenamePlaylist",
/// "DeletePlaylist", "ExportPlaylist"; slots "DeleteSelectedPresets", "CreateNewSong",
/// "PlaylistMenuClicked". Message thread only; the view leaves its controller when it goes.
class PlaylistComponent : public UserPresetsViewBase, public IPlaylistController::IView, public IPresetDragSource
{
public:
    /// The description of a drag of the view's own entries.
    static constexpr const char* kDragPresets = "DRAG_PRESETS_FROM_PLAYLISTS";
    static constexpr int kNameLength = 32;

    /// What the selection holds.
    enum SelectionKind
    {
        kNothing = 0,
        kPresets = 1,
        kSongs = 2
    };

    PlaylistComponent(const std::string& name, IPlaylistController* controller);
    ~PlaylistComponent() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a browser controller.
    static std::unique_ptr<PlaylistComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    /// Registers "playlistcomponent".
    static void Register();

    // UserPresetsViewBase
    bool IsItemSelected(int index) const override;
    void PlayItem(int index) override;
    void ShowItemMenu(Button& item) override;
    /// Rebuilds the entries from the controller's items.
    virtual void RefreshItems();
    /// Toggles the played entry alone (none for an index outside the entries).
    void SetPlayedItem(int32_t index);

    // IPlaylistController::IView
    void ItemsReloaded() override { RefreshItems(); }
    void CurrentItemChanged(int32_t index) override { SetPlayedItem(index); }
    /// Scrolls the entry into the middle of the container unless it is wholly visible.
    void AutoScrollToIndex(int32_t index) override;
    /// Selects the entry alone (none for an invalid index).
    void CuedItemChanged(int32_t index) override;

    // IPresetDragSource
    std::vector<PresetData> GetDraggedPresets() override;
    std::string GetDraggedPresetPath() override;
    int GetDraggedPresetCount() override;

    /// The playlist menu ("PlaylistMenuClicked"): rename, save as, export, delete.
    virtual void OpenPlaylistMenu();
    void OpenPopupDuplicatePlaylist();
    void OpenPopupAddSong();
    void OpenPopupRenameSong(const SongDetailComponent& song);
    void OpenPopupRenamePreset(const PresetsDetailComponent& entry);
    /// The confirmation; "Ok" deletes the entries it announced (found again by their uuids or
    /// song names, so a rebuild meanwhile cannot shift it onto others).
    void DeleteCurrentSelection();
    /// Selects the controller's current preset entry and asks to delete it.
    void DeleteSelectedPresets();
    /// The selection (or the anchor alone when it is not selected) into the copy buffer.
    void CopySelection();
    void DuplicateCurrentSelection();
    /// Pastes the copy buffer after entry `index` (later on the message thread); below -1 ignored.
    virtual void PasteItems(int index);
    /// The entry a drop at `position` goes after: -1 before the first, -2 no place.
    virtual int GetItemIndexAt(juce::Point<int> position, bool before) const;
    int GetDropIndex(const SourceDetails& details) const;
    /// A drop of the view's own selection after entry `index`.
    virtual void MoveSelectionTo(int index);
    virtual void DropPresets(const SourceDetails& details, IPresetDragSource& source);
    /// The dropped presets, once at hand, into `playlist` at drop index `a` (while it is still
    /// the current one).
    void InsertDroppedPresets(std::vector<PresetData> presets, const std::string& playlist, int a);

    IPlaylistController* GetController() const { return mController; }
    int GetSelectionKind() const { return selectionKind; }
    void ShowSelection();

    // SmartComponent and listeners
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

protected:
    IPlaylistController* mController;
    ZoomableComponent* mZoomable = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mNameLabel;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mInfoLabel;
    int selectionKind = kNothing;
    std::string dragSourcePlaylist;

    /// The name and info labels show the controller's current playlist.
    void ShowPlaylistLabels();
    /// Fixed slots: the `count` entries from the one under the drag take the hover colour when
    /// they fit in its song.
    void HighlightTargetSlots(const SourceDetails& details, int count);

private:
    int KindOf(int index) const;
    void SetSelection(std::set<int> selection, int anchor, int kind);
    void ShowError(const std::string& error);
    void OpenTextPopup(const std::string& title, const std::string& text, const char* glyph,
                       std::function<void(PlaylistComponent&, const std::string&)> ok);
    void PlaceDropLine(int y);
    void Reload();

    DeclarativeUI::VoidSignal mItemDropped;
    DeclarativeUI::VoidSignal mItemDraggedRestricted;
    DeclarativeUI::StringSignal mRenamePresetDone;
    DeclarativeUI::VoidSignal mRenamePlaylist;
    DeclarativeUI::VoidSignal mDeletePlaylist;
    DeclarativeUI::VoidSignal mExportPlaylist;
};
} // namespace Korvane::JuceKorvaneLib
