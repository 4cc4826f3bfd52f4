// The factory library that ships with the plug-in passes the sound designers' validation of its
// own banks: the checks of the pack validation with the product's guideline rules and the
// comment spelling, as the sound-design window runs them.

#include "controller/QuartonyxProductChecks.h"

#include "Preset/files/PresetPackValidation.h"
#include "Preset/files/PresetValidation.h"
#include "sounddesign/SpellingDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

using namespace Korvane;
using Korvane::JuceKorvaneLib::PresetCheckResultContainer;

namespace
{
namespace fs = std::filesystem;

const fs::path& ShippedFactoryFolder()
{
    static const fs::path folder = fs::path(QNX_SOURCE_DIR) / "resources/library/Quartonyx Connect/Factory";
    return folder;
}

std::vector<std::string> ShippedBanks()
{
    std::vector<std::string> banks;
    for (const auto& entry : fs::directory_iterator(ShippedFactoryFolder()))
        if (entry.is_directory())
            banks.push_back(entry.path().filename().string());
    std::sort(banks.begin(), banks.end());
    return banks;
}

/// Every finding as "<code> <message>", for a readable failure.
std::vector<std::string> Findings(const PresetCheckResultContainer& results)
{
    std::vector<std::string> texts;
    for (const auto& [code, findings] : results.mResultsByCode)
        for (const auto& finding : findings)
            texts.push_back(std::to_string(code) + " " + finding.mMessage);
    return texts;
}

class ShippedBankTest : public ::testing::TestWithParam<std::string>
{
protected:
    static void SetUpTestSuite()
    {
        // The name lists the sound-design window fills before its first validation.
        auto& tables = JuceKorvaneLib::PresetValidationTables::Get();
        if (tables.mDesigners.empty())
            tables.mDesigners = JuceKorvaneLib::SoundDesignerNames();
        if (tables.mTributeArtists.empty())
            tables.mTributeArtists = JuceKorvaneLib::TributeNames();
        if (tables.mAcceptedPacks.empty())
            tables.mAcceptedPacks = JuceKorvaneLib::AcceptedPackNames();
    }
};

TEST(ShippedLibrary, HoldsTheFactoryBanks)
{
    EXPECT_EQ(ShippedBanks(), (std::vector<std::string> {"Factory 3.0", "Quartonyx 12 Factory 2.0"}));
}

TEST_P(ShippedBankTest, ValidatesWithoutFindings)
{
    const auto speller = JuceKorvaneLib::SoundDesignManager::CreatePresetSpeller(
        QNX_HUNSPELL_AFF, QNX_HUNSPELL_DIC,
        (fs::path(QNX_SOURCE_DIR) / "resources/dictionary/en_US_korvane.dic").string());
    ASSERT_NE(speller, nullptr);
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    JuceKorvaneLib::RunPackValidation(ShippedFactoryFolder() / GetParam(), errors, warnings, speller.get(),
                                      [&](JuceKorvaneLib::PresetData& preset, int32_t index) {
                                          QuartonyxEditor::CheckPresetForProduct(errors, warnings, preset, index);
                                      });
    EXPECT_EQ(Findings(errors), std::vector<std::string> {}) << "errors of " << GetParam();
    EXPECT_EQ(Findings(warnings), std::vector<std::string> {}) << "warnings of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryBank, ShippedBankTest, ::testing::ValuesIn(ShippedBanks()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
} // namespace
