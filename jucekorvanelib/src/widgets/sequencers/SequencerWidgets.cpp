#include "widgets/sequencers/SequencerWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetCreators.h"
#include "widgets/sequencers/PianoRoll.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentFactory;

void RegisterSequencerWidgets()
{
    ComponentFactory::AddComponent("pianoroll", WidgetCreators::FromNodePointer<PianoRoll>);
}
} // namespace Korvane::JuceKorvaneLib
