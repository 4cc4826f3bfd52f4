#pragma once
// Whether a path draws anything along its length.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{
/// True when the path holds a line or curve segment (a path of moves only strokes nothing).
inline bool PathHasSegments(const juce::Path& path)
{
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}
} // namespace Korvane::JuceKorvaneLib
