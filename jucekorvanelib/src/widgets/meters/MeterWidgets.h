#pragma once
// The layout elements of the meters, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the level meters ("vumeter", "vumeterclip", "vumeterpeak", "softvumeter",
/// "imagevumeter") and "cpumeter".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterMeterWidgets();
} // namespace Korvane::JuceKorvaneLib
