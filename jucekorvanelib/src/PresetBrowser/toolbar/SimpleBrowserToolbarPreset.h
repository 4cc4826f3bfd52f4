#pragma once
// The preset toolbar of layouts without the browser panel ("simple_browser_toolbar_preset"): its
// Preset button opens a compact menu that filters the results by one bank or one type and, when
// the layout allows it, deletes the current preset.

#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Message thread only; the menu returns at once and applies the choice when it comes.
class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    /// Result id of "Delete current" (any negative value).
    static constexpr int kDeleteCurrentId = -2;

    using BrowserToolbarPreset::BrowserToolbarPreset;
    static void Register();

    void OpenPresetList() override;
    /// The menu "ALL" (id 1), "Banks" (ids 2...), "Types" (the ids after the banks) and, with
    /// "inline-delete", "Delete current"; `banks` and `types` receive the listed names.
    juce::PopupMenu BuildPresetListMenu(std::vector<std::string>& banks, std::vector<std::string>& types);
    void ApplyPresetListChoice(int chosen, const std::vector<std::string>& banks, const std::vector<std::string>& types);
    /// Whether "Delete current" may delete: the preset is deletable and the library holds it.
    bool CanDeleteCurrent() const;
    /// Asks before deleting the preset this toolbar shows.
    void ConfirmDeleteCurrent();

    /// 0 no filter chosen here, 1 one bank, 2 one type.
    int mListFilterMode = 0;
};
} // namespace Korvane::JuceKorvaneLib
