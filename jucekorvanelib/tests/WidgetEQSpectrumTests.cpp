// The EQ spectrum: the layout's refusals (missing roles, a stream slot beyond the streams) and its
// control point dragged past the top, written within 0 … 1 (the gesture is checked in the gallery).

#include "DeclarativeUITestSupport.h"
#include "UIActionTestSupport.h"

#include "widgets/displays/EQSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using UIActionTest::ActionWindow;

namespace
{
const std::vector<std::string> kEqRoleNames {"Low Shelf Frequency", "Low Shelf Gain", "Low Shelf Curve",
                                       "Bell Frequency",      "Bell Gain",      "Bell Q",
                                       "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};

/// The model's stream parameters 1 and 2 and band parameters 10 … 18 (all at 0.5).
void AddEqParams(ActionWindow& window)
{
    for (uint32_t id : {1u, 2u})
    {
        auto& stream = window.Model().Add(id, "Stream" + std::to_string(id));
        stream.isData = true;
        stream.data.assign(8, 0);
    }
    for (uint32_t i = 0; i < kEqRoleNames.size(); ++i)
        window.Model().Add(10 + i, "Band" + std::to_string(i), {}, 0.5f);
}

std::string EqLayout(const std::string& streams, std::size_t roles)
{
    std::string params = streams;
    for (std::size_t i = 0; i < roles; ++i)
        params += R"(<multiple_params title=")" + kEqRoleNames[i] + R"(" param="Band)" + std::to_string(i) + R"("/>)";
    return R"(<eq_spectrum title="EQ" x="0" y="0" w="600" h="300" filter-curve-type="force-eq" nb-spectrum-streams="2">)"
        + params + "</eq_spectrum>";
}
/// The two spectrum streams every complete layout here names.
const std::string kTwoStreams = R"(<multiple_params title="Spectrum Stream 1" param="Stream1"/>)"
                                R"(<multiple_params title="Spectrum Stream 2" param="Stream2"/>)";

/// Builds the complete EQ spectrum (two streams, nine roles) in `window`; null, with the failure
/// recorded, when it does not build.
Korvane::JuceKorvaneLib::EQSpectrum* BuildCompleteEq(ActionWindow& window)
{
    AddEqParams(window);
    if (window.Build(EqLayout(kTwoStreams, 9), "") != 1)
    {
        ADD_FAILURE() << window.Error();
        return nullptr;
    }
    auto* eq = dynamic_cast<Korvane::JuceKorvaneLib::EQSpectrum*>(window.Find("EQ"));
    EXPECT_NE(eq, nullptr);
    return eq;
}
} // namespace

TEST(EQSpectrumTest, MissingRolesAndStreamSlotsBeyondTheStreamsAreRefused)
{
    const std::string& two = kTwoStreams;
    struct Case
    {
        std::string layout;
        std::string message;
    };
    const std::vector<Case> cases {
        {EqLayout(two, 5), "not enough spectrum stream + force EQ parameters provided."},
        {EqLayout(R"(<multiple_params title="Spectrum Stream 1" param="Stream1"/>)"
                R"(<multiple_params title="Spectrum Stream 7" param="Stream2"/>)",
                9),
         "Spectrum Stream 7 names stream 7 of 2 spectrum streams."},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        AddEqParams(window);
        EXPECT_NE(window.Build(c.layout, ""), 1);
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << window.Error();
    }
    ActionWindow window;
    AddEqParams(window);
    EXPECT_EQ(window.Build(EqLayout(two, 9), ""), 1) << window.Error();
}

TEST(EQSpectrumTest, ADragPastTheTopWritesTheGainWithinItsRange)
{
    ActionWindow window;
    auto* eq = BuildCompleteEq(window);
    ASSERT_NE(eq, nullptr);
    const juce::Point<float> bell = eq->GetControlPointPosition(1);
    const juce::Point<float> press {bell.x, 300.0f - bell.y};
    auto event = [eq, press](juce::Point<float> at) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                eq, eq, juce::Time(), press, juce::Time(), 1, at != press);
    };
    eq->mouseDown(event(press));
    eq->mouseDrag(event({press.x, -500.0f}));
    eq->mouseUp(event({press.x, -500.0f}));
    // Before a stream sets the rate every point lies at the left edge: the drag takes the first hit.
    float highest = 0.0f;
    for (const uint32_t gain : {11u, 14u, 17u})
    {
        EXPECT_LE(window.Model().Find(gain)->value, 1.0f);
        highest = std::max(highest, window.Model().Find(gain)->value);
    }
    EXPECT_FLOAT_EQ(highest, 1.0f) << "the dragged point's gain, clamped at the top";
}

// The colour slots take their text as the layout's text signals pass it: a connection to any of
// them used to fail with a bad cast.
TEST(EQSpectrumTest, TheColourSlotsTakeTheTextSignalsSignature)
{
    ActionWindow window;
    auto* eq = BuildCompleteEq(window);
    ASSERT_NE(eq, nullptr);
    for (const char* slot : {"SetSpectrumColor", "SetFillBetweenFiltersColor", "SetControlPointsColor"})
        EXPECT_NO_THROW(Korvane::JuceKorvaneLib::Tests::CallSlot(*eq, slot, std::string("FF112233"))) << slot;
    for (const char* slot : {"SetSpectrumColorForIndex", "SetSpectrumOutlineColorForIndex", "SetFilterColor", "FillBetweenFilters"})
        EXPECT_NO_THROW(Korvane::JuceKorvaneLib::Tests::CallSlot(*eq, slot, std::string("FF112233"), 1)) << slot;
    EXPECT_EQ(eq->GetSpectrumColour(1).getARGB(), 0xFF112233u);
}
