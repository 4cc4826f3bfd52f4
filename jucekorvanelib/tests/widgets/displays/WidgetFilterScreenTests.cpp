// The filter response screens: the models' curves at their landmarks, the mode table, the dB
// axis and the drag, each built from layouts over the action tests' parameter model. The drag must be
// one host gesture and must leave alone an axis whose parameter is absent (never the screen's
// first parameter in its place); the render reads only the frame handed over.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/envelopes/EnvelopeTestSupport.h"

#include "widgets/filterScreen/FilterScreenModels.h"

#include <CException.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using EnvelopeTest::Drag;
using EnvelopeTest::RecordingPointer;
using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;

namespace
{
/// Parameters 1 "Cut" (20 … 20000 Hz, linear), 2 "Res" (0 … 1), 3 "Kind" (four items), 4 "Amount".
void AddFilterParams(ActionWindow& window, float cutoff = 0.5f, float resonance = 0.0f)
{
    auto& cut = window.Model().Add(1, "Cut", {}, cutoff);
    cut.mapping = std::make_unique<Korvane::MappingTools::PotardMappingHolder>();
    cut.mapping->mMin = 20.0f;
    cut.mapping->mMax = 20000.0f;
    window.Model().Add(2, "Res", {}, resonance);
    window.Model().Add(3, "Kind", {"a", "b", "c", "d"}, 0.0f);
    window.Model().Add(4, "Amount", {}, 0.5f);
}

template <typename Screen>
Screen* BuildScreen(ActionWindow& window, const std::string& element, const std::string& attributes,
                    const std::string& params)
{
    const int built = window.Build("<" + element + R"( title="Screen" x="0" y="0" w="300" h="140" )" + attributes + ">"
                                       + params + "</" + element + ">",
                                   "");
    EXPECT_EQ(built, 1) << window.Error();
    return dynamic_cast<Screen*>(window.Find("Screen"));
}

const std::string kCutRes = R"(<multiple_params title="Cutoff" param="Cut"/><multiple_params title="Resonance" param="Res"/>)";

/// The magnitude of the screen's curve nearest to frequency f.
float MagnitudeAt(const KJ::IFilterScreen& screen, float f)
{
    const auto& grid = screen.GetFrequencies();
    std::size_t best = 0;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (std::fabs(std::log(grid[i] / f)) < std::fabs(std::log(grid[best] / f)))
            best = i;
    return screen.GetMagnitudes().at(best);
}
} // namespace

TEST(FilterScreenTest, TheModelsDrawTheirLandmarks)
{
    // Comb with g = 0.5 swings between 3.52 and −6.02 dB feed-forward, 6.02 and −3.52 fed back.
    for (const bool feedForward : {true, false})
    {
        ActionWindow window;
        AddFilterParams(window);
        window.Model().Add(5, "F0", {}, 0.05f);
        window.Model().Add(6, "Fwd", {"off", "on"}, feedForward ? 0.75f : 0.0f);
        auto* comb = BuildScreen<KJ::CombFilterScreen>(
            window, "filterscreen_comb", R"(freq-min="10" freq-max="20000")",
            R"(<multiple_params title="Freq" param="F0"/><multiple_params title="Gain" param="Amount"/>)"
            R"(<multiple_params title="FeedFwd" param="Fwd"/>)");
        ASSERT_NE(comb, nullptr);
        for (uint32_t id : {5u, 4u, 6u})
            window.Model().Notify(id);
        EXPECT_FLOAT_EQ(comb->GetFrequency(), 0.05f);
        std::vector<float> f {0.0f, 0.025f, 0.05f};
        std::vector<float> m(3, 0.0f);
        comb->ComputeResponse(f, m);
        EXPECT_NEAR(m[0], feedForward ? 3.52f : 6.02f, 0.01f);
        EXPECT_NEAR(m[1], feedForward ? -6.02f : -3.52f, 0.01f);
        EXPECT_NEAR(m[2], m[0], 0.01f);
    }

    // Multimode: the band-pass peaks at 10 log10(Q) per section at the cutoff; the low-pass of
    // two sections at 20 log10(Q²) with full resonance (Q 15).
    {
        ActionWindow window;
        AddFilterParams(window, 0.05f, 1.0f);
        auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode", R"(mode="eLP24")", kCutRes);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetFamily(), 0);
        EXPECT_EQ(screen->GetSlope(), 1);
        const float fc = screen->GetCutoff();
        std::vector<float> f {fc, fc * 100.0f};
        std::vector<float> m(2, 0.0f);
        screen->ComputeResponse(f, m);
        EXPECT_NEAR(m[0], 20.0f * std::log10(225.0f), 0.05f);
        EXPECT_LT(m[1], -70.0f) << "24 dB per octave far above the cutoff";
        screen->SetModeByName("eBP24");
        screen->ComputeResponse(f, m);
        EXPECT_NEAR(m[0], 20.0f * std::log10(15.0f), 0.05f);
        screen->SetModeByName("eHP6");
        EXPECT_EQ(screen->GetFamily(), 3);
        EXPECT_EQ(screen->GetSlope(), 1) << "first-order modes keep the slope";
        EXPECT_THROW(screen->SetModeByName("eLP48"), Korvane::CException);
    }

    // Phaser at 4 stages: a notch where 4 atan2(2 fc f, f² − fc²) = π; surgeon band-reject of
    // width 50 between fc/2 and 2 fc; MS20 type 2 draws nothing visible.
    {
        ActionWindow window;
        AddFilterParams(window, 0.05f, 0.0f);
        window.Model().Add(7, "Order", {"2", "4", "6"}, 0.4f);
        auto* phaser = BuildScreen<KJ::PhaserFilterScreen>(window, "filterscreen_phaser", "",
                                                           kCutRes + R"(<multiple_params title="Order" param="Order"/>)");
        ASSERT_NE(phaser, nullptr);
        window.Model().Notify(7);
        EXPECT_EQ(phaser->GetStages(), 4);
        const float fc = phaser->GetCutoff();
        // atan2(2 fc f, f² − fc²) = π/4 at f = fc (1 + √2).
        std::vector<float> f {fc * (1.0f + std::sqrt(2.0f)), fc};
        std::vector<float> m(2, 0.0f);
        phaser->ComputeResponse(f, m);
        EXPECT_LT(m[0], -40.0f) << "the first notch";
        EXPECT_NEAR(m[1], 10.0f * std::log10(2.0f) - 2.9897f, 0.01f) << "at the cutoff the stages turn a whole period";
    }
    {
        ActionWindow window;
        AddFilterParams(window, 0.05f, 0.0f);
        window.Model().Add(8, "SMode", {"lp", "hp", "br", "bp"}, 0.6f);
        window.Model().Add(9, "SWidth", {}, 1.0f);
        auto* surgeon = BuildScreen<KJ::SurgeonFilterScreen>(
            window, "filterscreen_surgeon", "",
            kCutRes + R"(<multiple_params title="Mode" param="SMode"/><multiple_params title="Width" param="SWidth"/>)");
        ASSERT_NE(surgeon, nullptr);
        window.Model().Notify(8);
        EXPECT_EQ(surgeon->GetMode(), 2);
        EXPECT_FLOAT_EQ(surgeon->GetWidth(), 50.0f);
        const float fc = surgeon->GetCutoff();
        std::vector<float> f {fc, fc / 4.0f, fc * 4.0f};
        std::vector<float> m(3, 0.0f);
        surgeon->ComputeResponse(f, m);
        EXPECT_LT(m[0], -100.0f) << "rejected at the centre";
        EXPECT_GT(m[1], -10.0f);
        EXPECT_GT(m[2], -10.0f);
        EXPECT_EQ(surgeon->GetVerticalDragParamId(), 9u) << "without Width_Cont the width itself";
    }
}

TEST(FilterScreenTest, TheDbAxisAndTheGridFollowTheirAttributes)
{
    struct Case
    {
        std::string attributes;
        float lo, hi;
    };
    const std::vector<Case> cases {{R"(dB-scale-min="0" dB-scale-max="0")", -80.0f, 60.0f},
                                   {R"(dB-scale-min="10" dB-scale-max="-10")", -80.0f, 60.0f},
                                   {R"(dB-scale-min="-40" dB-scale-max="20")", -40.0f, 20.0f}};
    for (const Case& c : cases)
    {
        ActionWindow window;
        AddFilterParams(window);
        auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode", c.attributes, kCutRes);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetDbMinimum(), c.lo) << c.attributes;
        EXPECT_EQ(screen->GetDbMaximum(), c.hi) << c.attributes;
    }
    // Two grid points per pixel column, from freq-min to one step below freq-max.
    {
        ActionWindow window;
        AddFilterParams(window);
        auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode", "", kCutRes);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->GetFrequencies().size(), 600u);
        EXPECT_NEAR(screen->GetFrequencies().front(), 20.0f, 0.01f);
        EXPECT_LT(screen->GetFrequencies().back(), 20000.0f);
        EXPECT_GT(screen->GetFrequencies().back(), 19500.0f);
    }
    // A logarithmic axis from 0 Hz or backwards has no grid: refused.
    for (const std::string bad : {R"(freq-min="0")", R"(freq-min="-5")", R"(freq-min="500" freq-max="100")"})
    {
        ActionWindow window;
        AddFilterParams(window);
        EXPECT_NE(window.Build(R"(<filterscreen_sem title="Screen" x="0" y="0" w="300" h="140" )" + bad + ">" + kCutRes
                                   + "</filterscreen_sem>",
                               ""),
                  1)
            << bad;
        EXPECT_NE(window.Error().find("freq-min"), std::string::npos) << window.Error();
    }
    // The adaptive top rises 3 dB over a peak above 60 dB.
    {
        ActionWindow window;
        AddFilterParams(window, 0.05f, 1.0f);
        auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode",
                                                              R"(mode="eLP36" adaptative-y-axis="1")", kCutRes);
        ASSERT_NE(screen, nullptr);
        // Three sections: 30 log10(225) = 70.6 dB, the top becomes 73.6.
        window.Model().Set(2, 0.999f);
        window.Model().Set(2, 1.0f);
        EXPECT_NEAR(screen->GetDbMaximum(), 30.0f * std::log10(225.0f) + 3.0f, 0.6f);
    }
}

TEST(FilterScreenTest, ADragIsOneGestureAndLeavesAnAbsentAxisAlone)
{
    RecordingPointer pointer;
    // Without the control roles the drag moves the plain cutoff and resonance.
    {
        ActionWindow window;
        AddFilterParams(window, 0.5f, 0.5f);
        auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode", "", kCutRes);
        ASSERT_NE(screen, nullptr);
        // 10 px right and 10 down: the dead zone. 120 px right: the event leaving it moves by 0.
        Drag(*screen, {50.0f, 70.0f}, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 1);
        EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 0.5f);
        Drag(*screen, {50.0f, 70.0f}, {120.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 6);
        EXPECT_NEAR(window.Model().Find(1)->value, 0.5f + 100.0f / 750.0f, 1e-4f);
        EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 0.5f) << "horizontal only";
        Drag(*screen, {50.0f, 70.0f}, {0.0f, -2000.0f}, juce::ModifierKeys::leftButtonModifier, 4);
        EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 1.0f) << "kept within 0 … 1";
        for (uint32_t id : {1u, 2u})
        {
            const auto* p = window.Model().Find(id);
            EXPECT_EQ(p->writesOutsideGesture, 0) << id;
            EXPECT_EQ(p->begins, 3) << id;
            EXPECT_EQ(p->ends, 3) << id;
        }
        ASSERT_EQ(pointer.unbounded.size(), 6u);
        EXPECT_TRUE(pointer.unbounded[0]);
        EXPECT_FALSE(pointer.unbounded[1]);
        ASSERT_FALSE(pointer.positions.empty());
        EXPECT_EQ(pointer.positions.back(), screen->localPointToGlobal(juce::Point<int>(50, 70)))
            << "the pointer comes back where the press began";
    }
    // A screen whose first parameter is a model role and which has no cutoff: the horizontal
    // drag writes nothing, the first parameter included.
    {
        ActionWindow window;
        AddFilterParams(window, 0.5f, 0.5f);
        window.Model().Add(7, "Order", {"2", "4", "6"}, 0.0f);
        auto* screen = BuildScreen<KJ::PhaserFilterScreen>(
            window, "filterscreen_phaser", "", R"(<multiple_params title="Order" param="Order"/><multiple_params title="Other" param="Amount"/>)");
        ASSERT_NE(screen, nullptr);
        Drag(*screen, {50.0f, 70.0f}, {150.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 6);
        EXPECT_EQ(window.Model().Find(7)->writes, 0);
        EXPECT_EQ(window.Model().Find(4)->writes, 0);
        Drag(*screen, {50.0f, 100.0f}, {0.0f, -150.0f}, juce::ModifierKeys::leftButtonModifier, 6);
        EXPECT_GT(window.Model().Find(7)->value, 0.1f) << "the order is the vertical axis";
        EXPECT_EQ(window.Model().Find(7)->writesOutsideGesture, 0);
    }
}

TEST(FilterScreenTest, TheRenderGetsWholeFramesAndTheSlotsRefuseQuietly)
{
    ActionWindow window;
    AddFilterParams(window, 0.5f, 0.0f);
    auto* screen = BuildScreen<KJ::MultiModeBiquadScreen>(window, "filterscreen_multimode",
                                                          R"(slotModeOnly="1" fg-color="#FF00FF00")",
                                                          kCutRes + R"(<multiple_params title="Type" param="Kind"/>)");
    ASSERT_NE(screen, nullptr);
    const KJ::FilterScreenFrame before = screen->TakeFrame();
    EXPECT_EQ(before.width, 600.0f);
    EXPECT_FALSE(before.points.empty());
    // The type parameter is ignored in slot mode; "SetMode" picks the high-pass.
    window.Model().Set(3, 0.6f);
    EXPECT_EQ(screen->GetMode(), 1);
    KJ::Tests::CallSlot<const std::string&>(*screen, "SetMode", std::string("eHP12"));
    EXPECT_EQ(screen->GetMode(), 5);
    const KJ::FilterScreenFrame after = screen->TakeFrame();
    EXPECT_NE(after.points, before.points) << "the frame was rebuilt";
    EXPECT_LT(MagnitudeAt(*screen, 30.0f), -40.0f);
    // An unknown name inside a notification is logged, not thrown.
    KJ::Tests::CallSlot<const std::string&>(*screen, "SetMode", std::string("eLP99"));
    EXPECT_EQ(screen->GetMode(), 5);
    // "SetAlphaColor": hexadecimal ARGB, anything else the line's colour again.
    KJ::Tests::CallSlot<const std::string&>(*screen, "SetAlphaColor", std::string("FF00FF00"));
    EXPECT_EQ(screen->GetAlphaColour(), juce::Colour(0xFF00FF00u));
    KJ::Tests::CallSlot<const std::string&>(*screen, "SetAlphaColor", std::string("zz"));
    EXPECT_EQ(screen->GetAlphaColour(), juce::Colour(0x00FFFFFFu));
    const KJ::FilterScreenFrame plain = screen->TakeFrame();
    EXPECT_EQ(plain.fill, plain.line) << "the fill takes the line's colour";
}
