#include "widgets/LookWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "PresetBrowser/PresetToolbarWidgets.h"
#include "PresetBrowser/SimpleFilledComponent.h"
#include "dialogs/DialogWidgets.h"
#include "graphics/BlurableComponent.h"
#include "graphics/OpenGLRenderedSmartComponent.h"
#include "widgets/text/AutoScrollLabel.h"
#include "widgets/buttons/Button.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/buttons/CircularButton.h"
#include "widgets/choices/Combobox.h"
#include "widgets/choices/ComboboxCustom.h"
#include "widgets/look/CustomShapedComponent.h"
#include "widgets/lists/DynaList.h"
#include "widgets/choices/FileNavigator.h"
#include "widgets/GeneralWidgets.h"
#include "widgets/look/Glower.h"
#include "widgets/KeyboardWidgets.h"
#include "widgets/pads/XYParameterPin.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/sequencers/PianoRoll.h"
#include "widgets/look/Shadower.h"
#include "widgets/lists/SCList.h"
#include "widgets/indicators/Spinner.h"
#include "widgets/text/TextBox.h"
#include "widgets/envelopes/TimeRuler.h"
#include "widgets/text/WebBrowser.h"
#include "PresetBrowser/PresetLoaderComponent.h"
#include "PresetBrowser/PresetMultiLoaderComponent.h"
#include "UserPresets/NewPlaylistButton.h"
#include "UserPresets/PlaylistComponent.h"
#include "UserPresets/PlaylistLivePanel.h"
#include "UserPresets/PlaylistsMenu.h"
#include "UserPresets/TagsListComponent.h"
#include "widgets/presets/LocalPresetComboboxBrowser.h"
#include "widgets/presets/MsegPresetBrowser.h"
#include "widgets/lists/ZoomableComponent.h"
#include "widgets/sliders/Sliders.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

namespace
{
/// A creator of the form X::Create (node, title, shared).
template <typename Widget>
std::unique_ptr<SmartComponent> FromNode(ComponentCreation& c)
{
    return Widget::Create(&c.node, c.title, c.shared);
}

/// A creator that takes the title only.
template <typename Widget>
std::unique_ptr<SmartComponent> FromTitle(ComponentCreation& c)
{
    return std::make_unique<Widget>(c.title);
}
} // namespace

void RegisterLookWidgets()
{
    ComponentFactory::AddComponent("opengl-smartcomponent", FromTitle<OpenGLRenderedSmartComponent>);
    ComponentFactory::AddComponent("blurable-component", FromTitle<BlurableComponent>);
    ComponentFactory::AddComponent("custom-shaped-component", FromNode<CustomShapedComponent>);
    ComponentFactory::AddComponent("shadower", FromNode<Shadower>);
    ComponentFactory::AddComponent("glower", FromNode<Glower>);
    ComponentFactory::AddComponent("dynalist", FromNode<DynaList>);
    ComponentFactory::AddComponent("pianoroll", FromNode<PianoRoll>);
    ComponentFactory::AddComponent("messagemanager", FromNode<MessageManager>);
    ComponentFactory::AddComponent("spinner", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Spinner::Create(c.node, c.title, c.shared);
    });
    RegisterKeyboardWidgets();
    XYParameterPin::Register();
    Sliders::Register();
    Button::Register();
    ButtonControlled::Register();
    CircularButton::Register();
    TextBox::Register();
    AutoScrollLabel::Register();
    SCList::Register();
    ZoomableComponent::Register();
    TimeRuler::Register();
    ComboboxCustom::Register();
    FileNavigator::Register();
    WebBrowser::Register();
    Combobox::Register();
    SimpleFilledComponent::Register();
    RegisterPresetToolbarWidgets();
    PlaylistLivePanel::Register();
    TagsListComponent::Register();
    NewPlaylistButton::Register();
    PlaylistsMenu::Register();
    PlaylistComponent::Register();
    PresetLoaderComponent::Register();
    PresetMultiLoaderComponent::Register();
    LocalPresetComboboxBrowser::Register();
    MsegPresetBrowser::Register();
    RegisterDialogWidgets();
    RegisterGeneralWidgets();
}

} // namespace Korvane::JuceKorvaneLib
