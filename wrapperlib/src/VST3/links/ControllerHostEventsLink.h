#pragma once
// The controller's side of the host's parameter events: what HostParamEventsHost asks, answered
// by the controller's operations and the objects it owns. Private to the controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/host/HostParamEvents.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::HostEventsLink final : public HostParamEventsHost
{
public:
    HostEventsLink(BaseController& controller, const ControllerLifecycle& lifecycle)
        : mController(controller), mLifecycle(lifecycle)
    {
    }

    uint32_t GetMainInstrument() const override;
    VstParam* GetMainHostParam(uint32_t index) const override;
    VstParam* FindHostParam(uint32_t id) const override;
    const std::vector<VstParam*>& GetLookupHostParams(uint32_t slot) const override;
    BaseParameter* FindParamInterface(uint32_t id) const override;
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    float GetParamFloatValue(uint32_t id) const override;
    std::optional<std::pair<float, float>> TakeReadBackTurn(uint32_t id) override;
    bool ProcessorStepsRelativeTurns(uint32_t id) const override;
    using HostParamEventsHost::SetParamValue;
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override;

    std::vector<std::pair<int32_t, int32_t>> GetControllersOfParam(uint32_t id) const override;
    JuceKorvaneLib::IMidiAssignmentManager::SCCAssignment FindControllerAssignment(int32_t number,
                                                                                    int32_t channel) const override;
    bool FindRpnAssignment(bool nrpn, int32_t number, int32_t channel, int32_t& paramId) const override;
    int32_t GetAssignedParamId(int32_t number, int32_t channel) const override;
    bool LearnFromTurn(int32_t number, int32_t channel, float position) override;
    bool ApplyTakeover(int32_t number, int32_t channel, int32_t mode, float& value, float incoming) override;
    void FollowAudioSideTurn(int32_t number, int32_t channel, float before, float value) override;
    bool IsCaught(int32_t number, int32_t channel) override;
    void NoteControllerPosition(int32_t number, int32_t channel, float position) override;
    bool Listens(int32_t channel) const override { return mController.GetMidiInput().Listens(channel); }
    bool AwaitsRpnData(int32_t channel) const override { return mController.GetMidiInput().AwaitsRpnData(channel); }
    SRpnMessage ParseRpn(int32_t number, int32_t value, int32_t channel) override
    {
        return mController.GetMidiInput().ParseRpn(number, value, channel);
    }
    int32_t GetRpnValueMode() const override;

    int32_t GetHostCategory() const override;
    bool IsRunning() const override;
    void PerformHostEdit(uint32_t id, const ParamValue& value) override;
    void RequestHostParamRefresh() override;
    void PostParamChange(std::function<void()> call) override;
    bool RunPostedUpTo(uint32_t id) override;
    void NoteHostValueHeld(uint32_t id) override;
    void TellHostOwnValue(uint32_t id) override;
    void ShowParameterOnKeyboard(uint32_t id, uint8_t controller, bool knob, float value) override;
    void SelectProgram(int32_t program) override;
    void SelectPlaylist(int32_t playlist) override;
    void SelectSong(int32_t song) override;
    EncoderStepCount* GetEncoderSteps() override;

private:
    BaseController& mController;
    const ControllerLifecycle& mLifecycle;
};
} // namespace Korvane::WrapperLib
