// The controller's services to the parameter actions: presentation of a parameter, loading
// state and the preset-parameter locks' values sent on after a preset load (the passes over the
// slots' actions: SlotActionPasses).

#include "VST3/controller/BaseController.h"

#include "VST3/slots/SlotActionPasses.h"

#include "CException.h"
#include "CLog.h"

#include "Params/BaseParameter.h"
#include "Params/VstParam.h"
#include "Preset/manager/IPresetManager.h"

#include <algorithm>

namespace Korvane::WrapperLib
{

using InternalParamIds::GetSlot;
using InternalParamIds::IsInternalParam;

// The normalised default of the parameter (what the host and a reset take); the host is
// told when it is one of its parameters.
void BaseController::SetParamDefaultValue(uint32_t id, float value)
{
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    parameter->SetDefaultValue(value);
    if (auto* vst = dynamic_cast<VstParam*>(parameter))
    {
        if (!ChangeHostParamInfo(id, [value](VstParam& host) { host.getInfo().defaultNormalizedValue = value; }))
            vst->getInfo().defaultNormalizedValue = value;
        if (mLifecycle.IsInitialized() && GetSlot(id) == 0)
            mHostLink.Restart(Steinberg::Vst::kParamTitlesChanged);
    }
}

bool BaseController::IsLoading() const
{
    if (mPresetManager != nullptr && mPresetManager->IsLoadingPreset())
        return true;
    // A synchronous load writes its values through the path of an edit before the loading
    // bracket opens.
    if (mLifecycle.IsRestoringState() || mApplyingPresetData)
        return true;
    return std::any_of(mSlots.begin(), mSlots.end(), [](const SlotRecord& record) { return record.mViewRebuilding; });
}

void BaseController::SetPresetEdited(uint32_t id)
{
    if (mPresetManager == nullptr)
        return;
    uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
    {
        KLOG("internal", kLogError, "out of range slot id ", slot);
        slot = 0;
    }
    mPresetManager->SetPresetEdited(id, static_cast<int>(slot), -1);
}

// After a preset was applied to `slot` (slot 0: every slot): every preset-parameter lock of
// the slots puts its recorded values back. True when a lock wrote anything.
bool BaseController::RestoreLockedValues(uint32_t slot)
{
    std::vector<uint32_t> written;
    const bool wrote = mActionPasses->RestoreLocks(slot, written);
    // The restoring writes carry the code of a re-notification after a load, which sends
    // nothing on: the processors (and the host, for its own parameters) received the preset's
    // values and must now receive the locked ones, as the load sent its own. The host's edits
    // go last: a processor may derive a host parameter from the others (a morphed value from
    // its layers), and the host's locked value must be the one it ends with.
    if (!mLifecycle.IsInitialized() || mLifecycle.IsTerminating())
        return wrote;
    for (const bool hostEdits : {false, true})
        for (const uint32_t id : written)
        {
            const BaseParameter* parameter = FindParamInterface(id);
            if (parameter == nullptr || hostEdits != (GetSlot(id) == 0 && !IsInternalParam(id)))
                continue;
            if (hostEdits)
                PerformHostEdit(id, parameter->GetValue());
            else
                SendParamDataToProcessor(id, mActionPasses->GetValueForProcessor(id, parameter->GetValue()));
        }
    return wrote;
}

} // namespace Korvane::WrapperLib
