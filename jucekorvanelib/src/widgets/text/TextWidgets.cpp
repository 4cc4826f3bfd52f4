#include "widgets/text/TextWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/text/TextNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/text/AutoScrollLabel.h"
#include "widgets/text/ParamLabel.h"
#include "widgets/text/ParamTextDisplay.h"
#include "widgets/text/TextBox.h"
#include "widgets/text/WebBrowser.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;
namespace GenNames = GeneralWidgetNames;

void RegisterTextWidgets()
{
    TextBox::Register();
    AutoScrollLabel::Register();
    WebBrowser::Register();
    ComponentFactory::AddComponent(GenNames::kParamText, WidgetCreators::FromNode<ParamTextDisplay>);
    ComponentFactory::AddComponent(GenNames::kParamLabel, WidgetCreators::FromNode<ParamLabel>);
}
} // namespace Korvane::JuceKorvaneLib
