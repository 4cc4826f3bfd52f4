#pragma once
// The layout vocabulary of the effect pictures (distortion and reverb screens). Matched exactly.

#include <string_view>

namespace Korvane::JuceKorvaneLib::EffectScreenNames
{
inline constexpr std::string_view kDistortionElement = "distortion-screen";
inline constexpr std::string_view kReverbElement = "reverb-screen";
/// The reverb room's colour.
inline constexpr std::string_view kColor = "color";
} // namespace Korvane::JuceKorvaneLib::EffectScreenNames
