#include "widgets/pedals/PedalWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/pedals/EffectPedals.h"
#include "widgets/pedals/ModuleManager.h"
#include "widgets/pedals/PedalNames.h"
#include "widgets/pedals/Stomps.h"
#include "widgets/pedals/VoiceModulator.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterPedalWidgets()
{
    using DeclarativeUI::ComponentFactory;
    ComponentFactory::AddComponent(PedalNames::kEffectPedals, WidgetCreators::FromNode<EffectPedals>);
    ComponentFactory::AddComponent(PedalNames::kStomps, WidgetCreators::FromNode<Stomps>);
    ComponentFactory::AddComponent(PedalNames::kStompCable, WidgetCreators::FromNode<StompCable>);
    ComponentFactory::AddComponent(PedalNames::kModuleManager, WidgetCreators::FromNode<ModuleManager>);
    ComponentFactory::AddComponent(PedalNames::kVoiceModulator, WidgetCreators::FromNode<VoiceModulator>);
}
} // namespace Korvane::JuceKorvaneLib
