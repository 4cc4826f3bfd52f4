// The OpenGL-drawn screens without an OpenGL context: each paints its picture through the
// toolkit's software renderer, and that picture matches the one the OpenGL target draws from the
// same frame (Mesa under Xvfb in the test run).

#include "lookandfeel/LookTestMain.h"
#include "graphics/OpenGLTestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "graphics/OpenGLGraphicalUtility.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/CircularBandsViewer.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/EQSpectrum.h"
#include "widgets/displays/Spectrum.h"
#include "widgets/displays/StreamFeedbackTracer.h"
#include "widgets/filterScreen/IFilterScreen.h"
#include "widgets/functions/GrainShapeScreen.h"
#include "widgets/functions/LfoShapeScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KJ = Korvane::JuceKorvaneLib;
namespace GLU = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;
using UIActionTest::ActionWindow;

namespace
{
using Drawing = std::function<void(KJ::ScreenPainter&)>;

/// Pixels of `image` that are not fully transparent.
int PaintedPixels(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    return count;
}

/// The drawing through the software target over an opaque black width × height image.
juce::Image SoftwarePicture(int width, int height, const Drawing& draw)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    KJ::GraphicsScreenPainter painter(g, {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    draw(painter);
    return image;
}

/// Draws through the OpenGL target of a context of its own, over opaque black, and reads the
/// frame back (top row first).
class GLPicture : public juce::OpenGLRenderer
{
public:
    GLPicture(int width, int height, Drawing draw) : mWidth(width), mHeight(height), mDraw(std::move(draw)) {}

    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        using namespace juce::gl;
        if (done)
            return;
        GLTest::BeginFrame(mWidth, mHeight, false);
        {
            KJ::Displays::ScopedWidgetProjection projection(static_cast<float>(mWidth), 0.0f,
                                                            static_cast<float>(mHeight));
            GLU::GLScreenPainter painter;
            mDraw(painter);
        }
        glFinish();
        std::vector<juce::uint8> rgba(static_cast<std::size_t>(mWidth * mHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        mPixels = std::move(rgba);
        done = true;
    }

    /// The picture, or the null image when no context could be made.
    juce::Image Take()
    {
        juce::Component target;
        target.setSize(mWidth, mHeight);
        {
            GLTest::ContextOnWindow gl(*this, 8, &target);
            if (!gl.WaitUntil([this] { return done.load(); }))
                return {};
        }
        juce::Image image(juce::Image::RGB, mWidth, mHeight, false, juce::SoftwareImageType());
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
            {
                const auto* p = &mPixels[static_cast<std::size_t>(((mHeight - 1 - y) * mWidth + x) * 4)];
                image.setPixelAt(x, y, juce::Colour(p[0], p[1], p[2]));
            }
        return image;
    }

    std::atomic<bool> done {false};

private:
    int mWidth;
    int mHeight;
    Drawing mDraw;
    std::vector<juce::uint8> mPixels;
};

struct Difference
{
    double mean = 0.0;     ///< mean over the pixels of the largest channel difference
    double farShare = 0.0; ///< share of pixels whose largest channel differs by more than 64
    int lit = 0;           ///< pixels of the OpenGL picture that are not black
};

Difference Compare(const juce::Image& gl, const juce::Image& software)
{
    Difference d;
    double total = 0.0;
    int far = 0;
    for (int y = 0; y < gl.getHeight(); ++y)
        for (int x = 0; x < gl.getWidth(); ++x)
        {
            const juce::Colour a = gl.getPixelAt(x, y);
            const juce::Colour b = software.getPixelAt(x, y);
            const int diff = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                       std::abs(a.getBlue() - b.getBlue())});
            total += diff;
            far += diff > 64 ? 1 : 0;
            d.lit += (a.getARGB() & 0xFFFFFFu) != 0 ? 1 : 0;
        }
    const double n = static_cast<double>(gl.getWidth()) * gl.getHeight();
    d.mean = total / n;
    d.farShare = far / n;
    return d;
}

/// The drawing through both targets compared; nothing when no OpenGL context could be made.
std::optional<Difference> CompareTargets(int width, int height, const Drawing& draw)
{
    GLPicture renderer(width, height, draw);
    const juce::Image gl = renderer.Take();
    if (!gl.isValid())
        return std::nullopt;
    return Compare(gl, SoftwarePicture(width, height, draw));
}

/// Per column, the height of the middle of a green line drawn over black: its rows weighted by
/// their green (the share of the pixel the line covers); -1 where the column shows none.
std::vector<float> LineRows(const juce::Image& image)
{
    std::vector<float> rows(static_cast<std::size_t>(image.getWidth()), -1.0f);
    for (int x = 0; x < image.getWidth(); ++x)
    {
        double weight = 0.0, sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const double g = image.getPixelAt(x, y).getGreen();
            weight += g;
            sum += g * y;
        }
        if (weight > 0.0)
            rows[static_cast<std::size_t>(x)] = static_cast<float>(sum / weight);
    }
    return rows;
}

/// Draws `draw` (a green line over black, 240 × 120) through both targets and checks that the
/// line lies at the same height in each column 4 … 235 where either shows it, every one of them
/// with `everyColumn`. False when no OpenGL context could be created.
bool ExpectTheLineAtTheSameHeightsOnBothTargets(const Drawing& draw, const std::string& name, bool everyColumn)
{
    GLPicture renderer(240, 120, draw);
    const juce::Image gl = renderer.Take();
    if (!gl.isValid())
        return false;
    const auto glRows = LineRows(gl);
    const auto softwareRows = LineRows(SoftwarePicture(240, 120, draw));
    float largest = 0.0f;
    double total = 0.0;
    int columns = 0;
    for (std::size_t x = 4; x + 4 < glRows.size(); ++x)
    {
        if (!everyColumn && glRows[x] < 0.0f && softwareRows[x] < 0.0f)
            continue;
        if (glRows[x] < 0.0f || softwareRows[x] < 0.0f)
        {
            ADD_FAILURE() << name << ": column " << x << " shows no line "
                          << (glRows[x] < 0.0f ? "through OpenGL" : "in software");
            return true;
        }
        const float d = std::abs(glRows[x] - softwareRows[x]);
        largest = std::max(largest, d);
        total += d;
        ++columns;
    }
    if (columns < 100)
    {
        ADD_FAILURE() << name << ": the line crosses " << columns << " columns only";
        return true;
    }
    EXPECT_LT(total / columns, 0.1) << name << ": pixels of height between the targets, on average";
    EXPECT_LT(largest, 0.3f) << name << ": pixels of height between the targets, at most";
    return true;
}

/// The nine band roles of the equalizer, on parameters "Band0" … "Band8".
std::string EqRoles()
{
    static const char* const roles[] = {"Low Shelf Frequency", "Low Shelf Gain", "Low Shelf Curve",
                                        "Bell Frequency",      "Bell Gain",      "Bell Q",
                                        "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    std::string params;
    for (int i = 0; i < 9; ++i)
        params += std::string(R"(<multiple_params title=")") + roles[i] + R"(" param="Band)" + std::to_string(i) + R"("/>)";
    return params;
}

/// The screens of the check, each with its layout and its drawing from the built widget's frame.
struct ScreenCase
{
    const char* name;
    std::string layout;
    std::function<Drawing(KJ::DeclarativeUI::SmartComponent&)> drawing;
};

std::vector<ScreenCase> Screens()
{
    return {
        {"filter", R"(<filterscreen_multimode title="S" x="0" y="0" w="240" h="120" slotModeOnly="1" fg-color="#FF00FF00" draw-shadows="1"><multiple_params title="Cutoff" param="Cut"/><multiple_params title="Resonance" param="Res"/></filterscreen_multimode>)",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             const auto frame = dynamic_cast<KJ::IFilterScreen&>(c).TakeFrame();
             return [frame](KJ::ScreenPainter& p) { KJ::DrawFilterScreen(p, frame, nullptr); };
         }},
        {"lfo", R"(<lfoscreen title="S" x="0" y="0" w="240" h="120" waveforms="Sine,Saw" fg-color="#FFFFFF00" border-color="#FF808080"/>)",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             const auto state = dynamic_cast<KJ::LfoShapeScreen&>(c).GetState();
             return [state](KJ::ScreenPainter& p) {
                 KJ::LfoTables tables;
                 KJ::LfoCurve curve;
                 KJ::ComputeLfoCurve(state, tables, curve);
                 KJ::DrawLfoScreen(p, state, curve);
             };
         }},
        {"grain", R"(<grainshapescreen title="S" x="0" y="0" w="240" h="120" shape-order="3,3" fg-color="#FFFF8000"><multiple_params param="Grain_Type" title="env-type"/><multiple_params param="Grain_Param" title="env-param"/><multiple_params param="Grain_Cont" title="env-param-cont"/></grainshapescreen>)",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             const auto state = dynamic_cast<KJ::GrainShapeScreen&>(c).GetState();
             return [state](KJ::ScreenPainter& p) {
                 KJ::GrainShapeGeometry geometry;
                 KJ::ComputeGrainShape(state, geometry);
                 KJ::DrawGrainShape(p, state, geometry);
             };
         }},
        {"spectrum", R"(<spectrum title="S" param="Stream1" x="0" y="0" w="240" h="120" display-frequency-labels="0" display-amplitude-labels="0"/>)",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             const auto frame = dynamic_cast<KJ::Spectrum&>(c).TakeFrame();
             return [frame](KJ::ScreenPainter& p) {
                 KJ::SpectrumCurveGeometry geometry;
                 KJ::DrawSpectrum(p, frame, geometry);
             };
         }},
        {"eq", R"(<eq_spectrum title="S" x="0" y="0" w="240" h="120" filter-curve-type="force-eq" nb-spectrum-streams="1" display-frequency-labels="0" display-amplitude-labels="0"><multiple_params title="Spectrum Stream 1" param="Stream1"/>)" + EqRoles() + "</eq_spectrum>",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             auto& eq = dynamic_cast<KJ::EQSpectrum&>(c);
             const auto frame = eq.TakeFrame();
             const auto overlay = eq.TakeEQFrame();
             return [frame, overlay](KJ::ScreenPainter& p) {
                 KJ::SpectrumCurveGeometry geometry;
                 KJ::DrawSpectrum(p, frame, geometry);
                 KJ::DrawEQOverlay(p, overlay);
             };
         }},
        {"bands", R"(<circular-bands-view title="S" x="0" y="0" w="240" h="120" nb-bands="4" curve-color="#FF00FFFF"><multiple_params title="Band0" param="B0"/><multiple_params title="Band1" param="B1"/><multiple_params title="Band2" param="B2"/><multiple_params title="Band3" param="B3"/></circular-bands-view>)",
         [](KJ::DeclarativeUI::SmartComponent& c) -> Drawing {
             const auto frame = dynamic_cast<KJ::CircularBandsViewer&>(c).TakeFrame();
             return [frame](KJ::ScreenPainter& p) { KJ::DrawCircularBands(p, frame); };
         }},
    };
}

/// A window whose model holds what the screens' layouts name.
void AddScreenParams(ActionWindow& window)
{
    auto& cut = window.Model().Add(1, "Cut", {}, 0.5f);
    cut.mapping = std::make_unique<Korvane::MappingTools::PotardMappingHolder>();
    cut.mapping->mMin = 20.0f;
    cut.mapping->mMax = 20000.0f;
    window.Model().Add(2, "Res", {}, 0.6f);
    for (uint32_t b = 0; b < 4; ++b)
        window.Model().Add(10 + b, "B" + std::to_string(b), {}, 0.3f + 0.2f * static_cast<float>(b));
    window.Model().Add(30, "Grain_Type", {"a", "b", "c", "d"}, 0.0f);
    window.Model().Add(31, "Grain_Param", {}, 0.5f);
    window.Model().Add(32, "Grain_Cont", {}, 0.5f);
    auto& stream = window.Model().Add(19, "Stream1");
    stream.isData = true;
    stream.data.assign(8, 0);
    for (uint32_t i = 0; i < 9; ++i)
        window.Model().Add(20 + i, "Band" + std::to_string(i), {}, 0.5f);
}
} // namespace

TEST(ScreenSoftwarePaint, EachScreenPaintsItsPictureWithoutAnOpenGLContextAsOpenGLDraws)
{
    LookTest::EnsureJuce();
    bool compare = GLTest::HasDisplay();
    for (const ScreenCase& screen : Screens())
    {
        ActionWindow window;
        AddScreenParams(window);
        ASSERT_EQ(window.Build(screen.layout, ""), 1) << screen.name << ": " << window.Error();
        auto* component = window.Find("S");
        ASSERT_NE(component, nullptr) << screen.name;
        ASSERT_FALSE(component->HasAttachedOpenGLContext()) << screen.name;
        const juce::Image picture = component->createComponentSnapshot(component->getLocalBounds(), false);
        EXPECT_GT(PaintedPixels(picture), 200) << screen.name << ": the software paint draws the picture";
        if (!compare)
            continue;
        // The same frame through both targets.
        const auto compared = CompareTargets(component->getWidth(), component->getHeight(), screen.drawing(*component));
        if (!compared)
        {
            compare = false;
            continue;
        }
        EXPECT_GT(compared->lit, 200) << screen.name << ": the OpenGL picture is not empty";
        EXPECT_LT(compared->mean, 6.0) << screen.name;
        EXPECT_LT(compared->farShare, 0.02) << screen.name;
    }
    if (!compare)
        GTEST_SKIP() << "the software pictures only: no OpenGL context on this display";
}

TEST(ScreenSoftwarePaint, TheTargetsAgreeOnEveryPrimitive)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    const Drawing draw = [](KJ::ScreenPainter& p) {
        p.SetProjection(120.0f, 0.0f, 80.0f);
        p.SetColour(juce::Colour(0xFF2040FFu));
        p.FillRect(4.0f, 4.0f, 40.0f, 20.0f);
        GLU::VertexList strip;
        GLU::BuildPolyline({{0.0f, 40.0f}, {30.0f, 70.0f}, {60.0f, 30.0f}, {119.0f, 60.0f}}, strip, 4.0f);
        p.SetColour(juce::Colour(0xC0FFFFFFu));
        p.DrawStrip(strip);
        const GLU::VertexList triangle {60.0f, 4.0f, 116.0f, 4.0f, 88.0f, 40.0f};
        p.FillWithStencil(triangle, [&] {
            p.FillVerticalGradient(0.0f, 40.0f, 120.0f, 4.0f, juce::Colour(0xFFFF0000u), juce::Colour(0x2000FF00u));
        }, KJ::ScreenPrimitive::kTriangleFan);
        p.FillEllipse(juce::Colour(0xFFFFFF00u), {20.0f, 60.0f}, 10.0f, 8.0f);
        p.DrawEllipseOutline(juce::Colour(0xFFFF00FFu), {20.0f, 60.0f}, 16.0f, 14.0f, 2.0f);
        p.FillRadialGradient({95.0f, 60.0f}, 16.0f, juce::Colour(0x20FFFFFFu), juce::Colour(0xFF00FFFFu), 40);
        p.DrawEdgeShadow(120.0f, 80.0f, 20.0f, 10.0f, 0.6f);
    };
    const auto compared = CompareTargets(120, 80, draw);
    if (!compared)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    const Difference d = *compared;
    EXPECT_GT(d.lit, 1000);
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.farShare, 0.02);
}

/// A stencil fill of a fan of 2,001 points whose curve runs right and back left over itself (so
/// that up to three of its triangles lie over a pixel): the clip is the fan's outline, one edge per
/// point (a clip to its triangles meets two edges per triangle in each row, an edge table of
/// megabytes), and it covers the pixels an odd number of the triangles cover, as the triangles'
/// own even-odd shape does.
TEST(ScreenSoftwarePaint, AFansStencilIsItsOutlineAndCoversWhatAnOddNumberOfItsTrianglesCover)
{
    LookTest::EnsureJuce();
    constexpr int kWidth = 400, kHeight = 200;
    GLU::VertexList fan {200.0f, 10.0f};
    for (int i = 0; i <= 2000; ++i)
    {
        const float t = static_cast<float>(i) / 2000.0f;
        fan.push_back(200.0f + 180.0f * std::sin(3.0f * 3.1415927f * t));
        fan.push_back(40.0f + 140.0f * t);
    }
    std::vector<juce::Point<float>> points;
    for (std::size_t i = 0; i + 1 < fan.size(); i += 2)
        points.emplace_back(fan[i], fan[i + 1]);
    const juce::Path outline = KJ::GraphicsScreenPainter::StencilShape(points, KJ::ScreenPrimitive::kTriangleFan);
    int elements = 0;
    for (juce::Path::Iterator it(outline); it.next();)
        ++elements;
    // The first point, a line to each other one, the closing.
    EXPECT_EQ(elements, static_cast<int>(points.size()) + 1);
    EXPECT_FALSE(outline.isUsingNonZeroWinding());

    // White through the stencil, and white clipped to the triangles' own even-odd shape.
    const auto picture = [&](bool throughStencil) {
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        KJ::GraphicsScreenPainter painter(g, {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)});
        painter.SetProjection(kWidth, 0.0f, kHeight);
        painter.SetColour(juce::Colours::white);
        if (throughStencil)
        {
            painter.FillWithStencil(fan, [&] { painter.FillRect(0.0f, 0.0f, kWidth, kHeight); },
                                    KJ::ScreenPrimitive::kTriangleFan);
            return image;
        }
        const juce::AffineTransform toImage = painter.GetTransform();
        juce::Path odd;
        odd.setUsingNonZeroWinding(false);
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            odd.addTriangle(points[0].transformedBy(toImage), points[i].transformedBy(toImage),
                            points[i + 1].transformedBy(toImage));
        g.reduceClipRegion(odd);
        g.fillAll(juce::Colours::white);
        return image;
    };
    const juce::Image stencilled = picture(true), triangles = picture(false);
    int differing = 0, covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const int a = stencilled.getPixelAt(x, y).getRed(), b = triangles.getPixelAt(x, y).getRed();
            covered += a == 255 ? 1 : 0;
            differing += std::abs(a - b) > 64 ? 1 : 0;
        }
    EXPECT_GT(covered, 5000);
    // Parity inverted anywhere would differ over whole areas; antialiased edges may differ a little.
    EXPECT_LT(differing, 50) << covered << " pixels covered";
}

TEST(ScreenSoftwarePaint, TheStreamTracerFramesMatchOnBothTargets)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    // A bipolar frame: an audio band (top edge, then the bottom edge back) with its edge line,
    // and a value line with its gradient, mirrored.
    KJ::TracerFrame frame;
    frame.width = 240.0f;
    frame.height = 120.0f;
    frame.bipolar = true;
    frame.baseline = juce::Colour(0xFF808080u);
    KJ::TracerStreamFrame band;
    band.colour = juce::Colour(0xFF00FF00u);
    band.lineColour = juce::Colour(0xFFFFFFFFu);
    for (int x = 0; x < 240; x += 4)
        band.points.emplace_back(static_cast<float>(x), 60.0f + 40.0f * std::sin(static_cast<float>(x) * 0.05f));
    for (int x = 236; x >= 0; x -= 4)
        band.points.emplace_back(static_cast<float>(x), 60.0f - 30.0f * std::sin(static_cast<float>(x) * 0.05f));
    KJ::TracerStreamFrame line;
    line.audio = false;
    line.gradient = true;
    line.mirror = true;
    line.colour = juce::Colour(0xFFFF00FFu);
    for (int x = 0; x < 240; x += 2)
        line.points.emplace_back(static_cast<float>(x), 80.0f + 0.1f * static_cast<float>(x));
    frame.streams = {band, line};
    const Drawing draw = [frame](KJ::ScreenPainter& p) { KJ::DrawStreamTracer(p, frame); };
    const auto compared = CompareTargets(240, 120, draw);
    if (!compared)
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    const Difference d = *compared;
    EXPECT_GT(d.lit, 2000);
    EXPECT_LT(d.mean, 6.0);
    // The edges of the thin lines are antialiased in software and stepped through OpenGL.
    EXPECT_LT(d.farShare, 0.04);
}

TEST(ScreenSoftwarePaint, TheFilterCurveLiesAtTheSameHeightInEveryColumnOnBothTargets)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    // A low-pass at 1 kHz without resonance, its line alone (no fill): a long gentle slope, where
    // a line drawn in whole pixels steps and shows its first step well past the knee.
    ActionWindow window;
    AddScreenParams(window);
    ASSERT_EQ(window.Build(R"(<filterscreen_multimode title="S" x="0" y="0" w="240" h="120" slotModeOnly="1" fg-color="#FF00FF00" pretty-alpha-amount="0"><multiple_params title="Cutoff" param="Cut"/><multiple_params title="Resonance" param="Res"/></filterscreen_multimode>)",
                           ""),
              1)
        << window.Error();
    window.Model().Set(1, (1000.0f - 20.0f) / 19980.0f);
    window.Model().Set(2, 0.0f);
    auto& screen = dynamic_cast<KJ::IFilterScreen&>(*window.Find("S"));
    const auto frame = screen.TakeFrame();
    const Drawing draw = [frame](KJ::ScreenPainter& p) { KJ::DrawFilterScreen(p, frame, nullptr); };
    if (!ExpectTheLineAtTheSameHeightsOnBothTargets(draw, "filter", true))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
}

namespace
{
constexpr juce::uint32 kLineGreen = 0xFF00FF00u;

/// A screen's curve line alone (green over black, no fill, grid or axis), gently sloping, drawn
/// by the screen's own drawing from a frame built by its widget or by hand.
struct CurveLineCase
{
    const char* name;
    /// A layout from Screens(), or none for a frame made by hand.
    const char* screen;
    std::function<Drawing(KJ::DeclarativeUI::SmartComponent*)> drawing;
};

/// A 240 × 120 tracer of `stream` alone, without a baseline.
Drawing TracerOf(const KJ::TracerStreamFrame& stream)
{
    KJ::TracerFrame frame;
    frame.width = 240.0f;
    frame.height = 120.0f;
    frame.baseline = juce::Colours::transparentBlack;
    frame.streams = {stream};
    return [frame](KJ::ScreenPainter& p) { KJ::DrawStreamTracer(p, frame); };
}

/// The equalizer's overlay without its curves, fills, pass band and control points.
KJ::EQSpectrumFrame BareOverlay(KJ::DeclarativeUI::SmartComponent& eq)
{
    auto overlay = dynamic_cast<KJ::EQSpectrum&>(eq).TakeEQFrame();
    overlay.filters.clear();
    overlay.fills.clear();
    overlay.controlPoints.clear();
    overlay.activePoints.clear();
    overlay.passBand.clear();
    return overlay;
}

std::vector<CurveLineCase> CurveLines()
{
    const juce::Colour green(kLineGreen);
    return {
        {"lfo", "lfo",
         [green](KJ::DeclarativeUI::SmartComponent* c) -> Drawing {
             auto state = dynamic_cast<KJ::LfoShapeScreen&>(*c).GetState();
             state.colour = green;
             state.borderColour = juce::Colours::transparentBlack;
             state.drawAlpha = false;
             return [state](KJ::ScreenPainter& p) {
                 KJ::LfoTables tables;
                 KJ::LfoCurve curve;
                 KJ::ComputeLfoCurve(state, tables, curve);
                 KJ::DrawLfoScreen(p, state, curve);
             };
         }},
        {"grain", "grain",
         [green](KJ::DeclarativeUI::SmartComponent* c) -> Drawing {
             auto state = dynamic_cast<KJ::GrainShapeScreen&>(*c).GetState();
             state.colour = green;
             return [state](KJ::ScreenPainter& p) {
                 KJ::GrainShapeGeometry geometry;
                 KJ::ComputeGrainShape(state, geometry);
                 geometry.fill.clear();
                 KJ::DrawGrainShape(p, state, geometry);
             };
         }},
        {"spectrum", "spectrum",
         [green](KJ::DeclarativeUI::SmartComponent* c) -> Drawing {
             auto frame = dynamic_cast<KJ::Spectrum&>(*c).TakeFrame();
             frame.gridColour = frame.boldColour = juce::Colours::transparentBlack;
             frame.mode = KJ::SpectrumMode::kCurve;
             KJ::SpectrumCurveFrame curve;
             curve.colour = green;
             for (int i = 0; i < 240; ++i)
                 curve.levels.push_back(frame.dbMinimum + (frame.dbMaximum - frame.dbMinimum) * (0.3f + 0.0015f * static_cast<float>(i)));
             frame.curves = {curve};
             return [frame](KJ::ScreenPainter& p) {
                 KJ::SpectrumCurveGeometry geometry;
                 KJ::DrawSpectrum(p, frame, geometry);
             };
         }},
        {"eq response", "eq",
         [green](KJ::DeclarativeUI::SmartComponent* c) -> Drawing {
             auto overlay = BareOverlay(*c);
             KJ::EQSpectrumFrame::Filter filter;
             filter.colour = green;
             filter.drawn = filter.present = true;
             for (int i = 0; i < 240; ++i)
                 filter.curve.push_back(-12.0f + 9.0f * std::tanh((static_cast<float>(i) - 120.0f) / 60.0f));
             overlay.filters = {filter};
             return [overlay](KJ::ScreenPainter& p) { KJ::DrawEQOverlay(p, overlay); };
         }},
        {"eq pass band", "eq",
         [green](KJ::DeclarativeUI::SmartComponent* c) -> Drawing {
             auto overlay = BareOverlay(*c);
             overlay.passBandColour = green;
             for (int i = 0; i <= 240; i += 4)
                 overlay.passBand.emplace_back(static_cast<float>(i), 30.0f + 0.12f * static_cast<float>(i));
             return [overlay](KJ::ScreenPainter& p) { KJ::DrawEQOverlay(p, overlay); };
         }},
        {"tracer value", nullptr,
         [green](KJ::DeclarativeUI::SmartComponent*) -> Drawing {
             KJ::TracerStreamFrame line;
             line.audio = false;
             line.colour = green;
             for (int x = 0; x < 240; x += 2)
                 line.points.emplace_back(static_cast<float>(x), 40.0f + 0.15f * static_cast<float>(x));
             return TracerOf(line);
         }},
        {"tracer audio edge", nullptr,
         [green](KJ::DeclarativeUI::SmartComponent*) -> Drawing {
             KJ::TracerStreamFrame band;
             band.colour = juce::Colours::transparentBlack;
             band.plain = true;
             band.lineColour = green;
             for (int x = 0; x < 240; x += 4)
                 band.points.emplace_back(static_cast<float>(x), 70.0f + 0.1f * static_cast<float>(x));
             for (int x = 236; x >= 0; x -= 4)
                 band.points.emplace_back(static_cast<float>(x), 10.0f);
             return TracerOf(band);
         }},
    };
}
} // namespace

TEST(ScreenSoftwarePaint, EachScreensCurveLiesAtTheSameHeightInEveryColumnOnBothTargets)
{
    if (!GLTest::HasDisplay())
        GTEST_SKIP() << "no X display";
    LookTest::EnsureJuce();
    const auto screens = Screens();
    for (const CurveLineCase& line : CurveLines())
    {
        ActionWindow window;
        AddScreenParams(window);
        KJ::DeclarativeUI::SmartComponent* component = nullptr;
        if (line.screen != nullptr)
        {
            const auto screen = std::find_if(screens.begin(), screens.end(),
                                             [&](const ScreenCase& s) { return std::string(s.name) == line.screen; });
            ASSERT_NE(screen, screens.end()) << line.name;
            ASSERT_EQ(window.Build(screen->layout, ""), 1) << line.name << ": " << window.Error();
            component = window.Find("S");
            ASSERT_NE(component, nullptr) << line.name;
        }
        const Drawing draw = line.drawing(component);
        if (!ExpectTheLineAtTheSameHeightsOnBothTargets(draw, line.name, false))
            GTEST_SKIP() << "no OpenGL context could be created on this display";
    }
}
