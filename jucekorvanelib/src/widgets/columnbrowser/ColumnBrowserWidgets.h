#pragma once
// The multi-column browsers' entries in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Registers "MCBBrowserlistcontainer", "MCBItemseparator", "MCBBrowsertextitem",
/// "MCBFileBrowser" and "MCBToolbarPresetBrowser" (once).
void RegisterColumnBrowserWidgets();
} // namespace Korvane::JuceKorvaneLib
