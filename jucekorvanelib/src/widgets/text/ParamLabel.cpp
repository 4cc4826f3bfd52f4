#include "widgets/text/ParamLabel.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/text/TextNames.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

SParamLabelAttribute ParamLabel::ReadParamLabelAttribute(const rapidxml::xml_node<char>& node,
                                                         const std::string& name, const SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    SParamLabelAttribute attributes;
    if (const auto* unit = XMLUtils::FindAttributeWithFallback(GenNames::kUnit, &node, style))
        attributes.unit = LookupOrSubstitute(XMLUtils::AttributeText(unit), shared.mStringConstants);
    const auto* minimum = XMLUtils::FindAttributeWithFallback(GenNames::kMinVal, &node, style);
    RequireAttribute(minimum, __FILE__, __LINE__, GenNames::kMinVal, name);
    const auto* maximum = XMLUtils::FindAttributeWithFallback(GenNames::kMaxVal, &node, style);
    RequireAttribute(maximum, __FILE__, __LINE__, GenNames::kMaxVal, name);
    attributes.minValue = std::atoi(XMLUtils::AttributeText(minimum).c_str());
    attributes.maxValue = std::atoi(XMLUtils::AttributeText(maximum).c_str());
    return attributes;
}

std::unique_ptr<ParamLabel> ParamLabel::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, std::string(GenNames::kParamLabel), name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto label = std::make_unique<ParamLabel>(name, shared.mGenerator, id, ReadParamLabelAttribute(node, name, shared));
    label->RegisterForParamTooltip(label.get(), static_cast<ParamTooltipManager*>(shared.mParamTooltipManager),
                                   parameters);
    return label;
}

ParamLabel::ParamLabel(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                       const SParamLabelAttribute& attributes)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mAttributes(attributes)
{
    SetCurrentParamIndex(0);
    UpdateViewFromModel(paramId);
}

std::string ParamLabel::TextOf(float value, const SParamLabelAttribute& attributes)
{
    const float span = static_cast<float>(attributes.maxValue) - static_cast<float>(attributes.minValue);
    const float shown = value * span + static_cast<float>(attributes.minValue);
    // NaN and values beyond the int range (a parameter outside 0 … 1) stay printable.
    long long whole = 0;
    if (std::isfinite(shown))
        whole = static_cast<long long>(std::clamp<double>(shown, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
    return std::to_string(whole) + " " + attributes.unit;
}

void ParamLabel::UpdateViewFromModel(uint32_t)
{
    auto* controller = GetParamControllerAt(0);
    if (controller == nullptr)
        return;
    SetText(TextOf(controller->GetValue(), mAttributes));
    RepaintPaintBounds();
}
} // namespace Korvane::JuceKorvaneLib
