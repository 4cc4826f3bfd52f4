#include "dialogs/DialogWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "actions/animation/Animation.h"
#include "actions/animation/ComponentAnimator.h"
#include "actions/animation/FunctionGenerator.h"
#include "actions/animation/KnobMover.h"
#include "actions/animation/MultipleStepComponentAnimator.h"

#include "dialogs/BrowserComboboxMessagePopup.h"
#include "dialogs/KorvaneDialog.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/OkCancelDialog.h"
#include "dialogs/ProgressBarPopup.h"
#include "dialogs/SampleMissingPopup.h"
#include "dialogs/TextInputPopup.h"

#include <CException.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ActionCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::ISmartComponentListener;

namespace
{
/// The component an action names in its "component" attribute; throws CException without one.
DeclarativeUI::SmartComponent* ActionComponent(const ActionCreation& c, const char* element)
{
    const auto* attribute = c.node.first_attribute("component");
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, "component", element);
    DeclarativeUI::SmartComponent* component = c.shared.FindComponent(attribute->value());
    if (component == nullptr)
        KORVANE_THROW(std::string(element) + " " + c.title + ": component " + attribute->value() + " not found");
    return component;
}

void RegisterAnimationActions()
{
    ComponentAnimator::Register();
    ComponentFactory::AddAction("function-generator", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return FunctionGenerator::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddAction("ms-component-animator",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return MultipleStepComponentAnimator::Create(c.node, c.title, c.shared);
                                });
    ComponentFactory::AddAction("animation", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Animation::Create(c.node, c.title, ActionComponent(c, "animation"), c.shared);
    });
    ComponentFactory::AddAction("knob-mover", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return KnobMover::Create(c.node, c.title, ActionComponent(c, "knob-mover"), c.shared);
    });
}
} // namespace

void RegisterDialogWidgets()
{
    MessagePopup::Register();
    SampleMissingPopup::Register();
    KorvaneDialog::Register();
    OkCancelDialog::Register();
    ProgressBarPopup::Register();
    TextInputPopup::Register();
    BrowserComboboxMessagePopup::Register();
    RegisterAnimationActions();
}

} // namespace Korvane::JuceKorvaneLib
