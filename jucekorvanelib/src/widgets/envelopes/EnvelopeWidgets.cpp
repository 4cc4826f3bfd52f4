#include "widgets/envelopes/EnvelopeWidgets.h"

#include "widgets/envelopes/ADSREnvelope.h"
#include "widgets/envelopes/BasicCurveEditor.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/CurveEditor.h"
#include "widgets/envelopes/EnvelopeEditor.h"
#include "widgets/envelopes/EnvelopeMixer.h"
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "widgets/envelopes/ModulationCurve.h"
#include "widgets/envelopes/MsegRegenDrawingFeature.h"
#include "widgets/envelopes/NoteCurveEditor.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterEnvelopeWidgets()
{
    ADSREnvelope::Register();
    BasicMultiPointEnvelopEditor::Register();
    LoopableMultipointEnvelopEditor::Register();
    RegisterMsegRegenDrawingFeature();
    NoteCurveEditor::Register();
    EnvelopeEditor::Register();
    EnvelopeMixer::Register();
    CurveSmallView::Register();
    CurveEditor::Register();
    ModulationCurve::Register();
    BasicCurveEditor::Register();
    VelocityCurveEditor::Register();
}
} // namespace Korvane::JuceKorvaneLib
