#include "widgets/samplebrowser/SampleBrowserWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/samplebrowser/NewSampleBankList.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBrowserNames.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterSampleBrowserWidgets()
{
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kNewSampleBankList,
                                                  WidgetCreators::FromNode<NewSampleBankList>);
    DeclarativeUI::ComponentFactory::AddComponent(SampleBrowserNames::kNewSampleList,
                                                  WidgetCreators::FromNode<NewSampleList>);
}
} // namespace Korvane::JuceKorvaneLib
