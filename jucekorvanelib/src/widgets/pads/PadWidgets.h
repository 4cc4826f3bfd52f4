#pragma once
// The layout elements of the X/Y pads, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "joystick" and the pad's pin "xyparameterpin".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterPadWidgets();
} // namespace Korvane::JuceKorvaneLib
