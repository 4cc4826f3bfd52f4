#include "widgets/undo/UndoWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/undo/UndoNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/undo/UndoSystemDisplay.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;
namespace GenNames = GeneralWidgetNames;

void RegisterUndoWidgets()
{
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplay, WidgetCreators::FromNode<UndoSystemDisplay>);
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplayList, WidgetCreators::FromNode<UndoSystemDisplayList>);
}
} // namespace Korvane::JuceKorvaneLib
