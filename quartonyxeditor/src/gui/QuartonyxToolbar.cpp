#include "gui/QuartonyxToolbar.h"

#include "controller/QuartonyxSoundDesignModeController.h"
#include "firmware/FirmwareUpdaterComponent.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <CLog.h>

#include <stdexcept>
#include <typeinfo>

namespace Korvane::QuartonyxEditor
{
namespace
{
QuartonyxPresetBrowserController* ProductBrowserOf(JuceKorvaneLib::IPresetManager& presetManager)
{
    JuceKorvaneLib::PresetBrowserController* browser = presetManager.FindPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return &dynamic_cast<QuartonyxPresetBrowserController&>(*browser);
}

} // namespace

QuartonyxToolbar::QuartonyxToolbar(const std::string& name, JuceKorvaneLib::IPresetManager& presetManager,
                                   const std::string& extension, bool standalone, int32_t host, unsigned int slot)
    : BrowserToolbarPreset(name, presetManager, extension, standalone, host, slot), mBrowser(ProductBrowserOf(presetManager))
{
}

std::unique_ptr<JuceKorvaneLib::BrowserToolbarPreset>
QuartonyxToolbar::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                         JuceKorvaneLib::DeclarativeUI::SShared& shared, JuceKorvaneLib::DeclarativeUI::UIBuilder* builder)
{
    return BrowserToolbarPreset::Create(node, name, shared, builder,
                                        [](const std::string& title, JuceKorvaneLib::IPresetManager& manager,
                                           const std::string& extension, bool standalone, int32_t host, unsigned slot) {
                                            return std::make_unique<QuartonyxToolbar>(title, manager, extension,
                                                                                      standalone, host, slot);
                                        });
}

std::string QuartonyxToolbar::OtherModelEntry(Utils::HardwareType type)
{
    switch (type)
    {
    case Utils::HardwareType::TwelveVoice:
        return "Include Quartonyx 6 Presets";
    case Utils::HardwareType::SixVoice:
        return "Include Quartonyx 12 Presets";
    default:
        return {};
    }
}

void QuartonyxToolbar::AddExtraMenuItems(int firstId, juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem(firstId, kLegacyBanksEntry, true, mBrowser->AreLegacyBanksShown());
    // Without a known model there is no other model to include.
    if (const std::string other = OtherModelEntry(mBrowser->GetCurrentHwType()); !other.empty())
        menu.addItem(firstId + 1, other, true,
                     mBrowser->GetPresetsToShow() != QuartonyxPresetBrowserController::PresetsToShow::CurrentModelOnly);
    const bool updater = FindFirmwareUpdater() != nullptr;
    const bool calibration = FindCalibrationPopup() != nullptr;
    if (updater || calibration)
        menu.addSeparator();
    if (updater)
        menu.addItem(firstId + 2, kFirmwareUpdateEntry);
    if (calibration)
        menu.addItem(firstId + 3, kCalibrationEntry);
}

JuceKorvaneLib::DeclarativeUI::SmartComponent* QuartonyxToolbar::FindCalibrationPopup() const
{
    JuceKorvaneLib::DeclarativeUI::SmartComponent* root = mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr;
    return root != nullptr ? root->GetChildComponent(kCalibrationPopupName, true) : nullptr;
}

FirmwareUpdaterComponent* QuartonyxToolbar::FindFirmwareUpdater() const
{
    JuceKorvaneLib::DeclarativeUI::SmartComponent* root = mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr;
    return root != nullptr ? dynamic_cast<FirmwareUpdaterComponent*>(
                                 root->GetChildComponent(FirmwareUpdaterComponent::kComponentName, true))
                           : nullptr;
}

bool QuartonyxToolbar::OpenFirmwareUpdater() const
{
    FirmwareUpdaterComponent* updater = FindFirmwareUpdater();
    if (updater == nullptr || updater->GetPopup() == nullptr)
        return false;
    KLOG("update", kLogInfo, "Firmware updater opened from the settings menu");
    updater->GetPopup()->Open();
    return true;
}

void QuartonyxToolbar::HandleExtraMenuItem(int firstId, int chosen)
{
    using PresetsToShow = QuartonyxPresetBrowserController::PresetsToShow;
    if (chosen == firstId)
        mBrowser->SetLegacyBanksShown(!mBrowser->AreLegacyBanksShown());
    else if (chosen == firstId + 1)
        mBrowser->SetPresetsToShow(mBrowser->GetPresetsToShow() == PresetsToShow::CurrentModelOnly
                                       ? PresetsToShow::IncludeOtherModel
                                       : PresetsToShow::CurrentModelOnly);
    else if (chosen == firstId + 2)
        OpenFirmwareUpdater();
    else if (chosen == firstId + 3)
    {
        if (JuceKorvaneLib::DeclarativeUI::SmartComponent* popup = FindCalibrationPopup())
        {
            KLOG("gui", kLogNotice, "Calibration opened from the settings menu");
            popup->Open();
        }
    }
}

std::unique_ptr<JuceKorvaneLib::SoundDesignManager::SoundDesignerWindow> QuartonyxToolbar::CreateSoundDesignerWindow(float width,
                                                                                                           float height)
{
    return std::make_unique<QuartonyxSoundDesignerWindow>(&mPresetManager, mStandalone || mHost == 1, width, height);
}
} // namespace Korvane::QuartonyxEditor
