#pragma once
// The layout vocabulary of the curve views and editors, XY controls, envelope editor and mixer,
// parametric EQ, curves, ribbon, local-preset browser and the effect pedal board: attribute,
// slot, signal, parameter-role and child names. Compile-time constants, matched exactly.

#include <array>
#include <string_view>

namespace Korvane::JuceKorvaneLib::CurveWidgetNames
{
/// A turn about a centre with a scale, in the unit square of a widget.
struct SSquareTransform
{
    float angle;
    float centreX;
    float centreY;
    float scale;
};

/// The small curve view.
namespace CurveSmallView
{
inline constexpr std::string_view kColor = "color";
inline constexpr std::array<std::string_view, 5> kRoles {"Curve", "Tracking", "Remanence", "Quantization", "Active"};
inline constexpr std::string_view kInvalidParamName = "Invalid param name for curve view";
} // namespace CurveSmallView

/// The curve editor.
namespace CurveEditor
{
inline constexpr std::string_view kGlowSize = "glow-size";
inline constexpr std::string_view kAlphaValue = "alpha-value";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kSetActive = "SetActive";
inline constexpr std::string_view kUndo = "Undo";
inline constexpr std::string_view kRedo = "Redo";
} // namespace CurveEditor

/// The XY control of the vocal filter.
namespace VocalFilterComponentXY
{
inline constexpr std::string_view kInitcurrentxy = "initcurrentxy";
} // namespace VocalFilterComponentXY

/// The pin of an XY pad.
namespace XYParameterPin
{
inline constexpr std::string_view kTimeMs = "time-ms";
inline constexpr std::string_view kResetFromParent = "reset-from-parent";
} // namespace XYParameterPin

/// The XY pad: its roles in this order (X position, Y position, lock).
namespace XYPad
{
inline constexpr std::array<std::string_view, 3> kRoles {"XYPad X", "XYPad Y", "XYPad Lock"};
inline constexpr std::string_view kForceLock = "force-lock";
inline constexpr std::string_view kJumpToMouse = "jump-to-mouse";
inline constexpr std::string_view kOpenOrClosePin = "OpenOrClosePin";
// Child titles: the pad's own title, one blank and these.
inline constexpr std::string_view kPinSuffix = "Pin";
inline constexpr std::string_view kPinHoverSuffix = "Pin Hover";
} // namespace XYPad

/// The envelope editor.
namespace EnvelopeEditor
{
inline constexpr std::string_view kLineColor = "line-color";
inline constexpr std::string_view kMousePrecision = "mouse-precision";
inline constexpr std::string_view kMousePrecisionFinetune = "mouse-precision-finetune";
inline constexpr std::string_view kY5Locked = "y5-locked";
} // namespace EnvelopeEditor

/// The envelope mixer.
namespace EnvelopeMixer
{
inline constexpr std::string_view kImgPath = "img-path";
inline constexpr std::string_view kMousePrecision = "mouse-precision";
inline constexpr std::string_view kMousePrecisionFinetune = "mouse-precision-finetune";
inline constexpr std::string_view kComputeCoeff = "compute-coeff";
inline constexpr std::string_view kLineColor = "line-color";
inline constexpr std::string_view kHlLineColor = "hl-line-color";
inline constexpr std::array<std::string_view, 4> kSegmentHighlightSlots {"segment-1-hl", "segment-2-hl", "segment-3-hl", "segment-4-hl"};
inline constexpr std::array<std::string_view, 4> kSegmentNoHighlightSlots {"segment-1-no-hl", "segment-2-no-hl", "segment-3-no-hl", "segment-4-no-hl"};
// Drawing turns the internal unit square by -45 degrees about its centre and scales it by sqrt(2)/2;
// mouse positions go back through the inverse record.
inline constexpr SSquareTransform kToDiamond {-0.785398f, 0.5f, 0.5f, 0.707107f};
inline constexpr SSquareTransform kFromDiamond {0.785398f, 0.5f, 0.5f, 1.414214f};
} // namespace EnvelopeMixer

/// The reverb display.
namespace ReverbScreen
{
inline constexpr std::string_view kColor = "color";
} // namespace ReverbScreen

/// The parametric EQ.
namespace ParamEQ
{
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kPointSize = "point-size";
inline constexpr std::string_view kDBLines = "dB-lines";
inline constexpr std::string_view kFreqLines = "freq-lines";
inline constexpr std::string_view kDrawGrid = "draw-grid";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kInvertedQ = "inverted-q";
inline constexpr std::string_view kPinImage = "pin-image";
} // namespace ParamEQ

/// The modulation curve.
namespace ModulationCurve
{
inline constexpr std::string_view kLineColor = "line-color";
inline constexpr std::string_view kBackgroundColor = "background-color";
inline constexpr std::string_view kArrowColor = "arrow-color";
} // namespace ModulationCurve

/// The ribbon; "image" is required.
namespace Ribbon
{
inline constexpr std::string_view kImage = "image";
} // namespace Ribbon

/// The point curve editors (basic and velocity).
namespace BasicCurveEditor
{
inline constexpr std::string_view kSeqxaxisconstraint = "seqxaxisconstraint";
inline constexpr std::string_view kFirstxaxisfixed = "firstxaxisfixed";
inline constexpr std::string_view kLastxaxisfixed = "lastxaxisfixed";
inline constexpr std::string_view kGapSize = "gap-size";
} // namespace BasicCurveEditor

/// The note curve editor.
namespace NoteCurveEditor
{
inline constexpr std::string_view kSendToProcessor = "send-to-processor";
} // namespace NoteCurveEditor

/// The local-preset combo-box browser and its parameter-bound form.
namespace LocalPresetComboboxBrowser
{
inline constexpr std::string_view kTargetId = "target-id";
inline constexpr std::string_view kBrowserHeader = "browser-header";
inline constexpr std::string_view kBrowserTextColor = "browser-text-color";
inline constexpr std::string_view kBrowserHoverColor = "browser-hover-color";
inline constexpr std::string_view kShowPresetName = "show-preset-name";
inline constexpr std::string_view kShowSave = "show-save";
inline constexpr std::string_view kNoneText = "none-text";
inline constexpr std::string_view kCustomItem = "custom-item";
inline constexpr std::string_view kCustomItemClicked = "CustomItemClicked";
inline constexpr std::string_view kUnselectPreset = "UnselectPreset";
inline constexpr std::string_view kCloseSavePopup = "CloseSavePopup";
inline constexpr std::string_view kReloadCurrentPreset = "ReloadCurrentPreset";
inline constexpr std::string_view kTargetIdOffset = "target-id-offset";
} // namespace LocalPresetComboboxBrowser

/// The effect pedal board; "nb-slots" and "slot-width" are required.
namespace EffectPedals
{
inline constexpr std::string_view kCableInImgPath = "cable-in-img-path";
inline constexpr std::string_view kCableOutImgPath = "cable-out-img-path";
inline constexpr std::string_view kCableDirectOutImgPath = "cable-direct-out-img-path";
inline constexpr std::string_view kCableLinkImgPath = "cable-link-img-path";
inline constexpr std::string_view kCableNostompImgPath = "cable-nostomp-img-path";
inline constexpr std::string_view kCableNostompDirectImgPath = "cable-nostomp-direct-img-path";
inline constexpr std::string_view kNbSlots = "nb-slots";
inline constexpr std::string_view kSlotWidth = "slot-width";
} // namespace EffectPedals

/// A cable between two slots; both attributes are required.
namespace StompCable
{
inline constexpr std::string_view kFromSlot = "from-slot";
inline constexpr std::string_view kToSlot = "to-slot";
} // namespace StompCable

/// The stomps; "nb-effects" is required.
namespace Stomps
{
inline constexpr std::string_view kNbEffects = "nb-effects";
inline constexpr std::string_view kEmptyIndex = "empty-index";
// Bound parameters taken by their names.
inline constexpr std::string_view kStartLoadingStomps = "Start Loading Stomps";
inline constexpr std::string_view kStopLoadingStomps = "Stop Loading Stomps";
} // namespace Stomps

/// The module manager.
namespace ModuleManager
{
inline constexpr std::string_view kEmptyIndex = "empty-index";
inline constexpr std::string_view kModuleChanged = "ModuleChanged";
} // namespace ModuleManager

/// The cable inputs (plain and stackable).
namespace CableInput
{
inline constexpr std::string_view kNoneIndex = "none-index";
inline constexpr std::string_view kBypassIndex = "bypass-index";
} // namespace CableInput

/// The cable outputs (plain and stackable).
namespace CableOutput
{
inline constexpr std::string_view kOutTarget = "out-target";
inline constexpr std::string_view kCableColor = "cable-color";
inline constexpr std::string_view kStackMax = "stack-max";
} // namespace CableOutput

/// The voice modulator.
namespace VoiceModulator
{
inline constexpr std::string_view kActiveColor = "active-color";
} // namespace VoiceModulator
} // namespace Korvane::JuceKorvaneLib::CurveWidgetNames
