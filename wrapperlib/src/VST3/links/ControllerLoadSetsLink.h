#pragma once
// The controller's side of its load sets: what PresetLoadSetsHost asks, answered by the
// controller's operations and the objects it owns. Private to the controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/presets/PresetLoadSets.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::LoadSetsLink final : public PresetLoadSetsHost
{
public:
    LoadSetsLink(BaseController& controller, const Parts& parts)
        : mController(controller), mLifecycle(parts.mLifecycle), mLiveSlots(parts.mLiveSlots), mPresetValueCopies(parts.mPresetValueCopies)
    {
    }

    SlotRecord& GetLiveRecord(uint32_t slot) const override;
    SlotRecord& GetLoadingRecord(uint32_t slot) const override;
    void CreateBackgroundSlotParams(uint32_t slot, uint32_t instrumentId) override;
    void ExchangeBackgroundSlot(uint32_t slot, bool exchange) override;
    bool ApplyLoadedValue(uint32_t id, const ParamValue& value) override;

    bool HasLoadedProcessors() const override;
    bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) override;
    ParamValue GetValueForProcessor(uint32_t id, const ParamValue& value) const override;
    void KeepPresetValueCopy(const std::string& name, float value) override;
    bool IsRunning() const override;
    void PerformHostEdit(uint32_t id, const ParamValue& value) override;

    bool IsRestoringState() const override;
    void RefreshSlots(int32_t slot, int32_t origin) override;
    bool RestoreLockedValues(uint32_t slot) override;
    void SettleLoadedValues(uint32_t slot) override;
    void EndPresetLoading(uint32_t slot) override;

private:
    BaseController& mController;
    const ControllerLifecycle& mLifecycle;
    std::array<SlotRecord, kSlotCount>& mLiveSlots;
    std::map<std::string, float>& mPresetValueCopies;
};
} // namespace Korvane::WrapperLib
