#pragma once

namespace Korvane::JuceKorvaneLib
{
/// Enters the function editors' layout elements in the component factory.
void RegisterFunctionWidgets();
} // namespace Korvane::JuceKorvaneLib
