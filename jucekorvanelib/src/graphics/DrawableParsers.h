#pragma once
// Parsers of the small text syntaxes of drawable attributes, and the placement of a drawable.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class ADrawable;
class IDrawable;

/// "text-justify": a number (any base), or 1-2 letters of l r j t b c; answers toolkit flags.
int32_t GetJustificationFromAttribute(const std::string& text, const std::string& drawableName);

/// "border-style" / "rounded-corners": a number (1 = all, other non-zero = none) or up to
/// `maxLetters` letters of t b l r a; answers ADrawable::Sides flags.
uint32_t GetSidesFromAttribute(const std::string& text, const std::string& nodeName, uint8_t maxLetters);

/// Stores the drawable's placement inside its area (whose size the drawable already holds).
void SetRelBounds(ADrawable& drawable, int x, int y, int w, int h);

/// Throws when the drawable's area has no width or no height.
void CheckParentBounds(const IDrawable& drawable);

} // namespace Korvane::JuceKorvaneLib
