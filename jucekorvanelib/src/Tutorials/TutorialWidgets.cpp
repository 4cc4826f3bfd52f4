#include "Tutorials/TutorialWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoListComponent.h"
#include "Tutorials/TutoTextDisplay.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterTutorialWidgets()
{
    using DeclarativeUI::ActionCreation;
    using DeclarativeUI::ComponentCreation;
    using DeclarativeUI::ComponentFactory;
    using DeclarativeUI::ISmartComponentListener;
    using DeclarativeUI::SmartComponent;
    ComponentFactory::AddAction("tuto_action", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return TutorialAction::Create(c.node, c.title, c.shared.mPresetManager, c.shared);
    });
    ComponentFactory::AddMainSlotComponent("tuto_focus_component",
                                           [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                               return TutoFocusComponent::Create(c.node, c.title, c.shared);
                                           });
    ComponentFactory::AddMainSlotComponent("tuto-list", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        c.buildChildren = false;
        return TutoListComponent::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddMainSlotComponent("tuto_text_display",
                                           [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                               c.buildChildren = false;
                                               return TutoTextDisplay::Create(c.node, c.title, c.shared);
                                           });
    ComponentFactory::AddMainSlotComponent("tuto_zones_selection",
                                           [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                               return TutoZoneSelection::Create(c.node, c.title, c.shared);
                                           });
}
} // namespace Korvane::JuceKorvaneLib
