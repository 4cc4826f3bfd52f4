#pragma once
// The synthesizer's own content rules for its presets (run during a pack validation), the
// decoding of the modulation matrix's connections, and the estimate of the effect-type
// generation a preset was made with. Pure functions of a preset; any thread.

#include "Preset/records/PresetData.h"
#include "Preset/files/PresetPackValidation.h"

#include <array>
#include <cstdint>
#include <string>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;

/// The effect-type parameters, in the order of the effect-version CSV columns.
inline const std::array<std::string, 3> kFxTypeParameters {"Chorus_Type", "Delay_Type", "Reverb_Type"};
/// The morph values the rules expect at 0 or 1 by the timbrality.
inline const std::array<std::string, 3> kMorphValueParameters {"Morph", "MorphCtrl_X", "MorphCtrl_Y"};
/// The oscillator routing parameters; consecutive names form the (Steiner, Ladder) pairs.
inline const std::array<std::string, 12> kOscillatorRoutingParameters {
    "Mixer_Vco1_ToSteiner_A", "Mixer_Vco1_ToLadder_A", "Mixer_Vco2_ToSteiner_A", "Mixer_Vco2_ToLadder_A",
    "Mixer_Noise_ToSteiner_A", "Mixer_Noise_ToLadder_A", "Mixer_Vco1_ToSteiner_B", "Mixer_Vco1_ToLadder_B",
    "Mixer_Vco2_ToSteiner_B", "Mixer_Vco2_ToLadder_B", "Mixer_Noise_ToSteiner_B", "Mixer_Noise_ToLadder_B"};
/// The parameter that records the effect generation.
inline constexpr const char* kPresetRevisionParameter = "Quartonyx_Preset_Revision";
/// The instrument whose presets the rules apply to.
inline constexpr int32_t kProductInstrumentId = 48;

/// The effect-type generation of a preset.
enum class FxVersionEstimate : int32_t
{
    Undetermined = 0,
    Version8 = 1,
    Version9 = 2,
    UnknownValue = 3,
    InconsistentValues = 4
};

/// "UNDETERMINED", "VERSION 8", "VERSION 9", "UNKNOWN_VAL", "INCONSISTENT_VALUES".
std::string ToCsvText(FxVersionEstimate estimate);

/// Whether any of the matrix connections "Matrix_ConnectionMap_0" to "_63" (a value of 0.5 and
/// above) has `source` as its source.
bool IsModulationSourceUsed(const PresetData& preset, int source);

/// The generation of the preset's three effect types. An absent effect type counts as 0; the
/// preset is not changed (the synthesizer's presets need not hold these parameters).
FxVersionEstimate EstimateFxVersion(const PresetData& preset);

/// Sets the revision parameter for VERSION 8 or 9 and answers true; false, nothing changed, for
/// the other estimates and for a preset that does not hold the parameter.
bool SetPresetRevision(PresetData& preset, FxVersionEstimate estimate);

/// The product's guideline rules for one preset of the synthesizer (other instruments are left
/// alone): warnings into `warnings`, errors into `errors`, all with code 15. A rule whose
/// parameter the preset does not hold is skipped.
void CheckPresetForProduct(JuceKorvaneLib::PresetCheckResultContainer& errors,
                           JuceKorvaneLib::PresetCheckResultContainer& warnings, const PresetData& preset,
                           int presetIndex);
} // namespace Korvane::QuartonyxEditor
