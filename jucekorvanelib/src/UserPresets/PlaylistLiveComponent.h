#pragma once
// The stage page's rows: their look read from the layout, the song and preset buttons, and the
// preset column ("liveplaylistcomponent") that shows the presets of one song.

#include "DeclarativeUI/SmartComponent.h"
#include "UserPresets/PlaylistController.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ZoomableComponent;
namespace DeclarativeUI
{
class SShared;
}

/// The look of the live view's rows, shared by its two columns.
struct PlaylistLiveItemAttributes
{
    juce::Colour mItemTextColourActive {0};
    juce::Colour mItemTextColourInactive {0};
    juce::Colour mItemBackgroundActive {0};
    juce::Colour mItemHoverColour {0};
    int mItemHeight = 60; ///< layout units
    int mItemTextX = 0;   ///< layout units

    /// "item-text-color-active", "item-text-color-inactive", "item-bg-color-active",
    /// "item-hover-color", "item-height", "item-text-x-pos" from the element or its predefined
    /// style; an absent attribute keeps the value.
    void Read(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);
    /// Row height in pixels at the zoom factor.
    int RowHeight(float zoom) const;
};

/// A row of the live view: shows the state the view gives it (a click does not flip it) and
/// tells its listeners of clicks.
class PlaylistLiveRow : public Button
{
public:
    explicit PlaylistLiveRow(const std::string& name);

    /// The row look: colours, left-centred text at the scaled offset, no border, the column's
    /// background and font (at 0.44 of the row height), bounds (0, y, width, height).
    void ApplyLook(const PlaylistLiveItemAttributes& look, float zoom, juce::Colour columnBackground,
                   const juce::Font& font, int y, int width, int height);
    /// Shows `colour` as the row's background until its state changes.
    void ShowBackground(juce::Colour colour);
    /// The row's text (in both states).
    void SetLabel(const std::string& text) { SetText(text); }
    /// Applies the state with the row's own backgrounds (active when on, the column's when off).
    void SetToggleState(bool state) override;
    juce::Colour GetShownBackground() const { return mBackgroundColour; }
    juce::Colour GetHoverBackground() const { return mHoverColour; }

    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::Colour mOffBackground {0};
    juce::Colour mActiveBackground {0};
    juce::Colour mHoverBackground {0};
};

/// A preset button of the preset column; it keeps the numbers of the preset it shows.
class PresetLiveComponent : public PlaylistLiveRow
{
public:
    PresetLiveComponent(const std::string& name, int32_t songNumber, int32_t presetNumber)
        : PlaylistLiveRow(name), mSongNumber(songNumber), mPresetNumber(presetNumber)
    {
    }
    int32_t mSongNumber;
    int32_t mPresetNumber;
};

/// A song button of the song column.
class PlaylistLiveItem : public PlaylistLiveRow
{
public:
    using PlaylistLiveRow::PlaylistLiveRow;
};

/// "liveplaylistcomponent": the presets of the displayed song, one button per preset with a name
/// and a file (the others are skipped; each button keeps its preset's own number). Its viewport is
/// the "Playlist Content Viewport" zoomable container. Message thread only.
class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    explicit PlaylistLiveComponent(const std::string& name);
    ~PlaylistLiveComponent() override;

    static std::unique_ptr<PlaylistLiveComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared);
    static void Register();

    /// Replaces the buttons with those of the song's presets (song number -1: none).
    void SetSong(const std::string& songName, int32_t songNumber, const std::vector<SSongPresetInfo>& presets);
    /// The button showing preset `presetNumber` of the displayed song; null when it has none.
    PresetLiveComponent* FindPresetButton(int32_t presetNumber) const;

    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetPresetButtons() const { return mPresetButtons; }
    const std::vector<SSongPresetInfo>& GetPresets() const { return mPresets; }
    const std::string& GetSongName() const { return mSongName; }
    ZoomableComponent* GetViewport() const;

    /// Throws CException when the "Playlist Content Viewport" container is missing.
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;

private:
    void LayOutButtons();

    std::string mSongName;
    std::vector<SSongPresetInfo> mPresets;
    std::vector<std::unique_ptr<PresetLiveComponent>> mPresetButtons;
    juce::Component::SafePointer<juce::Component> mViewport;
};

/// Lays the rows out one under the other (column width, `rowHeight` each) and sizes the column to
/// them: visible with rows, 1 unit high and hidden without.
void LayOutLiveRows(DeclarativeUI::SmartComponent& column, const PlaylistLiveItemAttributes& look,
                    const std::vector<PlaylistLiveRow*>& rows);

} // namespace Korvane::JuceKorvaneLib
