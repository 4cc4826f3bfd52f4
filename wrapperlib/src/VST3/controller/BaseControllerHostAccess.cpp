// BaseController: the host's interface queries and parameter reads, the MIDI-controller mapping
// the host asks for, registrations of GUI parameter controllers, forwarding to the preset
// manager, the editor view and the controller keyboard, the preset preview mode and the part
// modes of the controller keyboard.

#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"
#include "VST3/presets/ControllerState.h"
#include "VST3/host/HostParamEvents.h"
#include "VST3/keyboard/ReservedReactionNames.h"

#include "GUI/JucedBaseView.h"
#include "Midi/OutputHWManager.h"
#include "Params/GuiParamController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/ProductResources.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/links/ScriptedAnswersLink.h"

#include <CLog.h>
#include <PathFunctions.h>

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr uint32_t kHelperChannels = 16;

std::string SourceLocation(int line, const char* operation)
{
    return "BaseController:" + std::to_string(line) + " [ " + operation + " ] ";
}
} // namespace

tresult PLUGIN_API BaseController::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    // The host's audio calls come through the entry, whose process lies in the block code.
    if (FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid))
    {
        addRef();
        *obj = static_cast<IAudioProcessor*>(&mAudioEntry);
        return kResultOk;
    }
    // Component and controller are one object: there is nothing to connect.
    if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
    {
        *obj = nullptr;
        return kNoInterface;
    }
    QUERY_INTERFACE(iid, obj, Vst2::IVst2HostLink::iid, Vst2::IVst2HostLink)
    QUERY_INTERFACE(iid, obj, nks::INKSMetadataPlugin::iid, nks::INKSMetadataPlugin)
    QUERY_INTERFACE(iid, obj, nks::INKS1Plugin::iid, nks::INKS1Plugin)
    QUERY_INTERFACE(iid, obj, StandaloneHost::IStandaloneHostLink::iid, StandaloneHost::IStandaloneHostLink)
    if (FUnknownPrivate::iidEqual(iid, ScriptedAnswers::IScriptedAnswers::iid))
        return GetScriptedAnswersLink().queryInterface(iid, obj);
    const tresult result = SingleComponentEffect::queryInterface(iid, obj);
    if (result != kResultOk)
        *obj = nullptr;
    return result;
}

// The host-visible parameter object of an id, or null (id -1, internal ids, slots above 2,
// indexes beyond the slot's host parameters).
VstParam* BaseController::FindHostParam(uint32_t id) const
{
    if (id == kNoParamId || IsInternalParam(id))
        return nullptr;
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
        return nullptr;
    const SlotRecord& record = LookupSlot(slot);
    const uint32_t index = id - slot * kSlotIdStride;
    return index < record.mVstParameters.size() ? record.mVstParameters[index] : nullptr;
}

ParamInterface* BaseController::GetParamInterface(uint32_t id)
{
    if (id != kNoParamId && GetSlot(id) < kSlotCount)
    {
        if (BaseParameter* parameter = FindParamInterface(id))
            return parameter;
        const SlotRecord& record = LookupSlot(GetSlot(id));
        KLOG("internal", kLogError, "Param not found (wrong id) ", "\n[LOG] ## ", "inParamId", " = ", id,
             "\n[LOG] ## ", "InternalParamIds::GetParamIndex(inParamId)", " = ", GetParamIndex(id), "\n[LOG] ## ",
             "inSlotData.mSlot->mInternalParameters.size()", " = ", record.mInternalParameters.size(), "\n[LOG] ## ",
             "inSlotData.mVstParameters->getParameterCount()", " = ", record.mVstParameters.size());
    }
    KLOG("internal", kLogError, "paraminterface is null ", "\n[LOG] ## ", "inParamId", " = ", id, "\n[LOG] ## ",
         "InternalParamIds::IsInternalParam(inParamId)", " = ", IsInternalParam(id) ? 1 : 0);
    throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
}

BaseController::ParamData BaseController::GetParamDataValue(uint32_t id) const
{
    ParamData answer;
    if (id == kNoParamId)
        return answer;
    const BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr || !parameter->GetValue().IsData())
        return answer;
    answer.mData = parameter->GetValue().GetData();
    answer.mSize = parameter->GetValue().GetSize();
    answer.mValid = true;
    return answer;
}

// See HostParamEvents::AnswerNormalized. The host's read: what it holds from then on (see
// HostOutputChanges::NoteRead); the controller's own look at the answer is no read.
Steinberg::Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(ParamID tag)
{
    const double value = mHostEvents->AnswerNormalized(tag);
    mHostLink.Outputs().NoteRead(tag, value);
    return value;
}

// The host reads these from its own thread (a host's UI thread is not ours while no editor is
// attached to its run loop), beside the message thread's changes of titles, units, defaults and
// mappings: each read is made under the list's lock.
int32 PLUGIN_API BaseController::getParameterCount()
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::getParameterCount();
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API BaseController::getParamStringByValue(ParamID tag, Steinberg::Vst::ParamValue valueNormalized, String128 string)
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::getParamStringByValue(tag, valueNormalized, string);
}

tresult PLUGIN_API BaseController::getParamValueByString(ParamID tag, TChar* string, Steinberg::Vst::ParamValue& valueNormalized)
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::getParamValueByString(tag, string, valueNormalized);
}

Steinberg::Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(ParamID tag, Steinberg::Vst::ParamValue valueNormalized)
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::normalizedParamToPlain(tag, valueNormalized);
}

Steinberg::Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(ParamID tag, Steinberg::Vst::ParamValue plainValue)
{
    const std::lock_guard<std::mutex> lock(mHostListLock);
    return SingleComponentEffect::plainParamToNormalized(tag, plainValue);
}

bool BaseController::ChangeHostParamInfo(uint32_t id, const std::function<void(VstParam&)>& change)
{
    VstParam* parameter = FindHostParam(id);
    if (parameter == nullptr)
        return false;
    const std::lock_guard<std::mutex> lock(mHostListLock);
    change(*parameter);
    return true;
}

// The host parameter that receives a MIDI controller of an input channel: the instrument's
// own controller parameters first (MPE keys when MPE is on), else the helper parameter of
// (channel, controller).
//
// The host asks from its own thread (at set-up, and again on each restart that names the MIDI
// assignments), beside the message thread's changes of what the answer depends on. So the
// answer is made of what any thread may read: the input's settings in one whole reading, the
// current configuration's assignments as they are published for the audio side, the learn
// mode as "MIDI Assign" published its last value, and slot 0's parameter lists and instrument
// under the list's lock, which their changes take (each for a short step that neither calls
// out nor waits). Nothing here waits for the message thread to run.
tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               CtrlNumber midiControllerNumber, ParamID& id)
{
    try
    {
        const int32_t controller = midiControllerNumber;
        const MidiInputSettings input = mMidiInput.Settings();
        if (!input.mMpe.mEnabled && !input.Listens(channel))
            return kResultFalse;
        if (channel < 0 || channel > 15)
            return kResultFalse;
        const std::lock_guard<std::mutex> lock(mHostListLock);
        const uint32_t instrument = mSlots[0].mInstrumentId;
        ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(instrument);
        if (table == nullptr)
            return kResultFalse;
        if (busIndex == 0)
        {
            if (input.mMpe.mEnabled)
            {
                if (input.OutsideMpeZone(channel))
                    return kResultFalse;
                if (const auto key = input.MpeKey(channel, controller))
                {
                    const auto hit = table->mChannelControllerParams.find(*key);
                    if (hit != table->mChannelControllerParams.end())
                    {
                        id = hit->second;
                        return kResultOk;
                    }
                }
            }
            const auto hit = table->mVst3ControllerParams.find(controller);
            if (hit != table->mVst3ControllerParams.end())
            {
                id = hit->second;
                return kResultOk;
            }
        }
        if (controller < 0 || controller >= static_cast<int32_t>(HostParamEvents::kHelperControllers))
            return kResultFalse;
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(instrument);
        if (first == kNoParamId)
            return kResultFalse;
        // A two-part multi keeps its assigned preset parameters away from the host's own mapping.
        if (mPresetManager != nullptr && (instrument == 1 || instrument == 50 || instrument == 60)
            && mPresetManager->GetMultiConversionState() == 0 && !IsMidiLearnOnForHost())
        {
            int32_t target = -1;
            float min = 0.0f;
            float max = 1.0f;
            bool relative = false;
            int32_t takeover = 0;
            GetPublishedCCAssignment(controller, channel, target, min, max, relative, takeover);
            if (target != -1 && GetParamIndex(static_cast<uint32_t>(target)) < kSlotIdStride)
            {
                const ParamDescriptor& d = GetParamDescriptor(static_cast<uint32_t>(target));
                if ((d.mFlags & kSavedInPreset) != 0 && (d.mMappingFlags & kMappable) == 0)
                    return kResultFalse;
            }
        }
        id = first + static_cast<uint32_t>(channel) * HostParamEvents::kHelperControllers + static_cast<uint32_t>(controller);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        KLOG("midi", kLogError, "getMidiControllerAssignment: ", e.what());
        return kResultFalse;
    }
}

// IsMidiAssignActive for the host's thread: the value "MIDI Assign" of slot 0's live record
// published last. The caller holds mHostListLock.
bool BaseController::IsMidiLearnOnForHost() const
{
    const auto index = InstrumentParamDescArray::FindParamIdByName(mSlots[0].mInstrumentId, ReservedNames::kMidiAssign);
    if (!index || !IsInternalParam(*index))
        return false;
    const std::vector<std::unique_ptr<InternalParam>>& internal = mSlots[0].mInternalParameters;
    const uint32_t slotIndex = GetIndexInSlot(*index);
    if (slotIndex >= internal.size() || internal[slotIndex] == nullptr)
        return false;
    const std::optional<float> value = internal[slotIndex]->GetSharedFloat();
    return value.has_value() && *value > 0.0f;
}

// ----- Registered GUI parameter controllers -----

// Registers a GUI controller for an id (none for -1) without looking the parameter up;
// answers a running registration number, counted for every call.
uint32_t BaseController::RegisterController(uint32_t id, GuiParamController* controller)
{
    if (id != kNoParamId && controller != nullptr)
        BaseParameter::AddListener(mListeners.get(), id, controller, false);
    return mRegistrationCount++;
}

void BaseController::UnregisterController(uint32_t id, GuiParamController* controller)
{
    if (id == kNoParamId || controller == nullptr)
        return;
    if (FindParamInterface(id) == nullptr)
    {
        KLOG("internal", kLogError, "\n[LOG] ## ", "inParamId", " = ", id, "\n[LOG] ## ",
             "InternalParamIds::GetParamIndex(inParamId)", " = ", GetParamIndex(id), "\n",
             SourceLocation(__LINE__, "UnregisterController"));
        return;
    }
    controller->StopListeningToParam(id);
}

// Moves a GUI controller from one parameter to another; -1 on either side means none.
// Unknown parameters are logged and skipped.
void BaseController::ChangeRegisteredController(GuiParamController* controller, uint32_t oldId, uint32_t newId)
{
    if (controller == nullptr)
        return;
    if (oldId != kNoParamId)
    {
        if (FindParamInterface(oldId) != nullptr)
            controller->StopListeningToParam(oldId);
        else
            KLOG("internal", kLogError, "\n[LOG] ## ", "inOldParamId", " = ", oldId, "\n[LOG] ## ",
                 "InternalParamIds::GetParamIndex(inOldParamId)", " = ", GetParamIndex(oldId), "\n",
                 SourceLocation(__LINE__, "ChangeRegisteredController"));
    }
    if (newId != kNoParamId)
    {
        if (FindParamInterface(newId) != nullptr)
            BaseParameter::AddListener(mListeners.get(), newId, controller, false);
        else
            KLOG("internal", kLogError, "\n[LOG] ## ", "inNewParamId", " = ", newId, "\n[LOG] ## ",
                 "InternalParamIds::GetParamIndex(inNewParamId)", " = ", GetParamIndex(newId), "\n",
                 SourceLocation(__LINE__, "ChangeRegisteredController"));
    }
}

// ----- Forwarding -----

int32_t BaseController::ForwardToPresetManager(int32_t request, int32_t slot, int32_t value, float number,
                                               const std::string& text)
{
    return mPresetManager != nullptr ? mPresetManager->HandleControllerRequest(request, slot, value, number, text) : 0;
}

// Makes a preset browser controller over the database file `databasePath` listing the
// presets of `instrumentNames`, hands it to the preset manager (replacing the previous one)
// and initialises it; database filling is left out in test programs.
void BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   const std::vector<std::string>& instrumentNames)
{
    if (mPresetManager == nullptr)
        return;
    mPresetManager->SetPresetBrowserController(
        std::make_unique<JuceKorvaneLib::PresetBrowserController>(databasePath, instrumentNames));
    if (JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController())
    {
        // The factory library and the filter descriptions come with the product's resources.
        browser->SetResourcesFolder(JuceKorvaneLib::FindProductResourcesFolder());
        browser->Initialize(true, !IsWrapperLibTestBinary() && !IsGuiLibTestBinary(), false);
    }
}

void BaseController::ForwardGuiBeginEdit(uint32_t id, int32_t context)
{
    if (GetPlugView() != nullptr)
        GetPlugView()->OnGuiBeginEdit(id, context);
}

void BaseController::ForwardGuiEndEdit(uint32_t id, int32_t context)
{
    if (GetPlugView() != nullptr)
        GetPlugView()->OnGuiEndEdit(id, context);
}

void BaseController::ForwardGuiValueSet(uint32_t id, int32_t context)
{
    if (GetPlugView() != nullptr)
        GetPlugView()->OnGuiValueSet(id, context);
}

// Makes the controller-keyboard output (replacing the previous one); the base makes the
// plain one. Called by initialize once the preset manager exists.
void BaseController::CreateOutputHWManager()
{
    SetOutputHWManager(std::make_unique<OutputHWManager>(this));
}

// Replaces the controller-keyboard output: the previous one leaves the undo history's
// listeners and is deleted; the new one hands unconsumed browsing back to this controller,
// shows the undo and redo lights and listens to the undo history. Null removes it.
void BaseController::SetOutputHWManager(std::unique_ptr<OutputHWManager> manager)
{
    if (mOutputHWManager != nullptr)
        mUndoSystem.RemoveListener(mOutputHWManager.get());
    std::unique_ptr<OutputHWManager> previous = std::exchange(mOutputHWManager, std::move(manager));
    previous.reset();
    // The browser reaches the keyboard through whichever output is current.
    if (mPresetManager != nullptr)
        if (JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController())
            browser->GetHooks().mGetHardwareOutput = [this]() -> JuceKorvaneLib::IBrowserHardwareOutput* {
                return mOutputHWManager.get();
            };
    if (mOutputHWManager == nullptr)
        return;
    mOutputHWManager->UpdateUndoRedoLeds();
    mUndoSystem.AddListener(mOutputHWManager.get());
}

// The keyboard's LED-enable flag: the first clears it, the second sets it only when clear;
// both refresh button LED 0. Nothing without a controller-keyboard output.
void BaseController::SetHardwareLedEnabled()
{
    if (mOutputHWManager == nullptr)
        return;
    mOutputHWManager->SetLedEnabled(false);
    mOutputHWManager->SetHardwareButtonLed(false);
}

void BaseController::EnableHardwareLed()
{
    if (mOutputHWManager == nullptr)
        return;
    if (!mOutputHWManager->IsLedEnabled())
        mOutputHWManager->SetLedEnabled(true);
    mOutputHWManager->SetHardwareButtonLed(false);
}

// ----- Preset preview mode -----

// The preview mode changed: copies the flag into "Preview Mode", tells the preset-manager
// listeners and drops the views of slots 1 and 2 while on. Posted from other threads.
void BaseController::PreviewModeChanged(bool on)
{
    if (mMessages.MustPost())
    {
        mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [this, on] { PreviewModeChanged(on); });
        return;
    }
    mState->NotePreview(on);
    mPreviewMode = on;
    if (auto id = GetReservedParamId(0, "Preview Mode"))
        SetParamValue(kOriginRefresh, *id | kInternalFlag, on ? 1.0f : 0.0f);
    if (mPresetManager != nullptr)
        mPresetManager->PostNotification(0);
}

// ----- Part modes -----

// KeyboardPartModes::SwapControlId with the preset browser's state flag as the shift.
// Throws std::runtime_error without a preset browser controller.
void BaseController::SwapPartControlId(uint32_t& id) const
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPartModes.SwapControlId(id, mPresetManager->GetPresetBrowserController().mStateFlag);
}
} // namespace Korvane::WrapperLib
