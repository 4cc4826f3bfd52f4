#include "widgets/columnbrowser/ColumnBrowserWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Samples/ISamplesManager.h"
#include "widgets/WidgetCreators.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"
#include "widgets/columnbrowser/MCBFileBrowser.h"
#include "widgets/columnbrowser/MCBSeparator.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace Names = ColumnBrowserNames;

void RegisterColumnBrowserWidgets()
{
    ComponentFactory::AddComponent(Names::kListContainer, WidgetCreators::FromNode<MCBBrowserListContainer>);
    ComponentFactory::AddComponent(Names::kSeparator, WidgetCreators::FromNode<MCBSeparator>);
    ComponentFactory::AddComponent(Names::kTextItem, WidgetCreators::FromNode<MCBBrowserItem>);
    ComponentFactory::AddComponent(Names::kFileBrowser, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        ISamplesManager* samples = c.builder.GetSamplesManager();
        return MCBFileBrowser::Create(c.node, c.title, c.shared, samples != nullptr ? samples->GetSamplesFolder() : "");
    });
}
} // namespace Korvane::JuceKorvaneLib
