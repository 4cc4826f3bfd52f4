#pragma once
// The 640 parameter names of the editor processor, by processor index. One place for the
// processor library and for every check of the parameter description against it.

#include <array>
#include <cstdint>
#include <string>

namespace Korvane::Processor::QuartonyxEditor
{
constexpr uint32_t kPanelCount = 152;
constexpr uint32_t kControlCount = 14;
constexpr uint32_t kFirstA = 0;
constexpr uint32_t kFirstB = kFirstA + kPanelCount;         // 152
constexpr uint32_t kFirstMorphed = kFirstB + kPanelCount;   // 304
constexpr uint32_t kFirstCurrent = kFirstMorphed + kPanelCount; // 456
constexpr uint32_t kFirstControl = kFirstCurrent + kPanelCount; // 608
constexpr uint32_t kFirstAutomation = kFirstControl + kControlCount; // 622
constexpr uint32_t kMorphIndex = kFirstAutomation + kControlCount;   // 636
constexpr uint32_t kPresetLoadingIndex = 637;
constexpr uint32_t kInstanceStateIndex = 638;
constexpr uint32_t kPanicIndex = 639;
constexpr uint32_t kParameterCount = 640;

constexpr uint32_t kFirstMatrixAmount = 86;
constexpr uint32_t kMatrixAmountCount = 64;

/// Base names of the panel parameters k = 0 .. 85 (the matrix amounts and the vibrato pair
/// follow, see PanelBaseName).
constexpr std::array<const char*, kFirstMatrixAmount> kPanelBaseNames = {
    "Vco1_Coarse", "Vco1_SawTriMix", "Vco1_SquareMix", "Vco1_Pw", "Vco1_Metalizer", "Vco2_Fine",
    "Vco2_SawTriMix", "Vco2_SquareMix", "Vco2_Pw", "Vco2_Sub", "AudioMods_Sync", "AudioMods_Vco2_ToVco1",
    "AudioMods_Vco_ToVcf", "AudioMods_Noise_ToVcf", "Noise_Colour", "Mixer_Vco1_Level", "Mixer_Vco1_ToSteiner",
    "Mixer_Vco1_ToLadder", "Mixer_Vco2_Level", "Mixer_Vco2_ToSteiner", "Mixer_Vco2_ToLadder", "Mixer_Noise_Level",
    "Mixer_Noise_ToSteiner", "Mixer_Noise_ToLadder", "Steiner_Cutoff", "Lfo1_Polarity", "Steiner_Resonance",
    "Steiner_Slope", "Steiner_Env1_Amt", "Steiner_GritFactor", "Steiner_OutLevel", "Steiner_Pan", "Ladder_Cutoff",
    "Lfo2_Polarity", "Ladder_Resonance", "Ladder_Env1_Amt", "Ladder_Drive", "Ladder_OutLevel", "Ladder_Pan",
    "Vcfs_ParaSerie", "Vcfs_MasterCutoff", "Vcfs_KeyTrack", "Lfo3_Polarity", "Env1_Velo", "Env1_Attack", "Env1_Hold",
    "Env1_Decay", "Env1_Sustain", "Env1_Release", "Env2_Velo", "Env2_Attack", "Env2_Decay", "Env2_Sustain",
    "Env2_Release", "Env3_Delay", "Env3_Attack", "Env3_Decay", "Env3_Sustain", "Env3_Release", "Lfo1_Sync",
    "Lfo1_Rate", "Lfo1_Phase", "Lfo2_Sync", "Lfo2_Rate", "Lfo2_Fade", "Lfo3_Sync", "Lfo3_Rate", "Lfo3_Symmetry",
    "Lfo3_Curve", "Lfo3_Retrig", "Lfo3_Single", "Lfo3_Xlfo1", "Master_Stereo", "Master_GlideTime",
    "Master_BendRange", "Fx_OutLevel", "Fx_Chorus_Level", "Fx_Delay_Level", "Fx_Delay_Lp", "Fx_Delay_Hp",
    "Fx_Delay_Time_1", "Fx_Delay_Regen_1", "Fx_Reverb_Level", "Fx_Reverb_Lp", "Fx_Reverb_Hp", "Fx_Reverb_Time"};

/// Performance controls (index 608 + j) and their automation counterparts (622 + j).
constexpr std::array<const char*, kControlCount> kControlNames = {
    "Hold", "Master_FineTune", "Aft_Para", "Ribbon", "Modwheel", "PitchBend", "Exp_Pedal_1",
    "Exp_Pedal_2", "MorphCtrl_X", "MorphCtrl_Y", "MorphCtrl_Z", "Time_Div", "Swing", "Gate_Length"};
constexpr std::array<const char*, kControlCount> kAutomationNames = {
    "Hold_AUTO", "Master_FineTune_AUTO", "VST3_AfterTouch", "Ribbon_AUTO", "VST3_CtrlModWheel", "VST3_PitchBend",
    "VST3_CtrlExpression", "Exp_Pedal_2_AUTO", "MorphCtrl_X_AUTO", "MorphCtrl_Y_AUTO", "MorphCtrl_Z_AUTO",
    "Time_Div_AUTO", "Swing_AUTO", "Gate_Length_AUTO"};

constexpr std::array<const char*, 4> kNamedValueNames = {"Morph", "PresetLoading", "Instance State", "Panic"};

/// Base name of panel parameter k (0 .. 151).
inline std::string PanelBaseName(uint32_t k)
{
    if (k < kFirstMatrixAmount)
        return kPanelBaseNames[k];
    if (k < kFirstMatrixAmount + kMatrixAmountCount)
    {
        // Decimal without leading zeros (no std::to_string: the library exports nothing of it).
        const uint32_t n = k - kFirstMatrixAmount;
        std::string name = "Matrix_ConnectionAmt_";
        if (n >= 10)
            name += static_cast<char>('0' + n / 10);
        name += static_cast<char>('0' + n % 10);
        return name;
    }
    if (k == 150)
        return "Vibrato_Range";
    if (k == 151)
        return "Vibrato_Speed";
    return std::string();
}

/// Name of a processor index (empty above 639).
inline std::string ParameterName(uint32_t index)
{
    if (index < kFirstB)
        return PanelBaseName(index) + "_A";
    if (index < kFirstMorphed)
        return PanelBaseName(index - kFirstB) + "_B";
    if (index < kFirstCurrent)
        return PanelBaseName(index - kFirstMorphed) + "_M";
    if (index < kFirstControl)
        return PanelBaseName(index - kFirstCurrent);
    if (index < kFirstAutomation)
        return kControlNames[index - kFirstControl];
    if (index < kMorphIndex)
        return kAutomationNames[index - kFirstAutomation];
    if (index < kParameterCount)
        return kNamedValueNames[index - kMorphIndex];
    return std::string();
}

/// All 640 names in index order.
inline std::array<std::string, kParameterCount> AllParameterNames()
{
    std::array<std::string, kParameterCount> names;
    for (uint32_t i = 0; i < kParameterCount; ++i)
        names[i] = ParameterName(i);
    return names;
}
} // namespace Korvane::Processor::QuartonyxEditor
