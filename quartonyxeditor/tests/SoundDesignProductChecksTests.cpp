// The synthesizer's guideline rules of the pack validation, the matrix-source decoding and the
// effect-generation estimate.

#include "controller/QuartonyxProductChecks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

using namespace Korvane::QuartonyxEditor;
using Korvane::JuceKorvaneLib::PresetCheckResultContainer;

namespace
{
PresetData ProductPreset(std::map<std::string, float> values)
{
    PresetData preset;
    preset.mId.mInstrumentId = kProductInstrumentId;
    preset.mId.mName = "Warm Pad";
    preset.mId.mCharacteristics["Styles"] = {};
    preset.mValues = std::move(values);
    return preset;
}

/// The messages of code 15, each without the "[instrument] name - " head and the final period.
std::vector<std::string> Messages(const PresetCheckResultContainer& results)
{
    std::vector<std::string> texts;
    for (std::string message : results.Messages(15))
    {
        const auto dash = message.find(" - ");
        const auto failed = message.find(" (failed). ");
        if (dash != std::string::npos)
            message = message.substr(dash + 3);
        else if (failed != std::string::npos)
            message = message.substr(failed + 11);
        if (!message.empty() && message.back() == '.')
            message.pop_back();
        texts.push_back(message);
    }
    return texts;
}

/// The connection value whose source bits are `source`.
float Connection(int source)
{
    return static_cast<float>((static_cast<double>(source << 7) / 8192.0 + 1.0) / 2.0);
}

struct RuleCase
{
    const char* what;
    std::map<std::string, float> values;
    std::vector<std::string> warnings;
};

class SoundDesignProductRuleTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(SoundDesignProductRuleTest, AddsTheRulesWarningsInOrder)
{
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    CheckPresetForProduct(errors, warnings, ProductPreset(GetParam().values), 3);
    EXPECT_EQ(Messages(warnings), GetParam().warnings) << GetParam().what;
    EXPECT_EQ(errors.Count(), 0u) << "an empty style list is neither an error nor missing";
    for (const auto& finding : warnings.mResultsByCode[15])
        EXPECT_EQ(finding.mIndex, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SoundDesignProductRuleTest,
    ::testing::Values(
        RuleCase {"no product parameter: every rule skips", {}, {}},
        RuleCase {"cutoff bounds allowed", {{"Vcfs_MasterCutoff_A", 0.35f}, {"Vcfs_MasterCutoff_B", 0.65f}}, {}},
        RuleCase {"cutoff outside", {{"Vcfs_MasterCutoff_A", 0.349f}}, {"Vcfs_MasterCutoff_A is not around 0.5 (Value :  0.349000)"}},
        RuleCase {"wheel on matrix without source", {{"ModWheel_Dest", 0.0f}}, {"Wheel destination is Matrix but no modulation is using this source"}},
        RuleCase {"wheel on matrix with source", {{"ModWheel_Dest", 0.0f}, {"Matrix_ConnectionMap_7", Connection(9)}}, {}},
        RuleCase {"morph pad on matrix without any source",
                  {{"MorphCtrl_Dest", 0.0f}},
                  {"Glissora destination is Matrix but modulation source X is unused",
                   "Glissora destination is Matrix but modulation source Y is unused",
                   "Glissora destination is Matrix but modulation source Z is unused"}},
        RuleCase {"layered timbrality expects 0",
                  {{"Timbrality", 0.5f}, {"Layer_Mode", 1.0f}, {"Morph", 1.0f}, {"MorphCtrl_X", 0.0f}},
                  {"Morph should be set to 0"}},
        RuleCase {"timbrality without layer mode expects 1", {{"Timbrality", 0.5f}, {"MorphCtrl_Y", 0.0f}}, {"MorphCtrl_Y should be set to 1"}},
        RuleCase {"morph Z", {{"MorphCtrl_Z", 0.2f}}, {"MorphCtrl_Z should be set to 0"}},
        RuleCase {"routing bounds pass", {{"Mixer_Vco1_ToSteiner_A", 0.25f}, {"Mixer_Vco1_ToLadder_A", 0.745f}}, {}},
        RuleCase {"routing in between",
                  {{"Mixer_Vco1_ToSteiner_A", 0.26f}, {"Mixer_Vco1_ToLadder_A", 0.74f}},
                  {"Mixer_Vco1_ToSteiner_A is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be fully or not routed to filters. (Value : 0.260000)",
                   "Mixer_Vco1_ToLadder_A is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be fully or not routed to filters. (Value : 0.740000)"}},
        RuleCase {"a source routed to no filter",
                  {{"Mixer_Noise_ToSteiner_B", 0.0f}, {"Mixer_Noise_ToLadder_B", 0.25f}},
                  {"VCO1, VCO2 And Noise should be fully routed to at least one filter (Mixer_Noise_ToSteiner_B = 0.000000, Mixer_Noise_ToLadder_B = 0.250000)"}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SoundDesignProductChecksTest, StylesMustComeFromTheVocabularyOrTheLegacyListAndOneMustBeChosen)
{
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    PresetData preset = ProductPreset({});
    preset.mId.mCharacteristics = {{"Styles", {"Not A Style"}}};
    CheckPresetForProduct(errors, warnings, preset, 0);
    EXPECT_EQ(Messages(errors), std::vector<std::string> {"'Not A Style' is not an allowed style"});
    errors.Clear();
    preset.mId.mCharacteristics.clear();
    CheckPresetForProduct(errors, warnings, preset, 0);
    EXPECT_EQ(Messages(errors), std::vector<std::string> {"No selected style"});
    // Another instrument gets no product finding at all.
    errors.Clear();
    preset.mId.mInstrumentId = 60;
    CheckPresetForProduct(errors, warnings, preset, 0);
    EXPECT_EQ(errors.Count() + warnings.Count(), 0u);
}

TEST(SoundDesignProductChecksTest, AConnectionOfOneHalfIsTheFirstSourceAndValuesBelowAreUnused)
{
    PresetData preset = ProductPreset({{"Matrix_ConnectionMap_63", 0.5f}, {"Matrix_ConnectionMap_0", 0.49f}});
    EXPECT_TRUE(IsModulationSourceUsed(preset, 0));
    for (int source = 1; source < 12; ++source)
        EXPECT_FALSE(IsModulationSourceUsed(preset, source)) << source;
    preset.mValues["Matrix_ConnectionMap_12"] = Connection(11);
    EXPECT_TRUE(IsModulationSourceUsed(preset, 11));
}

TEST(SoundDesignProductChecksTest, TheEffectGenerationFollowsTheValueTablesWithoutAddingParameters)
{
    const auto estimate = [](float chorus, float delay, float reverb) {
        return EstimateFxVersion(ProductPreset({{"Chorus_Type", chorus}, {"Delay_Type", delay}, {"Reverb_Type", reverb}}));
    };
    EXPECT_EQ(estimate(0.0f, 1.0f, 0.0f), FxVersionEstimate::Undetermined);
    EXPECT_EQ(estimate(0.0f, 0.125f, 1.0f), FxVersionEstimate::Version8);
    EXPECT_EQ(estimate(0.5f, 0.0f, 0.8887939453125f), FxVersionEstimate::Version9);
    EXPECT_EQ(estimate(0.125f, 0.5f, 0.0f), FxVersionEstimate::InconsistentValues);
    EXPECT_EQ(estimate(0.125f, 0.5f, 0.3f), FxVersionEstimate::UnknownValue);
    // 0.333251953125 written with six digits no longer matches a table value.
    EXPECT_EQ(estimate(0.333252f, 0.0f, 0.0f), FxVersionEstimate::UnknownValue);
    const PresetData bare = ProductPreset({});
    EXPECT_EQ(EstimateFxVersion(bare), FxVersionEstimate::Undetermined);
    EXPECT_TRUE(bare.mValues.empty());
    EXPECT_EQ(ToCsvText(FxVersionEstimate::InconsistentValues), "INCONSISTENT_VALUES");
}

TEST(SoundDesignProductChecksTest, TheRevisionIsSetForVersionsEightAndNineOnlyWhereThePresetHoldsIt)
{
    PresetData preset = ProductPreset({{kPresetRevisionParameter, 0.0f}});
    ASSERT_TRUE(SetPresetRevision(preset, FxVersionEstimate::Version8));
    uint32_t bits = 0;
    std::memcpy(&bits, &preset.mValues.at(kPresetRevisionParameter), sizeof(bits));
    EXPECT_EQ(bits, 0x3DA0A097u);
    ASSERT_TRUE(SetPresetRevision(preset, FxVersionEstimate::Version9));
    std::memcpy(&bits, &preset.mValues.at(kPresetRevisionParameter), sizeof(bits));
    EXPECT_EQ(bits, 0x3DA8A8A3u);
    EXPECT_FALSE(SetPresetRevision(preset, FxVersionEstimate::UnknownValue));
    PresetData without = ProductPreset({});
    EXPECT_FALSE(SetPresetRevision(without, FxVersionEstimate::Version8));
    EXPECT_TRUE(without.mValues.empty());
}
} // namespace
