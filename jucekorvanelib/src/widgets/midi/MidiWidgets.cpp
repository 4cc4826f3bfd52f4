#include "widgets/midi/MidiWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/midi/KorvaneToolbarMidiConfig.h"
#include "widgets/midi/MidiAssignmentResultList.h"
#include "widgets/midi/MidiWidgetNames.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;

void RegisterMidiWidgets()
{
    ComponentFactory::AddComponent(std::string(MidiWidgetNames::kResultListHeader), [](ComponentCreation& c) {
        return MidiAssignmentResultListHeader::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(std::string(MidiWidgetNames::kResultList), [](ComponentCreation& c) {
        return MidiAssignmentResultList::Create(c.node, c.title, c.shared, c.builder);
    });
    ComponentFactory::AddComponent(std::string(MidiWidgetNames::kToolbar),
                                   [](ComponentCreation& c) -> std::unique_ptr<DeclarativeUI::SmartComponent> {
                                       return KorvaneToolbarMidiConfig::Create(
                                           c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
                                   });
}
} // namespace Korvane::JuceKorvaneLib
