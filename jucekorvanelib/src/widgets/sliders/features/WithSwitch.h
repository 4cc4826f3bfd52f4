#pragma once
// A switch beyond one end of a slider's travel.

#include "widgets/sliders/ISlider.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Pushing the value past its switch end (0, or 1 with "switch-on-max") by more than
/// "switch-sensitivity" turns the parameter titled "Switch" on; pulling back by as much, a click
/// or a double click turns it off. While on, the view is not painted and "switch-img" covers the
/// slider. "tooltip-on" / "tooltip-off" replace the tooltip's last entry. Message thread only.
class WithSwitch : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;
    void PaintContent(juce::Graphics& g) override;

    /// The switch end: 0 at the minimum, 1 at the maximum.
    float SwitchEnd() const { return mSwitchAtMin ? 0.0f : 1.0f; }
    uint32_t SwitchParamId() const;

    bool mSwitchOn = false;
    bool mSwitchAtMin = true;
    float mSwitchOnState = 1.0f;
    float mSwitchOffState = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSwitchSensitivity = 0.0f;
    int mSwitchParamIdx = -1;
    float mDragRefPos = 0.0f;

private:
    float PositionOf(const juce::MouseEvent& e) const;
    void Engage(bool on, float position);
    void WriteSwitch(float value);
};

} // namespace Korvane::JuceKorvaneLib
