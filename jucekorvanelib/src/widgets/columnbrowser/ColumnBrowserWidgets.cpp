#include "widgets/columnbrowser/ColumnBrowserWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Samples/ISamplesManager.h"
#include "widgets/WidgetCreators.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/MCBBrowserItem.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"
#include "widgets/columnbrowser/MCBFileBrowser.h"
#include "widgets/columnbrowser/MCBSeparator.h"
#include "widgets/columnbrowser/MCBToolbarBrowser.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace MCBNames = ColumnBrowserNames;

void RegisterColumnBrowserWidgets()
{
    ComponentFactory::AddComponent(MCBNames::kListContainer, WidgetCreators::FromNode<MCBBrowserListContainer>);
    ComponentFactory::AddComponent(MCBNames::kSeparator, WidgetCreators::FromNode<MCBSeparator>);
    ComponentFactory::AddComponent(MCBNames::kTextItem, WidgetCreators::FromNode<MCBBrowserItem>);
    ComponentFactory::AddComponent(MCBNames::kFileBrowser, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        ISamplesManager* samples = c.shared.mSamplesManager;
        return MCBFileBrowser::Create(c.node, c.title, c.shared, samples != nullptr ? samples->GetSamplesRoot() : "");
    });
    ComponentFactory::AddComponent(MCBNames::kToolbarBrowser, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return MCBToolbarBrowser::Create(c.node, c.title, c.shared, c.shared.mPresetManager);
    });
}
} // namespace Korvane::JuceKorvaneLib
