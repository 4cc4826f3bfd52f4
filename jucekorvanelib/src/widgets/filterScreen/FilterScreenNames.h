#pragma once
// The layout vocabulary of the filter response screens: element, attribute, slot and
// parameter-role names, and the drawing constants of the models. Matched exactly. The names keep
// the namespace they have always had (WidgetUnitNames::FilterScreen).

#include <string_view>

namespace Korvane::JuceKorvaneLib::FilterScreenNames
{
inline constexpr std::string_view kCombElement = "filterscreen_comb";
inline constexpr std::string_view kMultiModeElement = "filterscreen_multimode";
inline constexpr std::string_view kPhaserElement = "filterscreen_phaser";
inline constexpr std::string_view kSemElement = "filterscreen_sem";
inline constexpr std::string_view kSurgeonElement = "filterscreen_surgeon";
inline constexpr std::string_view kMS20Element = "filterscreen_ms20";
} // namespace Korvane::JuceKorvaneLib::FilterScreenNames

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The comb filter screen.
namespace CombFilterScreen
{
inline constexpr std::string_view kWithQ = "with-q";
} // namespace CombFilterScreen

/// The filter screens.
namespace FilterScreen
{
// Attributes of every screen (node, then its predefined style).
inline constexpr std::string_view kDrawShadows = "draw-shadows";
inline constexpr std::string_view kDrawGlow = "draw-glow";
inline constexpr std::string_view kDbScaleMin = "dB-scale-min";
inline constexpr std::string_view kDbScaleMax = "dB-scale-max";
inline constexpr std::string_view kAdaptativeYAxis = "adaptative-y-axis";
inline constexpr std::string_view kFreqMin = "freq-min";
inline constexpr std::string_view kFreqMax = "freq-max";
inline constexpr std::string_view kDefaultCutoffMapping = "default-cutoff-mapping";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kPrettyAlphaAmount = "pretty-alpha-amount";
inline constexpr std::string_view kAlphaColor = "alpha-color";
// Attributes of the multimode screen (node only).
inline constexpr std::string_view kWithQ = "with-q";
inline constexpr std::string_view kSlotModeOnly = "slotModeOnly";
inline constexpr std::string_view kMode = "mode";
// Slots.
inline constexpr std::string_view kSetAlphaColor = "SetAlphaColor";
inline constexpr std::string_view kSetMode = "SetMode";
// Parameter roles.
inline constexpr std::string_view kCutoff = "Cutoff";
inline constexpr std::string_view kCutoffCont = "Cutoff_Cont";
inline constexpr std::string_view kResonance = "Resonance";
inline constexpr std::string_view kResonanceCont = "Resonance_Cont";
inline constexpr std::string_view kFreq = "Freq";
inline constexpr std::string_view kFreqCont = "Freq_Cont";
inline constexpr std::string_view kGain = "Gain";
inline constexpr std::string_view kGainCont = "Gain_Cont";
inline constexpr std::string_view kFeedFwd = "FeedFwd";
inline constexpr std::string_view kType = "Type";
inline constexpr std::string_view kFamily = "Family";
inline constexpr std::string_view kSlope = "Slope";
inline constexpr std::string_view kOrder = "Order";
inline constexpr std::string_view kModeRole = "Mode";
inline constexpr std::string_view kWidth = "Width";
inline constexpr std::string_view kWidthCont = "Width_Cont";
// The phaser screen's drawing constant, one unit in the last place above the float nearest to -2.9897.
inline constexpr float kPhaserConstant = -2.9896998405456543f;
} // namespace FilterScreen
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
