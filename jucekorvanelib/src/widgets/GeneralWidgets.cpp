#include "widgets/GeneralWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/CornerHandles.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/Led.h"
#include "widgets/UndoSystemDisplay.h"
#include "widgets/WindowResizer.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

namespace
{
/// A creator of the form X::Create (node, name, shared).
template <typename Widget>
std::unique_ptr<SmartComponent> GeneralFromNode(ComponentCreation& c)
{
    return Widget::Create(c.node, c.title, c.shared);
}
} // namespace

void RegisterGeneralWidgets()
{
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplay, GeneralFromNode<UndoSystemDisplay>);
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplayList, GeneralFromNode<UndoSystemDisplayList>);
    ComponentFactory::AddComponent(GenNames::kLed, GeneralFromNode<Led>);
    ComponentFactory::AddComponent(GenNames::kResizableCornerComponent, GeneralFromNode<ResizableCornerComponent>);
    ComponentFactory::AddComponent(GenNames::kWindowResizerButton, GeneralFromNode<WindowResizerButton>);
    ComponentFactory::AddComponent(GenNames::kScaleCornerComponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ScaleCornerComponent::Create(c.node, c.title, c.shared, &c.builder);
                                   });
}
} // namespace Korvane::JuceKorvaneLib
