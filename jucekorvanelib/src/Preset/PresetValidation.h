#pragma once
// What the sound designers' preset validator reports: the finding codes with their help texts and
// automatic fixes, the names designers, tributes and packs are checked against, one finding, the
// findings of a validation run grouped by code, and the unit-range check of macro bounds.

#include "Preset/PresetData.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Finding code -> help text (45 codes; 39 is not assigned). The window shows "[HELP] " first.
const std::unordered_map<int32_t, std::string>& ValidationMessages();
/// Finding code -> the text of its automatic fix; only these five codes offer one.
const std::unordered_map<int32_t, std::string>& ValidationFixMessages();
/// The accepted sound-designer names (254, the maker among them).
const std::set<std::string>& SoundDesignerNames();
/// The accepted tribute names (66, each ending with " Tribute").
const std::set<std::string>& TributeNames();
/// Instrument id -> the pack names accepted for its presets (ids 22, 26 and 66).
const std::map<int32_t, std::set<std::string>>& AcceptedPackNames();

/// Finding codes the validator and the range check use by name.
inline constexpr int32_t kFindingMacroRange = 12;
inline constexpr int32_t kFindingGuideline = 15;

/// One finding of the validator.
struct PresetValidationEntry
{
    PresetValidationEntry() = default;
    PresetValidationEntry(int32_t code, std::string path, const PresetData& preset, int32_t value);
    PresetValidationEntry(int32_t code, std::string path, int32_t value);

    std::string mFirstText;   ///< set when another finding of the same preset is fixed
    std::string mSecondText;  ///< likewise
    std::string mPath;        ///< the preset file the finding is about
    PresetData mPreset;       ///< as the validator read it (a default preset for an unreadable file)
    int32_t mCode = 0;        ///< a key of ValidationMessages
    int32_t mValue = 0;       ///< the number of the validated preset (all its findings share it)
};

/// The findings of a validation run: code -> findings in the order they were recorded.
class PresetValidationResults
{
public:
    std::map<int32_t, std::vector<PresetValidationEntry>> mEntries;

    /// Records a finding about `preset` (its path is `text`).
    static void AddEntry(PresetValidationResults& results, int32_t code, const std::string& text,
                         const PresetData& preset, int32_t value);
    /// Removes a fixed finding (the first of its code carrying its value; codes left empty go)
    /// and shows the fixed preset in every other finding of the same value.
    static void RemoveFixedEntry(PresetValidationResults& results, const PresetValidationEntry& fixed);

    /// What CheckUnitRange reports into: the validated preset, the findings, a text naming where
    /// the value sits, and the preset's number.
    struct RangeContext
    {
        const PresetData& mPreset;
        PresetValidationResults& mResults;
        std::string mText;
        int32_t mValue = 0;
    };
    /// A parameter value of the preset outside 0..1 (beyond 0.00001 of either end) becomes a
    /// finding of code 12: "<name> <value, six decimals> in <text>". An absent name or NaN adds
    /// nothing.
    static void CheckUnitRange(const RangeContext& context, const std::string& name);
};
} // namespace Korvane::JuceKorvaneLib
