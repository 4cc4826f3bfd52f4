// BaseController: parameter lookups by id and by reserved name, and the small services the
// editor asks of the controller.

#include "VST3/controller/BaseController.h"
#include "VST3/links/ControllerEditPathLink.h"
#include "VST3/keyboard/KeyboardBrowsing.h"

#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/manager/PresetLoaderThread.h"
#include "VST3/keyboard/ReservedParamNames.h"
#include "VST3/slots/SlotActionPasses.h"

#include <CLog.h>

#include <algorithm>
#include <stdexcept>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
template <std::size_t N>
uint32_t IdAt(const std::array<uint32_t, N>& ids, std::size_t index)
{
    return index < N ? ids[index] : kNoParamId;
}

[[noreturn]] void ThrowReservedNotFound(const char* kind, const char* name)
{
    throw std::out_of_range(std::string("ParamInterface for reserved ") + kind + " " + name + " not found");
}
} // namespace

int32_t BaseController::GetThreadPresetLoadingState() const
{
    return UsesLoadingCopy() ? 1 : 0;
}

const ParamInterface* BaseController::GetParamInterface(uint32_t id) const
{
    return const_cast<BaseController*>(this)->GetParamInterface(id);
}

uint32_t BaseController::GetProductParamId(std::size_t index, uint32_t slot) const
{
    return slot < kSlotCount ? IdAt(LookupSlot(slot).mReservedIds.mProduct, index) : kNoParamId;
}

uint32_t BaseController::GetReservedInternalParamId(std::size_t index, uint32_t slot) const
{
    return slot < kSlotCount ? IdAt(LookupSlot(slot).mReservedIds.mInternal, index) : kNoParamId;
}

uint32_t BaseController::GetReservedVstParamId(std::size_t index, uint32_t slot) const
{
    return slot < kSlotCount ? IdAt(LookupSlot(slot).mReservedIds.mVst, index) : kNoParamId;
}

bool BaseController::HasReservedInternalParam(std::size_t index, uint32_t slot) const
{
    return GetReservedInternalParamId(index, slot) != kNoParamId;
}

bool BaseController::HasReservedVstParam(std::size_t index, uint32_t slot) const
{
    return GetReservedVstParamId(index, slot) != kNoParamId;
}

// Listener registration for a reserved name (index into its table) of slot 0 to 2: false
// when the index or slot is out of range or the slot's instrument lacks the name. Removing
// a listener that was never added answers true.
bool BaseController::AddReservedInternalParamListener(std::size_t index, uint32_t slot, IParamListener* listener)
{
    const uint32_t id = GetReservedInternalParamId(index, slot);
    if (id == kNoParamId)
        return false;
    AddParamListener(id, listener);
    return true;
}

bool BaseController::AddProductParamListener(std::size_t index, uint32_t slot, IParamListener* listener)
{
    const uint32_t id = GetProductParamId(index, slot);
    if (id == kNoParamId)
        return false;
    AddParamListener(id, listener);
    return true;
}

namespace
{
/// Removes the listener's registration for `id` in the registry it recorded; a listener that
/// never listened to the id is left as it is.
void RemoveRecordedListener(uint32_t id, IParamListener* listener)
{
    if (listener == nullptr)
        return;
    const auto it = listener->mListenedParams.find(id);
    if (it != listener->mListenedParams.end() && it->second != nullptr)
        BaseParameter::RemoveListener(it->second, id, listener);
}
} // namespace

bool BaseController::RemoveReservedInternalParamListener(std::size_t index, uint32_t slot, IParamListener* listener)
{
    const uint32_t id = GetReservedInternalParamId(index, slot);
    if (id == kNoParamId)
        return false;
    RemoveRecordedListener(id, listener);
    return true;
}

const ParamInterface* BaseController::GetProductParamInterface(std::size_t index, uint32_t slot) const
{
    const uint32_t id = GetProductParamId(index, slot);
    return id != kNoParamId ? GetParamInterface(id) : nullptr;
}

ParamInterface* BaseController::GetProductParamInterface(std::size_t index, uint32_t slot)
{
    const uint32_t id = GetProductParamId(index, slot);
    return id != kNoParamId ? GetParamInterface(id) : nullptr;
}

const ParamInterface* BaseController::GetReservedInternalParamInterface(std::size_t index, uint32_t slot) const
{
    return const_cast<BaseController*>(this)->GetReservedInternalParamInterface(index, slot);
}

ParamInterface* BaseController::GetReservedInternalParamInterface(std::size_t index, uint32_t slot)
{
    // The index is checked before the table's name is read.
    if (index >= ReservedInternalParamNames.size())
        ThrowReservedNotFound("internal", "(index out of range)");
    const uint32_t id = GetReservedInternalParamId(index, slot);
    if (id == kNoParamId)
        ThrowReservedNotFound("internal", ReservedInternalParamNames[index]);
    return GetParamInterface(id);
}

const ParamInterface* BaseController::GetReservedVstParamInterface(std::size_t index, uint32_t slot) const
{
    return const_cast<BaseController*>(this)->GetReservedVstParamInterface(index, slot);
}

ParamInterface* BaseController::GetReservedVstParamInterface(std::size_t index, uint32_t slot)
{
    if (index >= ReservedVstParamNames.size())
        ThrowReservedNotFound("vst", "(index out of range)");
    const uint32_t id = GetReservedVstParamId(index, slot);
    if (id == kNoParamId)
        ThrowReservedNotFound("vst", ReservedVstParamNames[index]);
    return GetParamInterface(id);
}

// ----- Small services for the editor -----

// Sets "Mono" (both on), "MonoInput" and "MonoOutput" of slot 0 with the processor origin,
// each when it exists; false when none exists.
bool BaseController::SetMono(bool inputMono, bool outputMono)
{
    bool any = false;
    auto set = [&](std::size_t index, bool on) {
        const uint32_t id = GetProductParamId(index, 0);
        if (id == kNoParamId || FindParamInterface(id) == nullptr)
            return;
        any = true;
        SetParamValue(kOriginProcessor, id, on ? 1.0f : 0.0f);
    };
    set(kProductMono, inputMono && outputMono);
    set(kProductMonoInput, inputMono);
    set(kProductMonoOutput, outputMono);
    return any;
}

void BaseController::ResetMidiController()
{
    ParamInterface* parameter = GetReservedInternalParamInterface(kReservedInternalMidiController, 0);
    SetParamValue(kOriginController, parameter->GetId(), 0.0f);
}

namespace
{
std::size_t MacroCount(const BaseController& controller)
{
    const ParamInterface* macros = controller.GetProductParamInterface(kProductMacroEdited, 0);
    return macros != nullptr ? macros->GetNbItems() : 0;
}
} // namespace

bool BaseController::HasMacroTargetNotMinusOne() const
{
    return mParamMappingMgr->HasMacroTargetNotMinusOne(MacroCount(*this));
}

bool BaseController::HasMacroTargetBelowMinusOne() const
{
    return mParamMappingMgr->HasMacroTargetBelowMinusOne(MacroCount(*this));
}

std::pair<bool, int32_t> BaseController::GenerateMacros(float value, int32_t index, bool onlyThisIndex)
{
    // The value names the part whose targets changed.
    const bool generated = mParamMappingMgr->GenerateMacros(static_cast<int32_t>(value),
                                                            static_cast<uint64_t>(std::max(index, 0)), onlyThisIndex);
    return {generated, index};
}

void BaseController::LoadMappingForCurrentSlot(bool value, bool first, bool second)
{
    mParamMappingMgr->LoadCurrentSlot(kOriginController, value, first, second ? 1u : 0u);
}

JuceKorvaneLib::PresetData BaseController::GetCurrentPresetData()
{
    if (mPresetManager == nullptr)
        return {};
    return mPresetManager->GetCurrentPreset();
}

// For an existing id: its discrete flag, its number of value texts and its name; the out
// values are left alone otherwise.
bool BaseController::GetParamBasicInfo(uint32_t id, bool& discrete, std::size_t& itemCount, std::string& name) const
{
    const BaseParameter* parameter = id != kNoParamId ? FindParamInterface(id) : nullptr;
    if (parameter == nullptr)
        return false;
    discrete = parameter->IsDiscrete();
    itemCount = parameter->GetNbItems();
    name = parameter->GetName();
    return true;
}

int32_t BaseController::AnswerPresetManagerQuery(int32_t, int32_t, int32_t, float, const std::string&)
{
    return 0;
}

// ----- What the edit path reaches ------------------------------------------------------------

bool BaseController::Links::EditPathLink::IsInitialized() const
{
    return mController.IsInitialized();
}

bool BaseController::Links::EditPathLink::IsInitializing() const
{
    return mLifecycle.IsInitializing();
}

bool BaseController::Links::EditPathLink::IsTerminating() const
{
    return mLifecycle.IsTerminating();
}

int32_t BaseController::Links::EditPathLink::GetHostCategory() const
{
    return mController.GetHostLink().GetHostCategory();
}

bool BaseController::Links::EditPathLink::IsAnyViewRebuilding() const
{
    const auto& slots = mLiveSlots;
    return std::any_of(slots.begin(), slots.end(), [](const SlotRecord& record) { return record.mViewRebuilding; });
}

bool BaseController::Links::EditPathLink::CanMarkPresetModified() const
{
    const JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && !presets->IsLoadingPreset();
}

void BaseController::Links::EditPathLink::MarkPresetElementModified(uint32_t id, uint32_t slot)
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->MarkPresetElementModified(id, static_cast<int>(slot), -1);
}

const ParamDescriptor& BaseController::Links::EditPathLink::GetParamDescriptor(uint32_t id) const
{
    return mController.GetParamDescriptor(id);
}

bool BaseController::Links::EditPathLink::SetParamValue(uint32_t origin, uint32_t id, float value)
{
    return mController.SetParamValue(origin, id, value);
}

void BaseController::Links::EditPathLink::GetLinkedParamValues(uint32_t id, float value, std::vector<std::pair<uint32_t, float>>& linked)
{
    mController.GetLinkedParamValues(id, value, linked);
}

std::optional<uint32_t> BaseController::Links::EditPathLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

std::optional<uint32_t> BaseController::Links::EditPathLink::FindParamId(const std::string& name) const
{
    return mController.FindParamId(name);
}

void BaseController::Links::EditPathLink::NotifyListeners(uint32_t id, const ParamValue& value, int origin)
{
    BaseParameter::NotifyListeners(&mListeners, id, value, origin);
}

void BaseController::Links::EditPathLink::RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force)
{
    mController.RecordParamChangeForUndo(origin, id, newValue, force);
}

void BaseController::Links::EditPathLink::ReportSlotTransfers(uint32_t id, const ParamDescriptor& descriptor)
{
    mController.GetKeyboardBrowsing().ReportSlotTransfers(id, descriptor);
}

void BaseController::Links::EditPathLink::OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor& descriptor, const ParamValue& applied)
{
    mController.GetParamMappingMgr().OnParamValueApplied(origin, id, descriptor, applied);
}

void BaseController::Links::EditPathLink::StoreParamValuesInSlotState(uint32_t slot, uint32_t id)
{
    mController.StoreParamValuesInSlotState(slot, id);
}

bool BaseController::Links::EditPathLink::OpenGesture(uint32_t id)
{
    return mController.GetHostLink().OpenGesture(id);
}

void BaseController::Links::EditPathLink::CloseGesture(uint32_t id)
{
    mController.GetHostLink().CloseGesture(id);
}

void BaseController::Links::EditPathLink::ExpectHostEdit(uint32_t id, float value)
{
    // The host's tells merged into this one each bring a hand-over of their own.
    const uint32_t words = mController.GetHostLink().Outputs().TakeHostWords(id);
    if (mController.GetProcessors().DataManager() != nullptr)
        mController.GetProcessors().DataManager()->ExpectHostEdit(id, value, words);
}

void BaseController::Links::EditPathLink::PerformHostEdit(uint32_t id, const ParamValue& value)
{
    mController.PerformHostEdit(id, value);
}

ParamValue BaseController::Links::EditPathLink::GetValueForProcessor(uint32_t id, const ParamValue& value) const
{
    return mController.GetActionPasses().GetValueForProcessor(id, value);
}

bool BaseController::Links::EditPathLink::SendParamDataToProcessor(uint32_t id, const ParamValue& value)
{
    return mController.SendParamDataToProcessor(id, value);
}

bool BaseController::IsParamHandledByController(uint32_t) const
{
    return false;
}

bool BaseController::RedirectParamChange(uint32_t, uint32_t&) const
{
    return false;
}

void BaseController::GetLinkedParamValues(uint32_t, float, std::vector<std::pair<uint32_t, float>>&)
{
}

void BaseController::OnParamChangeRecorded(uint32_t, uint32_t, const ParamValue&)
{
}

uint32_t BaseController::GetSlotInstrumentId(uint32_t slot) const
{
    return slot < kSlotCount ? LookupSlot(slot).mInstrumentId : 0;
}
} // namespace Korvane::WrapperLib
