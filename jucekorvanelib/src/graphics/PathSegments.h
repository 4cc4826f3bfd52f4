#pragma once
// Whether a path draws anything: a line or curve segment beyond its start points.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{

/// True when the path holds a line, quadratic or cubic segment.
inline bool PathHasSegments(const juce::Path& path)
{
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}

} // namespace Korvane::JuceKorvaneLib
