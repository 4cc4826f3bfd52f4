#pragma once
// Whether a path draws anything: shared by the shape, shadow and effect renderers.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{
/// True when the path holds at least one line or curve (a path of moves only draws nothing).
inline bool HasSegments(const juce::Path& path)
{
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}
} // namespace Korvane::JuceKorvaneLib
