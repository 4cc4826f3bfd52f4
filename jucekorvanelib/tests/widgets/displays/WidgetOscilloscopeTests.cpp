// The oscilloscope: the period shown for a list of frequencies, the layout's refusals, and the
// stream read from the controller's registry (the drawn period is checked in the gallery).

#include "DisplayTestStreams.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/displays/Oscilloscope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::Oscilloscope;
using Korvane::JuceKorvaneLib::OscilloscopePeriod;
using UIActionTest::ActionWindow;

namespace
{
struct OneStream : IValueStreamSource
{
    std::shared_ptr<IValueStream> GetValueStream(uint32_t id) override { return id == 1 ? stream : nullptr; }
    std::shared_ptr<DisplayTest::TestStream> stream;
};

/// The frequency the scope's model gives and its test signals have.
constexpr float kHertz = 1000.0f;

/// The scope's model: its stream parameter (data of 8 bytes, `fill`) and the frequency kHertz.
void AddStreamAndFrequency(ActionWindow& window, uint8_t fill)
{
    auto& stream = window.Model().Add(1, "Stream");
    stream.isData = true;
    stream.data.assign(8, fill);
    auto& frequencies = window.Model().Add(2, "Frequencies");
    frequencies.isData = true;
    frequencies.data.resize(sizeof(float));
    std::memcpy(frequencies.data.data(), &kHertz, sizeof(float));
}
} // namespace

TEST(OscilloscopeTest, ThePeriodFollowsTheFrequencies)
{
    struct Case
    {
        std::vector<float> frequencies;
        int samplesAt44100;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases {
        {{440.0f}, 100},          {{10.0f}, 3528},      {{100.0f, 200.0f}, 441}, {{440.0f, 550.0f}, 420},
        {{0.0f, -5.0f}, 882},     {{nan, 440.0f}, 100}, {{inf}, 882},            {{}, 882},
    };
    for (const Case& c : cases)
    {
        const float period = OscilloscopePeriod(c.frequencies, 0.02f);
        EXPECT_EQ(static_cast<int>(std::floor(period * 44100.0f)), c.samplesAt44100)
            << c.frequencies.size() << " frequencies, first " << (c.frequencies.empty() ? 0.0f : c.frequencies[0]);
    }
}

TEST(OscilloscopeTest, TheStreamComesFromTheRegistryAndAHiddenScopeOnlyConsumes)
{
    ActionWindow window;
    AddStreamAndFrequency(window, 0xAB); // not an address: never read as one
    window.Model().Add(3, "Level");
    OneStream source;
    source.stream = std::make_shared<DisplayTest::TestStream>(48000.0f);
    window.Builder().streams = &source;

    EXPECT_NE(window.Build(R"(<oscilloscope title="S" x="0" y="0" w="96" h="100"><multiple_params param="Stream"/>
                              <multiple_params param="Level"/></oscilloscope>)", ""), 1);
    EXPECT_NE(window.Error().find("Paremeter used for frequencies data is not a data."), std::string::npos)
        << window.Error();
    EXPECT_NE(window.Build(R"(<oscilloscope title="One" x="0" y="0" w="96" h="100" param="Stream"/>)", ""), 1);

    ASSERT_EQ(window.Build(R"(<oscilloscope title="S" x="0" y="0" w="96" h="100"><multiple_params param="Stream"/>
                              <multiple_params param="Frequencies"/></oscilloscope>)", ""), 1)
        << window.Error();
    auto* scope = dynamic_cast<Oscilloscope*>(window.Find("S"));
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(scope->IsAttached());
    EXPECT_EQ(scope->GetSampleRate(), 48000.0f);
    EXPECT_EQ(scope->GetSamplesPerPeriod(), 48);
    // Not showing: the samples are consumed without drawing.
    source.stream->PushSine(kHertz, 0.01f);
    scope->Process(0.01);
    EXPECT_EQ(scope->GetDisplayPoints().size(), 96u);
    EXPECT_FLOAT_EQ(scope->GetDisplayPoints()[24], 0.0f);
    // A stall of seconds takes a bounded stretch, never a count that wrapped.
    source.stream->PushSine(kHertz, 1.0f);
    scope->Process(3.0);
}

// The ring filled before the scope first read it (0.2 s, as an engine ring holds), then the audio
// side pushes in blocks that do not fall on the ticks. Each tick drains the stream, so the ring
// empties again and no block the audio side pushes is cut for want of room.
TEST(OscilloscopeTest, EachTickDrainsTheStreamSoAScopeThatFellBehindCatchesUp)
{
    ActionWindow window;
    AddStreamAndFrequency(window, 0);
    OneStream source;
    source.stream = std::make_shared<DisplayTest::TestStream>(48000.0f);
    window.Builder().streams = &source;
    ASSERT_EQ(window.Build(R"(<oscilloscope title="S" x="0" y="0" w="96" h="100"><multiple_params param="Stream"/>
                              <multiple_params param="Frequencies"/></oscilloscope>)", ""), 1)
        << window.Error();
    auto* scope = dynamic_cast<Oscilloscope*>(window.Find("S"));
    ASSERT_NE(scope, nullptr);
    source.stream->PushSine(kHertz, 0.2f);
    const float blocks[] = {0.0107f, 0.0213f, 0.0f, 0.032f, 0.0107f, 0.0427f, 0.0213f};
    for (int tick = 0; tick < 35; ++tick)
    {
        scope->Process(0.02);
        EXPECT_EQ(source.stream->GetAvailable(), 0u) << "after tick " << tick;
        source.stream->PushSine(kHertz, blocks[tick % 7]);
    }
}

// The same 1 kHz sine (48 samples a period at 48 kHz, rising through zero half-way between two
// samples) reaches a showing scope once with its rising crossing on the buffer's first sample and
// once half a period in: the picture is the same one, its first columns included.
TEST(OscilloscopeTest, APeriodicSignalGivesOnePictureWhereverItsCrossingFallsInTheBuffer)
{
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
    const auto pictureOf = [](std::size_t samplesBefore) {
        ActionWindow window;
        AddStreamAndFrequency(window, 0);
        OneStream source;
        source.stream = std::make_shared<DisplayTest::TestStream>(48000.0f);
        window.Builder().streams = &source;
        window.Root().addToDesktop(0);
        window.Root().setVisible(true);
        std::vector<float> points;
        if (window.Build(R"(<oscilloscope title="S" x="0" y="0" w="200" h="100"><multiple_params param="Stream"/>
                              <multiple_params param="Frequencies"/></oscilloscope>)", "") != 1)
            return points;
        auto* scope = dynamic_cast<Oscilloscope*>(window.Find("S"));
        if (scope == nullptr || !scope->isShowing())
            return points;
        std::vector<float> sine;
        for (std::size_t n = 48 - samplesBefore; n < 48 * 11; ++n)
            sine.push_back(static_cast<float>(std::sin(2.0 * M_PI * (static_cast<double>(n) - 0.5) / 48.0)));
        source.stream->Push(sine);
        scope->Process(0.01);
        points = scope->GetDisplayPoints();
        window.Root().removeFromDesktop();
        return points;
    };
    const std::vector<float> atFirstSample = pictureOf(0);
    const std::vector<float> halfAPeriodIn = pictureOf(24);
    ASSERT_EQ(atFirstSample.size(), 200u);
    ASSERT_EQ(halfAPeriodIn.size(), 200u);
    EXPECT_NEAR(halfAPeriodIn[50], 1.0f, 0.01f); // the crest a quarter across: the period was drawn
    for (std::size_t k = 0; k < 200; ++k)
        EXPECT_NEAR(atFirstSample[k], halfAPeriodIn[k], 1e-4f) << "column " << k;
}

TEST(OscilloscopeTest, TheOpenGLPictureFollowsTheWaveformAndNarrowWidthsDrawOnlyTheGlow)
{
    using Korvane::JuceKorvaneLib::BuildOscilloscopeBands;
    using Korvane::JuceKorvaneLib::OpenGLOscilloscope;
    EXPECT_FLOAT_EQ(OpenGLOscilloscope::LineHalfThickness(0.4f), 1.5f);
    EXPECT_FLOAT_EQ(OpenGLOscilloscope::LineHalfThickness(1.0f), 3.4f);
    EXPECT_FLOAT_EQ(OpenGLOscilloscope::LineHalfThickness(2.0f), 6.8f);

    // A flat waveform at 0 over 60 columns: the line on the centre, the bright band 2 m thick,
    // the glow Q ± 0.3 Q, one glow point per chunk of 4 columns plus the ends.
    const auto flat = BuildOscilloscopeBands(std::vector<float>(60, 0.0f), 60, 100, 3.4f, 1.0f);
    ASSERT_EQ(flat.line.size(), 59u);
    for (std::size_t i = 1; i < flat.line.size(); ++i)
    {
        EXPECT_FLOAT_EQ(flat.line[i].y, 50.0f);
        EXPECT_NEAR(flat.upperEdge[i].y - flat.lowerEdge[i].y, 6.8f, 1e-4);
    }
    EXPECT_EQ(flat.upperGlow.size(), 1u + 58u / 4u + 1u);
    EXPECT_FLOAT_EQ(flat.upperGlow[1].y, 65.0f);
    EXPECT_FLOAT_EQ(flat.lowerGlow.back().y, 35.0f);

    // A rising ramp: the glow's extremes of each chunk are the waveform's own.
    std::vector<float> ramp(60);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 60.0f;
    const auto rising = BuildOscilloscopeBands(ramp, 60, 100, 3.4f, 1.0f);
    EXPECT_FLOAT_EQ(rising.upperGlow[1].y, ramp[3] * 50.0f + 50.0f + 15.0f);
    EXPECT_FLOAT_EQ(rising.glowCentre[1].x, 1.0f);

    // Widths of 1, 2 and 10: the line paths keep their start point; the glow closes at W - 1.
    for (const int width : {1, 2, 10})
    {
        const auto narrow = BuildOscilloscopeBands({}, width, 100, 3.4f, 1.0f);
        EXPECT_EQ(narrow.upperGlow.size(), 2u) << width;
        EXPECT_FLOAT_EQ(narrow.upperGlow.back().x, static_cast<float>(width - 1)) << width;
        if (width < 3)
        {
            EXPECT_EQ(narrow.line.size(), 1u) << width;
        }
    }
}
