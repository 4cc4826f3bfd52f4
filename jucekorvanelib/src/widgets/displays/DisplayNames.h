#pragma once
// The layout vocabulary of the signal displays and the rulers: element, attribute, slot, signal
// and parameter-role names. Compile-time constants, matched exactly. The names keep the
// namespaces they have always had (WidgetUnitNames for the stream displays, EnvelopeWidgetNames
// for the histogram, drawbars, waveform, oscilloscopes and time rulers).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib::DisplayNames
{
// The elements of the family.
inline constexpr std::string_view kSpectrumElement = "spectrum";
inline constexpr std::string_view kEQSpectrumElement = "eq_spectrum";
inline constexpr std::string_view kHistogramElement = "histogram";
inline constexpr std::string_view kStreamFeedbackTracerElement = "streamfeedbacktracer";
inline constexpr std::string_view kFeedbackTracerElement = "feedbacktracer";
inline constexpr std::string_view kCircularBandsElement = "circular-bands-view";
inline constexpr std::string_view kOscilloscopeElement = "oscilloscope";
inline constexpr std::string_view kOpenGLOscilloscopeElement = "opengl_oscilloscope";
inline constexpr std::string_view kWaveformDisplayElement = "waveformdisplay";
inline constexpr std::string_view kWaveDrawerElement = "ondarel-wavedrawer";
inline constexpr std::string_view kLiveClockElement = "liveclock";
inline constexpr std::string_view kTimeRulerElement = "timeruler";
inline constexpr std::string_view kSyncedTimeRulerElement = "syncedtimeruler";
inline constexpr std::string_view kZoomRulerElement = "zoomruler";
} // namespace Korvane::JuceKorvaneLib::DisplayNames

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The feedback tracer.
namespace FeedbackTracer
{
inline constexpr std::string_view kSetFeedbackColor = "SetFeedbackColor";
inline constexpr std::string_view kSetBipolar = "SetBipolar";
inline constexpr std::string_view kSetUnipolar = "SetUnipolar";
inline constexpr std::string_view kShowFeedback = "ShowFeedback";
inline constexpr std::string_view kFeedbackColor = "feedback-color";
inline constexpr std::string_view kFeedbackHistorySize = "feedback-history-size";
inline constexpr std::string_view kFeedbackDataType = "feedback-data-type";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kLineThicknessRelativeToWidth = "line-thickness-relative-to-width";
inline constexpr std::string_view kGlowSize = "glow-size";
inline constexpr std::string_view kCenterColor = "center-color";
inline constexpr std::string_view kGraduationColor = "graduation-color";
inline constexpr std::string_view kPretty = "pretty";
inline constexpr std::string_view kPrettyDoubleGradient = "pretty-double-gradient";
inline constexpr std::string_view kPulse = "pulse";
inline constexpr std::string_view kWithAlpha = "with-alpha";
inline constexpr std::string_view kWithAlphaDoubleGradient = "with-alpha-double-gradient";
inline constexpr std::string_view kBipolar = "bipolar";
inline constexpr std::string_view kGraduationGradient = "graduation-gradient";
// Values of "feedback-data-type".
inline constexpr std::string_view kFloat = "float";
inline constexpr std::string_view kByte = "byte";
/// The shader program of the curve.
inline constexpr std::string_view kShader = "common/FeedbackTracer";
} // namespace FeedbackTracer

/// The zoom ruler.
namespace ZoomRuler
{
inline constexpr std::string_view kZoomChanged = "ZoomChanged";
inline constexpr std::string_view kResetZoom = "ResetZoom";
inline constexpr std::string_view kNewZoom = "NewZoom";
inline constexpr std::string_view kSetMaxValue = "SetMaxValue";
inline constexpr std::string_view kSetMaxValueInt = "SetMaxValueInt";
inline constexpr std::string_view kMaxValue = "max-value";
inline constexpr std::string_view kMaxZoomFactor = "max-zoom-factor";
inline constexpr std::string_view kDisplayMouse = "display-mouse";
} // namespace ZoomRuler

/// The stream tracers; a stream's attributes are its role name followed by a suffix.
namespace StreamFeedbackTracer
{
inline constexpr std::string_view kClearDisplayBuffers = "ClearDisplayBuffers";
inline constexpr std::string_view kShowStream = "ShowStream";
inline constexpr std::string_view kNbSecondsShown = "nb-seconds-shown";
inline constexpr std::string_view kNbAudioStreams = "nb-audio-streams";
inline constexpr std::string_view kNbValStreams = "nb-val-streams";
inline constexpr std::string_view kBipolar = "bipolar";
inline constexpr std::string_view kYRelativePadding = "y-relative-padding";
inline constexpr std::string_view kXGridLines = "x-grid-lines";
inline constexpr std::string_view kYGridLines = "y-grid-lines";
inline constexpr std::string_view kGridLinesColor = "grid-lines-color";
inline constexpr std::string_view kGridLinesThickness = "grid-lines-thickness";
inline constexpr std::string_view kCurveColor = "curve-color";
inline constexpr std::string_view kMiddle = "middle";
inline constexpr std::string_view kMin = "min";
inline constexpr std::string_view kMax = "max";
// Role prefixes and per-stream suffixes.
inline constexpr std::string_view kAudioStreamPrefix = "AudioStream";
inline constexpr std::string_view kValStreamPrefix = "ValStream";
inline constexpr std::string_view kColorSuffix = "-color";
inline constexpr std::string_view kPlainSuffix = "-plain";
inline constexpr std::string_view kLineColorSuffix = "-line-color";
inline constexpr std::string_view kLineThicknessSuffix = "-line-thickness";
inline constexpr std::string_view kDefaultSuffix = "-default";
inline constexpr std::string_view kInvertSuffix = "-invert";
inline constexpr std::string_view kMirrorSuffix = "-mirror";
inline constexpr std::string_view kGradientSuffix = "-gradient";
inline constexpr std::string_view kGradientAlphaSuffix = "-gradient-alpha";
inline constexpr std::string_view kValueComputingTypeSuffix = "-value-computing-type";
} // namespace StreamFeedbackTracer

/// The circular bands viewer: one role per band, the prefix joined with the band counted from 0.
namespace CircularBandsViewer
{
inline constexpr std::string_view kNbBands = "nb-bands";
inline constexpr std::string_view kCurveColor = "curve-color";
inline constexpr std::string_view kBandRolePrefix = "Band";
} // namespace CircularBandsViewer

/// The spectrum.
namespace Spectrum
{
inline constexpr std::string_view kSetSpectrumColor = "SetSpectrumColor";
inline constexpr std::string_view kSetSpectrumColorForIndex = "SetSpectrumColorForIndex";
inline constexpr std::string_view kSetSpectrumOutlineColorForIndex = "SetSpectrumOutlineColorForIndex";
inline constexpr std::string_view kDisplaySpectrum = "DisplaySpectrum";
inline constexpr std::string_view kSetdBScale = "SetdBScale";
inline constexpr std::string_view kDisplaySpectrumAttribute = "display-spectrum";
inline constexpr std::string_view kSpectrumColor = "spectrum-color";
inline constexpr std::string_view kFillPrettyAlpha = "fill-pretty-alpha";
inline constexpr std::string_view kSpectrumOutlineColor = "spectrum-outline-color";
inline constexpr std::string_view kGridColor = "grid-color";
inline constexpr std::string_view kGridHighlightColor = "grid-highlight-color";
inline constexpr std::string_view kBoldLinesHighlightColor = "bold-lines-highlight-color";
inline constexpr std::string_view kAmplitudeLabelsColor = "amplitude-labels-color";
inline constexpr std::string_view kWindowSizeSamples = "window-size-samples";
inline constexpr std::string_view kHopSizeMs = "hop-size-ms";
inline constexpr std::string_view kOverlapFactor = "overlap-factor";
inline constexpr std::string_view kMinDb = "min-db";
inline constexpr std::string_view kMaxDb = "max-db";
inline constexpr std::string_view kDbAutoScale = "db-auto-scale";
inline constexpr std::string_view kFrequencyAxis = "frequency-axis";
inline constexpr std::string_view kDisplayMode = "display-mode";
inline constexpr std::string_view kFlipCurve = "flip-curve";
inline constexpr std::string_view kDisplayFrequencyLabels = "display-frequency-labels";
inline constexpr std::string_view kDisplayVerticalLines = "display-vertical-lines";
inline constexpr std::string_view kDisplayAmplitudeLabels = "display-amplitude-labels";
inline constexpr std::string_view kFrequencyLabelsOnTop = "frequency-labels-on-top";
inline constexpr std::string_view kMinFrequency = "min-frequency";
inline constexpr std::string_view kMaxFrequency = "max-frequency";
inline constexpr std::string_view kDbLinesInterval = "db-lines-interval";
inline constexpr std::string_view kWantExpAlphaMapping = "want-exp-alpha-mapping";
inline constexpr std::string_view kAlphaMappingOrder = "alpha-mapping-order";
inline constexpr std::string_view kPullPeriodMs = "pull-period-ms";
inline constexpr std::string_view kSpectrumCurveThickness = "spectrum-curve-thickness";
inline constexpr std::string_view kTimeAvgMs = "time-avg-ms";
inline constexpr std::string_view kClipCurveInBounds = "clip-curve-in-bounds";
inline constexpr std::string_view kWindowSizeFollowsSampleRate = "window-size-follows-sample-rate";
inline constexpr std::string_view kTiltAmount = "tilt-amount";
inline constexpr std::string_view kTiltCenterFrequency = "tilt-center-frequency";
inline constexpr std::string_view kPaddingRatio = "padding-ratio";
// Values of "frequency-axis" and "display-mode".
inline constexpr std::string_view kLog = "log";
inline constexpr std::string_view kLin = "lin";
inline constexpr std::string_view kCurve = "curve";
inline constexpr std::string_view kGradient = "gradient";
inline constexpr std::string_view kCurveGradient = "curve-gradient";
inline constexpr std::string_view kPlainCurve = "plain-curve";
inline constexpr std::string_view kPlainCurveOutlined = "plain-curve-outlined";
} // namespace Spectrum

/// The EQ spectrum: its curve types, parameter roles, attributes and slots.
namespace EQSpectrum
{
inline constexpr std::string_view kFilterColor = "filter-color";
inline constexpr std::string_view kFilterCurveThickness = "filter-curve-thickness";
inline constexpr std::string_view kFilterUseFillingAlpha = "filter-use-filling-alpha";
inline constexpr std::string_view kNbSpectrumStreams = "nb-spectrum-streams";
inline constexpr std::string_view kNbFilterFeedbacks = "nb-filter-feedbacks";
inline constexpr std::string_view kEditedBandParam = "edited-band-param";
inline constexpr std::string_view kFilterCurveType = "filter-curve-type";
inline constexpr std::string_view kEnableRightClickControl = "enable-right-click-control";
inline constexpr std::string_view kFilterMinDb = "filter-min-db";
inline constexpr std::string_view kFilterMaxDb = "filter-max-db";
inline constexpr std::string_view kFilterLegendColor = "filter-legend-color";
inline constexpr std::string_view kFillBetweenFiltersColor = "fill-between-filters-color";
inline constexpr std::string_view kFilterControlPointsColor = "filter-control-points-color";
inline constexpr std::string_view kFillBetweenFiltersFadein = "fill-between-filters-fadein";
inline constexpr std::string_view kFillBetweenFilters = "fill-between-filters";
// Values of "filter-curve-type", in the order of the curve type.
inline constexpr std::array<std::string_view, 4> kCurveTypes {"feedback", "force-eq", "force-filter", "simple-hp-lp"};
// Slots.
inline constexpr std::string_view kDisplayFilter = "DisplayFilter";
inline constexpr std::string_view kSetFilterMindB = "SetFilterMindB";
inline constexpr std::string_view kSetFilterMaxdB = "SetFilterMaxdB";
inline constexpr std::string_view kFillBetweenFiltersSlot = "FillBetweenFilters";
inline constexpr std::string_view kSetFillBetweenFiltersColor = "SetFillBetweenFiltersColor";
inline constexpr std::string_view kSetFilterColor = "SetFilterColor";
inline constexpr std::string_view kSetControlPointsColor = "SetControlPointsColor";
// Parameter roles of the computed modes, in the order of the widget's tables.
inline constexpr std::array<std::string_view, 9> kEqRoles {
    "Low Shelf Frequency", "Low Shelf Gain", "Low Shelf Curve", "Bell Frequency", "Bell Gain", "Bell Q",
    "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
inline constexpr std::array<std::string_view, 4> kFilterRoles {"Low Pass Frequency", "Low Pass Resonance",
                                                                "High Pass Frequency", "High Pass Resonance"};
inline constexpr std::string_view kEditedBand = "Edited_Band";
/// A stream role: this prefix, one separator character and the stream's number from 1.
inline constexpr std::string_view kStreamRolePrefix = "Spectrum Stream";
} // namespace EQSpectrum

/// The syncable time ruler.
namespace SyncableTimeRuler
{
inline constexpr std::string_view kLength = "length";
inline constexpr std::string_view kResolution = "resolution";
inline constexpr std::string_view kMaxSyncedZoom = "max-synced-zoom";
inline constexpr std::string_view kMultipleParams = "multiple_params";
inline constexpr std::string_view kParam = "param";
} // namespace SyncableTimeRuler
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames

namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
{
/// The bar histogram.
namespace Histogram
{
inline constexpr std::string_view kBarsCount = "bars-count";
inline constexpr std::string_view kSigned = "signed";
inline constexpr std::string_view kShift = "shift";
inline constexpr std::string_view kFeedbackMode = "feedback-mode";
inline constexpr std::string_view kTooltipText = "tooltip-text";
inline constexpr std::string_view kAnimationTriggered = "AnimationTriggered";
inline constexpr std::string_view kSwitchTool = "SwitchTool";
inline constexpr std::string_view kSwitchRestriction = "SwitchRestriction";
inline constexpr std::string_view kReset = "Reset";
inline constexpr std::string_view kAnimate = "Animate";
inline constexpr std::string_view kSineHarmonics = "SineHarmonics";
inline constexpr std::string_view kSawtoothHarmonics = "SawtoothHarmonics";
inline constexpr std::string_view kTriangleHarmonics = "TriangleHarmonics";
inline constexpr std::string_view kSquareHarmonics = "SquareHarmonics";
inline constexpr std::string_view kTrianglePhases = "TrianglePhases";
inline constexpr std::string_view kHarmonicPrefix = "Harmonic ";
inline constexpr std::string_view kDefaultTitle = "Level";
} // namespace Histogram

/// The organ wave drawer; both attributes are required.
namespace OndarelWaveDrawer
{
inline constexpr std::string_view kImage = "image";
inline constexpr std::string_view kNbSliders = "nb-sliders";
inline constexpr std::string_view kSliderSuffix = "Slider";
inline constexpr std::string_view kBgImage = "bg-image";
} // namespace OndarelWaveDrawer

/// The time rulers (plain and synced); "max-zoom-factor" and "min-time-interval" exclude each other.
namespace TimeRuler
{
inline constexpr std::string_view kMaxTime = "max_time";
inline constexpr std::string_view kRulerHeight = "ruler_height";
inline constexpr std::string_view kZoomReset = "zoom_reset";
inline constexpr std::string_view kAutoZoomReset = "auto_zoom_reset";
inline constexpr std::string_view kDefaultZoom = "default_zoom";
inline constexpr std::string_view kMaxZoomFactor = "max-zoom-factor";
inline constexpr std::string_view kMinTimeInterval = "min-time-interval";
inline constexpr std::string_view kDisplayMouse = "display-mouse";
inline constexpr std::string_view kSpecificZoomLevels = "specific-zoom-levels";
inline constexpr std::string_view kAutoZoomResetSignal = "AutoZoomReset";
inline constexpr std::string_view kZoomChanged = "ZoomChanged";
inline constexpr std::string_view kAutoZoom = "AutoZoom";
inline constexpr std::string_view kResetZoom = "ResetZoom";
inline constexpr std::string_view kNewZoom = "NewZoom";
inline constexpr std::string_view kSetMaxValue = "SetMaxValue";
inline constexpr std::string_view kSetMaxValueInt = "SetMaxValueInt";
// The synced rulers: a scale of "length" steps at "resolution" steps per bar.
inline constexpr std::string_view kLength = "length";
inline constexpr std::string_view kResolution = "resolution";
inline constexpr std::string_view kMaxSyncedZoom = "max-synced-zoom";
inline constexpr std::string_view kMultipleParams = "multiple_params";
inline constexpr std::string_view kParam = "param";
} // namespace TimeRuler

/// The waveform display; bound parameters are taken by their names.
namespace WaveformDisplay
{
inline constexpr std::string_view kWaveForm = "WaveForm";
inline constexpr std::string_view kPhase = "Phase";
inline constexpr std::string_view kAxisColor = "axis-color";
inline constexpr std::string_view kWaveColor = "wave-color";
inline constexpr std::string_view kCentered = "centered";
} // namespace WaveformDisplay

/// The oscilloscopes (plain and OpenGL).
namespace Oscilloscope
{
inline constexpr std::string_view kZoom = "zoom";
} // namespace Oscilloscope

/// A number list ("specific-zoom-levels"): unsigned decimal numbers separated by commas, each
/// comma optionally followed by white space. The numbers in order; nothing when the whole text
/// does not have this form.
std::optional<std::vector<float>> ParseNumberList(std::string_view text);

/// The error of a ruler that has both "max-zoom-factor" and "min-time-interval".
std::string ExclusiveZoomAttributesMessage(const std::string& rulerTitle);
} // namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
