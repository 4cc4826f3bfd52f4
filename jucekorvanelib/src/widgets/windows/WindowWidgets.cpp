#include "widgets/windows/WindowWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/windows/WindowNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/windows/AWindow.h"
#include "widgets/windows/CornerHandles.h"
#include "widgets/windows/WindowResizer.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

void RegisterWindowWidgets()
{
    ComponentFactory::AddComponent(GenNames::kResizableCornerComponent,
                                   WidgetCreators::FromNode<ResizableCornerComponent>);
    ComponentFactory::AddComponent(GenNames::kWindowResizerButton, WidgetCreators::FromNode<WindowResizerButton>);
    ComponentFactory::AddComponent(GenNames::kScaleCornerComponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ScaleCornerComponent::Create(c.node, c.title, c.shared, &c.builder);
                                   });
    ComponentFactory::AddComponent(GenNames::kWindow, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return AWindow::Create(c.node, c.title, c.shared, &c.builder);
    });
    ComponentFactory::AddComponent(GenNames::kTopLevel, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ATopLevelComponent::Create(c.node, c.title, c.shared, &c.builder);
    });
}
} // namespace Korvane::JuceKorvaneLib
