#pragma once
// Names of the synthesizer's MIDI ports (the product's editor library).

#include <string_view>

namespace Korvane
{
namespace QuartonyxEditor
{

inline constexpr std::string_view SynthMidiPortName = "Quartonyx MIDI";
inline constexpr std::string_view SynthVstPortName = "Quartonyx VST";

} // namespace QuartonyxEditor
} // namespace Korvane
