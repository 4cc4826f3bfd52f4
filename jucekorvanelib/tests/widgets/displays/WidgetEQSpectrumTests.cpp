// The EQ spectrum: the layout's refusals (missing roles, a stream slot beyond the streams), its
// control point dragged past the top, written within 0 … 1 (the gesture is checked in the gallery),
// the response curves of the equalizer and of the filter pair against values worked out by hand
// from the analog prototypes, the control points' positions and what a drag or click writes.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/displays/EQSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The colour slots take their text as the layout's text signals pass it, so a layout can connect
// any text signal to them.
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

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;

/// A parameter shown through a linear mapping onto [minimum, maximum], standing at `shown`.
void AddRanged(ActionWindow& window, uint32_t id, const std::string& name, float minimum, float maximum, float shown)
{
    auto& param = window.Model().Add(id, name, {}, (shown - minimum) / (maximum - minimum));
    param.mapping = std::make_unique<Korvane::MappingTools::PotardMappingHolder>();
    param.mapping->mMin = minimum;
    param.mapping->mMax = maximum;
}

/// Frequencies span 20 … 20000 Hz and gains −24 … 24 dB, both linear.
constexpr float kLowestHz = 20.0f, kHighestHz = 20000.0f, kGainRange = 24.0f;

void SetShown(ActionWindow& window, uint32_t id, float shown)
{
    const auto* mapping = window.Model().Find(id)->mapping.get();
    window.Model().Find(id)->value = (shown - mapping->mMin) / (mapping->mMax - mapping->mMin);
}

/// An EQ spectrum 600 × 300 over two streams, prepared for 48 kHz: parameter 10 + r plays role r
/// of `roles` (frequencies and gains mapped as above, the rest plain at 0.5). Null on failure.
KJ::EQSpectrum* BuildMode(ActionWindow& window, const std::string& type, const std::vector<std::string>& roles,
                          const std::string& extra = "")
{
    for (uint32_t id : {1u, 2u})
    {
        auto& stream = window.Model().Add(id, "Stream" + std::to_string(id));
        stream.isData = true;
        stream.data.assign(8, 0);
    }
    std::string params = kTwoStreams;
    for (uint32_t r = 0; r < roles.size(); ++r)
    {
        const std::string name = "Role" + std::to_string(r);
        if (roles[r].find("Frequency") != std::string::npos)
            AddRanged(window, 10 + r, name, kLowestHz, kHighestHz, 1000.0f);
        else if (roles[r].find("Gain") != std::string::npos)
            AddRanged(window, 10 + r, name, -kGainRange, kGainRange, 0.0f);
        else
            window.Model().Add(10 + r, name, {}, 0.5f);
        params += R"(<multiple_params title=")" + roles[r] + R"(" param=")" + name + R"("/>)";
    }
    const int built = window.Build(R"(<eq_spectrum title="EQ" x="0" y="0" w="600" h="300" filter-curve-type=")" + type
                                       + R"(" nb-spectrum-streams="2" )" + extra + ">" + params + "</eq_spectrum>",
                                   "");
    if (built != 1)
    {
        ADD_FAILURE() << window.Error();
        return nullptr;
    }
    auto* eq = dynamic_cast<KJ::EQSpectrum*>(window.Find("EQ"));
    if (eq != nullptr)
        eq->Prepare(48000.0f);
    return eq;
}

/// The column whose frequency lies nearest `hertz`.
std::size_t ColumnNear(const KJ::EQSpectrum& eq, float hertz)
{
    const auto& edges = eq.GetAnalysis().GetBandEdges();
    std::size_t best = 0;
    for (std::size_t i = 0; i < edges.size() && i < 600; ++i)
        if (std::abs(edges[i] - hertz) < std::abs(edges[best] - hertz))
            best = i;
    return best;
}

const std::vector<std::string> kFilterRoles {"Low Pass Frequency", "Low Pass Resonance", "High Pass Frequency",
                                             "High Pass Resonance"};

juce::MouseEvent MouseAt(KJ::EQSpectrum& eq, juce::Point<float> at, juce::Point<float> press,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &eq, &eq, juce::Time(), press, juce::Time(), 1, at != press);
}

/// Presses on control point `point`, drags to `to` (top-down) and lets go.
void DragPoint(KJ::EQSpectrum& eq, int point, juce::Point<float> to)
{
    const juce::Point<float> p = eq.GetControlPointPosition(point);
    const juce::Point<float> press {std::round(p.x), std::round(300.0f - p.y)};
    eq.mouseDown(MouseAt(eq, press, press));
    eq.mouseDrag(MouseAt(eq, to, press));
    eq.mouseUp(MouseAt(eq, to, press));
}
} // namespace

// Every response below depends only on the ratio of the column's frequency to the band's: the band
// is tuned so that the column near 1 kHz sits at that ratio exactly. The expected decibels come
// from the shelving and peaking prototypes of the equalizer and the second-order filter pair.
TEST(EQSpectrumTest, TheEqualizerCurveFollowsTheShelfAndBellResponses)
{
    struct Case
    {
        const char* name;
        int band;    // 0 low shelf, 1 bell, 2 high shelf
        float gain;  // dB
        float third; // plain value of the shelf's curve or the bell's Q
        float ratio; // column frequency ÷ band frequency
        float expected;
    };
    const Case cases[] = {
        {"low shelf +6 dB, curve 0.5, a fifth of its frequency", 0, 6.0f, 0.5f, 0.2f, 5.6252f},
        {"low shelf +6 dB, curve 0.5, half its frequency", 0, 6.0f, 0.5f, 0.5f, 3.7534f},
        {"low shelf +6 dB, curve 0.5, at it: +3 dB and the bell's -2.7 dB", 0, 6.0f, 0.5f, 1.0f, 0.3000f},
        {"low shelf +6 dB, curve 0.5, twice its frequency", 0, 6.0f, 0.5f, 2.0f, -0.2958f},
        {"low shelf +6 dB, curve 0.5, far above", 0, 6.0f, 0.5f, 20.0f, -0.0040f},
        {"bell -4 dB at its frequency", 1, -4.0f, 0.5f, 1.0f, -4.0f},
        {"bell -4 dB, Q 0.1, an octave above", 1, -4.0f, 0.0f, 2.0f, -3.9090f},
        {"bell -4 dB, Q 1.0027, an octave above", 1, -4.0f, 0.5f, 2.0f, -1.2376f},
        {"bell -4 dB, Q 12, an octave above", 1, -4.0f, 1.0f, 2.0f, -0.0127f},
        {"high shelf +6 dB, curve 0, at it: half its gain", 2, 6.0f, 0.0f, 1.0f, 3.0f},
        {"high shelf +6 dB, curve 0, a decade below", 2, 6.0f, 0.0f, 0.1f, 0.1251f},
        {"high shelf +6 dB, curve 0, twice its frequency", 2, 6.0f, 0.0f, 2.0f, 4.3206f},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        auto* eq = BuildMode(window, "force-eq", kEqRoleNames);
        ASSERT_NE(eq, nullptr);
        const std::size_t column = ColumnNear(*eq, 1000.0f);
        const float at = eq->GetAnalysis().GetBandEdges()[column];
        const auto band = static_cast<uint32_t>(10 + 3 * c.band);
        SetShown(window, band, at / c.ratio);
        SetShown(window, band + 1, c.gain);
        window.Model().Find(band + 2)->value = c.third;
        eq->ComputeEQCurve();
        ASSERT_EQ(eq->GetFilterCurve(0).size(), 600u) << "one value per column";
        EXPECT_NEAR(eq->GetFilterCurve(0)[column], c.expected, 0.01f) << c.name;
    }
}

TEST(EQSpectrumTest, TheEqualizerWithEveryGainAtZeroIsFlat)
{
    ActionWindow window;
    auto* eq = BuildMode(window, "force-eq", kEqRoleNames);
    ASSERT_NE(eq, nullptr);
    SetShown(window, 10, 100.0f);
    window.Model().Find(12)->value = 0.7f;
    window.Model().Find(15)->value = 0.9f;
    SetShown(window, 16, 8000.0f);
    window.Model().Find(18)->value = 0.2f;
    eq->ComputeEQCurve();
    for (const float value : eq->GetFilterCurve(0))
        ASSERT_NEAR(value, 0.0f, 1e-4f);
}

TEST(EQSpectrumTest, TheFilterCurveFollowsTheLowPassAndHighPassResponses)
{
    struct Case
    {
        const char* name;
        bool lowPass;     // the other filter is off (at the end of its range)
        float resonance;  // plain value
        float ratio;      // column frequency ÷ cutoff
        float expected;
    };
    const Case cases[] = {
        {"low-pass at its cutoff, resonance 0", true, 0.0f, 1.0f, -6.0206f},
        {"low-pass at its cutoff, resonance 0.5 (r 0.7558)", true, 0.5f, 1.0f, 5.7503f},
        {"low-pass at its cutoff, resonance 1 (Q 27.5)", true, 1.0f, 1.0f, 28.7878f},
        {"low-pass an octave above", true, 0.0f, 2.0f, -13.9794f},
        {"low-pass an octave below", true, 0.0f, 0.5f, -1.9382f},
        {"high-pass at its cutoff", false, 0.0f, 1.0f, -6.0206f},
        {"high-pass an octave below", false, 0.0f, 0.5f, -13.9794f},
        {"high-pass an octave above", false, 0.0f, 2.0f, -1.9382f},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        auto* eq = BuildMode(window, "force-filter", kFilterRoles);
        ASSERT_NE(eq, nullptr);
        const std::size_t column = ColumnNear(*eq, 1000.0f);
        const float at = eq->GetAnalysis().GetBandEdges()[column];
        const uint32_t own = c.lowPass ? 10 : 12, other = c.lowPass ? 12 : 10;
        SetShown(window, own, at / c.ratio);
        window.Model().Find(own + 1)->value = c.resonance;
        SetShown(window, other, c.lowPass ? kLowestHz : kHighestHz);
        eq->ComputeFilterCurve();
        ASSERT_EQ(eq->GetFilterCurve(0).size(), 600u);
        EXPECT_NEAR(eq->GetFilterCurve(0)[column], c.expected, 0.01f) << c.name;
    }
    // Both filters off: the low-pass at its highest frequency, the high-pass at its lowest.
    ActionWindow window;
    auto* eq = BuildMode(window, "force-filter", kFilterRoles);
    ASSERT_NE(eq, nullptr);
    SetShown(window, 10, kHighestHz);
    SetShown(window, 12, kLowestHz);
    eq->ComputeFilterCurve();
    for (const float value : eq->GetFilterCurve(0))
        ASSERT_EQ(value, 0.0f);
}

// x = (n − 1) × log2~(f ÷ 1 Hz) ÷ log2~(fmax′ ÷ 1 Hz) with the displays' approximate logarithm
// (log2~(1000) = 9.965918, log2~(22050) = 14.433142); y upwards from the bottom edge.
TEST(EQSpectrumTest, ControlPointsSitAtTheirFrequencyAndGainOrResonance)
{
    ActionWindow window;
    auto* eq = BuildMode(window, "force-eq", kEqRoleNames);
    ASSERT_NE(eq, nullptr);
    ASSERT_EQ(eq->GetAnalysis().GetTopFrequency(), 22050.0f);
    const float n1 = static_cast<float>(eq->GetAnalysis().GetPointCount() - 1);
    SetShown(window, 10, 100.0f);
    SetShown(window, 11, 12.0f); // normalised 0.75
    SetShown(window, 16, 10000.0f);
    SetShown(window, 17, -24.0f); // normalised 0
    struct Case
    {
        int point;
        float xPerColumn; // x ÷ (n − 1)
        float y;
    };
    const Case eqCases[] = {{0, 0.4606576f, 225.0f}, {1, 0.6904885f, 150.0f}, {2, 0.9208401f, 0.0f}};
    for (const Case& c : eqCases)
    {
        EXPECT_NEAR(eq->GetControlPointPosition(c.point).x, c.xPerColumn * n1, 0.01f) << "EQ point " << c.point;
        EXPECT_FLOAT_EQ(eq->GetControlPointPosition(c.point).y, c.y) << "EQ point " << c.point;
    }
    EXPECT_EQ(eq->GetControlPointPosition(3), juce::Point<float>()) << "no fourth point";

    ActionWindow filterWindow;
    auto* filter = BuildMode(filterWindow, "force-filter", kFilterRoles);
    ASSERT_NE(filter, nullptr);
    filterWindow.Model().Find(11)->value = 1.0f;
    filterWindow.Model().Find(13)->value = 0.0f;
    EXPECT_FLOAT_EQ(filter->GetControlPointPosition(0).y, 300.0f) << "resonance 1: the top edge";
    EXPECT_FLOAT_EQ(filter->GetControlPointPosition(1).y, 150.0f) << "resonance 0: the middle";
    EXPECT_NEAR(filter->GetControlPointPosition(1).x, 0.6904885f * n1, 0.01f);

    // HP/LP: padding 0.125 narrows the points to 450 and shifts them by 75; both at 0.8 of the height.
    ActionWindow hpLpWindow;
    auto* hpLp = BuildMode(hpLpWindow, "simple-hp-lp", {"High Pass Frequency", "Low Pass Frequency"}, R"(padding-ratio="0.125")");
    ASSERT_NE(hpLp, nullptr);
    ASSERT_EQ(hpLp->GetAnalysis().GetPointCount(), 450u);
    EXPECT_NEAR(hpLp->GetControlPointPosition(0).x, 0.6904885f * 449.0f + 75.0f, 0.01f);
    EXPECT_FLOAT_EQ(hpLp->GetControlPointPosition(1).y, 240.0f);
}

TEST(EQSpectrumTest, ADragWritesTheFrequencyUnderTheMouseAndTheHeightAsGainOrResonance)
{
    struct Case
    {
        const char* name;
        const char* type;
        float y;            // top-down, of 300
        uint32_t heightParam;
        float expected;
    };
    // EQ gain = 1 − y ÷ 300; filter resonance = 1 − y ÷ 150 (the lower half would be negative).
    const Case cases[] = {
        {"EQ gain a quarter down", "force-eq", 75.0f, 11, 0.75f},
        {"EQ gain at the bottom", "force-eq", 300.0f, 11, 0.0f},
        {"filter resonance at the top", "force-filter", 0.0f, 11, 1.0f},
        {"filter resonance a quarter down", "force-filter", 75.0f, 11, 0.5f},
        {"filter resonance at the middle", "force-filter", 150.0f, 11, 0.0f},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        const bool eqMode = std::string(c.type) == "force-eq";
        auto* eq = BuildMode(window, c.type, eqMode ? kEqRoleNames : kFilterRoles);
        ASSERT_NE(eq, nullptr);
        SetShown(window, 10, 100.0f);
        if (!eqMode)
            SetShown(window, 12, 10000.0f); // the high-pass, out of the way
        DragPoint(*eq, 0, {200.0f, c.y});
        EXPECT_NEAR(window.Model().Find(c.heightParam)->value, c.expected, 1e-5f) << c.name;
        const float column200 = eq->GetAnalysis().GetBandEdges()[200];
        EXPECT_NEAR(window.Model().Find(10)->mapping->MapPosition(window.Model().Find(10)->value), column200, 0.01f)
            << c.name << ": the frequency of column 200";
    }
}

TEST(EQSpectrumTest, TheHighPassPointStopsAtTheLowPassFrequency)
{
    ActionWindow window;
    auto* eq = BuildMode(window, "simple-hp-lp", {"High Pass Frequency", "Low Pass Frequency"});
    ASSERT_NE(eq, nullptr);
    SetShown(window, 10, 100.0f);  // high-pass, point 0
    SetShown(window, 11, 1000.0f); // low-pass, point 1
    DragPoint(*eq, 0, {590.0f, 240.0f});
    EXPECT_NEAR(window.Model().Find(10)->mapping->MapPosition(window.Model().Find(10)->value), 1000.0f, 0.01f);
    DragPoint(*eq, 1, {2.0f, 240.0f});
    EXPECT_NEAR(window.Model().Find(11)->mapping->MapPosition(window.Model().Find(11)->value), 1000.0f, 0.01f)
        << "the low-pass stops at the high-pass";
}

TEST(EQSpectrumTest, TheEditedBandFollowsTheSelectedPointOnEveryPress)
{
    ActionWindow window;
    std::vector<std::string> roles = kEqRoleNames;
    roles.push_back("Edited_Band");
    auto* eq = BuildMode(window, "force-eq", roles, R"(edited-band-param="1")");
    ASSERT_NE(eq, nullptr);
    SetShown(window, 10, 100.0f);
    SetShown(window, 16, 10000.0f);
    const uint32_t editedBand = 19;
    const juce::Point<float> bell = eq->GetControlPointPosition(1);
    const juce::Point<float> press {std::round(bell.x), std::round(300.0f - bell.y)};
    eq->mouseDown(MouseAt(*eq, press, press));
    eq->mouseUp(MouseAt(*eq, press, press));
    EXPECT_FLOAT_EQ(window.Model().Find(editedBand)->value, 0.5f) << "the bell is band 1 of 0 … 2";
    window.Model().Find(editedBand)->value = 0.0f;
    const juce::Point<float> empty {press.x, 10.0f};
    eq->mouseDown(MouseAt(*eq, empty, empty));
    EXPECT_EQ(eq->GetDraggedPoint(), -1) << "a press on empty space drags nothing";
    EXPECT_EQ(eq->GetSelectedPoint(), 1);
    EXPECT_FLOAT_EQ(window.Model().Find(editedBand)->value, 0.5f) << "written again for the selected point";
    eq->mouseUp(MouseAt(*eq, empty, empty));
}

TEST(EQSpectrumTest, TheFilterDbLabelsStepFromTheTopByTheInterval)
{
    struct Case
    {
        const char* range;
        std::vector<int> labels;
    };
    const Case cases[] = {
        {R"(filter-min-db="-30" filter-max-db="20")", {12, 0, -12, -24}},
        {R"(filter-min-db="-30" filter-max-db="24")", {12, 0, -12, -24}},
        {R"(filter-min-db="-24" filter-max-db="12")", {0, -12}},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        auto* eq = BuildMode(window, "force-eq", kEqRoleNames, c.range);
        ASSERT_NE(eq, nullptr);
        EXPECT_EQ(eq->FilterDbLabels(), c.labels) << c.range;
    }
}
