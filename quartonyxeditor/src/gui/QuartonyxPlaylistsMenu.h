#pragma once
// The projects menu ("quartonyx-playlists-menu"): the playlists menu of the preset library over
// the primary project controller, with a split-view button on every project (the project the
// second project panel shows), a new project filled from the synthesizer's memory, and deletes
// and renames that keep the split view and the second project controller in step.

#include "DeclarativeUI/SignalTypes.h"
#include "UserPresets/PlaylistsMenu.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::QuartonyxEditor
{
class QuartonyxPresetBrowserController;
class QuartonyxProjectController;

/// Signals "SendProjectClicked" (int), "SendProjectHovered" (int), "SplitViewProjectChanged"
/// (string); slots "NewPlaylistFromHardware" and "ClearSplitView" (int). At most one split-view
/// button is on, and it is disabled. Message thread only.
class QuartonyxPlaylistsMenu : public JuceKorvaneLib::PlaylistsMenu
{
public:
    static constexpr const char* kElement = "quartonyx-playlists-menu";
    static constexpr const char* kSplitViewButton = "Split View Button";
    /// The look of every split-view button; x, y, w and h in the project item's coordinates
    /// before scaling.
    struct SplitViewButtonAttributes
    {
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
        juce::Colour textColour {0}, activeTextColour {0}, hoverTextColour {0};
        std::string text, hoverText, activeText;
        juce::Font font;
        bool alphaHitTest = true;
    };

    QuartonyxPlaylistsMenu(const std::string& name, JuceKorvaneLib::IPresetManager& presetManager,
                           JuceKorvaneLib::IPlaylistController* controller, SplitViewButtonAttributes attributes);
    ~QuartonyxPlaylistsMenu() override;

    /// "button-x", "button-y", "button-w", "button-h" are required (node, then its predefined
    /// style); throws std::runtime_error without the product's browser controller. The menu lists
    /// the projects of its primary project controller.
    static std::unique_ptr<QuartonyxPlaylistsMenu> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                          JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                          QuartonyxPresetBrowserController* browser);

    /// The split-view button of a project; null when the menu has none.
    JuceKorvaneLib::Button* GetSplitViewButton(const std::string& project) const;
    const std::map<std::string, std::string>& GetSplitViewMap() const { return mSplitViewMap; }
    /// The slot "ClearSplitView": with a non-zero argument no split-view button stays on and
    /// "SendProjectClicked" tells 0.
    void ClearSplitView(int clear);
    /// The slot "NewPlaylistFromHardware": asks a name, then the synthesizer's whole memory
    /// becomes a new project. Without a reachable synthesizer it only says so ("Error").
    void NewPlaylistFromHardware();

    // PlaylistsMenu
    void UpdatePlaylists(bool rebuild) override;
    void UpdateLayout() override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void DeletePlaylist(const std::string& name) override;
    void RenamePlaylist(const std::string& oldName, const std::string& newName) override;

private:
    static bool IsSplitViewButton(const JuceKorvaneLib::DeclarativeUI::SmartComponent* component);
    /// The project of a split-view button (empty when none).
    std::string ProjectOfButton(const std::string& buttonName) const;
    QuartonyxPresetBrowserController* Browser() const;
    /// The project controller that is not the menu's.
    QuartonyxProjectController* OtherController() const;
    void PlaceSplitViewButton(JuceKorvaneLib::Button& button) const;
    /// Sets every split-view button but `keep` off and enabled.
    void SwitchOthersOff(const JuceKorvaneLib::Button* keep);
    void MakeActive(JuceKorvaneLib::Button& button, const std::string& project);

    JuceKorvaneLib::DeclarativeUI::IntSignal mSendProjectClicked;
    JuceKorvaneLib::DeclarativeUI::IntSignal mSendProjectHovered;
    JuceKorvaneLib::DeclarativeUI::StringSignal mSplitViewProjectChanged;
    std::map<std::string, std::string> mSplitViewMap;
    std::vector<std::unique_ptr<JuceKorvaneLib::Button>> mSplitViewButtons;
    SplitViewButtonAttributes mAttributes;
};
} // namespace Korvane::QuartonyxEditor
