#include "widgets/envelopes/EnvelopeWidgets.h"

#include "widgets/envelopes/ADSREnvelope.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "widgets/envelopes/TimeRuler.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterEnvelopeWidgets()
{
    TimeRuler::Register();
    ADSREnvelope::Register();
    BasicMultiPointEnvelopEditor::Register();
    LoopableMultipointEnvelopEditor::Register();
}
} // namespace Korvane::JuceKorvaneLib
