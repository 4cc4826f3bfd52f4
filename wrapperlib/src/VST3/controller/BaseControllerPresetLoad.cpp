// BaseController: what the preset manager does with the parameters during a load — loaded and
// restored values through the edit path, the load scopes, the host — and what the load sets reach
// of the controller (LoadSetsLink).

#include "VST3/controller/BaseController.h"
#include "VST3/presets/ControllerLoadScopes.h"
#include "VST3/links/ControllerLoadSetsLink.h"
#include "VST3/slots/SlotActionPasses.h"

#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

// Writes a loaded value into the live set through the full path of an edit (linked values,
// mappings, host, processors), recorded neither as an edit nor as a modification.
bool BaseController::ApplyLoadedValue(uint32_t id, const ParamValue& value)
{
    const bool applying = mApplyingPresetData;
    mApplyingPresetData = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore {mApplyingPresetData, applying};
    ParamValue copy = value;
    return SetParamValue(kOriginController, id, copy);
}

// The same for a value of a state the host restores: the host hears it in the one refresh
// of its parameters that ends the restore, never as an edit.
bool BaseController::ApplyRestoredValue(uint32_t id, const ParamValue& value)
{
    HostRefreshScope refresh(*this);
    return ApplyLoadedValue(id, value);
}

BaseController::HostRefreshScope::HostRefreshScope(BaseController& controller) : mController(controller)
{
    mController.GetHostLink().EnterRefreshScope();
}

BaseController::HostRefreshScope::~HostRefreshScope()
{
    if (mController.GetHostLink().LeaveRefreshScope() && mController.GetLifecycle().IsRunning())
        mController.RequestHostParamRefresh();
}

BaseController::ProcessorLoadScope::ProcessorLoadScope(BaseController& controller)
    : mData(controller.GetProcessors().DataManager())
{
    if (mData != nullptr)
        mData->BeginLoad();
}

BaseController::ProcessorLoadScope::~ProcessorLoadScope()
{
    if (mData != nullptr)
        mData->EndLoad();
}

Steinberg::tresult BaseController::beginEdit(Steinberg::Vst::ParamID tag)
{
    return mHostLink.BeginEdit(tag);
}

Steinberg::tresult BaseController::endEdit(Steinberg::Vst::ParamID tag)
{
    return mHostLink.EndEdit(tag);
}

void BaseController::RequestHostParamRefresh()
{
    mHostLink.Restart(Steinberg::Vst::kParamValuesChanged);
}

// ----- What the load sets reach --------------------------------------------------------------

SlotRecord& BaseController::Links::LoadSetsLink::GetLiveRecord(uint32_t slot) const
{
    return mLiveSlots[slot];
}

SlotRecord& BaseController::Links::LoadSetsLink::GetLoadingRecord(uint32_t slot) const
{
    return mController.GetBackgroundSlot(slot);
}

void BaseController::Links::LoadSetsLink::CreateBackgroundSlotParams(uint32_t slot, uint32_t instrumentId)
{
    mController.CreateBackgroundSlotParams(slot, instrumentId);
}

void BaseController::Links::LoadSetsLink::ExchangeBackgroundSlot(uint32_t slot, bool exchange)
{
    mController.ExchangeBackgroundSlot(slot, exchange);
}

bool BaseController::Links::LoadSetsLink::ApplyLoadedValue(uint32_t id, const ParamValue& value)
{
    return mController.ApplyLoadedValue(id, value);
}

bool BaseController::Links::LoadSetsLink::HasLoadedProcessors() const
{
    return mController.GetProcessors().Manager() != nullptr && mController.GetProcessors().DataManager() != nullptr
        && mController.GetProcessors().Manager()->IsLoaded();
}

bool BaseController::Links::LoadSetsLink::SendParamDataToProcessor(uint32_t id, const ParamValue& value)
{
    return mController.SendParamDataToProcessor(id, value);
}

ParamValue BaseController::Links::LoadSetsLink::GetValueForProcessor(uint32_t id, const ParamValue& value) const
{
    return mController.GetActionPasses().GetValueForProcessor(id, value);
}

void BaseController::Links::LoadSetsLink::KeepPresetValueCopy(const std::string& name, float value)
{
    mPresetValueCopies[name] = value;
}

bool BaseController::Links::LoadSetsLink::IsRunning() const
{
    return mLifecycle.IsRunning();
}

void BaseController::Links::LoadSetsLink::PerformHostEdit(uint32_t id, const ParamValue& value)
{
    mController.PerformHostEdit(id, value);
}

bool BaseController::Links::LoadSetsLink::IsRestoringState() const
{
    return mController.IsRestoringState();
}

void BaseController::Links::LoadSetsLink::RefreshSlots(int32_t slot, int32_t origin)
{
    mController.RefreshSlots(slot, origin);
}

bool BaseController::Links::LoadSetsLink::RestoreLockedValues(uint32_t slot)
{
    return mController.RestoreLockedValues(slot);
}

void BaseController::Links::LoadSetsLink::SettleLoadedValues(uint32_t slot)
{
    mController.GetActionPasses().SettleLoadedValues(slot);
}

void BaseController::Links::LoadSetsLink::EndPresetLoading(uint32_t slot)
{
    if (JuceKorvaneLib::IPresetManager* presets = mController.GetPresetManager())
        presets->SetPresetLoading(false, static_cast<int>(slot));
}
} // namespace Korvane::WrapperLib
