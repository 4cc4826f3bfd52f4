#pragma once
// The layout elements of the keyboards, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "keyboard", "eight-positions-keyboard", "soft-keyboard", "keyboardselector" and
/// "rangeselector".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterKeyboardWidgets();
} // namespace Korvane::JuceKorvaneLib
