#pragma once
// Reader of the drawable attributes shared by every widget element of the layout files.

#include "DeclarativeUI/SShared.h"

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
class ADrawable;

/// Reads placement, background, gradients, outline, text, font, border, inner shadow and corners
/// of `element` (and its predefined style) into `drawable`, whose area size must be set.
/// keepFullArea: the drawable covers the whole area (placement attributes are not read).
/// Throws CException on bad values; attributes read before a failure stay applied.
void GetDrawableAttribute(const rapidxml::xml_node<char>* element, ADrawable& drawable,
                          DeclarativeUI::SShared& shared, bool keepFullArea);

class IDrawable;

/// Reads an element of a component's "graphics" child into the drawable made for it, by its
/// kind: a line ("line"), an image drawable ("drawable-image") or a plain drawable.
void ReadGraphicAttributes(const rapidxml::xml_node<char>* element, IDrawable& drawable,
                           DeclarativeUI::SShared& shared);

} // namespace Korvane::JuceKorvaneLib
