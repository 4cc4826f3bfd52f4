#include "DeclarativeUI/KorvaneContext.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;
namespace GLU = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;

namespace
{
bool AllFinite(const std::vector<float>& v)
{
    for (float f : v)
        if (!std::isfinite(f))
            return false;
    return true;
}

TEST(OpenGLBuilders, EllipseSegmentsAndVuds)
{
    EXPECT_EQ(GLU::EllipseSegments(4, 10), 20);
    EXPECT_EQ(GLU::EllipseSegments(100, 10), 50);
    GLU::PointList points;
    GLU::AddVudPoints(points, 8, {0, 0}, 10, 1.0f, 1.0f);
    EXPECT_TRUE(points.empty());
    GLU::AddVudPoints(points, 4, {0, 0}, 10, 0.0f, 3.14159265f);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[2].y, 10.0f, 1e-4f);
}

TEST(OpenGLBuilders, Polylines)
{
    GLU::VertexList out;
    GLU::BuildPolyline({{0, 0}}, out, 2.0f);
    EXPECT_TRUE(out.empty());
    GLU::BuildPolyline({{0, 0}, {10, 0}}, out, 2.0f);
    ASSERT_EQ(out.size(), 8u); // one segment of 4 vertices
    EXPECT_NEAR(std::abs(out[1]), 1.0f, 1e-4f);
    GLU::BuildPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, out, 2.0f);
    EXPECT_EQ(out.size(), 5u * 8u); // closed square: five segments, no bevel
    GLU::BuildPolyline({{0, 0}, {10, 0}, {0, 0.01f}}, out, 2.0f);
    EXPECT_EQ(out.size(), 2u * 8u + 6u); // hairpin: three bevel vertices
    GLU::BuildPolyline({{0, 0}, {0, 0}, {5, 5}, {5, 5}, {9, 1}}, out, 2.0f);
    EXPECT_TRUE(AllFinite(out)); // repeated points give no NaN
    GLU::BuildPolyline({{3, 3}, {3, 3}, {3, 3}}, out, 2.0f);
    EXPECT_TRUE(out.empty());
}

TEST(OpenGLBuilders, TheEdgesOfAClosedLoopTurnItsFirstCornerAndEndWhereTheyBegin)
{
    // A square 10 units wide, 2 units thick, one unit per pixel: every joint is a mitred corner,
    // the first one included, so the core's vertices there lie half a pixel inside the mitre
    // (1, 1) along its diagonal.
    GLU::PolylineEdges edges;
    GLU::BuildPolylineEdges({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2.0f, {1.0f, 1.0f}, edges);
    ASSERT_EQ(edges.core.size(), 5u * 4u); // four corners and the first again
    const auto vertex = [](const GLU::VertexList& v, std::size_t i) { return juce::Point<float>(v[2 * i], v[2 * i + 1]); };
    for (const GLU::VertexList* strip : {&edges.core, &edges.sides[0], &edges.sides[1]})
    {
        ASSERT_EQ(strip->size(), edges.core.size());
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(vertex(*strip, i), vertex(*strip, strip->size() / 2 - 2 + i)) << "the strip closes";
    }
    const float inside = 1.0f - 0.5f / std::sqrt(2.0f);
    EXPECT_NEAR(std::abs(vertex(edges.core, 0).x), inside, 1e-4f);
    EXPECT_NEAR(std::abs(vertex(edges.core, 0).y), inside, 1e-4f);
    // An open strip's ends stay square.
    GLU::BuildPolylineEdges({{0, 0}, {10, 0}, {10, 10}}, 2.0f, {1.0f, 1.0f}, edges);
    EXPECT_NEAR(vertex(edges.core, 0).x, 0.0f, 1e-4f);
}

TEST(OpenGLBuilders, LineHaloOfRepeatedPointsStaysFinite)
{
    EXPECT_TRUE(GLU::LineHaloOuterPoints({{0, 0}, {1, 1}}, 4).empty());
    const auto halo = GLU::LineHaloOuterPoints({{0, 0}, {10, 0}, {20, 0}}, 4);
    ASSERT_EQ(halo.size(), 3u);
    EXPECT_NEAR(halo[1].y, -4.0f, 1e-3f); // the band lies above a left-to-right line
    for (const auto& p : GLU::LineHaloOuterPoints({{0, 0}, {0, 0}, {5, 0}, {5, 0}}, 4))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(OpenGLBuilders, CubicsAndPaths)
{
    GLU::PointList out {{9, 9}};
    GLU::FlattenCubics({{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}}, out);
    ASSERT_EQ(out.size(), 21u);
    EXPECT_EQ(out.front(), juce::Point<float>(0, 0));
    EXPECT_EQ(out.back(), juce::Point<float>(10, 0));
    std::vector<GLU::PointList> lists;
    juce::Path onlyStart;
    onlyStart.startNewSubPath(1, 1);
    GLU::FlattenPathToPointLists(onlyStart, lists);
    EXPECT_TRUE(lists.empty());
    juce::Path square;
    square.addRectangle(0, 0, 10, 10);
    GLU::FlattenPathToPointLists(square, lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].front(), lists[0].back());
}
std::vector<juce::Point<float>> Ramp(int n)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(static_cast<float>(i), static_cast<float>(i % 7));
    return points;
}

TEST(OpenGLBuilders, SegmentChunksOfShortAndLongTraces)
{
    EXPECT_TRUE(GLU::PlanSegmentChunks(Ramp(10), 0, 0).empty());
    EXPECT_TRUE(GLU::PlanSegmentChunks({}, 5, 0).empty()) << "the count never exceeds the list";

    const auto one = GLU::PlanSegmentChunks(Ramp(64), 64, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].count, 64);
    EXPECT_FLOAT_EQ(one[0].left, 0.0f);
    EXPECT_FLOAT_EQ(one[0].right, 63.0f);

    const auto two = GLU::PlanSegmentChunks(Ramp(65), 65, 0);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].start, 63) << "the second chunk starts at the last point of the first";
    EXPECT_EQ(two[1].count, 2);
    EXPECT_FLOAT_EQ(two[1].left, 63.0f);
    EXPECT_FLOAT_EQ(two[1].right, 64.0f);
    EXPECT_EQ(two[1].iteration, 1);
}

TEST(OpenGLBuilders, SegmentChunksOverlapWithoutGaps)
{
    const auto points = Ramp(130);
    const auto chunks = GLU::PlanSegmentChunks(points, 130, 10);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_FLOAT_EQ(chunks[0].right, 53.0f);
    EXPECT_EQ(chunks[1].start, 43) << "the points begin 10 further left";
    EXPECT_FLOAT_EQ(chunks[1].left, chunks[0].right) << "the quads meet";
    EXPECT_FLOAT_EQ(chunks[2].left, chunks[1].right);
    EXPECT_FLOAT_EQ(chunks[2].right, 129.0f);
    EXPECT_EQ(chunks[2].start + chunks[2].count, 130);
}

TEST(OpenGLBuilders, SegmentChunksWithATooLargeOverlapStillProgress)
{
    for (const int overlap : {64, 1000})
    {
        const auto chunks = GLU::PlanSegmentChunks(Ramp(300), 300, overlap);
        ASSERT_FALSE(chunks.empty());
        for (std::size_t i = 1; i < chunks.size(); ++i)
        {
            EXPECT_GT(chunks[i].start, chunks[i - 1].start) << "overlap " << overlap;
            EXPECT_FLOAT_EQ(chunks[i].left, chunks[i - 1].right);
            EXPECT_GT(chunks[i].right, chunks[i].left);
            EXPECT_LE(chunks[i].count, GLU::kSegmentChunkSize);
        }
        EXPECT_EQ(chunks.back().start + chunks.back().count, 300);
        EXPECT_FLOAT_EQ(chunks.back().right, 299.0f);
    }
}

TEST(OpenGLBuilders, GaussianBlurWithoutContextOrAreaDoesNothing)
{
    GLU::GaussianBlur blur;
    bool drawn = false;
    blur.Apply(nullptr, {0, 0, 10, 10}, [&] { drawn = true; });
    Korvane::JuceKorvaneLib::DeclarativeUI::KorvaneContext context;
    blur.Apply(&context, {5, 5, 0, 10}, [&] { drawn = true; });
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(blur.HasFrameBuffers());
    blur.Release();
}
} // namespace
