#pragma once
// The controller's side of its slot switches: what SlotSwitchHost asks. Private to the
// controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/slots/ControllerSlotSwitch.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::SlotSwitchLink final : public SlotSwitchHost
{
public:
    explicit SlotSwitchLink(BaseController& controller) : mController(controller) {}

    ISlotBank* GetSlotBank() const override;
    bool HasMixer() const override;
    bool IsProcessing() const override;
    bool IsRestoringState() const override;
    bool IsPresetLoadingFlag() const override;
    void RunSwitchTimer(bool run) override;
    uint32_t GetSlotInstrument(uint32_t slot) const override;
    std::string GetInstrumentName(uint32_t instrumentId) const override;
    BaseParameter* FindParamInterface(uint32_t id) const override;
    SlotRunState& GetRunState() override;

private:
    BaseController& mController;
};
} // namespace Korvane::WrapperLib
