#include "widgets/KeyboardWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/cables/CableJacks.h"
#include "widgets/cables/CableManager.h"
#include "widgets/sliders/plain/DoubleSlider.h"
#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/pads/Joystick.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/keyboards/KeyboardSelector.h"
#include "widgets/KeyboardWidgetNames.h"
#include "widgets/sliders/plain/Knob.h"
#include "widgets/keyboards/RangeSelector.h"
#include "widgets/sliders/plain/Slider.h"
#include "widgets/keyboards/SoftKeyboard.h"
#include "widgets/meters/VuMeter.h"
#include "widgets/meters/VuMeterClip.h"
#include "widgets/meters/VuMeterViews.h"
#include "widgets/sliders/OpenGLSlider.h"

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

void RegisterKeyboardWidgets()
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
    ComponentFactory::AddComponent(KbNames::kVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kVuMeterClip, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeterClip::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kVuMeterPeak, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeterPeakDisplay::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kSoftVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        // Its "optionalcolor" children are colour bands, not components.
        c.buildChildren = false;
        return SoftVuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kImageVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ImageVuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kJoystick, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Joystick::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kKeyboard, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Keyboard::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kEightPositionsKeyboard, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return EightPositionsKeyboard::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kSoftKeyboard, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SoftKeyboard::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kKeyboardSelector, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return KeyboardSelector::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kRangeSelector, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return RangeSelector::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kCableManager, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return CableManager::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kCableInput, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return CableInput::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kCableOutput, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return CableOutput::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kStackableCableInput, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return StackableCableInput::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kStackableCableOutput, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return StackableCableOutput::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kOpenGLKnob, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return OpenGLSlider::Create(c.node, c.title, c.shared);
    });
}

} // namespace Korvane::JuceKorvaneLib
