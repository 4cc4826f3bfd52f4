#pragma once
// The layout elements of the patch cables, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "cablemanager" and its jacks ("cableinput", "cableoutput" and their stackable forms).
/// Names already registered keep their creator. Message thread, before a build.
void RegisterCableWidgets();
} // namespace Korvane::JuceKorvaneLib
