#pragma once
// The firmware updater's place in the GUI ("firmware-updater"): the update's state as named
// signals for the layout's labels and buttons, the layout's buttons as slots, the flashing
// progress as a percentage label travelling along a bar, and the popup around it opened while
// the synthesizer's firmware is not the one this editor is built for.

#include "firmware/FirmwareUpdaterController.h"

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class ATopLevelComponent;
}

namespace Korvane::QuartonyxEditor
{
/// The GUI component of the firmware updater; it owns the updater's controller. Its children
/// "FW Update Percentage" (the percentage label) and "FW Update Progress Bar" (a status bar) are
/// required; its parent, when a top-level popup, is opened and closed with the versions found.
/// Signals: "UpdateAvailable", "UpdateInProgress", "CloseAllowed", "NewerFwVersionAvailable",
/// "NewerSwVersionAvailable" (int), "LatestFWVersionChanged", "CurrentFWVersionChanged",
/// "StatusChanged", "ProgressChangedString" (string), "ProgressChanged" (double). Slots:
/// "ResetMessage", "UpdateToLatest", "UpdateFromFile". Message thread.
class FirmwareUpdaterComponent : public JuceKorvaneLib::DeclarativeUI::SmartComponent, public FirmwareUpdaterView
{
public:
    /// The name under which the synthesizer controller looks the updater up in the GUI.
    static constexpr const char* kComponentName = "FirmwareUpdater";
    static constexpr const char* kPercentageChild = "FW Update Percentage";
    static constexpr const char* kProgressBarChild = "FW Update Progress Bar";

    explicit FirmwareUpdaterComponent(const std::string& name = kComponentName,
                                      FirmwareUpdaterOptions options = FirmwareUpdaterOptions());
    ~FirmwareUpdaterComponent() override;

    FirmwareUpdaterController* GetController() const { return mController.get(); }
    /// The popup around the view (null when its parent is none).
    JuceKorvaneLib::ATopLevelComponent* GetPopup() const;

    /// What the view shows now.
    struct Shown
    {
        std::string statusText;
        float progress = 0.0f;
        FirmwareVersion current;
        bool updateAvailable = false;
        std::string latestVersion;
        bool updateInProgress = false;
        bool closeAllowed = true;
        bool closesOnClick = true;
    };
    const Shown& GetShown() const { return mShown; }

    // SmartComponent
    bool RegisterSlotImpl(const std::string& name) override;
    /// Finds the two children (throws CException "Component \"<child>\" must be a child of
    /// FirmwareUpdater" without them) and the popup, then looks for the synthesizer.
    void UpdateAfterChildrenLoading() override;
    void InitAsynchronouslyAtTheEnd() override;

    // FirmwareUpdaterView
    void EmitSignal(const std::string& name, int value) override;
    void EmitSignal(const std::string& name, const std::string& value) override;
    /// The status text and the progress (clamped to 0 … 1, NaN as 0): the percentage label moves
    /// to the progress's place along the bar.
    void SetProgress(const std::string& text, float progress) override;
    /// Shows the synthesizer's version; one that is not the expected one (unless unknown or the
    /// check is bypassed) opens the popup with its notice, once per version found. The popup
    /// can always be closed (its Close button, Escape); it closes by itself once the version
    /// matches only when it opened for the notice and shows no update's outcome.
    void ShowFirmwareVersions(const FirmwareVersion& current, const FirmwareVersion& expected, bool bypassed) override;
    /// Back to the idle display, unless an update runs.
    void ResetToIdle() override;
    void SetCloseOnClick(bool closes) override;

private:
    using IntSignal = JuceKorvaneLib::DeclarativeUI::IntSignal;
    using StringSignal = JuceKorvaneLib::DeclarativeUI::StringSignal;
    using DoubleSignal = JuceKorvaneLib::DeclarativeUI::DoubleSignal;

    IntSignal* IntSignalNamed(const std::string& name);
    /// "ProgressChanged" and the bar.
    void ShowProgress(double value);

    // The signals go after the controller, which may still show something while it ends.
    IntSignal mUpdateAvailable;
    IntSignal mUpdateInProgress;
    IntSignal mCloseAllowed;
    StringSignal mLatestVersionChanged;
    StringSignal mCurrentVersionChanged;
    StringSignal mStatusChanged;
    DoubleSignal mProgressChanged;
    StringSignal mProgressChangedString;
    IntSignal mNewerFwVersionAvailable;
    IntSignal mNewerSwVersionAvailable;
    Shown mShown;
    std::unique_ptr<FirmwareUpdaterController> mController;
    juce::Component::SafePointer<juce::Component> mPopup;
    juce::Component::SafePointer<juce::Component> mPercentage;
    juce::Component::SafePointer<juce::Component> mBar;
    double mBarWidth = 0.0;
    /// The version the popup last opened for (0.0.0: none since a matching one).
    FirmwareVersion mNoticedVersion;
    /// The popup was opened for a version notice, not by the user.
    bool mOpenedForNotice = false;
};
} // namespace Korvane::QuartonyxEditor
