// BaseController: the host's change of a parameter from any thread (handed to HostParamEvents on
// the message thread), the values that still wait for it, and what the host's parameter events
// reach of the controller (HostEventsLink).

#include "VST3/controller/BaseController.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/links/ControllerHostEventsLink.h"
#include "VST3/keyboard/KeyboardBrowsing.h"

#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/MidiConfigManager.h"
#include "Preset/manager/IPresetManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamSteps.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;


Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue value)
{
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    if (mPresetManager != nullptr && mPresetManager->IsLoadingPreset())
    {
        KLOG("parameters", kLogWarning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    KLOG("parameters", kLogInfo, "Controller::setParamNormalized(cc:", tag, ") ", value);
    // Outside 0..1 (NaN included) nothing changes; -1 is the helpers' "no value" and accepted.
    if (!(value >= 0.0 && value <= 1.0))
        return value == -1.0 ? kResultOk : kResultFalse;
    try
    {
        const VstParam* told = FindHostParam(tag);
        if (told != nullptr && HostParamEvents::IsReadOnlyForHost(*told))
            return mHostEvents->RefuseReadOnlyWrite(tag, value, *told);
        // The value of an edit the controller performed, told while the controller holds another
        // value, may be the host's telling back of that edit come after its own later edit (JUCE's
        // hosting tells an edit performed off its message thread on a timer): it waits until the
        // processor has the host's hand-over of it, which only the host's own edit brings.
        if (told != nullptr && !mHostEvents->IsMidiHelperParam(tag)
            && mHostLink.Echoes().NoteTell(tag, value, told->GetSharedNormalized()) == PerformedEchoes::Tell::kHeld)
        {
            KLOG("parameters", kLogInfo, "Controller::setParamNormalized(cc:", tag, ") ", value,
                 " waits for the host's hand-over: the value of an edit performed");
            return kResultOk;
        }
        // The host hands back each output change of a block: the value the plug-in gave the
        // parameter itself, which the controller holds already (or has moved on from since). Taken
        // as an edit it would split a blended value's layers again, over what came since (a
        // knob turned on the synthesizer, a Morph move). Any other word of the host's is newer
        // than a value of the plug-in's still waiting to be told.
        if (mHostLink.Outputs().Forget(tag, value, !mHostEvents->IsMidiHelperParam(tag)))
            return kResultOk;
        // A stepped parameter holds the item the value selects, as the processor plays it: the
        // host's half-way value answers, is saved and is handed on as that item at once, whatever
        // the order of the blocks and of the messages that follow. The host, which holds its own
        // value, is told the item as the plug-in's own change: the next block's output change at
        // once, and a restart, within this call where the host takes one on this thread (see
        // restartNow), else once the message thread holds the item. (Above, the host's word
        // stays as told: it is what the host hands the processor.)
        const double hostValue = value;
        if (told != nullptr && told->IsDiscrete() && !mHostEvents->IsMidiHelperParam(tag))
            value = SnapToStep(value, static_cast<int64_t>(told->GetNbItems()));
        const bool corrected = value != hostValue;
        const auto tellItem = [this, tag, item = static_cast<float>(value)] {
            const VstParam* parameter = FindHostParam(tag);
            if (parameter == nullptr || parameter->HasHostValue() || GetParamFloatValue(tag) != item)
                return; // a later word of the host's, or the parameter moved on since
            mHostLink.NoteValueChanged(tag, item);
            if (ProcessDataManager* data = mProcessors.DataManager())
                data->Wake();
        };
        // The restart asked within the host's own call, which a host that runs no loop for the
        // plug-in takes too (a JUCE host applies no output change to the values it holds, and
        // reads them again only at once on its own thread or from its loop): on the message
        // thread, or on the thread the host gave its handler on. Not while the host handed the
        // processor a word of its own that the controller does not answer yet (the host would
        // take the older value over it), nor once the parameter moved on; the restart once the
        // message thread holds the item stays for those.
        const auto restartNow = [this, tag, item = static_cast<float>(value)](bool onMessageThread) {
            if (static_cast<float>(mHostEvents->AnswerNormalized(tag)) != item || !mLifecycle.IsInitialized())
                return false;
            const auto answer = [this](uint32_t id) { return mHostEvents->AnswerNormalized(id); };
            if (onMessageThread)
                return mLifecycle.IsRunning() && mHostLink.Outputs().HoldsHostWords(answer)
                       && mHostLink.Restart(Steinberg::Vst::kParamValuesChanged);
            return !mHostLink.Outputs().LacksHostWord(answer)
                   && mHostLink.RestartOnHostThread(Steinberg::Vst::kParamValuesChanged);
        };
        // Off the message thread a host change costs the same small work whatever the load: the
        // SDK value answers at once, the rest waits in the listener's mailbox, which keeps only
        // the latest value of a parameter until the message thread takes it (helpers excepted:
        // their values are MIDI events, each one counts).
        const bool messageThread = BaseControllerMessageListener::IsMessageThread();
        if (mHostEvents->IsMidiHelperParam(tag))
        {
            if (messageThread)
                return mHostEvents->HandleMidiHelperChange(tag, value);
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange,
                                                        [this, tag, value] { mHostEvents->HandleMidiHelperChange(tag, value); });
            return kResultOk;
        }
        if (const auto result = mHostEvents->HandleProgramChange(tag, hostValue))
            return *result;
        if (messageThread)
        {
            const Steinberg::tresult result = mHostEvents->ApplyHostChange(tag, value);
            if (corrected && GetSlot(tag) == 0 && !IsInternalParam(tag))
            {
                if (restartNow(true))
                    mHostLink.Outputs().Note(tag, static_cast<float>(value));
                else
                    tellItem();
            }
            return result;
        }
        // The value waits beside the parameter, which only the message thread writes: the host
        // reads it back at once, and a state or preset read before the posted change runs
        // applies it first.
        VstParam* parameter = FindHostParam(tag);
        if (parameter == nullptr)
            return kResultFalse;
        const bool changed = parameter->GetSharedNormalized() != static_cast<double>(static_cast<float>(value));
        parameter->PutHostValue(value);
        // Waiting, it is newer than a value the message thread judged before (see
        // HostOutputChanges::Note): that value is not handed to the host over it.
        mHostLink.Outputs().NoteHostWordWaits(tag);
        mMessages.Listener()->PostHostChange(tag, static_cast<float>(value), changed);
        if (corrected && GetSlot(tag) == 0 && !IsInternalParam(tag))
        {
            mHostLink.Outputs().Note(tag, static_cast<float>(value));
            if (!restartNow(false))
                mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange, tellItem);
        }
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "assert fail  => false\nat file : BaseController:", __LINE__, "\n", e.what());
        return kResultFalse;
    }
    catch (...)
    {
        KLOG("internal", kLogError, "assert fail  => false\nat file : BaseController:", __LINE__, "\n");
        return kResultFalse;
    }
}



// ----- What the host's parameter events reach ------------------------------------------------

uint32_t BaseController::Links::HostEventsLink::GetMainInstrument() const
{
    return mController.GetLiveSlot(0).mInstrumentId;
}

VstParam* BaseController::Links::HostEventsLink::GetMainHostParam(uint32_t index) const
{
    const std::vector<VstParam*>& parameters = mController.GetLiveSlot(0).mVstParameters;
    return index < parameters.size() ? parameters[index] : nullptr;
}

VstParam* BaseController::Links::HostEventsLink::FindHostParam(uint32_t id) const
{
    return mController.FindHostParam(id);
}

const std::vector<VstParam*>& BaseController::Links::HostEventsLink::GetLookupHostParams(uint32_t slot) const
{
    return mController.LookupSlot(slot).mVstParameters;
}

BaseParameter* BaseController::Links::HostEventsLink::FindParamInterface(uint32_t id) const
{
    return mController.FindParamInterface(id);
}

const ParamDescriptor& BaseController::Links::HostEventsLink::GetParamDescriptor(uint32_t id) const
{
    return mController.GetParamDescriptor(id);
}

std::optional<uint32_t> BaseController::Links::HostEventsLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

float BaseController::Links::HostEventsLink::GetParamFloatValue(uint32_t id) const
{
    return mController.GetParamFloatValue(id);
}

bool BaseController::Links::HostEventsLink::SetParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    return mController.SetParamValue(origin, id, value);
}

std::vector<std::pair<int32_t, int32_t>> BaseController::Links::HostEventsLink::GetControllersOfParam(uint32_t id) const
{
    return mController.GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(id), false);
}

JuceKorvaneLib::IMidiAssignmentManager::SCCAssignment
BaseController::Links::HostEventsLink::FindControllerAssignment(int32_t number, int32_t channel) const
{
    return mController.FindCCAssignment(number, channel, false);
}

bool BaseController::Links::HostEventsLink::FindRpnAssignment(bool nrpn, int32_t number, int32_t channel,
                                                              int32_t& paramId) const
{
    return nrpn ? mController.GetNrpnAssignment(number, channel, false, paramId)
                : mController.GetRpnAssignment(number, channel, false, paramId);
}

bool BaseController::Links::HostEventsLink::ApplyTakeover(int32_t number, int32_t channel, int32_t mode, float& value,
                                                          float incoming)
{
    return mController.ApplyTakeover(JuceKorvaneLib::IMidiAssignmentManager::kHostParameterTable, number, channel, mode,
                                     value, incoming);
}

void BaseController::Links::HostEventsLink::FollowAudioSideTurn(int32_t number, int32_t channel, float before, float value)
{
    mController.FollowAudioSideTurn(number, channel, before, value);
}

bool BaseController::Links::HostEventsLink::IsCaught(int32_t number, int32_t channel)
{
    return mController.IsCaught(JuceKorvaneLib::IMidiAssignmentManager::kHostParameterTable, number, channel);
}

void BaseController::Links::HostEventsLink::NoteControllerPosition(int32_t number, int32_t channel, float position)
{
    mController.NoteControllerPosition(JuceKorvaneLib::IMidiAssignmentManager::kHostParameterTable, number, channel,
                                       position);
}

int32_t BaseController::Links::HostEventsLink::GetAssignedParamId(int32_t number, int32_t channel) const
{
    return mController.GetAssignedParamId(number, channel);
}

// The value that learns only gives the pick-up the controller's position (the scope's).
bool BaseController::Links::HostEventsLink::LearnFromTurn(int32_t number, int32_t channel, float position)
{
    const JuceKorvaneLib::MidiConfigManager::LearningTurnScope learning(mController, number, channel, position);
    mController.LearnMidiController(number, channel);
    return learning.Learnt();
}

int32_t BaseController::Links::HostEventsLink::GetRpnValueMode() const
{
    return mController.GetRpnValueMode();
}

int32_t BaseController::Links::HostEventsLink::GetHostCategory() const
{
    return mController.GetHostLink().GetHostCategory();
}

bool BaseController::Links::HostEventsLink::IsRunning() const
{
    return mLifecycle.IsRunning();
}

void BaseController::Links::HostEventsLink::PerformHostEdit(uint32_t id, const ParamValue& value)
{
    mController.PerformHostEdit(id, value);
}

void BaseController::Links::HostEventsLink::RequestHostParamRefresh()
{
    mController.RequestHostParamRefresh();
}

void BaseController::Links::HostEventsLink::PostParamChange(std::function<void()> call)
{
    mController.GetMessageListener()->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange,
                                                                std::move(call));
}

bool BaseController::Links::HostEventsLink::RunPostedUpTo(uint32_t id)
{
    BaseControllerMessageListener* listener = mController.GetMessageListener();
    return listener != nullptr && listener->RunPostedUpTo(id);
}

std::optional<std::pair<float, float>> BaseController::Links::HostEventsLink::TakeReadBackTurn(uint32_t id)
{
    return mController.TakeReadBackTurn(id);
}

bool BaseController::Links::HostEventsLink::ProcessorStepsRelativeTurns(uint32_t id) const
{
    return mController.ProcessorStepsRelativeTurns(id);
}

void BaseController::Links::HostEventsLink::NoteHostValueHeld(uint32_t id)
{
    // The words told for the value held are taken with it: no later edit stands for them.
    (void)mController.GetHostLink().Outputs().TakeHostWords(id);
    if (mController.GetProcessors().DataManager() != nullptr)
        mController.GetProcessors().DataManager()->NoteHostValueHeld(id);
}

void BaseController::Links::HostEventsLink::TellHostOwnValue(uint32_t id)
{
    // Noted while the host's word waited beside the parameter, the value was not noted then (see
    // SetDerivedParamValue): the host would keep, and hand on, the value from before.
    if (GetSlot(id) != 0 || IsInternalParam(id))
        return;
    mController.GetHostLink().NoteValueChanged(id, mController.GetParamFloatValue(id));
    if (ProcessDataManager* data = mController.GetProcessors().DataManager())
        data->Wake();
}

void BaseController::Links::HostEventsLink::ShowParameterOnKeyboard(uint32_t id, uint8_t controller, bool knob, float value)
{
    OutputHWManager* output = mController.GetOutputHWManager();
    if (output == nullptr || !mController.ControllerDisplaysValues())
        return;
    mController.GetKeyboardBrowsing().RunKeyboardStartUpCheckBeforeInput();
    output->ShowParameter(id, controller, knob, value);
}

void BaseController::Links::HostEventsLink::SelectProgram(int32_t program)
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->GetPresetBrowserController().SelectProgram(program);
}

void BaseController::Links::HostEventsLink::SelectPlaylist(int32_t playlist)
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->GetPresetBrowserController().SelectPlaylist(playlist);
}

void BaseController::Links::HostEventsLink::SelectSong(int32_t song)
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->GetPresetBrowserController().SelectSong(song);
}

EncoderStepCount* BaseController::Links::HostEventsLink::GetEncoderSteps()
{
    ProcessDataManager* data = mController.mProcessors.DataManager();
    if (data == nullptr || !mController.mProcessors.State().mIsProcessing.load())
        return nullptr;
    return &data->GetEncoderSteps();
}
} // namespace Korvane::WrapperLib
