#include "widgets/keyboards/KeyboardWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/keyboards/KeyboardWidgetNames.h"
#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/keyboards/KeyboardSelector.h"
#include "widgets/keyboards/RangeSelector.h"
#include "widgets/keyboards/SoftKeyboard.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;

void RegisterKeyboardWidgets()
{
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
}
} // namespace Korvane::JuceKorvaneLib
