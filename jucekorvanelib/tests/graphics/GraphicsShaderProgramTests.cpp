// The shader programs of the product's resources on a real context (Mesa under Xvfb in the test
// run): each compiles and links with the uniforms its callers set, and each puts the expected
// pixels on screen.
#include "lookandfeel/LookTestMain.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "DeclarativeUI/SmartComponent.h"
#include "OpenGLTestSupport.h"
#include "graphics/BlurableComponent.h"
#include "graphics/OpenGLGraphicalUtility.h"

#include <Resources.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace GLU = Korvane::JuceKorvaneLib::OpenGLGraphicalUtility;
using Korvane::JuceKorvaneLib::BlurableComponent;
using Korvane::JuceKorvaneLib::DeclarativeUI::KorvaneContext;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using namespace juce::gl;

namespace
{
/// Runs one job on the render thread with the context's OpenGL context current, then nothing.
class JobRenderer : public juce::OpenGLRenderer
{
public:
    explicit JobRenderer(std::function<void()> job) : mJob(std::move(job)) {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override
    {
        if (closing)
            closing();
        context.ReleaseShaderPrograms();
    }
    void renderOpenGL() override
    {
        if (done)
            return;
        context.mOpenGLContext = juce::OpenGLContext::getCurrentContext();
        mJob();
        while (glGetError() != GL_NO_ERROR)
        {
        }
        done = true;
    }

    KorvaneContext context;
    std::function<void()> closing;
    std::atomic<bool> done {false};

private:
    std::function<void()> mJob;
};

/// Red, green, blue and alpha of one pixel of the current frame buffer (GL rows count from the
/// bottom).
struct Rgba
{
    int r = 0, g = 0, b = 0, a = 0;
};
Rgba ReadRgba(int x, int y)
{
    GLubyte p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

/// The resources folder is the product's, for the life of the fixture.
class ShaderProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLTest::HasDisplay())
            GTEST_SKIP() << "no X display";
        LookTest::EnsureJuce();
        auto* resources = Korvane::Resources::GetInstance();
        mSavedResources = resources->GetResourcesFolder();
        resources->SetResourcesFolder(std::string(QNX_SOURCE_DIR) + "/resources");
    }
    void TearDown() override
    {
        if (!mSavedResources.empty())
            Korvane::Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }
    /// Draws the job's one frame on a 64 × 64 window; false when no context could be made.
    static bool RunOnce(JobRenderer& renderer)
    {
        GLTest::ContextOnWindow gl(renderer);
        gl.WaitUntil([&] { return renderer.done.load(); });
        return renderer.done;
    }
    static juce::String Source(const std::string& program, const char* file)
    {
        return juce::File(std::string(QNX_SOURCE_DIR) + "/resources/shaders/" + program + "/" + file)
            .loadFileAsString();
    }

private:
    std::string mSavedResources;
};

struct ProgramCase
{
    std::string name;
    std::vector<const char*> uniforms;
};

const std::vector<const char*> kSegmentUniforms {"segments", "nb_segments", "width", "total_width", "offset_x",
                                                 "height"};

std::vector<const char*> With(std::vector<const char*> a, const std::vector<const char*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F(ShaderProgramTest, EveryProgramCompilesAndLinksWithTheUniformsItsCallersSet)
{
    const std::vector<ProgramCase> cases {
        {"common/Texture", {"texture0"}},
        {"common/BlurX", {"texture0", "blurSize", "width", "bloom"}},
        {"common/BlurY", {"texture0", "blurSize", "height", "bloom"}},
        {"common/ConvoBlurX", {"sourceTexture", "sigma", "glowMultiplier", "width"}},
        {"common/ConvoBlurY", {"sourceTexture", "sigma", "glowMultiplier", "height"}},
        {"common/FeedbackTracer",
         With(kSegmentUniforms, {"time", "thickness", "glow_size", "white_right", "curve_gradient_opacity",
                                 "fill_with_alpha", "fill_gradient_opacity", "pulse", "bipolar", "color"})},
        {"common/FunctionTracer",
         With(kSegmentUniforms, {"time", "looped", "thickness", "glow_size", "fill_under_curve", "alpha_fill",
                                 "bipolar", "color", "curve_feedback", "fill_feedback", "feedback_width",
                                 "feedback_x0", "feedback_x1", "stereo", "margin_bottom"})},
    };
    std::vector<std::string> faults;
    JobRenderer renderer([&] {
        auto& context = renderer.context;
        for (const auto& c : cases)
        {
            context.GetShaderProgram(c.name);
            const auto& program = context.mPrograms[c.name];
            if (program == nullptr || program->getLastError().isNotEmpty())
            {
                faults.push_back(c.name + ": " + (program ? program->getLastError().toStdString() : "none"));
                continue;
            }
            if (GLU::CurrentProgram() != program->getProgramID())
                faults.push_back(c.name + ": not in use");
            for (const char* uniform : c.uniforms)
                if (glGetUniformLocation(program->getProgramID(), uniform) < 0)
                    faults.push_back(c.name + ": no uniform " + uniform);
            // Contexts older than OpenGL 3.2 take the sources as they stand (GLSL 1.10).
            juce::OpenGLShaderProgram legacy(*context.mOpenGLContext);
            if (!legacy.addVertexShader(Source(c.name, "vertex.glsl")) ||
                !legacy.addFragmentShader(Source(c.name, "fragment.glsl")) || !legacy.link())
                faults.push_back(c.name + " as GLSL 1.10: " + legacy.getLastError().toStdString());
            context.GetShaderProgram("common/Default");
        }
    });
    if (!RunOnce(renderer))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    for (const auto& fault : faults)
        ADD_FAILURE() << fault;
}

TEST_F(ShaderProgramTest, TheTextureProgramDrawsTheTextureUnchanged)
{
    // A premultiplied half-transparent red over opaque blue, blended as the cached textures of
    // the OpenGL-rendered components are: the texture's own alpha must count (the fixed-function
    // texturing would take the colour's alpha of 0 and add the red on top).
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.clear(image.getBounds(), juce::Colour(0x80FF0000u));
    Rgba drawn;
    juce::OpenGLTexture texture;
    JobRenderer renderer([&] {
        GLTest::BeginFrame(64, 64, false);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        texture.loadImage(image);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        renderer.context.GetShaderProgram("common/Texture");
        GLU::SetUniform("texture0", static_cast<GLint>(0));
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glActiveTexture(GL_TEXTURE0);
        GLU::DrawTextureQuad(texture.getTextureID(), 64, 64, false, false);
        renderer.context.GetShaderProgram("common/Default");
        glFinish();
        drawn = ReadRgba(32, 32);
    });
    renderer.closing = [&] { texture.release(); };
    if (!RunOnce(renderer))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    EXPECT_NEAR(drawn.r, 128, 2);
    EXPECT_EQ(drawn.g, 0);
    EXPECT_NEAR(drawn.b, 127, 2) << "the blue behind shows through the texture's alpha";
}

namespace
{
/// One blur of a red square (fb 0 ... 16 in x and y) through the Gaussian blur over the area
/// (16, 16, 32, 32): the square's right edge lies at window x 32, its top edge at window y 32.
struct BlurCase
{
    float sigma, gain;
    float rowFactor;         ///< the row's red against that of gain 1
    std::vector<int> row;    ///< red at window y 24, x 0 ... 63
    std::vector<int> column; ///< red at window x 20, y 0 ... 63
};
} // namespace

TEST_F(ShaderProgramTest, TheGaussianBlurTurnsASharpEdgeIntoARampScaledByTheGlowMultiplier)
{
    // Each of the two passes scales the opacity by the multiplier: 0.5 leaves a quarter; 2
    // doubles the ramp of the second pass, the first being opaque already inside the square.
    std::vector<BlurCase> cases {{2.0f, 1.0f, 1.0f, {}, {}}, {2.0f, 0.5f, 0.25f, {}, {}}, {2.0f, 2.0f, 2.0f, {}, {}}};
    std::vector<std::unique_ptr<GLU::GaussianBlur>> blurs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        blurs.push_back(std::make_unique<GLU::GaussianBlur>());
    JobRenderer renderer([&] {
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            auto& c = cases[i];
            GLTest::BeginFrame(64, 64);
            // Over the target as the widgets blend: straight colours.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            blurs[i]->mSigma = c.sigma;
            blurs[i]->mGlowMultiplier = c.gain;
            blurs[i]->Apply(&renderer.context, {16, 16, 32, 32}, [] {
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                glLoadIdentity();
                glOrtho(0, 32, 0, 32, -1, 1);
                glColor4f(1, 0, 0, 1);
                glRectf(0, 0, 16, 16);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
            });
            glFinish();
            for (int k = 0; k < 64; ++k)
            {
                c.row.push_back(ReadRgba(k, 24).r);
                c.column.push_back(ReadRgba(20, k).r);
            }
        }
    });
    renderer.closing = [&] {
        for (auto& blur : blurs)
            blur->Release();
    };
    if (!RunOnce(renderer))
        GTEST_SKIP() << "no OpenGL context could be created on this display";

    const auto& plain = cases[0];
    for (const auto* line : {&plain.row, &plain.column})
    {
        const auto& v = *line;
        EXPECT_NEAR(v[20], 255, 2) << "six deviations inside the square";
        EXPECT_EQ(v[44], 0) << "six deviations outside";
        EXPECT_EQ(v[8], 0) << "outside the blurred area";
        int between = 0;
        for (int k = 20; k < 44; ++k)
        {
            EXPECT_LE(v[static_cast<std::size_t>(k + 1)], v[static_cast<std::size_t>(k)] + 1) << "falls at " << k;
            between += v[static_cast<std::size_t>(k)] > 10 && v[static_cast<std::size_t>(k)] < 245 ? 1 : 0;
        }
        EXPECT_GE(between, 4) << "the sharp edge became a ramp";
        EXPECT_GT(v[31], 128);
        EXPECT_LT(v[32], 128);
    }
    for (std::size_t i = 1; i < cases.size(); ++i)
        for (const int k : {20, 31, 32, 33, 34})
        {
            const float expected = std::min(255.0f, plain.row[static_cast<std::size_t>(k)] * cases[i].rowFactor);
            EXPECT_NEAR(cases[i].row[static_cast<std::size_t>(k)], expected, 3.0f)
                << "gain " << cases[i].gain << " at x " << k;
        }
}

namespace
{
/// A 64 × 64 page, red with a blue top-left quarter, blurred in each mode and drawn on its own.
struct PageBlurCase
{
    int mode;
    bool acrossX, acrossY; ///< whether the vertical / the horizontal edge of the quarter is blurred
    Rgba atVerticalEdge;   ///< window (31, 48): just left of the quarter's right edge
    Rgba atHorizontalEdge; ///< window (16, 31): just below the quarter's bottom edge (y up)
    Rgba inQuarter;        ///< window (8, 56): well inside the quarter
};

bool Mixed(const Rgba& p)
{
    return p.r > 8 && p.b > 8;
}
} // namespace

TEST_F(ShaderProgramTest, ABlurredComponentIsDrawnBlurredAlongItsModesAxes)
{
    std::vector<PageBlurCase> cases {{BlurableComponent::kHorizontal, true, false, {}, {}, {}},
                                     {BlurableComponent::kVertical, false, true, {}, {}, {}},
                                     {BlurableComponent::kBoth, true, true, {}, {}, {}}};
    std::vector<std::unique_ptr<BlurableComponent>> pages;
    for (const auto& c : cases)
    {
        auto page = std::make_unique<BlurableComponent>("page");
        page->setSize(64, 64);
        page->mBackgroundColour = juce::Colour(0xFFFF0000u);
        auto* quarter = new SmartComponent("quarter");
        quarter->setBounds(0, 0, 32, 32);
        quarter->mBackgroundColour = juce::Colour(0xFF0000FFu);
        page->addAndMakeVisible(quarter);
        page->AddChildComponent(quarter);
        page->SetBlur(c.mode, 5.0f);
        page->RefreshCachedImagesBeforePainting(); // the snapshot, on the message thread
        ASSERT_FALSE(page->IsSnapshotPending());
        pages.push_back(std::move(page));
    }
    JobRenderer renderer([&] {
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            pages[i]->SetContext(&renderer.context);
            GLTest::BeginFrame(64, 64, false);
            glDisable(GL_BLEND);
            pages[i]->RenderOpenGLWithinParentContext({});
            glFinish();
            cases[i].atVerticalEdge = ReadRgba(31, 48);
            cases[i].atHorizontalEdge = ReadRgba(16, 31);
            cases[i].inQuarter = ReadRgba(8, 56);
        }
    });
    renderer.closing = [&] {
        for (auto& page : pages)
            page->OpenGLContextClosing();
    };
    if (!RunOnce(renderer))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.inQuarter.b, 255) << "mode " << c.mode << ": upright";
        EXPECT_EQ(Mixed(c.atVerticalEdge), c.acrossX)
            << "mode " << c.mode << ": " << c.atVerticalEdge.r << " " << c.atVerticalEdge.b;
        EXPECT_EQ(Mixed(c.atHorizontalEdge), c.acrossY)
            << "mode " << c.mode << ": " << c.atHorizontalEdge.r << " " << c.atHorizontalEdge.b;
    }
    for (auto& page : pages)
        page->SetContext(nullptr);
}

namespace
{
/// A flat trace at y 32 across the 64 × 64 window through one of the tracer programs.
struct TraceCase
{
    const char* program;
    std::function<void(juce::OpenGLShaderProgram&)> uniforms;
    Rgba onLine, below, above;
};
} // namespace

TEST_F(ShaderProgramTest, TheTracersDrawTheirSegmentsAndFillBelowThem)
{
    using Uniform = juce::OpenGLShaderProgram::Uniform;
    std::vector<TraceCase> cases {
        {"common/FeedbackTracer",
         [](juce::OpenGLShaderProgram& p) {
             Uniform(p, "thickness").set(4.0f);
             Uniform(p, "glow_size").set(0.0f);
             Uniform(p, "fill_with_alpha").set(1);
             Uniform(p, "bipolar").set(0);
             Uniform(p, "color").set(0.0f, 1.0f, 0.0f, 1.0f);
         },
         {}, {}, {}},
        {"common/FunctionTracer",
         [](juce::OpenGLShaderProgram& p) {
             Uniform(p, "thickness").set(4.0f);
             Uniform(p, "glow_size").set(0.0f);
             Uniform(p, "fill_under_curve").set(1);
             Uniform(p, "margin_bottom").set(0.0f);
             Uniform(p, "bipolar").set(0);
             Uniform(p, "color").set(0.0f, 1.0f, 0.0f, 1.0f);
         },
         {}, {}, {}},
    };
    GLU::PointList points;
    for (int i = 0; i <= 100; ++i)
        points.push_back({0.64f * static_cast<float>(i), 32.0f}); // two chunks
    JobRenderer renderer([&] {
        for (auto& c : cases)
        {
            GLTest::BeginFrame(64, 64);
            glDisable(GL_BLEND);
            renderer.context.GetShaderProgram(c.program);
            auto& program = *renderer.context.mPrograms[c.program];
            GLU::DrawSegments(points, static_cast<int>(points.size()), 4, {0, 0, 64, 64}, c.uniforms, program);
            renderer.context.GetShaderProgram("common/Default");
            glFinish();
            c.onLine = ReadRgba(50, 32);
            c.below = ReadRgba(50, 10);
            c.above = ReadRgba(50, 54);
        }
    });
    if (!RunOnce(renderer))
        GTEST_SKIP() << "no OpenGL context could be created on this display";
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.onLine.g, 255) << c.program << ": the line, in its colour";
        EXPECT_EQ(c.onLine.a, 255) << c.program;
        EXPECT_GT(c.below.a, 0) << c.program << ": filled below the line";
        EXPECT_LT(c.below.a, 255) << c.program << ": with a fainter fill";
        EXPECT_EQ(c.above.a, 0) << c.program << ": nothing above it";
    }
}
