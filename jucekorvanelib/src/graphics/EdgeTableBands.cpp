#include "graphics/EdgeTableBands.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{

namespace
{
/// The room for edges the renderer gives each row of a table when what it fills meets a clip
/// of its own tables (a path's, a rounded corner's) and a row's runs outgrow the table.
constexpr int kIntersectionEdges = 256;

/// The values the path holds (each element's marker and its coordinates), from which the
/// renderer guesses the edges a row meets.
std::size_t PathValues(const juce::Path& path)
{
    std::size_t values = 0;
    for (juce::Path::Iterator it(path); it.next();)
    {
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
        case juce::Path::Iterator::lineTo: values += 3; break;
        case juce::Path::Iterator::quadraticTo: values += 5; break;
        case juce::Path::Iterator::cubicTo: values += 7; break;
        case juce::Path::Iterator::closePath: values += 1; break;
        }
    }
    return values;
}

/// The renderer's first guess of the edges a row meets, from the path's number of values.
int GuessedEdges(std::size_t values)
{
    return std::max(16, 4 * static_cast<int>(std::sqrt(static_cast<double>(values))));
}

/// The bytes of one row of a table with room for `edges` edges: a count and two values each.
std::size_t RowBytes(int edges)
{
    return sizeof(int) * static_cast<std::size_t>(edges * 2 + 1);
}

/// The bytes of a table of `rows` rows of pixels (with the row more at each end that the
/// renderer leaves) whose rows meet up to `meets` edges: the renderer doubles a row's room
/// when a row fills it, and gives a row room for kIntersectionEdges when it meets a clip of
/// its own tables (`floor`).
std::size_t TableBytes(int guessed, int meets, int rows, int floor)
{
    const int edges = std::max({guessed, 2 * meets, floor});
    return RowBytes(edges) * static_cast<std::size_t>(std::max(0, rows) + 2);
}

/// The whole number of rows of pixels per row of g's coordinates, or 0 when g's scale is no
/// whole number (a band's edges would then lie inside pixels).
int RowsPerRow(juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int whole = juce::roundToInt(scale);
    return whole >= 1 && std::abs(scale - static_cast<float>(whole)) <= 1e-4f ? whole : 0;
}

/// How many of the path's lines (flattened) cross each row of [first, first + count) of g's
/// coordinates, at most: the edges the renderer puts in the row's pixels.
std::vector<int> EdgesPerRow(const juce::Path& path, int first, int count)
{
    std::vector<int> steps(static_cast<std::size_t>(count) + 1, 0);
    for (juce::PathFlatteningIterator it(path); it.next();)
    {
        const int from = std::max(first, static_cast<int>(std::floor(std::min(it.y1, it.y2))));
        const int to = std::min(first + count - 1, static_cast<int>(std::floor(std::max(it.y1, it.y2))));
        if (from > to)
            continue;
        ++steps[static_cast<std::size_t>(from - first)];
        --steps[static_cast<std::size_t>(to - first + 1)];
    }
    std::vector<int> edges(static_cast<std::size_t>(count));
    int running = 0;
    for (int i = 0; i < count; ++i)
        edges[static_cast<std::size_t>(i)] = running += steps[static_cast<std::size_t>(i)];
    return edges;
}

/// The most bytes the table for `count` triangles takes over `rows` rows of pixels (each
/// triangle puts up to two edges in a row).
std::size_t TrianglesTableBytes(std::size_t count, int rows)
{
    constexpr std::size_t kValuesPerTriangle = 10; // a start, two lines, the closing
    return TableBytes(GuessedEdges(count * kValuesPerTriangle), static_cast<int>(2 * count), rows, kIntersectionEdges);
}

void FillTile(juce::Graphics& g, const std::vector<FillTriangle>& triangles,
              const std::vector<juce::Rectangle<float>>& bounds, const std::vector<std::size_t>& meeting,
              juce::Rectangle<int> tile, int rowsPerRow, std::size_t tileBytes)
{
    if (TrianglesTableBytes(meeting.size(), tile.getHeight() * rowsPerRow) > tileBytes
        && (tile.getWidth() > 1 || tile.getHeight() > 1))
    {
        // Halved, each half taking the triangles that meet it: across its rows while they alone
        // outgrow the table, else across its longer side.
        const bool tooManyRows = TrianglesTableBytes(0, tile.getHeight() * rowsPerRow) > tileBytes;
        const bool across = tile.getWidth() > 1
                            && (tile.getHeight() <= 1 || (!tooManyRows && tile.getWidth() >= tile.getHeight()));
        const juce::Rectangle<int> first = across ? tile.withWidth(tile.getWidth() / 2) : tile.withHeight(tile.getHeight() / 2);
        const juce::Rectangle<int> second = across ? tile.withLeft(first.getRight()) : tile.withTop(first.getBottom());
        for (const juce::Rectangle<int>& half : {first, second})
        {
            const juce::Rectangle<float> area = half.toFloat();
            std::vector<std::size_t> within;
            for (const std::size_t i : meeting)
                if (bounds[i].intersects(area))
                    within.push_back(i);
            if (!within.empty())
                FillTile(g, triangles, bounds, within, half, rowsPerRow, tileBytes);
        }
        return;
    }
    juce::Path shape;
    shape.preallocateSpace(static_cast<int>(meeting.size() * 10));
    for (const std::size_t i : meeting)
        shape.addTriangle(triangles[i].a, triangles[i].b, triangles[i].c);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(tile);
    g.fillPath(shape);
}
} // namespace

void ForEachEdgeTableBand(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area,
                          const std::function<void()>& draw, std::size_t bandBytes)
{
    const int rowsPerRow = RowsPerRow(g);
    // The renderer's table spans the clip's rows, whatever the path covers of them.
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Rectangle<int> rows = clip.getIntersection(area.getSmallestIntegerContainer());
    if (rowsPerRow == 0 || rows.isEmpty())
    {
        draw();
        return;
    }
    const int guessed = GuessedEdges(PathValues(path));
    const std::vector<int> edges = EdgesPerRow(path, rows.getY(), rows.getHeight());
    const int most = *std::max_element(edges.begin(), edges.end());
    if (TableBytes(guessed, most, clip.getHeight() * rowsPerRow, kIntersectionEdges) <= bandBytes)
    {
        draw();
        return;
    }
    // Bands as tall as their densest row leaves room for (one row at least).
    for (int top = 0; top < rows.getHeight();)
    {
        int bottom = top + 1, meets = edges[static_cast<std::size_t>(top)];
        while (bottom < rows.getHeight())
        {
            const int next = std::max(meets, edges[static_cast<std::size_t>(bottom)]);
            if (TableBytes(guessed, next, (bottom + 1 - top) * rowsPerRow, kIntersectionEdges) > bandBytes)
                break;
            meets = next;
            ++bottom;
        }
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(rows.getX(), rows.getY() + top, rows.getWidth(), bottom - top);
        draw();
        top = bottom;
    }
}

void FillTrianglesInTiles(juce::Graphics& g, const std::vector<FillTriangle>& triangles, std::size_t tileBytes)
{
    if (triangles.empty())
        return;
    std::vector<juce::Rectangle<float>> bounds;
    bounds.reserve(triangles.size());
    juce::Rectangle<float> all;
    for (const FillTriangle& t : triangles)
    {
        // Half a pixel more on each side: a triangle's antialiased edge reaches the pixels it
        // touches.
        const float left = std::min({t.a.x, t.b.x, t.c.x}), top = std::min({t.a.y, t.b.y, t.c.y});
        const float right = std::max({t.a.x, t.b.x, t.c.x}), bottom = std::max({t.a.y, t.b.y, t.c.y});
        bounds.push_back(juce::Rectangle<float>(left, top, right - left, bottom - top).expanded(0.5f));
        all = all.isEmpty() ? bounds.back() : all.getUnion(bounds.back());
    }
    const int rowsPerRow = RowsPerRow(g);
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Rectangle<int> area = clip.getIntersection(all.getSmallestIntegerContainer());
    if (area.isEmpty())
        return;
    if (rowsPerRow == 0 || TrianglesTableBytes(triangles.size(), clip.getHeight() * rowsPerRow) <= tileBytes)
    {
        juce::Path shape;
        shape.preallocateSpace(static_cast<int>(triangles.size() * 10));
        for (const FillTriangle& t : triangles)
            shape.addTriangle(t.a, t.b, t.c);
        g.fillPath(shape);
        return;
    }
    std::vector<std::size_t> meeting(triangles.size());
    for (std::size_t i = 0; i < meeting.size(); ++i)
        meeting[i] = i;
    FillTile(g, triangles, bounds, meeting, area, rowsPerRow, tileBytes);
}

void FillPathInBands(juce::Graphics& g, const juce::Path& path)
{
    ForEachEdgeTableBand(g, path, path.getBounds(), [&] { g.fillPath(path); });
}

void StrokePathInBands(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    // The outline the toolkit's own stroke fills, at the same accuracy.
    juce::Path outline;
    stroke.createStrokedPath(outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    FillPathInBands(g, outline);
}

} // namespace Korvane::JuceKorvaneLib
