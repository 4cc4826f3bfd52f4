#pragma once
// The "+ New Playlist" button ("newplaylistbutton"): a click asks for a name and creates an empty
// playlist; presets dropped on it, or the presets selected in the result list
// ("NewPlaylistFromToolbar"), go into the new playlist.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "Preset/records/PresetData.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPlaylistController;
class IPresetManager;
namespace DeclarativeUI
{
class SShared;
}

/// Slots "DragEnded" and "NewPlaylistFromToolbar". Message thread only.
class NewPlaylistButton : public Button,
                          public DeclarativeUI::ISmartComponentListener,
                          public PopupsHelper,
                          public juce::DragAndDropTarget
{
public:
    NewPlaylistButton(const std::string& name, IPresetManager& presetManager, IPlaylistController* controller);
    ~NewPlaylistButton() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a browser controller.
    static std::unique_ptr<NewPlaylistButton> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    /// Registers "newplaylistbutton".
    static void Register();

    /// Asks for the name ("New Playlist") and creates the playlist holding the presets.
    virtual void CreateNewPlaylist(std::vector<PresetData> presets);
    /// The name popup's OK: creates the playlist, a refusal shown in the message popup "Error".
    /// Always true (the popup closes).
    bool ConfirmNewPlaylist(const std::string& name, const std::vector<PresetData>& presets);
    /// With at least two result rows selected, a new playlist of their presets.
    void NewPlaylistFromToolbar();
    IPlaylistController* GetPlaylistController() const { return mController; }
    bool IsDragHovering() const { return mDragHover; }

    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    void ShowDragHover(const SourceDetails& details);
    void EndDragHover();

    IPresetManager& mPresetManager;
    IPlaylistController* mController;
    bool mDragHover = false;
};
} // namespace Korvane::JuceKorvaneLib
