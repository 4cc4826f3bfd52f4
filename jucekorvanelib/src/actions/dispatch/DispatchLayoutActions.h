#pragma once
// Registration of the actions that route signals and data, lay out and position components,
// and evaluate expressions.

namespace Korvane::JuceKorvaneLib
{
/// Adds the creators of these actions to the builder's action table (idempotent).
void RegisterDispatchLayoutActions();
} // namespace Korvane::JuceKorvaneLib
