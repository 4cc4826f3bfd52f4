#pragma once
// Small images of the preset menus.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The image of a tag's menu item: a disc in the tag's colour (ticked) or a ring of it. The colour
/// is hexadecimal RRGGBB or AARRGGBB, "#" allowed.
std::unique_ptr<juce::Drawable> CreateTagMenuIcon(const std::string& colour, bool filled);
} // namespace Korvane::JuceKorvaneLib
