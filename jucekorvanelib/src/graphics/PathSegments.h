#pragma once
// Whether a path draws anything: a path of moves alone has no segment to stroke or fill.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{
inline bool PathHasSegments(const juce::Path& path)
{
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo
            || it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}
} // namespace Korvane::JuceKorvaneLib
