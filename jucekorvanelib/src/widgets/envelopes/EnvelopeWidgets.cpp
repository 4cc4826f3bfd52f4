#include "widgets/envelopes/EnvelopeWidgets.h"


namespace Korvane::JuceKorvaneLib
{
void RegisterEnvelopeWidgets() {}
} // namespace Korvane::JuceKorvaneLib
