#pragma once
// The layout elements of the text widgets, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the text boxes, "autoscroll-label", the web view, "paramtext" and "param-label".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterTextWidgets();
} // namespace Korvane::JuceKorvaneLib
