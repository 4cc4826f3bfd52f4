#pragma once
// The layout vocabulary of the ADSR envelope, draggable points, sample loader and multi-point
// envelope editors: attribute, slot, signal and parameter-role names. Compile-time constants,
// matched exactly.

#include <array>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
{
/// The ADSR envelope editor; its parameter roles are indices 0 to 15.
namespace ADSREnvelope
{
inline constexpr std::array<std::string_view, 16> kRoles {"attack", "decay", "sustain", "release", "delay", "att_curve", "dec_curve", "rel_curve", "peak", "initialPeak", "releaseLevel", "feedback_current_phase", "feedback_phase_position", "edited_point", "amplitudeStart", "feedback_value"};
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kSustainStyle = "sustain-style";
// Values of "sustain-style".
inline constexpr std::string_view kSustainNone = "none";
inline constexpr std::string_view kSustainImg = "img";
inline constexpr std::string_view kSustainLine = "line";
inline constexpr std::string_view kSustainSize = "sustain-size";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kUsingRates = "using-rates";
inline constexpr std::string_view kLinearTime = "linear-time";
inline constexpr std::string_view kDefaultColor = "default-color";
inline constexpr std::string_view kHlColor = "hl-color";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kFillBelow = "fill-below";
inline constexpr std::string_view kPrettyAlpha = "pretty-alpha";
inline constexpr std::string_view kPrettyAlphaAmount = "pretty-alpha-amount";
inline constexpr std::string_view kShiftDragEnable = "shift-drag-enable";
inline constexpr std::string_view kBipolar = "bipolar";
inline constexpr std::string_view kFakeDecayReleaseCurve = "fake-decay-release-curve";
inline constexpr std::string_view kFakeReleaseCurve = "fake-release-curve";
inline constexpr std::string_view kWidgetsScale = "widgets-scale";
inline constexpr std::string_view kAdsrenvelopeStatus = "adsrenvelope_status";
inline constexpr std::string_view kSendLastPtPosition = "SendLastPtPosition";
inline constexpr std::string_view kLastPtPositionAsked = "LastPtPositionAsked";
inline constexpr std::string_view kSetPointInnerDotColor = "SetPointInnerDotColor";
} // namespace ADSREnvelope

/// The look of draggable points, read by one shared reader ("diplay-pt-img" is written so).
namespace DraggablePointLook
{
inline constexpr std::string_view kPtShape = "pt-shape";
inline constexpr std::string_view kDefaultShape = "circle";
inline constexpr std::string_view kPtFill = "pt-fill";
inline constexpr std::string_view kPtColor = "pt-color";
inline constexpr std::string_view kPtFillColor = "pt-fill-color";
inline constexpr std::string_view kCircledPt = "circled-pt";
inline constexpr std::string_view kCircledPtColor = "circled-pt-color";
inline constexpr std::string_view kPtImg = "pt-img";
inline constexpr std::string_view kDiplayPtImg = "diplay-pt-img";
inline constexpr std::string_view kDisplayPtOnHover = "display-pt-on-hover";
inline constexpr std::string_view kDisplayPtShadow = "display-pt-shadow";
inline constexpr std::string_view kPtShadowColor = "pt-shadow-color";
inline constexpr std::string_view kPtShadowSize = "pt-shadow-size";
inline constexpr std::string_view kPtShadowX = "pt-shadow-x";
inline constexpr std::string_view kPtShadowY = "pt-shadow-y";
inline constexpr std::string_view kFlatDesign = "flat-design";
inline constexpr std::string_view kPtBorderThickness = "pt-border-thickness";
inline constexpr std::string_view kPtDotColor = "pt-dot-color";
inline constexpr std::string_view kPtDotSize = "pt-dot-size";
inline constexpr std::string_view kSetPointColor = "SetPointColor";
} // namespace DraggablePointLook

/// The sample loader: its roles in this order (the sample's data, its short name).
namespace SampleLoader
{
inline constexpr std::array<std::string_view, 2> kRoles {"sample-object", "sample-short-name"};
inline constexpr std::string_view kMaxDuration = "max-duration";
inline constexpr std::string_view kMinDuration = "min-duration";
inline constexpr std::string_view kShowMessagePopup = "show-message-popup";
inline constexpr std::string_view kSampleLoaded = "SampleLoaded";
inline constexpr std::string_view kSampleNameLoaded = "SampleNameLoaded";
inline constexpr std::string_view kSampleNameLoadedNoExt = "SampleNameLoadedNoExt";
inline constexpr std::string_view kFileSelected = "FileSelected";
inline constexpr std::string_view kFileSelectedChecked = "FileSelectedChecked";
inline constexpr std::string_view kFileDeleted = "FileDeleted";
inline constexpr std::string_view kClearIfMatchCurrent = "ClearIfMatchCurrent";
inline constexpr std::string_view kClearIfMatchCurrentFolder = "ClearIfMatchCurrentFolder";
inline constexpr std::string_view kClearIfMatchAny = "ClearIfMatchAny";
inline constexpr std::string_view kClearIfMatchAnyFolder = "ClearIfMatchAnyFolder";
} // namespace SampleLoader

/// The multi-point envelope editors ("segment-color", "max-points" and "grid-size" are required).
namespace MultiPointEnvelope
{
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kSustainPointImg = "sustain-point-img";
inline constexpr std::string_view kDisplayColor = "display-color";
inline constexpr std::string_view kHlColor = "hl-color";
inline constexpr std::string_view kHasTension = "has-tension";
inline constexpr std::string_view kLinkFirstLast = "link-first-last";
inline constexpr std::string_view kZeroFirstLast = "zero-first-last";
inline constexpr std::string_view kZeroLastY = "zero-last-y";
inline constexpr std::string_view kInvertLinkParam = "invert-link-param";
inline constexpr std::string_view kShowRandom = "show-random";
inline constexpr std::string_view kDisplayFeedbackLine = "display-feedback-line";
inline constexpr std::string_view kDisplayGrid = "display-grid";
inline constexpr std::string_view kGridSize = "grid-size";
inline constexpr std::string_view kGridSizeY = "grid-size-y";
inline constexpr std::string_view kGridColorAlpha = "grid-color-alpha";
inline constexpr std::string_view kGridColorAlphaSnapToGridFactor = "grid-color-alpha-snap-to-grid-factor";
inline constexpr std::string_view kGridColorAlphaQuarterLineFactor = "grid-color-alpha-quarter-line-factor";
inline constexpr std::string_view kMagnetism = "magnetism";
inline constexpr std::string_view kEnvelopLastActivePointIndex = "EnvelopLastActivePointIndex";
inline constexpr std::string_view kSendLastPtPosition = "SendLastPtPosition";
inline constexpr std::string_view kLastPtPositionAsked = "LastPtPositionAsked";
inline constexpr std::string_view kIsFirstPointSelected = "IsFirstPointSelected";
inline constexpr std::string_view kIsLastPointSelected = "IsLastPointSelected";
inline constexpr std::string_view kStatus = "Status";
inline constexpr std::string_view kSetGridSize = "SetGridSize";
inline constexpr std::string_view kResetEditedPoint = "ResetEditedPoint";
inline constexpr std::string_view kSetEditedPoint = "SetEditedPoint";
inline constexpr std::string_view kUpdatingParamBlock = "UpdatingParamBlock";
inline constexpr std::string_view kPointMoved = "PointMoved";
inline constexpr std::string_view kSegmentColor = "segment-color";
inline constexpr std::string_view kBipolarLineColor = "bipolar-line-color";
inline constexpr std::string_view kSegmentThickness = "segment-thickness";
inline constexpr std::string_view kMaxPoints = "max-points";
inline constexpr std::string_view kMinPoints = "min-points";
inline constexpr std::string_view kMaxTension = "max-tension";
inline constexpr std::string_view kConstrainedLastPoint = "constrained-last-point";
inline constexpr std::string_view kDrawAlpha = "draw-alpha";
inline constexpr std::string_view kPrettyAlpha = "pretty-alpha";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kFillBottom = "fill-bottom";
inline constexpr std::string_view kBipolar = "bipolar";
inline constexpr std::string_view kSetValueOnMouseUp = "set-value-on-mouse-up";
inline constexpr std::string_view kXRelative = "x-relative";
inline constexpr std::string_view kForceRelativeMove = "force-relative-move";
inline constexpr std::string_view kUsingRates = "using-rates";
inline constexpr std::string_view kInvertedRates = "inverted-rates";
inline constexpr std::string_view kWithoutLevel = "without-level";
inline constexpr std::string_view kWidgetsScale = "widgets-scale";
inline constexpr std::string_view kAlphaMultiplier = "alpha-multiplier";
} // namespace MultiPointEnvelope

} // namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
