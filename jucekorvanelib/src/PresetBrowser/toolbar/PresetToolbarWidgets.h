#pragma once
// The component-factory entries of the preset toolbar and of the widgets around it.

namespace Korvane::JuceKorvaneLib
{
/// Registers "browser_toolbar_preset", "simple_browser_toolbar_preset", "preset-save-popup",
/// "browsercombobox" and the result list, search and drag widgets of the preset browser.
void RegisterPresetToolbarWidgets();
} // namespace Korvane::JuceKorvaneLib
