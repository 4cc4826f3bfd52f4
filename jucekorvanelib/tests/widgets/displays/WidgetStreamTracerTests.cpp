// The stream tracer: the layout's refusals, whole columns pulled from its streams, inverted
// values, the points of bands and lines, fewer values than columns, and its slots.

#include "DisplayTestStreams.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/displays/StreamFeedbackTracer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::StreamFeedbackTracer;
using UIActionTest::ActionWindow;

namespace
{
using ValueQueue = DisplayTest::TestStream;
using Registry = DisplayTest::TestRegistry;

/// A window whose model holds stream parameters 1 ("Band") and 2 ("Line").
struct TracerWindow
{
    TracerWindow()
    {
        for (const auto& [id, name] : std::map<uint32_t, std::string> {{1, "Band"}, {2, "Line"}, {3, "Level"}})
        {
            auto& param = window.Model().Add(id, name);
            param.isData = id != 3;
            if (param.isData)
                param.data.assign(8, 0);
        }
        window.Builder().streams = &registry;
    }
    /// Builds a tracer "T" of `width` pixels with the attributes and the two stream parameters.
    int Build(const std::string& attributes, int width = 256, const std::string& params =
                  R"(<multiple_params title="AudioStream0" param="Band"/><multiple_params title="ValStream0" param="Line"/>)")
    {
        return window.Build(R"(<streamfeedbacktracer title="T" x="0" y="0" w=")" + std::to_string(width)
                                + R"(" h="100" )" + attributes + ">" + params + "</streamfeedbacktracer>",
                            "");
    }
    StreamFeedbackTracer* Tracer() { return dynamic_cast<StreamFeedbackTracer*>(window.Find("T")); }

    ActionWindow window;
    Registry registry;
};
} // namespace

TEST(StreamTracerTest, TheLayoutsFaultsAreRefusedWithTheirMessages)
{
    struct Case
    {
        std::string attributes;
        std::string params;
        std::string message;
    };
    const std::string two = R"(<multiple_params title="AudioStream0" param="Band"/><multiple_params title="ValStream0" param="Line"/>)";
    const std::vector<Case> cases {
        {"", two, "T: You must specify at least one stream"},
        {R"(nb-audio-streams="1" nb-val-streams="1" y-relative-padding="0.5")", two,
         "y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
        {R"(nb-audio-streams="1" nb-val-streams="1" ValStream0-value-computing-type="avg")", two,
         "Attribute ValStream0-value-computing-type - value 'avg' not expected."},
        {R"(nb-audio-streams="1" nb-val-streams="1" x-grid-lines="1,abc")", two,
         "Cannot convert abc to float in attribute x-grid-lines"},
        {R"(nb-audio-streams="2" nb-val-streams="1")", two, "need as many stream parameters"},
        {R"(nb-audio-streams="1000000000" nb-val-streams="1")", two, "need as many stream parameters"},
        {R"(nb-audio-streams="1")", R"(<multiple_params title="AudioStream0" param="Level"/>)",
         "StreamFeedbackTracer : Level param must be a stream data."},
    };
    for (const Case& c : cases)
    {
        TracerWindow tracer;
        EXPECT_NE(tracer.Build(c.attributes, 256, c.params), 1) << c.attributes;
        EXPECT_NE(tracer.window.Error().find(c.message), std::string::npos) << c.attributes << ": " << tracer.window.Error();
    }
    TracerWindow accepted;
    EXPECT_EQ(accepted.Build(R"(nb-audio-streams="1" nb-val-streams="1" y-relative-padding="0")"), 1)
        << accepted.window.Error();
}

TEST(StreamTracerTest, OnlyWholeColumnsArePulledAndInvertedValuesAreStored)
{
    TracerWindow tracer;
    auto band = std::make_shared<ValueQueue>(256.0f);
    auto line = std::make_shared<ValueQueue>(256.0f);
    tracer.registry.streams = {{1, band}, {2, line}};
    // 1 s of 256 values a second over 1 pixel: 256 values per column.
    ASSERT_EQ(tracer.Build(R"(nb-seconds-shown="1" nb-audio-streams="1" nb-val-streams="1" ValStream0-invert="1")", 1),
              1)
        << tracer.window.Error();
    StreamFeedbackTracer& widget = *tracer.Tracer();
    ASSERT_TRUE(widget.IsBound(0) && widget.IsBound(1));
    ASSERT_EQ(widget.GetHistory(0)->size(), 256u);
    // Each test pixel column is 256 values: 700 and 1,000 unread values give two columns each.
    widget.setBounds(0, 0, 2, 100);
    widget.SetStreamRate(512.0f); // 512 values shown over 2 pixels
    band->Push(700, 0.5f);
    line->Push(1000, 0.25f);
    EXPECT_EQ(widget.PullStreams(), 2u);
    EXPECT_EQ(band->GetAvailable(), 188u);
    EXPECT_EQ(line->GetAvailable(), 488u);
    EXPECT_EQ(widget.GetPendingColumns(), 2u);
    EXPECT_EQ(widget.GetHistory(0)->back(), 0.5f);
    EXPECT_EQ(widget.GetHistory(1)->back(), 0.75f) << "inverted: 1 - 0.25";
    EXPECT_EQ(widget.GetHistory(1)->size(), 512u) << "the history stays full";
}

TEST(StreamTracerTest, PointsFollowTheValuesAndFewerValuesThanColumnsAreSpread)
{
    TracerWindow tracer;
    auto band = std::make_shared<ValueQueue>(100.0f);
    auto line = std::make_shared<ValueQueue>(100.0f);
    tracer.registry.streams = {{1, band}, {2, line}};
    // 3 s of 100 values a second over 600 pixels: fewer values than columns.
    ASSERT_EQ(tracer.Build(R"(nb-audio-streams="1" nb-val-streams="1" y-relative-padding="0.1")", 600), 1)
        << tracer.window.Error();
    StreamFeedbackTracer& widget = *tracer.Tracer();
    widget.setBounds(0, 0, 600, 100);
    EXPECT_FLOAT_EQ(widget.GetPadding(), 10.0f);
    EXPECT_FLOAT_EQ(widget.GetUsableHeight(), 80.0f);
    band->Push(300, 0.5f);
    line->Push(300, 2.0f);
    EXPECT_EQ(widget.PullStreams(), 600u);
    widget.UpdatePoints();
    const auto& linePoints = widget.GetPoints(1);
    ASSERT_EQ(linePoints.size(), 600u);
    EXPECT_FLOAT_EQ(linePoints[300].y, 80.0f) << "2 is clamped to 1: the usable height";
    const auto& bandPoints = widget.GetPoints(0);
    ASSERT_EQ(bandPoints.size(), 1200u);
    EXPECT_FLOAT_EQ(bandPoints[300].y, 40.0f) << "top edge at 0.5";
    EXPECT_LE(bandPoints[1199 - 300].y, 40.0f - 2.0f) << "the band is at least its line thickness deep";

    // The next values move the trace left by whole columns; the rest stays in place.
    line->Push(1, 0.0f);
    band->Push(1, 0.0f);
    widget.PullStreams();
    widget.UpdatePoints();
    EXPECT_FLOAT_EQ(widget.GetPoints(1).back().x, 599.0f);

    Korvane::JuceKorvaneLib::Tests::CallSlot(widget, "ClearDisplayBuffers");
    EXPECT_FLOAT_EQ(widget.GetPoints(1)[300].y, 0.0f) << "cleared: flat at the default value 0";
}

TEST(StreamTracerTest, ShowStreamHidesOneStreamAndIgnoresOthers)
{
    TracerWindow tracer;
    ASSERT_EQ(tracer.Build(R"(nb-audio-streams="1" nb-val-streams="1")"), 1) << tracer.window.Error();
    StreamFeedbackTracer& widget = *tracer.Tracer();
    EXPECT_FALSE(widget.IsBound(0)) << "no stream yet: the tick only rearms";
    widget.timerCallback();
    for (const int index : {-1, 2, 1000})
        Korvane::JuceKorvaneLib::Tests::CallSlot(widget, "ShowStream", index, 0);
    EXPECT_TRUE(widget.IsShown(0));
    EXPECT_TRUE(widget.IsShown(1));
    Korvane::JuceKorvaneLib::Tests::CallSlot(widget, "ShowStream", 1, 0);
    EXPECT_FALSE(widget.IsShown(1));
    EXPECT_FALSE(widget.TakeFrame().streams.at(1).shown);
}
