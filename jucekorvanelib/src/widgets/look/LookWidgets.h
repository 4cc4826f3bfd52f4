#pragma once
// The layout elements of the look and drawing widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "opengl-smartcomponent", "blurable-component", "custom-shaped-component", "shadower"
/// and "glower".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterLookWidgets();
} // namespace Korvane::JuceKorvaneLib
