#pragma once
// The layout elements of the look and drawing widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{

/// Enters the creators of "opengl-smartcomponent", "blurable-component",
/// "custom-shaped-component", "shadower", "glower", "dynalist", "pianoroll", "messagemanager", "spinner" and
/// "message-popup" (with the button, knob and combo-box families) in the component
/// factory. Names already registered keep their creator, so calling it again changes nothing.
/// Message thread, before a build.
void RegisterLookWidgets();

} // namespace Korvane::JuceKorvaneLib
