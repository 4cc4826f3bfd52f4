#pragma once
// Fills and clips of long paths in bands of rows. For each path it fills or clips to, JUCE's
// software renderer makes a table of the path's edges row by row over the whole clip, and sizes
// its rows from the path's length (four times the square root of its number of values), then
// doubles a row's room whenever one row outgrows it: a curve of a few thousand points, or a thick
// line lying flat, over a screen of 250 rows takes a table of up to a megabyte, at every frame. glibc maps a block that large for itself, and
// its free raises, for the rest of the host's process, the size from which glibc maps blocks:
// every smaller block of the editor afterwards comes from the heap and, freed, stays there. Drawn
// band by band, each table is a small block of the heap, taken again by the next band.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The most bytes of the table of a path's edges over one band.
constexpr std::size_t kEdgeTableBandBytes = 64 * 1024;

/// Calls `draw` for each band of rows of g's clip over `area` (in g's coordinates; the bounds
/// of what `draw` paints), g's clip reduced to the band and its state saved around the call, so
/// that the table of `path`'s edges over a band takes at most `bandBytes`. Calls it once, as
/// it is, when the whole fits, and when g's transform has a scale of no whole number (a band's
/// edge would then lie inside a row of pixels, which two bands would paint). Message thread (or
/// whichever thread owns g).
void ForEachEdgeTableBand(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area,
                          const std::function<void()>& draw, std::size_t bandBytes = kEdgeTableBandBytes);

/// A triangle of a union of triangles that all turn the same way.
struct FillTriangle
{
    juce::Point<float> a, b, c;
};

/// Fills the union of `triangles` (all turning the same way) with g's fill, as g.fillPath of a
/// path of them under the non-zero rule, in tiles of g's clip such that the table of the
/// edges of the triangles that meet a tile takes at most `tileBytes`. (A row meets two edges of
/// each triangle over it: a thick line of a thousand points lying flat meets thousands in a row,
/// a table the renderer cannot keep small by rows alone.) In one piece when g's transform has a
/// scale of no whole number.
void FillTrianglesInTiles(juce::Graphics& g, const std::vector<FillTriangle>& triangles,
                          std::size_t tileBytes = kEdgeTableBandBytes);

/// g.fillPath(path), band by band.
void FillPathInBands(juce::Graphics& g, const juce::Path& path);

/// g.strokePath(path, stroke), its outline filled band by band.
void StrokePathInBands(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);

} // namespace Korvane::JuceKorvaneLib
