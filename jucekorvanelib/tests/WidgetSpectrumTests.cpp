// The spectrum: its analysis of a stream (peak, hop, silence, a frame size changed mid-frame),
// the layout's refusals, stream slots out of range, and streams reached through the controller's
// registry whatever the stream parameter's bytes hold.

#include "DisplayTestStreams.h"
#include "UIActionTestSupport.h"

#include "widgets/displays/Spectrum.h"
#include "widgets/displays/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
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
