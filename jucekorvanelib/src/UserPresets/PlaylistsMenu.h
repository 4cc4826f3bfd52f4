#pragma once
// The list of the instrument's playlists beside the playlist views ("playlistsmenu"): a click
// opens a playlist, an entry's menu renames, duplicates, deletes or exports it, presets dropped on
// an entry go into that playlist (holding a drag on it opens it), entries are dragged to reorder.

#include "UserPresets/PlaylistController.h"
#include "UserPresets/UserPresetsViewBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetDragSource;
class IPresetManager;

/// One playlist of the menu.
class PlaylistDetailComponent : public Button
{
public:
    PlaylistDetailComponent(const std::string& componentName, const SPlaylistInfo& playlist);
    std::string mPlaylistName;
    int32_t mPlaylistIndex = 0;
};

/// Signals "OpenPlaylistsView", "OpenAllSoundsView"; slots "ExitPlaylists",
/// "RenameCurrentPlaylist", "DeleteCurrentPlaylist", "ExportCurrentPlaylist", "DragEnded".
/// Message thread only; the controller's menu pointer is cleared when the menu goes.
class PlaylistsMenu : public IPlaylistsMenu, public UserPresetsViewBase, private juce::Timer
{
public:
    /// The drag of an entry inside the menu.
    static constexpr const char* kDragPlaylists = "DRAG_PLAYLISTS_IN_MENU";
    /// How long a preset drag rests on an entry before that playlist opens.
    static constexpr int kHoverOpenMs = 400;

    PlaylistsMenu(const std::string& name, IPresetManager& presetManager, IPlaylistController* controller);
    ~PlaylistsMenu() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a browser controller.
    static std::unique_ptr<PlaylistsMenu> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    /// Registers "playlistsmenu".
    static void Register();

    // IPlaylistsMenu
    void UpdatePlaylists(bool rebuild) override;
    void SetSelectedPlaylist(int32_t index) override { SetOpenedPlaylist(index); }
    void PlaylistOpened() override;
    void RefreshPlaylists(bool rebuild) { UpdatePlaylists(rebuild); }
    /// The entry shown opened (-1: none) until the next rebuild or click.
    void SetOpenedPlaylist(int32_t index);

    virtual void OpenPlaylist(int index);
    virtual void ShowEntryMenu(Button& entry);
    void OpenPopupRenamePlaylist(const std::string& name);
    void OpenPopupDuplicatePlaylist(const std::string& name);
    void OpenPopupDeletePlaylist(const std::string& name);
    void ExportPlaylist(const std::string& name);
    /// The popups' OK steps; a refusal opens the message popup "Error".
    virtual void RenamePlaylist(const std::string& oldName, const std::string& newName);
    void DuplicatePlaylist(const std::string& name, const std::string& newName);
    virtual void DeletePlaylist(const std::string& name);
    /// Appends the source's presets to playlist `index`; false when there is none.
    bool AddDroppedPresets(IPresetDragSource& source, int index);
    /// The entry index a drop at `y` puts an entry after (-2 without entries).
    int EntryIndexAt(int y) const;
    bool IsEntrySelected(int index) const;
    IPlaylistController* GetPlaylistController() const { return mController; }
    int GetOpenedIndex() const { return openedIndex; }

    // UserPresetsViewBase and SmartComponent
    bool IsItemSelected(int index) const override { return IsEntrySelected(index); }
    void PlayItem(int index) override { OpenPlaylist(index); }
    void ShowItemMenu(Button& item) override { ShowEntryMenu(item); }
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    /// The icon of every entry ("icon-text" and the icon attributes of a button, read from the
    /// menu's element); entries show none while its glyph text is empty.
    Button::IconAttribute entryIcon;

private:
    void timerCallback() override;
    void ShowSelection();
    void EndDrag();
    void ShowError(const std::string& error);
    void OpenNamePopup(const std::string& title, const std::string& name, bool rename);

    IPresetManager& mPresetManager;
    IPlaylistController* mController;
    int openedIndex = -1;
    int dropTargetEntry = -1;
    bool dragOverEntry = false;
    int hoverOpenedEntry = -1;
    IPresetDragSource* dragSource = nullptr;
    DeclarativeUI::VoidSignal mOpenPlaylistsView;
    DeclarativeUI::VoidSignal mOpenAllSoundsView;
};
} // namespace Korvane::JuceKorvaneLib
