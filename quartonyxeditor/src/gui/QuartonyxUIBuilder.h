#pragma once
// The product's GUI builder: the plug-in's builder plus the memory view's own components.

#include "GUI/JucedUIBuilder.h"

#include <memory>
#include <string>

namespace Korvane::QuartonyxEditor
{
class ModalProgressBar;
class QuartonyxHardwareComponentList;
class QuartonyxHardwareController;

/// Builds the product's layout. Besides the plug-in builder's components it knows the memory
/// view's hardware list ("hardware_presets_list"), its modal progress bar ("modal_progress_bar")
/// and the firmware updater ("firmware_updater"). The list and the bar it builds are handed to
/// the memory librarian, which shows its transfers in them; when the builder goes (before the
/// components it built), the librarian forgets them again. Message thread only.
class QuartonyxUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    static constexpr const char* kHardwareListElement = "hardware_presets_list";
    static constexpr const char* kProgressBarElement = "modal_progress_bar";
    static constexpr const char* kFirmwareUpdaterElement = "firmware_updater";

    /// `memory` may be null (no librarian: the components are built all the same).
    QuartonyxUIBuilder(JuceKorvaneLib::IPresetManager* presetManager,
                       JuceKorvaneLib::IMidiAssignmentManager* midiManager, SmartComponent* root, int slotIndex,
                       QuartonyxHardwareController* memory);
    ~QuartonyxUIBuilder() override;

    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override;

private:
    QuartonyxHardwareController* mMemory;
    QuartonyxHardwareComponentList* mBuiltList = nullptr;
    ModalProgressBar* mBuiltBar = nullptr;
};
} // namespace Korvane::QuartonyxEditor
