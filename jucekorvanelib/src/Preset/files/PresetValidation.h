#pragma once
// What the sound designers' preset validator reports: the finding codes with their help texts and
// automatic fixes, and the names designers, tributes and packs are checked against. The findings
// themselves are a PresetCheckResultContainer (PresetPackValidation.h).

#include "Preset/records/PresetData.h"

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

} // namespace Korvane::JuceKorvaneLib
