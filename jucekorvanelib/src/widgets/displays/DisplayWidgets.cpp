#include "widgets/displays/DisplayWidgets.h"

#include "widgets/displays/CircularBandsViewer.h"
#include "widgets/displays/EQSpectrum.h"
#include "widgets/displays/FeedbackTracer.h"
#include "widgets/displays/Histogram.h"
#include "widgets/displays/LiveClock.h"
#include "widgets/displays/Oscilloscope.h"
#include "widgets/displays/Spectrum.h"
#include "widgets/displays/StreamFeedbackTracer.h"
#include "widgets/displays/TimeRuler.h"
#include "widgets/displays/WaveformDisplay.h"
#include "widgets/displays/ZoomRuler.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterDisplayWidgets()
{
    Spectrum::Register();
    StreamFeedbackTracer::Register();
    EQSpectrum::Register();
    Histogram::Register();
    LiveClock::Register();
    Oscilloscope::Register();
    TimeRuler::Register();
    ZoomRuler::Register();
    FeedbackTracer::Register();
    CircularBandsViewer::Register();
    OpenGLOscilloscope::Register();
    SyncedTimeRuler::Register();
    WaveformDisplay::Register();
    OndarelWaveDrawer::Register();
}
} // namespace Korvane::JuceKorvaneLib
