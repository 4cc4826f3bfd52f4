#include "widgets/AllWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "PresetBrowser/toolbar/PresetLoaderComponent.h"
#include "PresetBrowser/toolbar/PresetMultiLoaderComponent.h"
#include "PresetBrowser/toolbar/PresetToolbarWidgets.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "Tutorials/TutorialWidgets.h"
#include "UserPresets/NewPlaylistButton.h"
#include "UserPresets/PlaylistComponent.h"
#include "UserPresets/PlaylistLivePanel.h"
#include "UserPresets/PlaylistsMenu.h"
#include "UserPresets/TagsListComponent.h"
#include "actions/params/ClickAndDragSelector.h"
#include "dialogs/DialogWidgets.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/buttons/ButtonWidgets.h"
#include "widgets/cables/CableWidgets.h"
#include "widgets/choices/ChoiceWidgets.h"
#include "widgets/displays/DisplayWidgets.h"
#include "widgets/envelopes/EnvelopeWidgets.h"
#include "widgets/functions/FunctionWidgets.h"
// Effect screens.
#include "widgets/effectScreens/DistortionScreen.h"
#include "widgets/filterScreen/FilterScreenModels.h"
#include "widgets/highlight/HighlightWidgets.h"
#include "widgets/indicators/IndicatorWidgets.h"
#include "widgets/keyboards/KeyboardWidgets.h"
#include "widgets/lists/ListWidgets.h"
#include "widgets/look/LookWidgets.h"
#include "widgets/meters/MeterWidgets.h"
#include "widgets/midi/MidiWidgets.h"
#include "widgets/modulation/ModulationWidgets.h"
#include "widgets/pads/PadWidgets.h"
#include "widgets/presets/PresetWidgets.h"
#include "widgets/samples/SampleWidgets.h"
#include "widgets/sequencers/SequencerWidgets.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/sliders/plain/PlainSliderWidgets.h"
#include "widgets/text/TextWidgets.h"
#include "widgets/tooltips/TooltipWidgets.h"
#include "widgets/undo/UndoWidgets.h"
#include "widgets/windows/WindowWidgets.h"
// The multi-column browsers.
#include "widgets/columnbrowser/ColumnBrowserWidgets.h"
// The sample browsers.
#include "widgets/samplebrowser/SampleBrowserWidgets.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ActionCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::ISmartComponentListener;

void RegisterAllWidgets()
{
    RegisterLookWidgets();
    RegisterListWidgets();
    RegisterSequencerWidgets();
    RegisterTooltipWidgets();
    RegisterIndicatorWidgets();
    RegisterPlainSliderWidgets();
    RegisterMeterWidgets();
    RegisterPadWidgets();
    RegisterKeyboardWidgets();
    RegisterCableWidgets();
    Sliders::Register();
    RegisterButtonWidgets();
    RegisterTextWidgets();
    RegisterEnvelopeWidgets();
    RegisterFunctionWidgets();
    RegisterDisplayWidgets();
    RegisterChoiceWidgets();
    SimpleFilledComponent::Register();
    RegisterPresetToolbarWidgets();
    PlaylistLivePanel::Register();
    TagsListComponent::Register();
    NewPlaylistButton::Register();
    PlaylistsMenu::Register();
    PlaylistComponent::Register();
    PresetLoaderComponent::Register();
    PresetMultiLoaderComponent::Register();
    RegisterPresetWidgets();
    RegisterDialogWidgets();
    RegisterHighlightWidgets();
    RegisterWindowWidgets();
    RegisterUndoWidgets();
    RegisterModulationWidgets();
    RegisterMidiWidgets();
    RegisterSampleWidgets();
    // Effect screens.
    RegisterFilterScreenWidgets();
    RegisterEffectScreenWidgets();
    // The multi-column browsers.
    RegisterColumnBrowserWidgets();
    // The sample browsers.
    RegisterSampleBrowserWidgets();
    RegisterTutorialWidgets();
    ComponentFactory::AddAction(GeneralWidgetNames::kClickAndDragSelector,
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return ClickAndDragSelector::Create(c.node, c.title, c.shared);
                                });
}

} // namespace Korvane::JuceKorvaneLib
