#include "widgets/GeneralWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "actions/ClickAndDragSelector.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/windows/AWindow.h"
#include "widgets/buttons/ConfirmationButton.h"
#include "widgets/buttons/CopyIcon.h"
#include "widgets/meters/CpuMeter.h"
#include "widgets/windows/CornerHandles.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/indicators/GraduationComponent.h"
#include "widgets/indicators/Led.h"
#include "widgets/buttons/ModulableButton.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/text/ParamLabel.h"
#include "widgets/text/ParamTextDisplay.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/undo/UndoSystemDisplay.h"
#include "widgets/windows/WindowResizer.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ActionCreation;
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::SmartComponent;
namespace GenNames = GeneralWidgetNames;

namespace
{
/// A creator of the form X::Create (node, name, shared).
template <typename Widget>
std::unique_ptr<SmartComponent> GeneralFromNode(ComponentCreation& c)
{
    return Widget::Create(c.node, c.title, c.shared);
}
} // namespace

void RegisterGeneralWidgets()
{
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplay, GeneralFromNode<UndoSystemDisplay>);
    ComponentFactory::AddComponent(GenNames::kUndoSystemDisplayList, GeneralFromNode<UndoSystemDisplayList>);
    ComponentFactory::AddComponent(GenNames::kLed, GeneralFromNode<Led>);
    ComponentFactory::AddComponent(GenNames::kResizableCornerComponent, GeneralFromNode<ResizableCornerComponent>);
    ComponentFactory::AddComponent(GenNames::kWindowResizerButton, GeneralFromNode<WindowResizerButton>);
    ComponentFactory::AddComponent(GenNames::kScaleCornerComponent,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ScaleCornerComponent::Create(c.node, c.title, c.shared, &c.builder);
                                   });
    ComponentFactory::AddComponent(GenNames::kCpuMeter, GeneralFromNode<CpuMeter>);
    ComponentFactory::AddComponent(GenNames::kParamText, GeneralFromNode<ParamTextDisplay>);
    ComponentFactory::AddComponent(GenNames::kParamLabel, GeneralFromNode<ParamLabel>);
    ProgressBar::Register();
    ComponentFactory::AddComponent(GenNames::kGraduation, GeneralFromNode<GraduationComponent>);
    ComponentFactory::AddComponent(GenNames::kCopyIcon, GeneralFromNode<CopyIcon>);
    ComponentFactory::AddComponent(GenNames::kModulationDragSourceDisplay,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return std::make_unique<ModulationDragSourceDisplay>(c.title);
                                   });
    ComponentFactory::AddComponent(GenNames::kModulationDragDest,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ModulationDragDestComponent::Create(&c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(GenNames::kModButton, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ModulableButton::Create(c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
    });
    ComponentFactory::AddComponent(GenNames::kWindow, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return AWindow::Create(c.node, c.title, c.shared, &c.builder);
    });
    ComponentFactory::AddComponent(GenNames::kTopLevel, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ATopLevelComponent::Create(c.node, c.title, c.shared, &c.builder);
    });
    ComponentFactory::AddComponent(GenNames::kConfirmationButton,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return ConfirmationButton::Create(c.node, c.title,
                                                                         c.builder.GetMidiAssignmentManager(), c.shared);
                                   });
    ComponentFactory::AddAction(GenNames::kClickAndDragSelector,
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return ClickAndDragSelector::Create(c.node, c.title, c.shared);
                                });
}
} // namespace Korvane::JuceKorvaneLib
