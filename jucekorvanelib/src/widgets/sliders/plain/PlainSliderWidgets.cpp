#include "widgets/sliders/plain/PlainSliderWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/plain/PlainSliderNames.h"
#include "widgets/sliders/OpenGLSlider.h"
#include "widgets/sliders/plain/DoubleSlider.h"
#include "widgets/sliders/plain/Knob.h"
#include "widgets/sliders/plain/Slider.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;

bool IsImageStripKnob(const rapidxml::xml_node<char>& node, const SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    for (const auto name : {KbNames::kImage, KbNames::kImageNb, KbNames::kStyle})
        if (XMLUtils::FindAttributeWithFallback(name, &node, style) != nullptr)
            return true;
    return false;
}

void RegisterPlainSliderWidgets()
{
    ComponentFactory::AddComponent(KbNames::kKnob, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (IsImageStripKnob(c.node, c.shared))
            return Slider::Create(c.node, c.title, c.shared);
        return Knob::Create(&c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kFader, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Slider::Create(c.node, c.title, c.shared);
    });
    for (const auto element : {KbNames::kDoubleKnob, KbNames::kDoubleFader})
        ComponentFactory::AddComponent(element, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return DoubleSlider::Create(c.node, c.title, c.shared);
        });
    ComponentFactory::AddComponent(KbNames::kHoverableKnob, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return HoverableSlider::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kOpenGLKnob, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return OpenGLSlider::Create(c.node, c.title, c.shared);
    });
}

} // namespace Korvane::JuceKorvaneLib
