#include "widgets/indicators/Led.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/indicators/IndicatorNames.h"

#include <CException.h>
#include <StringFunctions.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

std::unique_ptr<Led> Led::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, std::string(GenNames::kLed), name, shared);
    std::string image;
    if (const auto* attribute = node.first_attribute(GenNames::kImage.data(), GenNames::kImage.size()))
        image = LookupOrSubstitute(std::string(attribute->value(), attribute->value_size()), shared.mStringConstants);
    auto led = std::make_unique<Led>(name, shared.mGenerator, id);
    if (!image.empty() && !led->SetImage(std::string(GenNames::kImage), image, true))
        throw CException("Can't find image " + image + " for Led " + name, "Create", __LINE__);
    return led;
}

Led::Led(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

float Led::GetValue()
{
    auto* controller = GetParamControllerAt(0);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

juce::Rectangle<float> Led::InnerDisc(float width, float height)
{
    return {0.15f * width, 0.15f * width, 0.7f * width, height - 0.3f * width};
}

juce::uint8 Led::LampAlpha(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(juce::roundToInt(value * 255.0f));
}

void Led::UpdateViewFromModel(uint32_t)
{
    mHasValue = true;
    repaint();
    auto* controller = GetParamControllerAt(0);
    EmitParameterSignals(GetParamIdFromIdx(0), GetValue(), controller != nullptr ? controller->GetDiscreteIndex() : 0);
}

void Led::PaintContent(juce::Graphics& g)
{
    if (!mHasValue)
        return;
    const float value = GetValue();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Image image = GetImage(std::string(GenNames::kImage));
    if (image.isValid())
    {
        SmartComponent::PaintContent(g);
        g.setOpacity(std::isfinite(value) ? juce::jlimit(0.0f, 1.0f, value) : 0.0f);
        g.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, w, h));
        return;
    }
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.0f, 0.0f, w, h);
    g.setColour(mForegroundColour.withAlpha(LampAlpha(value)));
    g.fillEllipse(InnerDisc(w, h));
}
} // namespace Korvane::JuceKorvaneLib
