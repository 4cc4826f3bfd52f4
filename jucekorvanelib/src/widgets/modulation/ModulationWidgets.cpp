#include "widgets/modulation/ModulationWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/modulation/ModulationNames.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/modulation/ModulationEditors.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

void RegisterModulationWidgets()
{
    ComponentFactory::AddComponent(GenNames::kModulationDragSourceDisplay,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return std::make_unique<ModulationDragSourceDisplay>(c.title);
                                   });
    ComponentFactory::AddComponent(GenNames::kModulationDragDest,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ModulationDragDestComponent::Create(&c.node, c.title, c.shared);
                                   });
    RegisterModulationEditors();
}
} // namespace Korvane::JuceKorvaneLib
