#include "widgets/sequencers/SequencerWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/sequencers/CopyBlockComponent.h"
#include "widgets/sequencers/PartialSelector.h"
#include "widgets/sequencers/PianoRoll.h"
#include "widgets/sequencers/PianoRollFloat.h"
#include "widgets/sequencers/Ribbon.h"
#include "widgets/sequencers/Scales.h"
#include "widgets/sequencers/SequencerNames.h"
#include "widgets/sequencers/StepSequencer.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;

void RegisterSequencerWidgets()
{
    ComponentFactory::AddComponent("pianoroll", WidgetCreators::FromNodePointer<PianoRoll>);
    ComponentFactory::AddComponent(WidgetUnitNames::Ribbon::kRibbon, [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
        return Ribbon::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("velocityroll", [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
        return VelocityRollWithFloatParams::Create(c.node, c.title, c.shared);
    });
    CopyBlockComponent::Register();
    ComponentFactory::AddComponent("step-sequencer", [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
        return StepSequencer::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(WidgetUnitNames::Scales::kScales, [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
        return Scales::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(WidgetUnitNames::PartialSelector::kPartialSelector,
                                   [](DeclarativeUI::ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
                                       return PartialSelector::Create(c.node, c.title, c.shared);
                                   });
}
} // namespace Korvane::JuceKorvaneLib
