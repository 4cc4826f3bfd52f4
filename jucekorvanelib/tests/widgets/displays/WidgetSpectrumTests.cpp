// The spectrum: its analysis of a stream (peak, hop, silence, a frame size changed mid-frame),
// the layout's refusals, stream slots out of range, and streams reached through the controller's
// registry whatever the stream parameter's bytes hold; the frequency grid, the approximate
// logarithm it is placed with and the dB lines, against values worked out by hand.

#include "DisplayTestStreams.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/displays/Spectrum.h"
#include "widgets/displays/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::Spectrum;
using Korvane::JuceKorvaneLib::SpectrumAnalysis;
using UIActionTest::ActionWindow;

namespace
{
using QueueStream = DisplayTest::TestStream;
using StreamSource = DisplayTest::TestRegistry;

/// Feeds `seconds` of a sine in pieces of 10 ms, as the widget's pull timer reads them.
void Feed(SpectrumAnalysis& analysis, QueueStream& stream, float hertz, float seconds)
{
    const std::vector<IValueStream*> streams {&stream};
    for (float t = 0.0f; t < seconds; t += 0.01f)
    {
        stream.PushSine(hertz, 0.01f);
        analysis.ProcessStreams(streams);
    }
}

float LevelAt(const SpectrumAnalysis& analysis, float hertz)
{
    const auto& levels = analysis.GetLevels(0);
    const auto point = static_cast<std::size_t>(std::lround(analysis.PointOfFrequency(hertz)));
    return levels.at(std::min(point, levels.size() - 1));
}
} // namespace

TEST(SpectrumAnalysisTest, ASineShowsAtItsFrequencyNearZeroDecibelsAndFadesAfterSilence)
{
    SpectrumAnalysis analysis(1);
    analysis.settings.windowSize = 4096;
    analysis.SetNumberOfPoints(600);
    analysis.Prepare(48000.0f);
    QueueStream stream(48000.0f);
    Feed(analysis, stream, 1000.0f, 1.0f);
    ASSERT_TRUE(analysis.HasLevel(0));
    const auto& levels = analysis.GetLevels(0);
    const auto peak = static_cast<float>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    EXPECT_NEAR(peak, analysis.PointOfFrequency(1000.0f), 2.0f);
    EXPECT_NEAR(LevelAt(analysis, 1000.0f), 0.0f, 3.0f);
    EXPECT_LT(LevelAt(analysis, 100.0f), -60.0f);
    Feed(analysis, stream, 0.0f, 2.0f);
    EXPECT_LT(LevelAt(analysis, 1000.0f), -100.0f) << "silence lowers the curve within 2 s";
}

TEST(SpectrumAnalysisTest, TheHopStaysWithinOneAndTheFrameAndTheAveragingIsDefined)
{
    struct Case
    {
        const char* name;
        float overlap;
        float hopMs;
        uint64_t hop; // 0: any hop within [1, N]
    };
    const Case cases[] = {
        {"neither hop nor overlap", -1.0f, -1.0f, 0},
        {"overlap 1: one frame per hop", 1.0f, -1.0f, 4096},
        {"a hop below a sample", -1.0f, 0.0001f, 1},
        {"a hop longer than the frame", -1.0f, 10000.0f, 4096},
    };
    for (const Case& c : cases)
    {
        SpectrumAnalysis analysis(1);
        analysis.settings.windowSize = 4096;
        analysis.settings.overlapFactor = c.overlap;
        analysis.settings.hopSizeMs = c.hopMs;
        analysis.SetNumberOfPoints(300);
        analysis.Prepare(48000.0f);
        EXPECT_GE(analysis.GetHop(), 1u) << c.name;
        EXPECT_LE(analysis.GetHop(), analysis.GetFrameSize()) << c.name;
        if (c.hop != 0)
        {
            EXPECT_EQ(analysis.GetHop(), c.hop) << c.name;
        }
        EXPECT_GT(analysis.GetAlpha(), 0.0f) << c.name;
        EXPECT_LE(analysis.GetAlpha(), 1.0f) << c.name;
        QueueStream stream(48000.0f);
        Feed(analysis, stream, 1000.0f, 0.2f);
        EXPECT_GT(LevelAt(analysis, 1000.0f), -20.0f) << c.name << ": the levels leave the floor";
    }
}

TEST(SpectrumAnalysisTest, ASmallerFrameAfterAPartlyFilledOneStartsAfresh)
{
    SpectrumAnalysis analysis(1);
    analysis.settings.windowSize = 16384;
    analysis.SetNumberOfPoints(200);
    analysis.Prepare(48000.0f);
    QueueStream stream(48000.0f);
    stream.PushSine(1000.0f, 0.2f); // 9,600 values: most of a frame
    const std::vector<IValueStream*> streams {&stream};
    EXPECT_FALSE(analysis.ProcessStreams(streams));
    analysis.settings.windowSize = 256;
    analysis.Prepare(48000.0f);
    EXPECT_EQ(analysis.GetFrameSize(), 256u);
    stream.PushSine(1000.0f, 0.05f);
    EXPECT_TRUE(analysis.ProcessStreams(streams)) << "frames of the new size complete";
    analysis.SetNumberOfPoints(0);
    analysis.Prepare(48000.0f);
    stream.PushSine(1000.0f, 0.05f);
    analysis.ProcessStreams(streams); // no points: nothing to show, nothing read out of bounds
}

TEST(SpectrumAnalysisTest, TheApproximateLogarithmIsExactAtPowersOfTwoAndCloseBetween)
{
    // e + ((0.16404256 m − 0.6067376) m + 1.442695) m for x = 2^e × (1 + m).
    const std::pair<float, float> cases[] = {{1.0f, 0.0f}, {2.0f, 1.0f}, {8.0f, 3.0f}, {0.25f, -2.0f},
                                             {3.0f, 1.5901684f}, {0.75f, -0.4098316f}, {1000.0f, 9.965918f}};
    for (const auto& [x, expected] : cases)
        EXPECT_NEAR(Korvane::JuceKorvaneLib::ApproxLog2(x), expected, 1e-5f) << x;
}

// 20 Hz … 20 kHz on 600 points: the minor lines 30 … 90, 200 … 900, 2000 … 9000, 20000 … 50000
// with 80, 90, 800, 900, 8000 and 9000 shortened under the labels; x(f) =
// (log2~(f) + log2~(1 ÷ 20)) × 599 ÷ log2~(1000).
TEST(SpectrumAnalysisTest, TheLogarithmicGridPlacesItsLinesAndLabelsByTheApproximateLogarithm)
{
    SpectrumAnalysis analysis(1);
    analysis.settings.minFrequency = 20.0f;
    analysis.settings.maxFrequency = 20000.0f;
    analysis.SetNumberOfPoints(600);
    analysis.Prepare(48000.0f);
    const auto& grid = analysis.GetGrid();
    ASSERT_EQ(grid.linePositions.size(), 27u);
    ASSERT_EQ(grid.lineShortening.size(), 27u);
    for (std::size_t i = 0; i < grid.lineShortening.size(); ++i)
    {
        const bool shortened = i == 5 || i == 6 || i == 13 || i == 14 || i == 21 || i == 22;
        EXPECT_EQ(grid.lineShortening[i], shortened ? 1.0f : 0.0f) << "line " << i;
    }
    const std::pair<std::size_t, float> lines[] = {{0, 35.48260f}, {5, 120.68696f}, {23, 599.44017f}};
    for (const auto& [index, x] : lines)
        EXPECT_NEAR(grid.linePositions[index], x, 0.01f) << "line " << index;
    EXPECT_EQ(grid.labelTexts, (std::vector<std::string> {"100Hz", "1kHz", "10kHz"}));
    ASSERT_EQ(grid.labelPositions.size(), 3u);
    EXPECT_NEAR(grid.labelPositions[0], 140.12611f, 0.01f);
    EXPECT_NEAR(grid.labelPositions[1], 339.50481f, 0.01f);
    EXPECT_NEAR(grid.labelPositions[2], 539.33532f, 0.01f);
}

// 1 Hz … 22050 Hz at 48 kHz on 600 points: labels every 5 kHz, a line at every other whole kHz;
// x(f) = (f − 1) × 600 ÷ 22049.
TEST(SpectrumAnalysisTest, TheLinearGridLabelsEveryFiveKilohertzAndLinesTheOthers)
{
    SpectrumAnalysis analysis(1);
    analysis.settings.logarithmic = false;
    analysis.SetNumberOfPoints(600);
    analysis.Prepare(48000.0f);
    const auto& grid = analysis.GetGrid();
    EXPECT_EQ(grid.labelTexts, (std::vector<std::string> {"5kHz", "10kHz", "15kHz", "20kHz"}));
    ASSERT_EQ(grid.labelPositions.size(), 4u);
    EXPECT_NEAR(grid.labelPositions[0], 136.03338f, 0.01f);
    ASSERT_EQ(grid.linePositions.size(), 18u);
    const std::pair<std::size_t, float> lines[] = {{0, 27.18491f}, {3, 108.82126f}, {4, 163.24550f}, {17, 598.63939f}};
    for (const auto& [index, x] : lines)
        EXPECT_NEAR(grid.linePositions[index], x, 0.01f) << "line " << index;
    for (const float shortening : grid.lineShortening)
        EXPECT_EQ(shortening, 0.0f);
}

TEST(SpectrumDrawingTest, TheDbLinesStepDownFromTheTopWithinTheirBounds)
{
    struct Case
    {
        const char* name;
        float minimum, maximum;
        int interval;
        float top, bottom;
        std::vector<int> values;
    };
    std::vector<int> wide;
    for (int v = 30; v > -280; v -= 10)
        wide.push_back(v);
    const Case cases[] = {
        {"-96 … 0 by 12: the bottom itself is not reached", -96.0f, 0.0f, 12, 0.0f, -96.0f, {0, -12, -24, -36, -48, -60, -72, -84}},
        {"the reset range draws -180 … -220", Spectrum::kResetMinimum, Spectrum::kResetMaximum, 12, -180.0f, -220.0f,
         {-180, -192, -204, -216}},
        {"bounded by 36 and -280", -300.0f, 50.0f, 10, 36.0f, -280.0f, wide},
    };
    for (const Case& c : cases)
    {
        const auto lines = Korvane::JuceKorvaneLib::ComputeDbLines(c.minimum, c.maximum, c.interval);
        EXPECT_EQ(lines.top, c.top) << c.name;
        EXPECT_EQ(lines.bottom, c.bottom) << c.name;
        EXPECT_EQ(lines.values, c.values) << c.name;
    }
}

TEST(SpectrumWidgetTest, TheLayoutsFaultsAreRefusedWithTheirMessages)
{
    struct Case
    {
        std::string attributes;
        std::string message;
    };
    const std::vector<Case> cases {
        {R"(param="Stream" window-size-samples="1000")", "window-size-samples must be a power of two"},
        {R"(param="Stream" window-size-samples="1")", "window-size-samples must lie between 2 and"},
        {R"(param="Stream" overlap-factor="0")", "overlap-factor must be at least 1"},
        {R"(param="Stream" overlap-factor="0.5")", "overlap-factor must be at least 1"},
        {R"(param="Stream" overlap-factor="2" hop-size-ms="10")", "hop-size and overlap-factor are exclusive"},
        {R"(param="Stream" db-lines-interval="0")", "must be at least 1"},
        {R"(param="Level")", "param must be a stream data"},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        auto& stream = window.Model().Add(1, "Stream");
        stream.isData = true;
        stream.data.assign(8, 0);
        window.Model().Add(2, "Level");
        EXPECT_NE(window.Build(R"(<spectrum title="S" x="0" y="0" w="300" h="100" )" + c.attributes + "/>", ""), 1)
            << c.attributes;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.attributes << ": " << window.Error();
    }
}

TEST(SpectrumWidgetTest, StreamsComeFromTheRegistryAndSlotsOutOfRangeAreIgnored)
{
    ActionWindow window;
    auto& first = window.Model().Add(1, "First");
    first.isData = true;
    first.data = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04}; // whatever a state or a preset wrote
    auto& second = window.Model().Add(2, "Second");
    second.isData = true;
    second.data.assign(8, 0);
    StreamSource source;
    auto stream = std::make_shared<QueueStream>(48000.0f);
    source.streams[1] = stream;
    window.Builder().streams = &source;
    ASSERT_EQ(window.Build(R"(<spectrum title="S" x="0" y="0" w="300" h="100" window-size-samples="1024"
                                  spectrum-color-1="FF112233" spectrum-color-2="FF445566">
                                  <multiple_params param="First"/><multiple_params param="Second"/></spectrum>)",
                           ""),
              1)
        << window.Error();
    auto* spectrum = dynamic_cast<Spectrum*>(window.Find("S"));
    ASSERT_NE(spectrum, nullptr);
    EXPECT_TRUE(spectrum->IsStreamBound(0));
    EXPECT_FALSE(spectrum->IsStreamBound(1)) << "no stream behind the second parameter yet";

    // A new binding is heard as a change of the parameter: the widget asks the registry again.
    source.streams[2] = std::make_shared<QueueStream>(48000.0f);
    window.Model().SetData(2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(spectrum->IsStreamBound(1));

    stream->PushSine(1000.0f, 0.1f);
    source.streams[2]->PushSine(0.0f, 0.1f);
    EXPECT_TRUE(spectrum->ProcessStreams());
    EXPECT_TRUE(spectrum->GetAnalysis().HasLevel(0));

    for (const int index : {0, 3, -1})
    {
        Korvane::JuceKorvaneLib::Tests::CallSlot(*spectrum, "SetSpectrumColorForIndex", std::string("FFFFFFFF"), index);
        Korvane::JuceKorvaneLib::Tests::CallSlot(*spectrum, "DisplaySpectrum", index, 0);
    }
    EXPECT_EQ(spectrum->GetSpectrumColour(0).getARGB(), 0xFF112233u);
    EXPECT_EQ(spectrum->GetSpectrumColour(1).getARGB(), 0xFF445566u);
    EXPECT_TRUE(spectrum->GetAnalysis().IsDisplayed(0));
    Korvane::JuceKorvaneLib::Tests::CallSlot(*spectrum, "SetSpectrumColorForIndex", std::string("FF778899"), 2);
    EXPECT_EQ(spectrum->GetSpectrumColour(1).getARGB(), 0xFF778899u) << "slots count the streams from 1";
}
