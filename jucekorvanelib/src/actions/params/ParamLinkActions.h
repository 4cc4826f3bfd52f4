#pragma once
// Registration of the GUI's parameter actions: A/B comparison, linked and view-linked
// parameters, copier, exclusive combo-box values, unison constrainer and block actions.

namespace Korvane::JuceKorvaneLib
{
/// Adds the creators of these actions to the builder's action table (idempotent).
void RegisterParamLinkActions();
} // namespace Korvane::JuceKorvaneLib
