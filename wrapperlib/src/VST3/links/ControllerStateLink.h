#pragma once
// The controller's side of its state: what ControllerStateHost asks. Private to the
// controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/presets/ControllerState.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::StateLink final : public ControllerStateHost
{
public:
    StateLink(BaseController& controller, const Parts& parts)
        : mController(controller), mLifecycle(parts.mLifecycle), mHostKind(parts.mHostKind)
    {
    }

    std::unique_ptr<Scope> OpenHostRefresh() override;
    std::unique_ptr<Scope> OpenHostRefresh(bool& due) override;
    void TellHostValuesChanged() override;
    std::unique_ptr<Scope> OpenProcessorLoad() override;
    bool CallOnMessageThread(const std::function<void()>& call) override;
    void SetMappingRestoring(bool restoring) override;
    void UpdateMappingOfMainSlot() override;
    int32_t setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified) override;
    void SetRestoringState(bool restoring) override;
    void RecordLockedValues() override;
    void ApplyWaitingHostValues() override;
    void TakeProcessorOutputs() override;

    bool HasPresets() const override;
    void ForgetPendingLoads() override;
    bool LoadPreset(JuceKorvaneLib::PresetData& preset) override;
    void MarkCurrentPresetModified() override;
    void AnnounceRestoredPreset() override;
    JuceKorvaneLib::PresetData ReadCurrentPreset() override;
    bool IsCurrentPresetModified() const override;
    void AddBrowserStateEntries(JuceKorvaneLib::PresetData& preset) const override;
    void RestoreBrowserState(JuceKorvaneLib::PresetData& preset) override;

    const std::string& GetHostKind() const override;
    bool IsInitialized() const override;
    bool IsPreviewMode() const override;
    bool IsStateAvailable() const override;
    void AfterSetState() override;
    void AfterValuesRestored() override;
    void RestartControllerPickUp() override;
    void AddProductStateEntries(JuceKorvaneLib::PresetData& state) override;

    bool SetCurrentMIDIConfigFromXml(const std::string& text) override;
    std::string GetCurrentMIDIConfigXml() const override;
    std::string GetCurrentMIDIConfigName() const override;
    const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const override;
    void SelectMIDIConfig(const JuceKorvaneLib::MidiConfigKey& key) override;
    void SelectControllerConfig(const std::string& modelName) override;
    void SelectKeyboardController(const std::string& model) override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    BaseParameter* FindParamInterface(uint32_t id) const override;
    bool SetParamValue(uint32_t origin, uint32_t id, float value) override;

private:
    BaseController& mController;
    ControllerLifecycle& mLifecycle;
    const std::string& mHostKind;
};
} // namespace Korvane::WrapperLib
