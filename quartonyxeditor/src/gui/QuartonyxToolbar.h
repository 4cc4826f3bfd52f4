#pragma once
// The product's preset toolbar ("browser_toolbar_preset"): the library's toolbar with two more
// entries in its main menu, which choose the factory banks the browser lists: the legacy banks,
// and the other model's bank beside the connected model's.

#include "controller/InstanceState.h"

#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::QuartonyxEditor
{
class FirmwareUpdaterComponent;
class QuartonyxPresetBrowserController;

/// Message thread only.
class QuartonyxToolbar : public JuceKorvaneLib::BrowserToolbarPreset
{
public:
    static constexpr const char* kElement = "browser_toolbar_preset";
    static constexpr const char* kLegacyBanksEntry = "Include Legacy Banks";
    static constexpr const char* kFirmwareUpdateEntry = "Firmware Update";
    static constexpr const char* kCalibrationEntry = "Calibration";
    /// The popup of the calibration's buttons.
    static constexpr const char* kCalibrationPopupName = "Calibration Popup";

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// preset manager has no browser controller, std::bad_cast when it is not the product's.
    QuartonyxToolbar(const std::string& name, JuceKorvaneLib::IPresetManager& presetManager, const std::string& extension,
                     bool standalone, int32_t host, unsigned int slot);

    /// The toolbar of the element, read as the library reads its own.
    static std::unique_ptr<JuceKorvaneLib::BrowserToolbarPreset> Create(const rapidxml::xml_node<char>& node,
                                                                       const std::string& name,
                                                                       JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                       JuceKorvaneLib::DeclarativeUI::UIBuilder* builder);

    /// After a separator: `firstId` "Include Legacy Banks" (ticked while they show) and
    /// `firstId` + 1 the other model's presets (ticked while both models' banks show); after
    /// another separator `firstId` + 2 "Firmware Update" when the GUI holds the firmware updater
    /// and `firstId` + 3 "Calibration" when it holds the calibration's popup.
    void AddExtraMenuItems(int firstId, juce::PopupMenu& menu);
    /// Toggles the setting of the entry chosen; any other id does nothing.
    void HandleExtraMenuItem(int firstId, int chosen);
    /// "Include Quartonyx 6 Presets" for the 12-voice model, "Include Quartonyx 12 Presets" for
    /// the 6-voice one, empty for no model.
    static std::string OtherModelEntry(Utils::HardwareType type);

    // The library toolbar's hooks of the main menu
    void AddProductSettingsEntries(juce::PopupMenu& menu, int firstId) override { AddExtraMenuItems(firstId, menu); }
    /// The synthesizer's sound-designer window, with its own tools page.
    std::unique_ptr<JuceKorvaneLib::SoundDesignManager::SoundDesignerWindow> CreateSoundDesignerWindow(float width,
                                                                                                     float height) override;
    void HandleProductSettingsEntry(int firstId, int chosen) override { HandleExtraMenuItem(firstId, chosen); }

    /// The GUI's firmware updater (searched from the builder's root), null when there is none.
    FirmwareUpdaterComponent* FindFirmwareUpdater() const;
    /// Opens the popup around the GUI's firmware updater; false when there is none.
    bool OpenFirmwareUpdater() const;
    /// The GUI's calibration popup, null when there is none.
    JuceKorvaneLib::DeclarativeUI::SmartComponent* FindCalibrationPopup() const;

private:
    QuartonyxPresetBrowserController* mBrowser;
};
} // namespace Korvane::QuartonyxEditor
