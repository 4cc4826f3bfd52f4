// BaseController: the state its reserved-parameter reactions keep, the keyboard's timers and the
// dispatch of a reserved parameter's change to ReservedReactions, the forwards to the keyboard's
// browsing (KeyboardBrowsing), and what both reach of the controller (ReservedLink).

#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ToggleButtonValue.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "Params/BaseParameter.h"
#include "Params/ParamListenerRegistry.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/collaborators/ControllerMidiLearn.h"
#include "VST3/links/ControllerReservedLink.h"
#include "VST3/keyboard/KeyboardBrowsing.h"
#include "VST3/presets/PresetPreviewPlayer.h"
#include "VST3/keyboard/ReservedReactions.h"

#include <CLog.h>

#include <algorithm>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
ReservedReactionState::ReservedReactionState() = default;
ReservedReactionState::~ReservedReactionState() = default;

// The capability bytes of the current controller definition (bits 0-7 and 8-15 of its
// flags); 0 without a MIDI output manager.
uint64_t BaseController::GetControllerCapabilities() const
{
    return mKeyboardOutput.GetCurrentCapabilities();
}

std::string BaseController::GetControllerModelName() const
{
    return mKeyboardOutput.GetCurrentName();
}

// ----- The keyboard's browsing, parts and timers (KeyboardBrowsing) --------------------------

void BaseController::OnControllerTimer(int32_t timer)
{
    mKeyboard->OnTimer(timer);
}

float BaseController::LatchButtonValue(uint32_t id, float value) const
{
    return ToggleButtonValue(GetControllerModelName(), id, value);
}

// The id of a reserved name in the active parameter set of slot 0, or -1.
uint32_t BaseController::FindReservedId(const std::string& name) const
{
    return GetReservedParamId(0, name).value_or(kNoParamId);
}

// Posts the text to screen readers (medium priority) while announcements are on; also
// logged, since Linux has no screen-reader announcements.
void BaseController::Announce(const std::string& text)
{
    if (text.empty())
        return;
    KLOG("accessibility", kLogInfo, "Announce: ", text);
    if (!AccessibilityState::IsEnabled())
        return;
    juce::AccessibilityHandler::postAnnouncement(juce::String(text),
                                                 juce::AccessibilityHandler::AnnouncementPriority::medium);
}


// ----- Timers --------------------------------------------------------------------------------

// ----- The dispatch --------------------------------------------------------------------------

void BaseController::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    // Before the product's own handling, which may end a change of the learn mode there.
    if (mMidiLearn->IsLearnStateParam(id))
        PublishMidiLearnTarget();
    HandleParamChange(id, value, origin);
}

// Every change of a parameter of slot 0 that has a reserved name arrives here (the
// controller listens to them); the first matching row acts. The product's controller
// overrides it for its own parameters and passes the rest on.
void BaseController::HandleParamChange(uint32_t id, const ParamValue& value, int32_t origin)
{
    mReactions->React(id, value, origin);
}

void BaseController::ShowGuiSizeOfParameter(uint32_t id, float value)
{
    const auto& items = GetParamDescriptor(id).GetItems();
    if (!items.empty() && mGui.HasSlotUIBuilder(0))
        GetSlotUIBuilder(0).SetResolution(items[static_cast<std::size_t>(ReservedReactions::EntryIndex(value, items.size()))]);
}

// ----- What the reactions reach --------------------------------------------------------------

uint32_t BaseController::Links::ReservedLink::GetLookupInstrument() const
{
    return mController.LookupSlot(0).mInstrumentId;
}

float BaseController::Links::ReservedLink::GetParamFloatValue(uint32_t id) const
{
    return mController.GetParamFloatValue(id);
}

const ParamDescriptor& BaseController::Links::ReservedLink::GetParamDescriptor(uint32_t id) const
{
    return mController.GetParamDescriptor(id);
}

bool BaseController::Links::ReservedLink::SetParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    return mController.SetParamValue(origin, id, value);
}

BaseParameter* BaseController::Links::ReservedLink::FindParamInterface(uint32_t id) const
{
    return mController.FindParamInterface(id);
}

std::optional<uint32_t> BaseController::Links::ReservedLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

uint32_t BaseController::Links::ReservedLink::FindReservedId(const std::string& name) const
{
    return mController.FindReservedId(name);
}

bool BaseController::Links::ReservedLink::StopReservedListening(const SlotRecord& record)
{
    // The registrations name the controller as their listener.
    IParamListener& listener = mController;
    const bool background = &record == &mController.GetBackgroundSlot(0);
    auto& bank = background ? mListeners.mLoadingSlotListeners[0] : mListeners.mLiveSlotListeners[0];
    const auto& other = background ? mListeners.mLiveSlotListeners[0] : mListeners.mLoadingSlotListeners[0];
    bool removed = false;
    for (auto it = bank.begin(); it != bank.end();)
    {
        if (it->second != &listener)
        {
            ++it;
            continue;
        }
        const uint32_t id = it->first;
        it = bank.erase(it);
        removed = true;
        const auto range = other.equal_range(id);
        if (std::none_of(range.first, range.second, [&listener](const auto& entry) { return entry.second == &listener; }))
            listener.mListenedParams.erase(id);
    }
    if (removed)
        ++mListeners.mRemovalCount;
    return true;
}

void BaseController::Links::ReservedLink::ListenToReserved(const SlotRecord& record, uint32_t id)
{
    const bool background = &record == &mController.GetBackgroundSlot(0);
    BaseParameter::AddListener(&mListeners, id, &mController, background);
}

bool BaseController::Links::ReservedLink::IsMidiAssignActive() const
{
    return mController.IsMidiAssignActive();
}

void BaseController::Links::ReservedLink::SetMidiInputChannel(int32_t setting)
{
    mController.GetMidiInput().SetInputChannel(setting);
    // The blocks filter the host's MIDI by their own copy of the setting.
    if (ProcessDataManager* data = mController.GetProcessors().DataManager())
        data->SetMidiInputChannel(setting);
}

MpeSettings BaseController::Links::ReservedLink::GetMpeSettings() const
{
    return mController.GetMidiInput().Mpe();
}

void BaseController::Links::ReservedLink::SetMpeSettings(const MpeSettings& settings)
{
    mController.GetMidiInput().SetMpe(settings);
}

void BaseController::Links::ReservedLink::RestartHost(int32_t flags)
{
    mController.GetHostLink().Restart(flags);
}

void BaseController::Links::ReservedLink::SetGlobalTakeoverMode(int32_t mode)
{
    mController.SetGlobalTakeoverMode(mode);
}

const JuceKorvaneLib::MidiAssignmentConfig& BaseController::Links::ReservedLink::GetCurrentMIDIConfig(bool layout) const
{
    return mController.GetCurrentMIDIConfig(layout);
}

void BaseController::Links::ReservedLink::SelectControllerConfig(const std::string& name)
{
    mController.SelectControllerConfig(name);
}

void BaseController::Links::ReservedLink::SendTextToStandaloneHost(const std::string& text)
{
    mController.SendTextToStandaloneHost(text);
}

void BaseController::Links::ReservedLink::StoreAccessibilityFlag(bool enabled)
{
    mController.StoreAccessibilityFlag(enabled);
}

KeyboardScreen* BaseController::Links::ReservedLink::GetKeyboardScreen()
{
    return mController.GetOutputHWManager() != nullptr ? &mScreen : nullptr;
}

BrowsingScreen* BaseController::Links::ReservedLink::GetBrowsingScreen()
{
    return mController.GetOutputHWManager() != nullptr ? &mScreen : nullptr;
}

PresetBrowsing* BaseController::Links::ReservedLink::GetPresetBrowsing()
{
    return mController.GetPresetManager() != nullptr ? &mPresets : nullptr;
}

bool BaseController::Links::ReservedLink::HasKeyboardOutput() const
{
    return mController.GetKeyboardOutput().HasOutput();
}

void BaseController::Links::ReservedLink::SendCurrentValuesToKeyboard()
{
    mController.GetKeyboardOutput().SendCurrentValues();
}

void BaseController::Links::ReservedLink::SelectKeyboardController(const std::string& name)
{
    mController.GetKeyboardOutput().Select(name);
}

std::pair<std::string, std::string> BaseController::Links::ReservedLink::GetKeyboardPortNames() const
{
    return mController.GetKeyboardOutput().GetPortNames();
}

bool HardwareOutputScreen::IsKeyboardSettingsOpen() const
{
    const MidiControllerBrowser* keyboard = Output().GetKeyboardBrowser();
    return keyboard != nullptr && keyboard->GetState() == 5;
}

bool BaseController::Links::ReservedLink::HasProcessingMidiOutput()
{
    return mController.GetKeyboardOutput().HasProductOutput();
}

uint64_t BaseController::Links::ReservedLink::GetControllerCapabilities() const
{
    return mController.GetControllerCapabilities();
}

std::string BaseController::Links::ReservedLink::GetControllerModelName() const
{
    return mController.GetControllerModelName();
}

void BaseController::Links::ReservedLink::StartKeyboardStartUpCheck()
{
    mController.GetKeyboardBrowsing().StartKeyboardStartUpCheck();
}

void BaseController::Links::ReservedLink::RunKeyboardStartUpCheckBeforeInput()
{
    mController.GetKeyboardBrowsing().RunKeyboardStartUpCheckBeforeInput();
}

void BaseController::Links::ReservedLink::OnKeyboardNote(int32_t note, float value)
{
    mController.OnKeyboardNote(note, value);
}

void BaseController::Links::ReservedLink::OnSplitPointSwap()
{
    mController.OnSplitPointSwap();
}

void BaseController::Links::ReservedLink::OnSplitPointMode()
{
    mController.OnSplitPointMode();
}

void BaseController::Links::ReservedLink::RedirectBrowseControl(uint32_t& id) const
{
    mController.GetKeyboardBrowsing().RedirectBrowseControl(id);
}

bool BaseController::Links::ReservedLink::IsHardwareBrowsingBlocked(int32_t origin) const
{
    return mController.GetKeyboardBrowsing().IsHardwareBrowsingBlocked(origin);
}

RelativeStep BaseController::Links::ReservedLink::GetBrowseStep(uint32_t id, float value)
{
    return mController.DecodeEncoderValue(id, value);
}

float BaseController::Links::ReservedLink::LatchButtonValue(uint32_t id, float value) const
{
    return mController.LatchButtonValue(id, value);
}

void BaseController::Links::ReservedLink::BrowseHardwarePreset(int32_t step)
{
    mController.GetKeyboardBrowsing().BrowseHardwarePreset(step);
}

void BaseController::Links::ReservedLink::SetHardwarePresetBrowsing(bool on)
{
    mController.GetKeyboardBrowsing().SetHardwarePresetBrowsing(on);
}

void BaseController::Links::ReservedLink::BrowseHardwareFilter(int32_t step)
{
    mController.GetKeyboardBrowsing().BrowseHardwareFilter(step);
}

void BaseController::Links::ReservedLink::SetHardwareFilterBrowsing(bool on)
{
    mController.GetKeyboardBrowsing().SetHardwareFilterBrowsing(on);
}

void BaseController::Links::ReservedLink::ShowBrowsedPresetOnHardware(int32_t result)
{
    mController.GetKeyboardBrowsing().ShowBrowsedPresetOnHardware(result);
}

bool BaseController::Links::ReservedLink::IsPartUnderHardwareControl(int32_t part) const
{
    return mController.GetParamMappingMgr().IsPartUnderHardwareControl(part);
}

void BaseController::Links::ReservedLink::StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose)
{
    mController.GetKeyboardBrowsing().StepPartOctaveOrTranspose(part, step, transpose);
}

void BaseController::Links::ReservedLink::CyclePartControl()
{
    mController.GetKeyboardBrowsing().CyclePartControl();
}

bool BaseController::Links::ReservedLink::IsMultiPartCondition() const
{
    return mController.GetKeyboardBrowsing().IsMultiPartCondition();
}

void BaseController::Links::ReservedLink::StartControllerTimer(int32_t timer, int32_t milliseconds)
{
    mMessages.StartTimer(timer, milliseconds);
}

void BaseController::Links::ReservedLink::StopControllerTimer(int32_t timer)
{
    mMessages.StopTimer(timer);
}

void BaseController::Links::ReservedLink::Announce(const std::string& text)
{
    mController.Announce(text);
}

void BaseController::Links::ReservedLink::StepUndoHistory(bool undo)
{
    UndoSystem& history = mController.GetUndoSystemImpl();
    if (undo && history.CanUndo())
        history.Undo();
    else if (!undo && history.CanRedo())
        history.Redo();
}

bool BaseController::Links::ReservedLink::HasPreviewPlayer() const
{
    return mController.GetAudioOutput().GetPreviewPlayer() != nullptr;
}

void BaseController::Links::ReservedLink::PlayPresetPreview(bool play)
{
    mController.GetAudioOutput().PlayPresetPreview(play);
}

bool BaseController::Links::ReservedLink::HasMainGui() const
{
    return mController.GetGuiState().HasSlotUIBuilder(0);
}

void BaseController::Links::ReservedLink::ShowGuiSize(uint32_t id, float value)
{
    mController.ShowGuiSizeOfParameter(id, value);
    if (mController.GetPlugView() != nullptr)
        mController.GetPlugView()->SyncHostWindowToContent(true);
}

void BaseController::Links::ReservedLink::SetGuiAntiAliasing(bool on)
{
    if (JucedViewComp* root = mController.GetViewComp())
    {
        root->SetMultisampling(on);
        root->ApplyOpenGLPixelFormat();
    }
}

void BaseController::Links::ReservedLink::SetGuiFrameLimit(int32_t setting)
{
    if (JucedViewComp* root = mController.GetViewComp())
        root->SetFrameLimit(setting);
}

KeyboardPartMapping& BaseController::Links::ReservedLink::GetPartMapping()
{
    return mParts;
}

void BaseController::Links::ReservedLink::ApplyRelativeParamChange(uint32_t id, const RelativeStep& step)
{
    mController.ApplyRelativeParamChange(id, step);
}

void BaseController::Links::ReservedLink::SetHardwareDisplayText(const std::string& text)
{
    mController.SetHardwareDisplayText(text);
}

bool BaseController::Links::ReservedLink::IsControllerTimerRunning(int32_t timer) const
{
    return mMessages.IsTimerRunning(timer);
}

bool BaseController::Links::ReservedLink::IsReadyForKeyboardBrowser() const
{
    return mController.IsReadyForKeyboardBrowser();
}

void BaseController::Links::ReservedLink::StartKeyboardScreens()
{
    mController.StartKeyboardScreens();
}
} // namespace Korvane::WrapperLib
