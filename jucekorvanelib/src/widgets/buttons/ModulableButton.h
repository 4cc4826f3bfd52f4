#pragma once
// A parameter-bound button that is also a destination of the modulation manager.

#include "widgets/buttons/ButtonControlled.h"
#include "widgets/modulation/ModulationManagerDest.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The "modbutton": parameters [on/off, modulation amount (2 items), feedback (4 items,
/// optional)]. While the current modulation source is assigned to it, clicks switch the amount
/// instead of the on/off parameter and the background shows "mod-color" while the amount is on
/// ("HasModulation" tells 1 or 0). The feedback parameter tells whether another source drives the
/// button: states 1 and 2 show "img-assigned-off" / "img-assigned-on" and disable it while the
/// modulation is not assigned. Message thread only.
class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    static constexpr uint32_t kDefaultModulationColour = 0xFFE88723;

    /// Throws CException for fewer than two parameters or parameters of the wrong kind.
    static std::unique_ptr<ModulableButton> Create(const Node& node, const std::string& name,
                                                   IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
    /// The creator adds the amount and feedback parameters after the on/off one.
    ModulableButton(const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
                    uint32_t onOffParamId);
    ~ModulableButton() override;

    bool IsModulationAssigned() const { return mModulationAssigned; }
    int GetFeedbackState() const { return mFeedbackState; }
    juce::Colour GetModulationColour() const { return mModulationColour; }

    // ModulationManagerDest
    int GetAmountParamIdx() override { return 1; }
    float GetNeutralAmount() override { return 0.0f; }
    void SetModulationAssigned(bool assigned) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    DeclarativeUI::IParameterController* AmountController() { return GetParamControllerAt(1); }
    bool IsAmountOn();
    /// The amount from on to off or back, as one edit of the host.
    void SwitchAmount();
    void ApplyEnabledState();

    bool mModulationAssigned = false;
    bool mHasFeedback = false;
    juce::Colour mModulationColour {kDefaultModulationColour};
    DeclarativeUI::IntSignal mHasModulation;
    int mFeedbackState = 0;
};
} // namespace Korvane::JuceKorvaneLib
