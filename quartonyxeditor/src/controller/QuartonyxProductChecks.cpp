#include "controller/QuartonyxProductChecks.h"

#include "Preset/vocabulary/PresetVocabulary.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetCheckResultContainer;

namespace
{
std::optional<float> ProductValueOf(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mValues.find(name);
    return found != preset.mValues.end() ? std::optional<float>(found->second) : std::nullopt;
}

bool IsOneOf(float value, std::initializer_list<float> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsCommonFxValue(float v) { return IsOneOf(v, {0.0f, 1.0f}); }
bool IsVersion8FxValue(float v)
{
    return IsOneOf(v, {0.125f, 0.375f, 0.625f, 0.875f, 0.333251953125f, 0.6666259765625f});
}
bool IsVersion9FxValue(float v)
{
    return IsOneOf(v, {0.5f, 0.1666259765625f, 0.833251953125f, 0.4443359375f, 0.8887939453125f});
}

float FloatFromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

constexpr int kWheelSource = 9;
constexpr int kMorphYSource = 10;
constexpr int kMorphZSource = 11;
} // namespace

std::string ToCsvText(FxVersionEstimate estimate)
{
    switch (estimate)
    {
    case FxVersionEstimate::Undetermined: return "UNDETERMINED";
    case FxVersionEstimate::Version8: return "VERSION 8";
    case FxVersionEstimate::Version9: return "VERSION 9";
    case FxVersionEstimate::UnknownValue: return "UNKNOWN_VAL";
    case FxVersionEstimate::InconsistentValues: return "INCONSISTENT_VALUES";
    }
    return "UNDETERMINED";
}

bool IsModulationSourceUsed(const PresetData& preset, int source)
{
    for (int n = 0; n < 64; ++n)
    {
        const std::optional<float> x = ProductValueOf(preset, "Matrix_ConnectionMap_" + std::to_string(n));
        if (!x.has_value() || !(*x >= 0.5f))
            continue;
        const float unit = 2.0f * *x - 1.0f;
        const auto packed = static_cast<int64_t>(static_cast<double>(unit) * 8192.0);
        if (((packed >> 7) & 0x7F) == source)
            return true;
    }
    return false;
}

FxVersionEstimate EstimateFxVersion(const PresetData& preset)
{
    std::array<float, 3> values {};
    for (std::size_t i = 0; i < kFxTypeParameters.size(); ++i)
        values[i] = ProductValueOf(preset, kFxTypeParameters[i]).value_or(0.0f);
    for (float v : values)
        if (!IsCommonFxValue(v) && !IsVersion8FxValue(v) && !IsVersion9FxValue(v))
            return FxVersionEstimate::UnknownValue;
    FxVersionEstimate state = FxVersionEstimate::Undetermined;
    for (float v : values)
    {
        if (state == FxVersionEstimate::Undetermined)
        {
            if (IsVersion8FxValue(v))
                state = FxVersionEstimate::Version8;
            else if (IsVersion9FxValue(v))
                state = FxVersionEstimate::Version9;
        }
        else if ((state == FxVersionEstimate::Version8 && IsVersion9FxValue(v))
                 || (state == FxVersionEstimate::Version9 && IsVersion8FxValue(v)))
            return FxVersionEstimate::InconsistentValues;
    }
    return state;
}

bool SetPresetRevision(PresetData& preset, FxVersionEstimate estimate)
{
    if (estimate != FxVersionEstimate::Version8 && estimate != FxVersionEstimate::Version9)
        return false;
    const auto found = preset.mValues.find(kPresetRevisionParameter);
    if (found == preset.mValues.end())
        return false;
    found->second = FloatFromBits(estimate == FxVersionEstimate::Version8 ? 0x3DA0A097u : 0x3DA8A8A3u);
    return true;
}

void CheckPresetForProduct(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           const PresetData& preset, int presetIndex)
{
    if (preset.mId.mInstrumentId != kProductInstrumentId)
        return;
    const auto warn = [&](const std::string& message) {
        JuceKorvaneLib::ReportPresetRemark(warnings, preset, message, presetIndex);
    };
    for (const char* cutoff : {"Vcfs_MasterCutoff_A", "Vcfs_MasterCutoff_B"})
    {
        const std::optional<float> v = ProductValueOf(preset, cutoff);
        if (v.has_value() && (*v < 0.35f || *v > 0.65f))
            warn(std::string(cutoff) + " is not around 0.5 (Value :  " + std::to_string(*v) + ")");
    }
    if (const auto wheel = ProductValueOf(preset, "ModWheel_Dest"); wheel == 0.0f && !IsModulationSourceUsed(preset, kWheelSource))
        warn("Wheel destination is Matrix but no modulation is using this source");
    if (const auto morph = ProductValueOf(preset, "MorphCtrl_Dest"); morph == 0.0f)
    {
        if (!IsModulationSourceUsed(preset, kWheelSource))
            warn("Glissora destination is Matrix but modulation source X is unused");
        if (!IsModulationSourceUsed(preset, kMorphYSource))
            warn("Glissora destination is Matrix but modulation source Y is unused");
        if (!IsModulationSourceUsed(preset, kMorphZSource))
            warn("Glissora destination is Matrix but modulation source Z is unused");
    }
    if (const std::optional<float> timbrality = ProductValueOf(preset, "Timbrality"))
    {
        const double t = *timbrality;
        int expected = 1;
        if (t <= 0.49)
            expected = 0;
        else if (t < 0.51)
        {
            const std::optional<float> layer = ProductValueOf(preset, "Layer_Mode");
            expected = layer.has_value() && *layer > 0.5f ? 0 : 1;
        }
        for (const std::string& name : kMorphValueParameters)
            if (const auto value = ProductValueOf(preset, name); value.has_value() && *value != static_cast<float>(expected))
                warn(name + " should be set to " + std::to_string(expected));
    }
    if (const auto z = ProductValueOf(preset, "MorphCtrl_Z"); z.has_value() && *z != 0.0f)
        warn("MorphCtrl_Z should be set to 0");
    for (const std::string& name : kOscillatorRoutingParameters)
        if (const auto v = ProductValueOf(preset, name); v.has_value() && *v > 0.25f && *v < 0.745f)
            warn(name + " is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be fully or not routed to filters. (Value : " +
                 std::to_string(*v) + ")");
    for (std::size_t i = 0; i + 1 < kOscillatorRoutingParameters.size(); i += 2)
    {
        const std::string& steiner = kOscillatorRoutingParameters[i];
        const std::string& ladder = kOscillatorRoutingParameters[i + 1];
        const auto s = ProductValueOf(preset, steiner);
        const auto l = ProductValueOf(preset, ladder);
        if (s.has_value() && l.has_value() && *s <= 0.25f && *l <= 0.25f)
            warn("VCO1, VCO2 And Noise should be fully routed to at least one filter (" + steiner + " = " +
                 std::to_string(*s) + ", " + ladder + " = " + std::to_string(*l) + ")");
    }
    const auto& legacy = JuceKorvaneLib::LegacyCharacteristics();
    const auto& vocabulary = JuceKorvaneLib::GetPresetVocabulary(JuceKorvaneLib::UsesEffectVocabulary(kProductInstrumentId)).mCharacteristics;
    for (const auto& [category, names] : preset.mId.mCharacteristics)
    {
        const auto allowed = vocabulary.find(category);
        for (const std::string& name : names)
        {
            const bool isLegacy = std::find(legacy.begin(), legacy.end(), name) != legacy.end();
            const bool inCategory = allowed != vocabulary.end()
                                    && std::find(allowed->second.begin(), allowed->second.end(), name) != allowed->second.end();
            if (!isLegacy && !inCategory)
                JuceKorvaneLib::ReportPresetFailure(errors, preset, "'" + name + "' is not an allowed style", presetIndex, true);
        }
    }
    if (preset.mId.mCharacteristics.empty())
        JuceKorvaneLib::ReportPresetFailure(errors, preset, "No selected style", presetIndex, true);
}
} // namespace Korvane::QuartonyxEditor
