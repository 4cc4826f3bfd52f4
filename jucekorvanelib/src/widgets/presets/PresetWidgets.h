#pragma once
// The layout elements of the local preset widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "localpresetcombobrowser" (with its variant) and "msegpresetbrowser".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterPresetWidgets();
} // namespace Korvane::JuceKorvaneLib
