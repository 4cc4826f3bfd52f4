#include "widgets/lists/ListWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/lists/DynaList.h"
#include "widgets/lists/SCList.h"
#include "widgets/lists/ZoomableComponent.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;

void RegisterListWidgets()
{
    ComponentFactory::AddComponent("dynalist", WidgetCreators::FromNodePointer<DynaList>);
    SCList::Register();
    ZoomableComponent::Register();
}
} // namespace Korvane::JuceKorvaneLib
