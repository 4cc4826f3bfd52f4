#include "widgets/buttons/ButtonWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/buttons/ButtonNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/buttons/Button.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/buttons/CircularButton.h"
#include "widgets/buttons/ConfirmationButton.h"
#include "widgets/buttons/CopyIcon.h"
#include "widgets/buttons/ModulableButton.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

void RegisterButtonWidgets()
{
    Button::Register();
    ButtonControlled::Register();
    CircularButton::Register();
    ComponentFactory::AddComponent(GenNames::kCopyIcon, WidgetCreators::FromNode<CopyIcon>);
    ComponentFactory::AddComponent(GenNames::kModButton, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ModulableButton::Create(c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
    });
    ComponentFactory::AddComponent(GenNames::kConfirmationButton,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ConfirmationButton::Create(c.node, c.title,
                                                                         c.builder.GetMidiAssignmentManager(), c.shared);
                                   });
}
} // namespace Korvane::JuceKorvaneLib
