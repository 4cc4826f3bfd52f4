// Long paths drawn in bands of rows and tiles: the pictures are the ones a single fill makes,
// and the renderer's tables of edges stay small blocks of the heap, so that painting a screen
// leaves the size from which glibc maps blocks where it was.

#include "support/GlibcHeap.h"
#include "lookandfeel/LookTestMain.h"

#include "graphics/EdgeTableBands.h"
#include "graphics/MappedMemory.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "graphics/ScreenPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace KJ = Korvane::JuceKorvaneLib;

namespace
{
constexpr int kWidth = 400, kHeight = 250;

/// A curve of `count` points across the picture, flat but for small waves, as a filter's
/// response lies along its pass band: hundreds of its lines cross the same few rows.
std::vector<juce::Point<float>> FlatCurve(int count)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(kWidth) * static_cast<float>(i) / static_cast<float>(count - 1);
        points.emplace_back(x, 120.0f + 0.6f * std::sin(static_cast<float>(i)) + 40.0f * std::exp(-std::pow((x - 300.0f) / 20.0f, 2.0f)));
    }
    return points;
}

/// The same drawing, whole and in pieces.
struct BandCase
{
    std::string name;
    std::function<void(juce::Graphics&, bool banded)> draw;
};

juce::Image Picture(const BandCase& c, bool banded)
{
    juce::Image image = KJ::MakeMappedImage(kWidth, kHeight);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xFF203040u));
    c.draw(g, banded);
    return image;
}

/// A translucent colour: a row painted twice would show.
const juce::Colour kInk(0x90E0C020u);

class EdgeTableBandsTest : public ::testing::TestWithParam<BandCase>
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }
};
} // namespace

TEST_P(EdgeTableBandsTest, PaintsWhatOneFillPaints)
{
    const juce::Image whole = Picture(GetParam(), false), banded = Picture(GetParam(), true);
    int differing = 0, painted = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const juce::PixelARGB a = whole.getPixelAt(x, y).getPixelARGB(), b = banded.getPixelAt(x, y).getPixelARGB();
            painted += a.getGreen() != 0x30 ? 1 : 0;
            differing += std::abs(a.getRed() - b.getRed()) > 1 || std::abs(a.getGreen() - b.getGreen()) > 1
                                 || std::abs(a.getBlue() - b.getBlue()) > 1
                             ? 1
                             : 0;
        }
    EXPECT_GT(painted, 500);
    EXPECT_EQ(differing, 0) << painted << " pixels painted";
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, EdgeTableBandsTest,
    ::testing::Values(
        BandCase {"TheAreaUnderAFlatCurve",
                  [](juce::Graphics& g, bool banded) {
                      juce::Path area;
                      area.setUsingNonZeroWinding(false);
                      const auto points = FlatCurve(1200);
                      area.startNewSubPath(0.0f, static_cast<float>(kHeight));
                      for (const auto& p : points)
                          area.lineTo(p);
                      area.lineTo(static_cast<float>(kWidth), static_cast<float>(kHeight));
                      area.closeSubPath();
                      g.setColour(kInk);
                      if (banded)
                          KJ::FillPathInBands(g, area);
                      else
                          g.fillPath(area);
                  }},
        BandCase {"AThickFlatLineAsTriangles",
                  [](juce::Graphics& g, bool banded) {
                      std::vector<float> strip;
                      KJ::OpenGLGraphicalUtility::BuildPolyline(FlatCurve(800), strip, 3.0f);
                      std::vector<KJ::FillTriangle> triangles;
                      juce::Path path;
                      for (std::size_t i = 0; i + 5 < strip.size(); i += 2)
                      {
                          juce::Point<float> a(strip[i], strip[i + 1]), b(strip[i + 2], strip[i + 3]), c(strip[i + 4], strip[i + 5]);
                          if ((b - a).getX() * (c - a).getY() - (b - a).getY() * (c - a).getX() < 0.0f)
                              std::swap(b, c);
                          triangles.push_back({a, b, c});
                          path.addTriangle(a, b, c);
                      }
                      g.setColour(kInk);
                      if (banded)
                          KJ::FillTrianglesInTiles(g, triangles);
                      else
                          g.fillPath(path);
                  }},
        BandCase {"AStrokedFlatCurve",
                  [](juce::Graphics& g, bool banded) {
                      juce::Path line;
                      const auto points = FlatCurve(1500);
                      line.startNewSubPath(points.front());
                      for (const auto& p : points)
                          line.lineTo(p);
                      const juce::PathStrokeType stroke(2.5f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
                      g.setColour(kInk);
                      if (banded)
                          KJ::StrokePathInBands(g, line, stroke);
                      else
                          g.strokePath(line, stroke);
                  }},
        BandCase {"AClipToACurveAndAGradientThroughIt",
                  [](juce::Graphics& g, bool banded) {
                      juce::Path area;
                      const auto points = FlatCurve(1000);
                      area.startNewSubPath(0.0f, 0.0f);
                      for (const auto& p : points)
                          area.lineTo(p);
                      area.lineTo(static_cast<float>(kWidth), 0.0f);
                      area.closeSubPath();
                      const auto cover = [&] {
                          juce::Graphics::ScopedSaveState state(g);
                          g.reduceClipRegion(area);
                          g.setGradientFill(juce::ColourGradient(kInk, 0.0f, 0.0f, juce::Colour(0x2000FFFFu), 0.0f,
                                                                 static_cast<float>(kHeight), false));
                          g.fillRect(0, 0, kWidth, kHeight);
                      };
                      if (banded)
                          KJ::ForEachEdgeTableBand(g, area, area.getBounds(), cover);
                      else
                          cover();
                  }},
        BandCase {"ARoundedBackgroundInAScaledContext",
                  [](juce::Graphics& g, bool banded) {
                      g.addTransform(juce::AffineTransform::scale(2.0f));
                      juce::Path background;
                      background.addRoundedRectangle(3.0f, 2.0f, 190.0f, 120.0f, 9.0f);
                      g.setColour(kInk);
                      if (banded)
                          KJ::ForEachEdgeTableBand(g, background, background.getBounds(), [&] { g.fillPath(background); },
                                                   4 * 1024);
                      else
                          g.fillPath(background);
                  }}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

/// A screen's first frame (a filter curve's area through a stencil, its line, a window-tall
/// background) takes no table of edges so large that glibc maps it: freed, it would raise the
/// size from which glibc maps blocks for the rest of the process, a host's.
TEST(EdgeTableBands, AScreensFrameLeavesTheHeapsMappingSizeWhereItWas)
{
    LookTest::EnsureJuce();
    if (!GlibcHeap::ServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): no threshold to measure";
    // In a new process (the test program again), whose heap maps blocks from 128 KiB on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            juce::Image image = KJ::MakeMappedImage(kWidth, kHeight);
            {
                juce::Graphics g(image);
                KJ::GraphicsScreenPainter painter(g, {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)});
                painter.SetProjection(kWidth, 0.0f, kHeight);
                std::vector<float> outline;
                for (const auto& p : FlatCurve(1200))
                {
                    outline.push_back(p.x);
                    outline.push_back(p.y);
                }
                for (const float v : {static_cast<float>(kWidth), 0.0f, 0.0f, 0.0f})
                    outline.push_back(v);
                painter.FillWithStencil(outline, [&] {
                    painter.FillVerticalGradient(0.0f, kHeight, kWidth, 20.0f, kInk, kInk.withAlpha(0.0f));
                }, KJ::ScreenPrimitive::kTriangleFan);
                painter.DrawPolyline(FlatCurve(800), 3.0f, kInk);
                juce::Path background;
                background.addRoundedRectangle(0.0f, 0.0f, kWidth, kHeight, 8.0f);
                g.setColour(kInk);
                KJ::FillPathInBands(g, background);
            }
            // (Asked once: the block it maps and frees raises the threshold in its turn.)
            std::_Exit(GlibcHeap::MapsABlockOf(160 * 1024) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
