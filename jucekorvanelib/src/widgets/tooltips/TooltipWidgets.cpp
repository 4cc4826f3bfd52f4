#include "widgets/tooltips/TooltipWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/tooltips/MessageManager.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;

void RegisterTooltipWidgets()
{
    ComponentFactory::AddComponent("messagemanager", WidgetCreators::FromNodePointer<MessageManager>);
}
} // namespace Korvane::JuceKorvaneLib
