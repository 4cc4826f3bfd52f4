#pragma once
// "presetloader": shows one preset's name and, on a press, offers the presets of the library in
// the pack menu. A choice is shown and announced through "ComponentChanged"; what loads it is up
// to whoever the layout connects.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/PresetPopupMenu.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
namespace DeclarativeUI
{
class SShared;
}

/// Signals "PresetLoader_OpenPopup" (the component's name, at each accepted press) and
/// "CurrentPresetNameHovered" (the shown preset's name on enter, "" on exit); the built-in
/// "ComponentChanged" after a choice. Message thread only; the menu is modal.
class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    /// "single", "multi", "all" (exact) to the menu's list mode.
    static const std::map<std::string, PresetListMode>& ModeNames();

    PresetLoaderComponent(const std::string& name, IPresetManager& manager, PresetListMode mode, bool showMultiChildren);
    ~PresetLoaderComponent() override;

    /// Reads "mode" (any other text: all), "display-multi-child" and "display-preset-name" (both
    /// booleans, true when absent) from the element itself.
    static std::unique_ptr<PresetLoaderComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared);
    static void Register();

    /// Makes `id` the shown preset (its name the text when names are shown); with `notify`,
    /// "ComponentChanged" tells the choice.
    void ShowPreset(const PresetDataId& id, bool notify);
    /// Appends the modified mark "*" to the shown name while the current preset is modified
    /// (once); the next ShowPreset shows the plain name again.
    void RefreshPresetName();
    /// The text of the hover signal: the shown name, and a multi's child label after a blank.
    std::string GetHoverText() const;

    bool IsDisplayingPresetName() const { return mDisplayPresetName; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

    /// The menu; its current id and index are the preset the loader shows.
    PresetPopupMenu mPopup;

private:
    IPresetManager& mPresetManager;
    bool mDisplayPresetName = true;
    DeclarativeUI::StringSignal mOpenPopup;
    DeclarativeUI::StringSignal mHovered;
};
} // namespace Korvane::JuceKorvaneLib
