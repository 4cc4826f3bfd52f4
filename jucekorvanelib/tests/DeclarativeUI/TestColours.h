#pragma once

// Opaque colours the painting tests draw with and look for, as ARGB.

#include <juce_core/juce_core.h>

namespace TestColours
{
inline constexpr juce::uint32 kRed = 0xFFFF0000u;
inline constexpr juce::uint32 kGreen = 0xFF00FF00u;
inline constexpr juce::uint32 kBlue = 0xFF0000FFu;
} // namespace TestColours
