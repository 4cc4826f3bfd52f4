// Fixed repairs of factory presets' contents, run by every migration of a factory preset.

#include "Preset/records/PresetData.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string N(int n) { return std::to_string(n); }

/// The values of a preset as the repairs read them: a read of an absent name creates it with 0.
struct Values
{
    std::map<std::string, float>& mMap;
    float& operator[](const std::string& name) { return mMap[name]; }
    bool Is(const std::string& name, float value) { return mMap[name] == value; }
    const float* Find(const std::string& name) const
    {
        const auto it = mMap.find(name);
        return it == mMap.end() ? nullptr : &it->second;
    }
};

void RepairModulationSlots(Values& v) // instrument 3
{
    bool routed = false;
    int free = 0;
    for (int n = 1; n <= 8; ++n)
    {
        const std::string slot = "MODULATION0" + N(n);
        const float input = v[slot + "_INPUT"];
        if (input == 0.53333336f && v.Is(slot + "_OUTPUT", 0.31428573f))
            routed = true;
        if (input == 0.8f)
            free = n;
    }
    if (routed || free == 0)
        return;
    const std::string slot = "MODULATION0" + N(free);
    v[slot + "_INPUT"] = 0.53333336f;
    v[slot + "_AMOUNT"] = 0.5f;
    v[slot + "_OUTPUT"] = 0.31428573f;
}

void RepairPedalRig(Values& v) // instrument 59
{
    const float keyboardModel = v["Keyboard Model"];
    auto type = [&](int p) -> float& { return v["PedalRig_Pedal" + N(p) + "_ModuleType"]; };
    for (int p = 4; p >= 1; --p)
        if (type(p) == 0.6f)
            return;
    if (keyboardModel != 0.0f)
        return;
    for (int p = 4; p >= 1; --p)
        if (type(p) == 0.0f)
        {
            const std::string pedal = "PedalRig_Pedal" + N(p);
            type(p) = 0.6f;
            v[pedal + "_StereoPan_LFO_MidiSync"] = 1.0f;
            v[pedal + "_StereoPan_RateSync"] = 0.625f;
            v[pedal + "_Wet"] = 0.0f;
            return;
        }
}

void RepairFilterInput(Values& v) // instrument 2
{
    auto setUp = [&](const char* input, const char* amount) {
        v[input] = 0.5974843f;
        v[amount] = 0.5f;
    };
    if (v.Is("IN_FM2_FILTRE1", 0.0f))
        setUp("IN_FM2_FILTRE1", "AMOUNT_FM2_FILTRE1");
    else if (v.Is("IN_FM3_FILTRE1", 0.0f))
        setUp("IN_FM3_FILTRE1", "AMOUNT_FM3_FILTRE1");
    else if (v.Is("IN_FM1_FILTRE1", 0.0f) && !v.Is("SELECT_FILTRE1", 0.0f) && !v.Is("SELECT_FILTRE1", 1.0f))
        setUp("IN_FM1_FILTRE1", "AMOUNT_FM1_FILTRE1");
    else if (v.Is("IN_RM1_FILTRE1", 0.0f) && (v.Is("SELECT_FILTRE1", 0.0f) || v.Is("SELECT_FILTRE1", 1.0f)))
        setUp("IN_RM1_FILTRE1", "AMOUNT_RES_FILTRE1");

    if (!v.Is("TRANCHE2U_1", 0.5f) && !v.Is("TRANCHE2U_2", 0.5f) && !v.Is("TRANCHE2U_3", 0.5f)
        && v.Is("TRANCHE2U_4", 1.0f))
        v["TRANCHE2U_4"] = 0.5f;
}

void RepairFunctionGenerator(Values& v) // instrument 27
{
    float sum = 0.0f;
    for (int n = 1; n <= 5; ++n)
        sum += v["ModEnvelope_" + N(n) + "_FunctionGenerator_Destination"];
    if (!v.Is("ModEnvelope_5_FunctionGenerator_Destination", 0.0f))
        return;
    static const std::pair<const char*, float> kSetUp[] = {
        {"Destination", 0.35714287f}, {"Amount", 0.5f},  {"RateSynced", 0.4f}, {"RateUnSynced", 0.4f},
        {"Mode", 1.0f},               {"PointX1", 0.0f}, {"PointY1", 0.5f},    {"PointX2", 0.25f},
        {"PointY2", 1.0f},            {"PointX3", 0.75f}, {"PointY3", 0.0f},   {"PointX4", 1.0f},
        {"PointY4", 0.5f},            {"LastActivePointIndex", 0.2f},
    };
    for (const auto& [suffix, value] : kSetUp)
        v[std::string("ModEnvelope_5_FunctionGenerator_") + suffix] = value;
    if (sum == 0.0f)
        v["Tarvessa_ModEnvelopes_OnOff"] = 1.0f;
}

void RepairModulationSource(Values& v) // instrument 8
{
    std::vector<std::string> sources {"VCF Modulation Source", "VCO1 Modulation Source", "VCO2 Modulation Source"};
    for (int k = 1; k <= 8; ++k)
        sources.push_back("Modulation " + N(k) + " Source");
    for (const std::string& source : sources)
        if (v.Is(source, 1.0f))
            return;
    if (v.Is("VCF Modulation Source", 0.5f))
        return;
    for (int k = 1; k <= 8; ++k)
        if (v.Is("Modulation " + N(k) + " Source", 0.875f) && v.Is("Modulation " + N(k) + " Destination", 0.30769232f))
            return;
    for (int k = 1; k <= 8; ++k)
        if (v.Is("Modulation " + N(k) + " Source", 0.0f))
        {
            v["Modulation " + N(k) + " Source"] = 1.0f;
            v["Modulation " + N(k) + " Amount"] = 0.5f;
            v["Modulation " + N(k) + " Destination"] = 0.30769232f;
            return;
        }
}

void RepairGroupModulation(Values& v) // instrument 36
{
    auto amount = [](int k, int o) { return "GroupModulations_Src" + N(k) + "_Out" + N(o) + "_Amount"; };
    bool sequencerInUse = false;
    bool sourceOneRouted = false;
    for (int o = 0; o <= 3 && !sourceOneRouted; ++o)
        if (const float* a = v.Find(amount(1, o)))
            sourceOneRouted = *a != 0.5f;
    if (sourceOneRouted)
    {
        for (int s = 1; s <= 32 && !sequencerInUse; ++s)
            sequencerInUse = !v.Is("GroupModulations_StepSeq_StepVal" + N(s), 0.5f);
        if (!sequencerInUse)
            for (int o = 0; o <= 3; ++o)
                if (v.Find(amount(1, o)) != nullptr)
                    v[amount(1, o)] = 0.5f;
    }
    const float transpose = v["Sequencer_KeyboardTranspose"];
    if (sequencerInUse || transpose == 1.0f)
        return;
    bool found = false;
    for (int n = 1; n <= 4; ++n)
        if (v.Is("Param" + N(n) + "_ModDest", 0.08695652f))
        {
            found = true;
            if (v.Find(amount(2, n - 1)) == nullptr)
                v[amount(2, n - 1)] = 0.501f;
        }
    if (found)
        return;
    for (int o = 0; o <= 3; ++o)
    {
        bool free = true;
        for (int k = 1; k <= 6 && free; ++k)
            if (const float* a = v.Find(amount(k, o)))
                free = *a == 0.5f;
        if (free)
        {
            v["Param" + N(o + 1) + "_ModDest"] = 0.08695652f;
            v[amount(2, o)] = 0.501f;
            return;
        }
    }
}
} // namespace

void PresetData::RepairFactoryContent(int32_t slotInstrument)
{
    if (!mId.mIsFactory)
        return;
    Values v {mValues};
    if (slotInstrument == 3)
        RepairModulationSlots(v);
    switch (slotInstrument)
    {
    case 28:
        if (v.Is("Equalizer Low Shelf Active", 0.0f))
        {
            v["Equalizer Low Shelf Active"] = 1.0f;
            v["Equalizer Low Shelf Gain"] = 0.5f;
        }
        if (v.Is("Equalizer High Shelf Active", 0.0f))
        {
            v["Equalizer High Shelf Active"] = 1.0f;
            v["Equalizer High Shelf Gain"] = 0.5f;
        }
        break;
    case 11:
        if (v.Is("Tremolo On/Off", 0.0f))
            v["Tremolo Depth"] = v["Tremolo Rate"] = 0.0f;
        if (v.Is("Vibrato On/Off", 0.0f))
            v["Vibrato Depth"] = v["Vibrato Rate"] = 0.0f;
        break;
    case 59:
        if (v.Is("Preamp Vibrato On", 0.0f))
        {
            v["Preamp Vibrato Intensity"] = 0.0f;
            v["Preamp Vibrato Speed"] = 0.5f;
        }
        RepairPedalRig(v);
        break;
    case 38:
        if (v.Is("Chorus Upper", 0.0f))
            v["Organ Chorus Type"] = 0.0f;
        break;
    case 2:
        RepairFilterInput(v);
        break;
    case 14:
        if (v.Is("Tremolo On/Off", 0.0f))
            v["Tremolo Rate"] = v["Tremolo Ratio"] = 0.0f;
        if (v.Is("AR Env On/Off", 0.0f))
            v["AR Env Attack"] = v["AR Env Release"] = 0.0f;
        break;
    case 13:
        if (v.Is("Vibrato_Amp", 0.0f) && v.Is("Voice1_Osc1_Vibrato", 0.0f) && v.Is("Voice1_Osc2_Vibrato", 0.0f)
            && v.Is("Voice1_Filter_Vibrato", 0.0f))
            v["Voice1_Osc1_Vibrato"] = v["Voice1_Osc2_Vibrato"] = v["Voice1_Filter_Vibrato"] = 1.0f;
        break;
    case 26:
        for (int n = 1; n <= 10; ++n)
        {
            const std::string voice = "Voice" + N(n) + "_Veronde_Voice_";
            if (v.Is(voice + "VibratoToFilter", 0.0f) && v.Is(voice + "VibratoToLevel", 0.0f)
                && v.Is(voice + "VibratoSpeed", 0.0f))
                v[voice + "VibratoSpeed"] = 0.62f;
        }
        break;
    case 12:
        if (v.Is("Resonator Mode", 0.0f))
        {
            v["Resonator Cutoff 1"] = v["Resonator Cutoff 2"] = v["Resonator Cutoff 3"] = 0.83f;
            v["Resonator Gain 1"] = 1.0f;
            v["Resonator Gain 2"] = v["Resonator Gain 3"] = 0.0f;
        }
        break;
    case 15:
        for (int p = 1; p <= 2; ++p)
            if (v.Is("Partial Modulation " + N(p), 0.0f) && v.Is("Index Envelope Sustain " + N(p), 0.0f))
                v["Index Envelope Sustain " + N(p)] = 1.0f;
        break;
    case 27:
        RepairFunctionGenerator(v);
        break;
    case 8:
        RepairModulationSource(v);
        break;
    case 36:
        if (mId.mPackName != "Factory")
            RepairGroupModulation(v);
        break;
    default:
        break;
    }
}
} // namespace Korvane::JuceKorvaneLib
