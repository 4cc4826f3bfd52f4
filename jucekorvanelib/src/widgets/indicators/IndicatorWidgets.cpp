#include "widgets/indicators/IndicatorWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/indicators/IndicatorNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/indicators/GraduationComponent.h"
#include "widgets/indicators/Led.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/indicators/Spinner.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

void RegisterIndicatorWidgets()
{
    ComponentFactory::AddComponent("spinner", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Spinner::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(GenNames::kLed, WidgetCreators::FromNode<Led>);
    ProgressBar::Register();
    ComponentFactory::AddComponent(GenNames::kGraduation, WidgetCreators::FromNode<GraduationComponent>);
}
} // namespace Korvane::JuceKorvaneLib
