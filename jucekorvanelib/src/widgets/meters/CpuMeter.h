#pragma once
// The CPU load of the synthesizer as a whole percentage.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The "cpumeter": shows its parameter's value as a whole percentage ("41%"), truncated; the text
/// and the painting change only when the whole percentage does. Message thread only.
class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<CpuMeter> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                            DeclarativeUI::SShared& shared);
    CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    /// The whole percentage of a value: value × 100 truncated toward zero, kept within 0 … 100
    /// (NaN counts as 0).
    static int PercentOf(float value);
    int GetLastPercent() const { return mLastPercent; }

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // SmartComponent
    void PaintContent(juce::Graphics& g) override;

private:
    int mLastPercent = -1;
};
} // namespace Korvane::JuceKorvaneLib
