// BaseController: the host's interface queries and parameter reads, the MIDI-controller mapping
// the host asks for, registrations of GUI parameter controllers, forwarding to the preset
// manager, the editor view and the controller keyboard, the preset preview mode and the part
// modes of the controller keyboard.

#include "VST3/BaseController.h"
#include "VST3/ControllerState.h"

#include "GUI/JucedBaseView.h"
#include "Midi/OutputHWManager.h"
#include "Params/GuiParamController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/ProductResources.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ScriptedAnswersLink.h"

#include <CLog.h>
#include <PathFunctions.h>

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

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

Steinberg::Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(ParamID tag)
{
    const VstParam* parameter = FindHostParam(tag);
    if (parameter == nullptr)
        return 0.0;
    // Off the message thread only the published value is read: the message thread writes the
    // parameter meanwhile.
    if (BaseControllerMessageListener::IsMessageThread() && !parameter->GetValue().IsFloat())
    {
        KLOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
        return 0.0;
    }
    // The host sees normalised values only: a helper's "no value" mark (-1) reads as 0.
    return std::clamp(parameter->GetSharedNormalized(), 0.0, 1.0);
}

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               CtrlNumber midiControllerNumber, ParamID& id)
{
    try
    {
        const int32_t controller = midiControllerNumber;
        if (!mMidiInput.Mpe().mEnabled && !mMidiInput.Listens(channel))
            return kResultFalse;
        if (channel < 0 || channel > 15)
            return kResultFalse;
        const uint32_t instrument = mSlots[0].mInstrumentId;
        ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(instrument);
        if (table == nullptr)
            return kResultFalse;
        if (busIndex == 0)
        {
            if (mMidiInput.Mpe().mEnabled)
            {
                if (mMidiInput.OutsideMpeZone(channel))
                    return kResultFalse;
                if (const auto key = mMidiInput.MpeKey(channel, controller))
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
        if (controller < 0 || controller >= static_cast<int32_t>(kHelperControllers))
            return kResultFalse;
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(instrument);
        if (first == kNoParamId)
            return kResultFalse;
        // A two-part multi keeps its assigned preset parameters away from the host's own mapping.
        if (mPresetManager != nullptr && (instrument == 1 || instrument == 50 || instrument == 60)
            && mPresetManager->GetMultiConversionState() == 0 && !IsMidiAssignActive())
        {
            const int32_t target = FindCCAssignment(controller, channel, false).paramId;
            if (target != -1 && GetParamIndex(static_cast<uint32_t>(target)) < kSlotIdStride)
            {
                const ParamDescriptor& d = GetParamDescriptor(static_cast<uint32_t>(target));
                if ((d.mFlags & kSavedInPreset) != 0 && (d.mMappingFlags & kMappable) == 0)
                    return kResultFalse;
            }
        }
        id = first + static_cast<uint32_t>(channel) * kHelperControllers + static_cast<uint32_t>(controller);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        KLOG("midi", kLogError, "getMidiControllerAssignment: ", e.what());
        return kResultFalse;
    }
}

// ----- Registered GUI parameter controllers -----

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

void BaseController::CreateOutputHWManager()
{
    SetOutputHWManager(std::make_unique<OutputHWManager>(this));
}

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

void BaseController::SwapPartControlId(uint32_t& id) const
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPartModes.SwapControlId(id, mPresetManager->GetPresetBrowserController().mStateFlag);
}
} // namespace Korvane::WrapperLib
