#pragma once
// The layout vocabulary of the remaining widget units: attribute, slot, signal, value,
// parameter-role, child and prefix names, with a few drawing constants. Compile-time constants
// (the centre-noise names are built once, on first use, from the noise names), matched exactly.
// The widget families in folders of their own keep their names in their folder's names header;
// the slider type names are the composition table of the slider family.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The OpenGL slider and its two greys.
namespace OpenGLSlider
{
inline constexpr std::string_view kDiscColor = "disc_color";
inline constexpr std::string_view kBipolar = "bipolar";
inline constexpr std::uint32_t kDarkGrey = 0xFF252525u;
inline constexpr std::uint32_t kLightGrey = 0xFF373737u;
} // namespace OpenGLSlider

/// The multi-band EQ: its "band" children with their required "type".
namespace MultiBandEQ
{
inline constexpr std::string_view kBand = "band";
inline constexpr std::string_view kType = "type";
// Values of a band's "type".
inline constexpr std::string_view kFreq = "Freq";
inline constexpr std::string_view kGain = "Gain";
inline constexpr std::string_view kQ = "Q";
inline constexpr std::string_view kActive = "Active";
inline constexpr std::string_view kFreqControl = "FreqControl";
inline constexpr std::string_view kSetPointsColor = "SetPointsColor";
inline constexpr std::string_view kSetAlphaColor = "SetAlphaColor";
inline constexpr std::string_view kGridColor = "grid-color";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kPrettyAlphaAmount = "pretty-alpha-amount";
inline constexpr std::string_view kAlphaColor = "alpha-color";
inline constexpr std::array<std::string_view, 2> kRoles {"EditedBand", "Scale"};
} // namespace MultiBandEQ

/// The flex container and its keyword tables.
namespace Flex
{
inline constexpr std::string_view kDirection = "direction";
inline constexpr std::string_view kHorizontalAlign = "horizontal-align";
inline constexpr std::string_view kVerticalAlign = "vertical-align";
inline constexpr std::string_view kAlignContent = "align-content";
inline constexpr std::string_view kAlignItems = "align-items";
inline constexpr std::string_view kWrap = "wrap";
inline constexpr std::string_view kReverse = "reverse";
inline constexpr std::string_view kIgnoreVisibleState = "ignore-visible-state";
inline constexpr std::string_view kIgnoreOwnVisibleState = "ignore-own-visible-state";
inline constexpr std::string_view kForceScaleResize = "force-scale-resize";
inline constexpr std::string_view kAdaptToChildrenLength = "adapt-to-children-length";
inline constexpr std::string_view kAnimateResize = "animate-resize";
inline constexpr std::string_view kAnimationDuration = "animation-duration";
inline constexpr std::string_view kEasingType = "easing-type";
inline constexpr std::string_view kAnimationFramesPerSecond = "animation-frames-per-second";
// Alignment along the container's own direction (default "flex-start").
inline constexpr std::array<std::string_view, 6> kJustifyValues {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"};
inline constexpr std::array<std::string_view, 6> kAlignContentValues {"stretch", "flex-start", "flex-end", "center", "space-between", "space-around"};
inline constexpr std::array<std::string_view, 4> kAlignItemsValues {"stretch", "flex-start", "flex-end", "center"};
inline constexpr std::array<std::string_view, 3> kWrapValues {"no-wrap", "wrap", "wrapReverse"};
} // namespace Flex

/// The browsable velocity editor and its curve files.
namespace BrowsableVelocityEditor
{
inline constexpr std::string_view kBrowserTextColor = "browser-text-color";
inline constexpr std::string_view kBrowserHoverColor = "browser-hover-color";
inline constexpr std::string_view kVelocityCurvePoint = "velocity-curve-point";
inline constexpr std::string_view kProfilesFolder = "resources/vel_profiles/";
} // namespace BrowsableVelocityEditor

/// The first parametric EQ ("pin-image" is also its image key).
namespace DeprecatedParamEQ
{
inline constexpr std::string_view kPinImage = "pin-image";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kPointSize = "point-size";
inline constexpr std::string_view kMinFreq = "min-freq";
inline constexpr std::string_view kMaxFreq = "max-freq";
inline constexpr std::string_view kDBLines = "dB-lines";
inline constexpr std::string_view kFreqLines = "freq-lines";
inline constexpr std::string_view kDrawGrid = "draw-grid";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kMin1 = "min1";
inline constexpr std::string_view kMax1 = "max1";
inline constexpr std::string_view kMin2 = "min2";
inline constexpr std::string_view kMax2 = "max2";
inline constexpr std::string_view kMin3 = "min3";
inline constexpr std::string_view kMax3 = "max3";
inline constexpr std::string_view kMin4 = "min4";
inline constexpr std::string_view kMax4 = "max4";
} // namespace DeprecatedParamEQ

/// The first velocity curve editor.
namespace DeprecatedVelocityCurveEditor
{
inline constexpr std::string_view kSeqxaxisconstraint = "seqxaxisconstraint";
inline constexpr std::string_view kFirstxaxisfixed = "firstxaxisfixed";
inline constexpr std::string_view kLastxaxisfixed = "lastxaxisfixed";
inline constexpr std::string_view kGapSize = "gap-size";
} // namespace DeprecatedVelocityCurveEditor

/// The LFO shape screen.
namespace LfoShapeScreen
{
inline constexpr std::array<std::string_view, 12> kRoles {"Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar", "Phase", "Setting", "Smooth", "KeyTrack", "Fade", "PhaseFeedback", "ValueFeedback"};
inline constexpr std::array<std::string_view, 6> kWaveformNames {"Sine", "Triangle", "Square", "SampleAndHold", "Saw", "Ramp"};
inline constexpr std::string_view kDisplayFadeCurve = "DisplayFadeCurve";
inline constexpr std::string_view kHideFadeCurve = "HideFadeCurve";
inline constexpr std::string_view kUnipolar = "unipolar";
inline constexpr std::string_view kDrawAlpha = "draw-alpha";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kFadeColor = "fade-color";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kWaveforms = "waveforms";
inline constexpr std::string_view kDrawSnh = "draw-snh";
} // namespace LfoShapeScreen

/// The copy block ("block-name", "index" and "nb-blocks" are required).
namespace CopyBlockComponent
{
inline constexpr std::string_view kSetIndex = "SetIndex";
inline constexpr std::string_view kPerformCopyPaste = "PerformCopyPaste";
inline constexpr std::string_view kCopyItemClickedVoid = "CopyItemClickedVoid";
inline constexpr std::string_view kBlockName = "block-name";
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kNbBlocks = "nb-blocks";
inline constexpr std::string_view kUseLetters = "use-letters";
inline constexpr std::string_view kIndexNames = "index-names";
} // namespace CopyBlockComponent

/// The joystick path.
namespace JoystickPath
{
inline constexpr std::string_view kResetPath = "ResetPath";
inline constexpr std::string_view kGenerateRandomPath = "GenerateRandomPath";
} // namespace JoystickPath

/// The noise attributes of components and the centre-noise names of the soft knob built from them.
namespace SliderNoise
{
inline constexpr std::string_view kNoise = "noise";
inline constexpr std::string_view kNoiseTexture = "noise-texture";
inline constexpr std::string_view kNoiseAlpha = "noise-alpha";
inline constexpr std::string_view kCenterPrefix = "center-";
/// "center-" followed by the noise name ("center-noise", "center-noise-texture", "center-noise-alpha").
const std::string& CenterNoise();
const std::string& CenterNoiseTexture();
const std::string& CenterNoiseAlpha();
} // namespace SliderNoise

} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
