#pragma once
// The layout vocabulary of the effect pictures (distortion and reverb screens). Matched exactly.

#include <string_view>

namespace Korvane::JuceKorvaneLib::EffectScreenNames
{
inline constexpr std::string_view kDistortionElement = "distortion-screen";
inline constexpr std::string_view kReverbElement = "reverb-screen";
inline constexpr std::string_view kParamEQElement = "param-eq";
/// The image the parametric equaliser registers under this same name.
inline constexpr std::string_view kPinImage = "pin-image";
inline constexpr std::string_view kMultiBandEQElement = "multibandeq";
inline constexpr std::string_view kDispersionElement = "dispersion_panel";
/// The reverb room's colour.
inline constexpr std::string_view kColor = "color";

/// The multi-band equaliser: its widget roles, its band element with the band roles and types.
namespace MultiBand
{
inline constexpr std::string_view kEditedBand = "EditedBand";
inline constexpr std::string_view kScale = "Scale";
inline constexpr std::string_view kBand = "band";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kLowShelf = "LowShelf";
inline constexpr std::string_view kHiShelf = "HiShelf";
inline constexpr std::string_view kPeak = "Peak";
inline constexpr std::string_view kFreq = "Freq";
inline constexpr std::string_view kGain = "Gain";
inline constexpr std::string_view kQ = "Q";
inline constexpr std::string_view kActive = "Active";
inline constexpr std::string_view kFreqControl = "FreqControl";
inline constexpr std::string_view kDefaultFreqMapping = "default-freq-mapping";
inline constexpr std::string_view kDefaultGainMapping = "default-gain-mapping";
inline constexpr std::string_view kDefaultQMapping = "default-q-mapping";
inline constexpr std::string_view kGridColor = "grid-color";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kAlphaAmount = "pretty-alpha-amount";
inline constexpr std::string_view kAlphaColor = "alpha-color";
inline constexpr std::string_view kSetPointsColor = "SetPointsColor";
inline constexpr std::string_view kSetAlphaColor = "SetAlphaColor";
} // namespace MultiBand
} // namespace Korvane::JuceKorvaneLib::EffectScreenNames
