#include "widgets/envelopes/EnvelopeWidgets.h"

#include "widgets/envelopes/TimeRuler.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterEnvelopeWidgets() { TimeRuler::Register(); }
} // namespace Korvane::JuceKorvaneLib
