// The feedback tracer: its history of line segments (slopes joined, at most 8 values a segment,
// the oldest values trimmed along their segment, a flat history), the data the parameter
// delivers, the vertices handed to the render, the slots and the layout's refusals.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/displays/FeedbackTracer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::FeedbackHistory;
using Korvane::JuceKorvaneLib::FeedbackTracer;
using UIActionTest::ActionWindow;

namespace
{
std::vector<FeedbackHistory::Point> TracePointsOf(const FeedbackHistory& history)
{
    return {history.GetPoints().begin(), history.GetPoints().end()};
}

float TraceTotal(const FeedbackHistory& history)
{
    float total = 0.0f;
    for (const auto& p : history.GetPoints())
        total += p.first;
    return total;
}

std::vector<uint8_t> TraceBlock(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}
} // namespace

TEST(FeedbackTracerTest, TheHistoryJoinsRunsOnOneSlopeAndTrimsAlongTheOldestSegment)
{
    FeedbackHistory history(100);
    const std::vector<float> ramp {0.0f, 0.1f, 0.2f, 0.3f};
    EXPECT_TRUE(history.TakeIn(ramp.data(), ramp.size()));
    const std::vector<FeedbackHistory::Point> expected {{0.0f, 0.0f}, {1.0f, 0.0f}, {3.0f, 0.3f}};
    ASSERT_EQ(TracePointsOf(history).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(history.GetPoints()[i].first, expected[i].first) << i;
        EXPECT_NEAR(history.GetPoints()[i].second, expected[i].second, 1e-6) << i;
    }

    // The slope goes on: the segment grows to 8 values, the ninth starts a new point.
    std::vector<float> more;
    for (int i = 4; i < 11; ++i)
        more.push_back(0.1f * static_cast<float>(i));
    history.TakeIn(more.data(), more.size());
    ASSERT_GE(history.GetPoints().size(), 4u);
    EXPECT_FLOAT_EQ(history.GetPoints()[2].first, 8.0f);
    EXPECT_FLOAT_EQ(history.GetPoints()[3].first, 2.0f);
    EXPECT_EQ(history.GetValueCount(), 11u);
    EXPECT_FLOAT_EQ(TraceTotal(history), 11.0f);

    // 120 values into a history of 100: the first 20 leave, the first kept point moves along
    // its segment (a straight ramp: to the value 20 steps on).
    FeedbackHistory trimmed(100);
    std::vector<float> long1(60), long2(60);
    for (int i = 0; i < 60; ++i)
    {
        long1[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i);
        long2[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 60);
    }
    trimmed.TakeIn(long1.data(), long1.size());
    trimmed.TakeIn(long2.data(), long2.size());
    EXPECT_EQ(trimmed.GetValueCount(), 100u);
    EXPECT_NEAR(TraceTotal(trimmed), 100.0f, 1e-3);
    EXPECT_NEAR(trimmed.GetPoints().front().second, 0.20f, 0.011f);

    // A block longer than the whole history keeps its newest values only.
    FeedbackHistory small(10);
    std::vector<float> block(25);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i % 2);
    small.TakeIn(block.data(), block.size());
    EXPECT_EQ(small.GetValueCount(), 10u);
    EXPECT_NEAR(TraceTotal(small), 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(small.GetPoints().back().second, 0.0f);

    // A history of no values takes nothing in.
    FeedbackHistory none(0);
    EXPECT_FALSE(none.TakeIn(ramp.data(), ramp.size()));
    EXPECT_TRUE(none.GetPoints().empty());
}

TEST(FeedbackTracerTest, AFullFlatHistoryAsksForNoFrameUntilItsValueChanges)
{
    FeedbackHistory history(16);
    const std::vector<float> flat(16, 0.5f);
    EXPECT_TRUE(history.TakeIn(flat.data(), flat.size()));
    EXPECT_FLOAT_EQ(history.GetFlatValue(), 0.5f);
    EXPECT_FALSE(history.TakeIn(flat.data(), 4));
    const std::vector<float> other(16, 0.7f);
    EXPECT_TRUE(history.TakeIn(other.data(), 4)); // partly 0.7: no longer flat
    EXPECT_FLOAT_EQ(history.GetFlatValue(), -1.0f);
    EXPECT_TRUE(history.TakeIn(other.data(), other.size()));
    EXPECT_FLOAT_EQ(history.GetFlatValue(), 0.7f);
}

TEST(FeedbackTracerTest, TheParameterDataFeedsTheCurveAndTheSlotsShowAndHideIt)
{
    ActionWindow window;
    auto& trace = window.Model().Add(1, "Trace");
    trace.isData = true;
    trace.data.assign(50, 0); // a block of 50 bytes: a history of 50 values when none is given
    window.Model().Add(2, "Level");

    EXPECT_NE(window.Build(R"(<feedbacktracer title="T" x="0" y="0" w="100" h="50" param="Trace"
                              feedback-data-type="word"/>)", ""), 1);
    EXPECT_NE(window.Error().find("feedback-data-type unknown: word"), std::string::npos) << window.Error();

    ASSERT_EQ(window.Build(R"(<feedbacktracer title="T" x="0" y="0" w="100" h="50" param="Trace"
                              feedback-data-type="byte" line-thickness="2" line-thickness-relative-to-width="0"/>)",
                           ""), 1)
        << window.Error();
    auto* tracer = dynamic_cast<FeedbackTracer*>(window.Find("T"));
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->GetHistory().GetSize(), 50u);

    // Five bytes are five values b / 255; the history is a tenth full: the curve starts at 90 %.
    window.Model().SetData(1, {0, 51, 102, 153, 204});
    EXPECT_EQ(tracer->GetHistory().GetValueCount(), 5u);
    EXPECT_NEAR(tracer->GetHistory().GetPoints().back().second, 0.8f, 1e-5);
    {
        const auto frame = tracer->TakeFrame();
        ASSERT_GE(frame.vertexCount, 1);
        EXPECT_FLOAT_EQ(frame.segments.front().x, 90.0f);
        // Unipolar: the value 0 lies below the widget, 0.5 on its lower edge (y = th).
        EXPECT_FLOAT_EQ(frame.segments.front().y, -1.0f * (50.0f - 4.0f) + 2.0f);
        EXPECT_EQ(frame.segments.size(), static_cast<std::size_t>(frame.vertexCount) + 64u);
    }

    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "SetBipolar", 1);
    EXPECT_TRUE(tracer->IsBipolar());
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "SetUnipolar", 1);
    EXPECT_FALSE(tracer->IsBipolar());
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "SetFeedbackColor", std::string("FF00FF00"));
    EXPECT_EQ(tracer->GetFeedbackColour().getARGB(), 0xFF00FF00u);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "SetFeedbackColor", std::string("green"));
    EXPECT_EQ(tracer->GetFeedbackColour().getARGB(), 0x00FFFFFFu);

    // Hidden: the history empties and new data is ignored until it is shown again.
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "ShowFeedback", 0);
    EXPECT_TRUE(tracer->GetHistory().GetPoints().empty());
    window.Model().SetData(1, {10, 20});
    EXPECT_EQ(tracer->GetHistory().GetValueCount(), 0u);
    EXPECT_EQ(tracer->TakeFrame().vertexCount, 0);
    Korvane::JuceKorvaneLib::Tests::CallSlot(*tracer, "ShowFeedback", 1);
    window.Model().SetData(1, TraceBlock({0.25f})); // byte type: four values
    EXPECT_EQ(tracer->GetHistory().GetValueCount(), 4u);
    // A refresh redraws what is held and takes nothing in twice.
    tracer->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(tracer->GetHistory().GetValueCount(), 4u);
}

TEST(FeedbackTracerTest, FloatDataWithAHistorySizeFillsFromTheRightAndHalfFullStartsMidway)
{
    ActionWindow window;
    auto& trace = window.Model().Add(1, "Trace");
    trace.isData = true;
    ASSERT_EQ(window.Build(R"(<feedbacktracer title="T" x="0" y="0" w="200" h="100" param="Trace"
                              feedback-history-size="10" bipolar="1" line-thickness="2"/>)", ""), 1)
        << window.Error();
    auto* tracer = dynamic_cast<FeedbackTracer*>(window.Find("T"));
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->GetLineThickness(), 0.01f); // a fraction of the width from here on
    EXPECT_FLOAT_EQ(tracer->GetPixelThickness(), 2.0f);
    window.Model().SetData(1, TraceBlock({0.5f, 0.5f, 1.0f, 0.0f, 0.5f}));
    const auto frame = tracer->TakeFrame();
    ASSERT_GE(frame.vertexCount, 2);
    EXPECT_FLOAT_EQ(frame.segments[0].x, 100.0f);
    EXPECT_FLOAT_EQ(frame.segments[0].y, 0.5f * 96.0f + 2.0f); // bipolar: 0.5 in the middle
    for (int i = 1; i < frame.vertexCount; ++i)
    {
        EXPECT_GE(frame.segments[static_cast<std::size_t>(i)].x, frame.segments[static_cast<std::size_t>(i - 1)].x);
        EXPECT_LE(frame.segments[static_cast<std::size_t>(i)].x, 200.0f);
    }
    // A float block with a remainder: the odd bytes are ignored.
    auto block = TraceBlock({0.5f, 0.5f});
    block.push_back(7);
    window.Model().SetData(1, block);
    EXPECT_EQ(tracer->GetHistory().GetValueCount(), 7u);
}

TEST(FeedbackTracerTest, WithoutAnOpenGLContextTheTraceIsPaintedInSoftware)
{
    ActionWindow window;
    auto& trace = window.Model().Add(1, "Trace");
    trace.isData = true;
    ASSERT_EQ(window.Build(R"(<feedbacktracer title="T" x="0" y="0" w="200" h="100" param="Trace" bipolar="1"
                              pretty="0" line-thickness="4" line-thickness-relative-to-width="0"
                              feedback-history-size="10" feedback-color="#FF00FF"/>)", ""), 1)
        << window.Error();
    auto* tracer = dynamic_cast<FeedbackTracer*>(window.Find("T"));
    ASSERT_NE(tracer, nullptr);
    ASSERT_FALSE(tracer->HasAttachedOpenGLContext());
    window.Model().SetData(1, TraceBlock(std::vector<float>(10, 0.75f)));
    ASSERT_GE(tracer->TakeFrame().vertexCount, 2);
    const juce::Image picture = tracer->createComponentSnapshot(tracer->getLocalBounds(), false);
    // Bipolar, 4 pixels thick: 0.75 lies at y 2 + 0.25 × 96 from the top.
    EXPECT_EQ(picture.getPixelAt(100, 26).getARGB(), 0xFFFF00FFu);
    EXPECT_EQ(picture.getPixelAt(100, 80).getAlpha(), 0) << "nothing far from the line";
}
