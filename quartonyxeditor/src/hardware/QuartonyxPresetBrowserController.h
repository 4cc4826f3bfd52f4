#pragma once
// The product's preset browser controller: it owns the synthesizer's preset transfer (the
// hardware preset I/O with its converter) and the memory librarian, and brings presets that the
// synthesizer loaded into the plug-in.

#include "controller/InstanceState.h"
#include "controller/PresetConverter.h"
#include "hardware/HardwarePresetIO.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <atomic>
#include <memory>

namespace Korvane::QuartonyxEditor
{
/// One per plug-in instance, created by the synthesizer controller and installed in its preset
/// manager. Message thread, except OnHardwarePresetLoaded (the thread of the parameter change).
class QuartonyxPresetBrowserController : public JuceKorvaneLib::PresetBrowserController,
                                         public JuceKorvaneLib::IPresetManager::IListener
{
public:
    /// Listens to the preset manager and creates the memory librarian and the project controller
    /// of the projects in `projectsFolder`.
    explicit QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                              const std::string& projectsFolder = DefaultProjectsFolder());
    ~QuartonyxPresetBrowserController() override;

    /// Takes ownership of the transfer objects (the creator makes them; earlier ones are deleted).
    void SetHardwarePresetIO(std::unique_ptr<HardwarePresetIO> io) { mHardwarePresetIO = std::move(io); }
    void SetPresetConverter(std::unique_ptr<PresetConverter> converter) { mPresetConverter = std::move(converter); }
    HardwarePresetIO* GetHardwarePresetIO() const { return mHardwarePresetIO.get(); }
    PresetConverter* GetPresetConverter() const { return mPresetConverter.get(); }
    QuartonyxHardwareController* GetHardwareController() const { return mHardwareController.get(); }
    /// The project controller of the projects on disk.
    QuartonyxProjectController* GetProjectController() const { return mProjectController.get(); }
    /// Where the projects live: "<user data folder>/Quartonyx Connect/Projects/".
    static std::string DefaultProjectsFolder();
    JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager; }

    /// The copy of the synthesizer controller's instance state.
    void SetInstanceState(Utils::InstanceState state) { mInstanceState = state; }
    Utils::InstanceState GetInstanceState() const { return mInstanceState; }
    /// Stores the connected model here and in the memory librarian.
    void SetCurrentHwType(Utils::HardwareType type);
    Utils::HardwareType GetCurrentHwType() const { return mHardwareType; }

    /// The synthesizer reports that it loaded the preset of (bank, program), 127/127 being its
    /// edit buffer: receives the edit buffer and makes it the plug-in's current preset. A memory
    /// slot becomes the selected item of the memory view. False when nothing was loaded.
    bool OnHardwarePresetLoaded(int bank, int program);
    /// Sends a preset to the synthesizer's edit buffer; only the active connected instance does.
    bool SendCurrentPresetToHardware(const JuceKorvaneLib::PresetData& preset);
    /// Receives the synthesizer's edit buffer into `preset` (init and model flags of its record).
    bool ReceiveCurrentPresetFromHardware(JuceKorvaneLib::PresetData& preset);

    /// A changed current preset ends a pending selection of the memory view.
    void PresetManagerNotification(int32_t code) override;

private:
    JuceKorvaneLib::IPresetManager* mPresetManager;
    std::unique_ptr<QuartonyxHardwareController> mHardwareController;
    std::unique_ptr<QuartonyxProjectController> mProjectController;
    std::unique_ptr<HardwarePresetIO> mHardwarePresetIO;
    std::unique_ptr<PresetConverter> mPresetConverter;
    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::ActiveDisconnected};
    std::atomic<Utils::HardwareType> mHardwareType {Utils::HardwareType::SixVoice};
    std::atomic<bool> mReceiving {false};
};
} // namespace Korvane::QuartonyxEditor
