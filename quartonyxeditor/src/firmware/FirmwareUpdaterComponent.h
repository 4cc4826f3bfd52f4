#pragma once
// The firmware updater's place in the GUI.

#include "firmware/FirmwareUpdaterController.h"

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <mutex>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// The GUI component of the firmware updater; it owns the updater's controller and keeps what the
/// controller last showed. Message thread.
class FirmwareUpdaterComponent : public JuceKorvaneLib::DeclarativeUI::SmartComponent, public FirmwareUpdaterView
{
public:
    /// The name under which the synthesizer controller looks the updater up in the GUI.
    static constexpr const char* kComponentName = "FirmwareUpdater";

    explicit FirmwareUpdaterComponent(const std::string& name = kComponentName,
                                      FirmwareUpdaterOptions options = FirmwareUpdaterOptions())
        : SmartComponent(name), mController(std::make_unique<FirmwareUpdaterController>(this, std::move(options)))
    {
    }
    ~FirmwareUpdaterComponent() override { mController.reset(); }

    FirmwareUpdaterController* GetController() const { return mController.get(); }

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

    void EmitSignal(const std::string& name, int value) override
    {
        if (name == "UpdateAvailable")
            mShown.updateAvailable = value != 0;
        else if (name == "UpdateInProgress")
            mShown.updateInProgress = value != 0;
        else if (name == "CloseAllowed")
            mShown.closeAllowed = value != 0;
    }
    void EmitSignal(const std::string& name, const std::string& value) override
    {
        if (name == "LatestFWVersionChanged")
            mShown.latestVersion = value;
    }
    void SetProgress(const std::string& text, float progress) override
    {
        mShown.statusText = text;
        mShown.progress = progress;
    }
    void ShowFirmwareVersions(const FirmwareVersion& current, const FirmwareVersion&, bool) override
    {
        mShown.current = current;
    }
    void ResetToIdle() override { mShown.updateInProgress = false; }
    void SetCloseOnClick(bool closes) override { mShown.closesOnClick = closes; }

private:
    Shown mShown;
    std::unique_ptr<FirmwareUpdaterController> mController;
};
} // namespace Korvane::QuartonyxEditor
