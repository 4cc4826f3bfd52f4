#pragma once
// The layout elements of the buttons, entered in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters the buttons ("button" and its kinds, the parameter-bound and circular buttons), "copyicon",
/// "modbutton" and "confirmationbutton".
/// Names already registered keep their creator. Message thread, before a build.
void RegisterButtonWidgets();
} // namespace Korvane::JuceKorvaneLib
