#include "widgets/samplebrowser/SampleBrowserWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Samples/ISamplesManager.h"
#include "widgets/WidgetCreators.h"
#include "widgets/samplebrowser/NewSampleBankList.h"
#include "widgets/samplebrowser/NewSampleBrowser.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBrowser.h"
#include "widgets/samplebrowser/SampleBrowserList.h"
#include "widgets/samplebrowser/SampleBrowserNames.h"
#include "widgets/samplebrowser/SampleFolderExplorer.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterSampleBrowserWidgets()
{
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kNewSampleBankList,
                                                  WidgetCreators::FromNode<NewSampleBankList>);
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kNewSampleList,
                                                  WidgetCreators::FromNode<NewSampleList>);
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kSampleFolderExplorer,
                                                  WidgetCreators::FromNode<SampleFolderExplorer>);
    DeclarativeUI::ComponentFactory::AddComponent(
        SampleBrowserNames::kNewSampleBrowser,
        [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
            ISamplesManager* samples = c.shared.mSamplesManager;
            return NewSampleBrowser::Create(c.node, c.title, c.shared,
                                            samples != nullptr ? samples->GetSamplesRoot() : std::string());
        });
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kSampleBankList,
                                                  WidgetCreators::FromNode<SampleBankList>);
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kSampleList, WidgetCreators::FromNode<SampleList>);
    DeclarativeUI::ComponentFactory::AddComponent(
        SampleBrowserNames::kSampleBrowser,
        [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
            ISamplesManager* samples = c.shared.mSamplesManager;
            return SampleBrowser::Create(c.node, c.title, c.shared,
                                         samples != nullptr ? samples->GetSamplesRoot() : std::string());
        });
}
} // namespace Korvane::JuceKorvaneLib
