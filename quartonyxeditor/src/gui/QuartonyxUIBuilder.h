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
class QuartonyxPresetBrowserController;
class ControllerDestinationCatalogue;

/// Builds the product's layout. Besides the plug-in builder's components it knows the memory
/// view's hardware list ("quartonyx-hardware-component", also "hardware_presets_list"), its
/// modal progress bar ("modalprogressbar", also "modal_progress_bar") and the firmware updater
/// ("firmware-updater", also "firmware_updater"), the morphed combo box and button of the A/B
/// list parameters ("morphedcombobox", "morphedbutton"), the mixer routing of two switches
/// ("mixerroutingcombo"), the modulation matrix ("qtnx_matrix") and its destination choosers
/// ("qtnx_dest_chooser"), the
/// ribbon ("ribbonwidget"), the morph pad ("glissorawidget") and the morph section's A/B commands
/// ("morph-utils"), the librarian's grids of a project page and of a memory bank
/// ("quartonyx-project-matrix", "quartonyx-hardware-matrix") with their page buttons
/// ("page-button", "hardware-page-button", "project-page-button"),
/// and builds sliders with the product's
/// composition types besides the library's. The list and the bar it builds are handed to
/// the memory librarian, which shows its transfers in them; when the builder goes (before the
/// components it built), the librarian forgets them again. Message thread only.
class QuartonyxUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    static constexpr const char* kHardwareListElement = "quartonyx-hardware-component";
    static constexpr const char* kProgressBarElement = "modalprogressbar";
    static constexpr const char* kFirmwareUpdaterElement = "firmware-updater";
    /// The earlier names of the same elements, still read.
    static constexpr const char* kHardwareListAlias = "hardware_presets_list";
    static constexpr const char* kProgressBarAlias = "modal_progress_bar";
    static constexpr const char* kFirmwareUpdaterAlias = "firmware_updater";
    /// The action that saves the synthesizer's screen.
    static constexpr const char* kScreenshotSaverElement = "screenshotsaver";
    /// Recorded with every slider when the build records used components.
    static constexpr const char* kCustomSliderFeatures = "custom_slider_features";

    /// `memory` may be null (no librarian: the components are built all the same).
    QuartonyxUIBuilder(JuceKorvaneLib::IPresetManager* presetManager,
                       JuceKorvaneLib::IMidiAssignmentManager* midiManager, SmartComponent* root, int slotIndex,
                       QuartonyxHardwareController* memory);
    ~QuartonyxUIBuilder() override;

    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override;
    /// "screenshotsaver" (ScreenshotSaver); none for any other action element.
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::ISmartComponentListener> CreateCustomAction(const Node& node,
                                                                                             const std::string& title) override;
    /// Slider elements, with the product's composition types ("morph", "morphfader",
    /// "morphmagnet") tried after the library's.
    bool CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node, const std::string& elementName,
                               const std::string& title) override;

private:
    /// The product's browser controller of the librarian (null without one).
    QuartonyxPresetBrowserController* FindProductBrowser() const;

    QuartonyxHardwareController* mMemory;
    QuartonyxHardwareComponentList* mBuiltList = nullptr;
    ModalProgressBar* mBuiltBar = nullptr;
    /// The choosers' view of the synthesizer's parameters, made for the first chooser.
    std::shared_ptr<ControllerDestinationCatalogue> mDestinations;
};
} // namespace Korvane::QuartonyxEditor
