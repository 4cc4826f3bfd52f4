#include "widgets/highlight/HighlightWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/highlight/HighlightContainer.h"
#include "widgets/highlight/HighlightMenu.h"
#include "widgets/highlight/HighlightOverlay.h"
#include "widgets/highlight/MatrixHighlight.h"
#include "widgets/highlight/MatrixLine.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;

void RegisterHighlightWidgets()
{
    using DeclarativeUI::ComponentCreation;
    using DeclarativeUI::SmartComponent;
    ComponentFactory::AddComponent("highlight_overlay", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return HighlightOverlay::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("highlightcontainer", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return HighlightContainer::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("highlightmenu", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return HighlightMenu::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("matrixline", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return MatrixLine::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("matrixhighlight", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return MatrixHighlight::Create(c.node, c.title, c.shared);
    });
}
} // namespace Korvane::JuceKorvaneLib
