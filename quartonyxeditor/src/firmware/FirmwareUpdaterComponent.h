#pragma once
// The firmware updater's place in the GUI.

#include "firmware/FirmwareUpdaterController.h"

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// The GUI component of the firmware updater; it owns the updater's controller. Message thread.
class FirmwareUpdaterComponent : public JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    /// The name under which the synthesizer controller looks the updater up in the GUI.
    static constexpr const char* kComponentName = "FirmwareUpdater";

    explicit FirmwareUpdaterComponent(const std::string& name = kComponentName)
        : SmartComponent(name), mController(std::make_unique<FirmwareUpdaterController>())
    {
    }

    FirmwareUpdaterController* GetController() const { return mController.get(); }

private:
    std::unique_ptr<FirmwareUpdaterController> mController;
};
} // namespace Korvane::QuartonyxEditor
