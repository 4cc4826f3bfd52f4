#pragma once
// The controller's side of its edit path: what ParamEditHost asks. Private to the controller's
// sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/collaborators/ParamEditPath.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::EditPathLink final : public ParamEditHost
{
public:
    EditPathLink(BaseController& controller, const Parts& parts)
        : mController(controller), mLifecycle(parts.mLifecycle), mLiveSlots(parts.mLiveSlots), mListeners(parts.mListeners)
    {
    }

    bool IsInitialized() const override;
    bool IsInitializing() const override;
    bool IsTerminating() const override;
    int32_t GetHostCategory() const override;
    bool IsAnyViewRebuilding() const override;
    bool CanMarkPresetModified() const override;
    void MarkPresetElementModified(uint32_t id, uint32_t slot) override;

    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    bool SetParamValue(uint32_t origin, uint32_t id, float value) override;
    void GetLinkedParamValues(uint32_t id, float value, std::vector<std::pair<uint32_t, float>>& linked) override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    std::optional<uint32_t> FindParamId(const std::string& name) const override;
    void NotifyListeners(uint32_t id, const ParamValue& value, int origin) override;
    void RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force) override;
    void ReportSlotTransfers(uint32_t id, const ParamDescriptor& descriptor) override;
    void OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor& descriptor,
                             const ParamValue& applied) override;
    void StoreParamValuesInSlotState(uint32_t slot, uint32_t id) override;

    bool OpenGesture(uint32_t id) override;
    void CloseGesture(uint32_t id) override;
    void ExpectHostEdit(uint32_t id, float value) override;
    void PerformHostEdit(uint32_t id, const ParamValue& value) override;
    ParamValue GetValueForProcessor(uint32_t id, const ParamValue& value) const override;
    bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) override;

private:
    BaseController& mController;
    const ControllerLifecycle& mLifecycle;
    const std::array<SlotRecord, kSlotCount>& mLiveSlots;
    ParamListenerRegistry& mListeners;
};
} // namespace Korvane::WrapperLib
