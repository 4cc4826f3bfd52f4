#include "widgets/look/LookWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "graphics/BlurableComponent.h"
#include "graphics/OpenGLRenderedSmartComponent.h"
#include "widgets/WidgetCreators.h"
#include "widgets/look/CustomShapedComponent.h"
#include "widgets/look/Glower.h"
#include "widgets/look/Shadower.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;
using namespace WidgetCreators;

void RegisterLookWidgets()
{
    ComponentFactory::AddComponent("opengl-smartcomponent", FromTitle<OpenGLRenderedSmartComponent>);
    ComponentFactory::AddComponent("blurable-component", FromTitle<BlurableComponent>);
    ComponentFactory::AddComponent("custom-shaped-component", FromNodePointer<CustomShapedComponent>);
    ComponentFactory::AddComponent("shadower", FromNodePointer<Shadower>);
    ComponentFactory::AddComponent("glower", FromNodePointer<Glower>);
}
} // namespace Korvane::JuceKorvaneLib
