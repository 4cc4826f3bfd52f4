#pragma once
// The one entry point that enters every widget family's layout elements in the builder's tables.

namespace Korvane::JuceKorvaneLib
{
/// Enters the layout elements of every widget family (each family registers its own, in its
/// folder's <Family>Widgets.cpp), of the preset browser and playlist views, of the dialogs, and
/// the action "click_and_drag_selector". Names already registered keep their creator, so calling
/// it again changes nothing. Message thread, before a build.
void RegisterAllWidgets();
} // namespace Korvane::JuceKorvaneLib
