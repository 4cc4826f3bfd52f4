#pragma once
// The stage page of the playlists ("liveplaylistpanel"): the song column, the preset column of
// the displayed song, a menu of the instrument's playlists, navigation slots and arrow keys. It
// follows the playlist controller as one of its views and loads presets only through it.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLiveComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class ZoomableComponent;

/// Signals "song-name-changed", "preset-name-changed", "preset-comments-changed",
/// "song-preset-name-changed" (one string each); slots "previous-preset", "next-preset",
/// "previous-song", "next-song". The up and down keys without modifiers step the presets.
/// Message thread only; deferred work finds the panel gone after a GUI rebuild and does nothing.
class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IPlaylistController::IView,
                          public PlaylistLiveItemAttributes
{
public:
    /// Throws std::runtime_error without a preset browser controller. A browser without
    /// playlists gives a panel that shows nothing.
    PlaylistLivePanel(const std::string& name, IPresetManager& presetManager);
    ~PlaylistLivePanel() override;

    static std::unique_ptr<PlaylistLivePanel> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    /// Registers "liveplaylistpanel" and "liveplaylistcomponent".
    static void Register();

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // IPlaylistController::IView
    void ItemsReloaded() override;
    void CurrentItemChanged(int32_t index) override;
    void AutoScrollToIndex(int32_t index) override;
    void CuedItemChanged(int32_t index) override;
    // SmartComponent
    /// Throws CException when a named component is missing.
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    bool keyPressed(const juce::KeyPress& key) override;

    /// Displays song `songNumber`; when it is not the current item's song, its first preset is
    /// loaded.
    void ShowSong(int32_t songNumber);
    /// (song number, preset number) of a preset item; (-1, -1) for a song item, item 0 or an
    /// index out of range.
    std::pair<int32_t, int32_t> GetItemPosition(int32_t itemIndex) const;
    void PreviousPreset();
    void NextPreset();
    void PreviousSong();
    void NextSong();
    /// Runs the playlists menu (the choice answered by the menu runner when one is installed).
    void OpenPlaylistsMenu();

    int32_t GetDisplayedSong() const { return mDisplayedSong; }
    bool HasPendingCue() const { return mPendingCue; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongButtons() const { return mSongButtons; }
    PlaylistLiveComponent* GetPresetColumn() const { return mPresetColumn.getComponent(); }
    IPlaylistController* GetPlaylistController() const { return mPlaylistController; }

private:
    void Reload();
    void ScrollTo(int32_t songNumber, int32_t presetNumber);
    /// The index of the song item of song `songNumber`; -1 when none.
    int32_t FindSongItem(int32_t songNumber) const;
    /// Walks from `from` in `step` direction: the first preset item is loaded; song items become
    /// current without a load.
    void WalkToPreset(int32_t from, int32_t step);
    std::string DisplayedSongName() const;

    IPresetManager& mPresetManager;
    IPlaylistController* mPlaylistController = nullptr;
    juce::Component::SafePointer<juce::Component> mSongViewport;
    juce::Component::SafePointer<SmartComponent> mMenuButton;
    juce::Component::SafePointer<PlaylistLiveComponent> mPresetColumn;
    int32_t mDisplayedSong = 0;
    bool mPendingCue = false;
    bool mAttached = false;
    bool mReloading = false;
    DeclarativeUI::StringSignal mSongNameChanged;
    DeclarativeUI::StringSignal mPresetNameChanged;
    DeclarativeUI::StringSignal mPresetCommentsChanged;
    DeclarativeUI::StringSignal mSongPresetNameChanged;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongButtons;
};

} // namespace Korvane::JuceKorvaneLib
