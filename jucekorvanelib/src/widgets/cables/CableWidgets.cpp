#include "widgets/cables/CableWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/cables/CableJacks.h"
#include "widgets/cables/CableManager.h"
#include "widgets/cables/CableNames.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;

void RegisterCableWidgets()
{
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
}
} // namespace Korvane::JuceKorvaneLib
