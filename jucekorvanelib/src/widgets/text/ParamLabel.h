#pragma once
// A parameter's value as a whole number on an integer range, with a unit.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The settings of a parameter label.
struct SParamLabelAttribute
{
    std::string unit;
    int32_t minValue = 0;
    int32_t maxValue = 0;
};

/// The "param-label": the value v shown as trunc(v × (max − min) + min), a blank and the unit
/// ("50 %"). Message thread only.
class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// "param", "unit" (constants substituted), "min-val" and "max-val" (required, whole
    /// numbers; a text that is not one counts as 0). Throws CException when one is missing.
    static std::unique_ptr<ParamLabel> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    static SParamLabelAttribute ReadParamLabelAttribute(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        const DeclarativeUI::SShared& shared);
    ParamLabel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
               const SParamLabelAttribute& attributes);

    /// The text of a normalised value.
    static std::string TextOf(float value, const SParamLabelAttribute& attributes);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    SParamLabelAttribute mAttributes;
};
} // namespace Korvane::JuceKorvaneLib
