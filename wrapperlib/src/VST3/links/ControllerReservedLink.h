#pragma once
// The controller's side of its reserved reactions and its keyboard browsing: what
// ReservedReactionHost and KeyboardBrowsingHost ask, answered by the controller's operations and
// the objects it owns. Private to the controller's sources.

#include "Macros/ParamMappingMgr.h"
#include "Midi/CXE3Browser.h"
#include "VST3/links/ControllerLinks.h"
#include "VST3/keyboard/BrowsingScreen.h"
#include "VST3/keyboard/KeyboardBrowsing.h"
#include "VST3/keyboard/KeyboardPartMapping.h"
#include "VST3/keyboard/KeyboardScreen.h"
#include "VST3/keyboard/PresetBrowsing.h"
#include "VST3/keyboard/ReservedReactions.h"
#include "VST3/presets/ControllerPresetManager.h"

namespace Korvane::WrapperLib
{
/// The keyboard's screen as the reserved reactions and the keyboard's browsing drive it, answered
/// by the controller's hardware output manager. They reach it only through GetKeyboardScreen and
/// GetBrowsingScreen, which are null while the controller has no manager.
class HardwareOutputScreen final : public KeyboardScreen, public BrowsingScreen
{
public:
    explicit HardwareOutputScreen(const BaseController& controller) : mController(controller) {}

    void OnScreenButton(int32_t index, bool pressed) override { Output().OnScreenButton(index, pressed); }
    void OnBrowsePresetTurn(int32_t steps, float fraction) override { Output().OnBrowsePresetTurn(steps, fraction); }
    void OnValidatePresetPress(bool pressed) override { Output().OnValidatePresetPress(pressed); }
    bool OnBackPress(bool pressed) override { return Output().OnBackPress(pressed); }
    void SetUndoRedoLed(int32_t which, bool pressed) override { Output().SetUndoRedoLed(which, pressed); }
    void SetHardwareButtonLed(bool pressed) override { Output().SetHardwareButtonLed(pressed); }
    void ShowHighlightedPreset() override { Output().ShowHighlightedPreset(); }
    void ShowNotice(const std::string& text1, const std::string& text2, int32_t icon) override
    {
        Output().ShowNotice(text1, text2, icon);
    }
    void ShowPartRanges() override { Output().ShowPartRanges(); }
    void SelectSlot(int32_t slot) override { Output().SelectSlot(slot); }
    int32_t GetShortcutPart() const override { return Output().GetShortcutPart(); }
    bool IsKeyboardSettingsOpen() const override;

    void ShowFilter(const JuceKorvaneLib::BrowserDisplayRecord& filter) override { Output().ShowFilter(filter); }
    void ShowLikeChange(bool liked, const std::string& presetName) override
    {
        Output().ShowLikeChange(liked, presetName);
    }
    void ShowResultList(const std::vector<JuceKorvaneLib::BrowserPresetRecord>& results) override
    {
        Output().ShowResultList(results);
    }
    void SelectPresetByOffset(int32_t offset, bool autoLoad) override { Output().SelectPresetByOffset(offset, autoLoad); }
    void EnsureHighlightedPreset() override { Output().EnsureHighlightedPreset(); }
    void OnPresetChanged(const JuceKorvaneLib::PresetData& preset, bool resetToBrowsing) override
    {
        Output().OnPresetChanged(preset, resetToBrowsing);
    }
    void ShowPartShift(int32_t part, const std::string& valueText, bool transposition) override
    {
        Output().ShowPartShift(part, valueText, transposition);
    }
    void ShowPartValue(int32_t part, const std::string& valueText) override { Output().ShowPartValue(part, valueText); }
    int32_t GetRangeSelection() const override { return Output().GetRangeSelection(); }
    void ShowSplitPointSetting() override { Output().ShowSplitPointSetting(); }
    bool IsAddingOrReplacingPart() const override
    {
        return Output().GetStateMachine().GetCurrentId() == CXE3Browser::kAddingOrReplacingPart;
    }
    void SwitchToPartControl(bool controlling) override
    {
        Output().GetStateMachine().SwitchTo(controlling ? CXE3Browser::kControllingPart : CXE3Browser::kBrowsingPresets);
    }

private:
    OutputHWManager& Output() const { return *mController.GetOutputHWManager(); }

    const BaseController& mController;
};

/// The presets as the reserved reactions reach them, answered by the controller's preset manager.
/// The reactions reach it only through GetPresetBrowsing, which is null while the controller has no
/// manager.
class PresetManagerBrowsing final : public PresetBrowsing
{
public:
    explicit PresetManagerBrowsing(const BaseController& controller) : mController(controller) {}

    JuceKorvaneLib::KeyboardPresetBrowser* FindKeyboardBrowser() const override
    {
        return Presets().FindPresetBrowserController();
    }
    void RecordUsage(const std::string& category, const std::string& action,
                     const std::vector<std::string>& values) override
    {
        Presets().RecordUsage(category, action, values);
    }
    void SetHardwareFilterMode(float value) override { Presets().SetHardwareFilterMode(value); }
    JuceKorvaneLib::IPresetManager::MultiEditingState GetMultiEditingState() const override
    {
        return Presets().GetMultiEditingState();
    }
    bool CanSaveCurrentPreset() const override { return Presets().CanSaveCurrentPreset(); }
    bool IsModified() const override { return Presets().IsModified(); }
    bool CanSaveUnmodifiedPreset() const override { return Presets().CanSaveUnmodifiedPreset(); }
    const JuceKorvaneLib::PresetData& GetCurrentPreset() const override { return Presets().GetCurrentPreset(); }
    void SetCurrentPresetLiked(bool liked) override { Presets().SetCurrentPresetLiked(liked); }
    std::vector<int32_t> GetCurrentPartPresetIds() const override { return Presets().GetCurrentPartPresetIds(); }
    IControllerPresetBrowser* GetResultListBrowser() const override
    {
        return dynamic_cast<IControllerPresetBrowser*>(&Presets().GetPresetBrowserController());
    }

private:
    JuceKorvaneLib::IPresetManager& Presets() const { return *mController.GetPresetManager(); }

    const BaseController& mController;
};

/// The parts under the keyboard's control as its browsing reaches them, answered by the
/// controller's parameter mapping manager.
class MappingManagerParts final : public KeyboardPartMapping
{
public:
    explicit MappingManagerParts(BaseController& controller) : mController(controller) {}

    bool IsPartUnderHardwareControl(int32_t part) const override { return Mapping().IsPartUnderHardwareControl(part); }
    int32_t GetCurrentTab() const override { return Mapping().GetCurrentTab(); }
    void SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>& accept) override
    {
        Mapping().SelectSlotFromHwEvent(from, to, accept);
    }
    bool TestAndAddHandledId(uint32_t id) override { return Mapping().TestAndAddHandledId(id); }
    void RemoveHandledId(uint32_t id) override { Mapping().RemoveHandledId(id); }
    void SetHardwareEditMark(bool mark) override { Mapping().SetHardwareEditMark(mark); }

private:
    ParamMappingMgr& Mapping() const { return mController.GetParamMappingMgr(); }

    BaseController& mController;
};

class BaseController::Links::ReservedLink final : public ReservedReactionHost, public KeyboardBrowsingHost
{
public:
    ReservedLink(BaseController& controller, const Parts& parts)
        : mController(controller), mMessages(parts.mMessages), mListeners(parts.mListeners)
    {
    }

    uint32_t GetLookupInstrument() const override;
    float GetParamFloatValue(uint32_t id) const override;
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    using ReservedReactionHost::SetParamValue;
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override;
    BaseParameter* FindParamInterface(uint32_t id) const override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    uint32_t FindReservedId(const std::string& name) const override;

    bool StopReservedListening(const SlotRecord& record) override;
    void ListenToReserved(const SlotRecord& record, uint32_t id) override;

    bool IsMidiAssignActive() const override;
    void SetMidiInputChannel(int32_t setting) override;
    MpeSettings GetMpeSettings() const override;
    void SetMpeSettings(const MpeSettings& settings) override;
    void RestartHost(int32_t flags) override;
    void SetGlobalTakeoverMode(int32_t mode) override;
    const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool layout) const override;
    void SelectControllerConfig(const std::string& name) override;
    void SendTextToStandaloneHost(const std::string& text) override;
    void StoreAccessibilityFlag(bool enabled) override;

    KeyboardScreen* GetKeyboardScreen() override;
    BrowsingScreen* GetBrowsingScreen() override;
    bool HasKeyboardOutput() const override;
    void SendCurrentValuesToKeyboard() override;
    void SelectKeyboardController(const std::string& name) override;
    std::pair<std::string, std::string> GetKeyboardPortNames() const override;
    bool HasProcessingMidiOutput() override;
    uint64_t GetControllerCapabilities() const override;
    std::string GetControllerModelName() const override;
    void StartKeyboardStartUpCheck() override;
    void RunKeyboardStartUpCheckBeforeInput() override;
    void OnKeyboardNote(int32_t note, float value) override;
    void OnSplitPointSwap() override;
    void OnSplitPointMode() override;
    void RedirectBrowseControl(uint32_t& id) const override;
    bool IsHardwareBrowsingBlocked(int32_t origin) const override;
    RelativeStep GetBrowseStep(uint32_t id, float value) override;
    float LatchButtonValue(uint32_t id, float value) const override;
    void BrowseHardwarePreset(int32_t step) override;
    void SetHardwarePresetBrowsing(bool on) override;
    void BrowseHardwareFilter(int32_t step) override;
    void SetHardwareFilterBrowsing(bool on) override;
    void ShowBrowsedPresetOnHardware(int32_t result) override;

    bool IsPartUnderHardwareControl(int32_t part) const override;
    void StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose) override;
    void CyclePartControl() override;
    bool IsMultiPartCondition() const override;
    void StartControllerTimer(int32_t timer, int32_t milliseconds) override;
    void StopControllerTimer(int32_t timer) override;

    PresetBrowsing* GetPresetBrowsing() override;
    void Announce(const std::string& text) override;
    void StepUndoHistory(bool undo) override;
    bool HasPreviewPlayer() const override;
    void PlayPresetPreview(bool play) override;

    bool HasMainGui() const override;
    void ShowGuiSize(uint32_t id, float value) override;
    void SetGuiAntiAliasing(bool on) override;
    void SetGuiFrameLimit(int32_t setting) override;

    KeyboardPartMapping& GetPartMapping() override;
    void ApplyRelativeParamChange(uint32_t id, const RelativeStep& step) override;
    void SetHardwareDisplayText(const std::string& text) override;
    bool IsControllerTimerRunning(int32_t timer) const override;
    bool IsReadyForKeyboardBrowser() const override;
    void StartKeyboardScreens() override;

private:
    BaseController& mController;
    /// The keyboard's button timers run on the message listener.
    ControllerMessagePlumbing& mMessages;
    ParamListenerRegistry& mListeners;
    HardwareOutputScreen mScreen {mController};
    PresetManagerBrowsing mPresets {mController};
    MappingManagerParts mParts {mController};
};
} // namespace Korvane::WrapperLib
