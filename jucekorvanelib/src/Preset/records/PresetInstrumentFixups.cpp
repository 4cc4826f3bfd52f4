// The per-instrument rules of the pack validation: what each instrument's presets need to suit
// the preset player, reported as remarks and failures and, where a rule can, repaired in memory.
// Float values are read with insertion (an absent name reads 0 and is added), in the order the
// rules state, so the names a rule leaves behind follow that order.
#include "Preset/files/PresetPackValidation.h"

#include <CLog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <regex>

namespace Korvane::JuceKorvaneLib
{
namespace
{
using ValueMap = std::map<std::string, float>;

/// A warning line made of the rule's tag, the preset's name and the suffix.
void LogLine(const char* tag, const PresetData& preset, const std::string& suffix)
{
    KLOG("common", kLogWarning, tag, preset.mId.mName, suffix);
}

/// A direct entry of the rule's own code: its tag and the preset's name.
void AddDirectEntry(PresetCheckResultContainer& list, int32_t code, const char* tag, const PresetData& preset, int32_t index)
{
    list.AddEntry(code, std::string(tag) + preset.mId.mName, preset, index);
}

void ReportModWheelValue(PresetCheckResultContainer& remarks, PresetData& preset, int32_t index)
{
    const float wheel = preset.mValues["VST3_CtrlModWheel"];
    if (wheel != 0.0f)
    {
        char text[64];
        std::snprintf(text, sizeof text, "Mod Wheel activated %f", static_cast<double>(wheel));
        ReportPresetRemark(remarks, preset, text, index);
    }
}

bool IsTemplate(const PresetData& preset)
{
    return preset.mId.mType == "Template";
}

// ----- Modulation, envelopes, sustain -----

void FixupLfoToCutoffMatrix(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                            int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 3 || IsTemplate(preset))
        return;
    ValueMap& v = preset.mValues;
    const auto line = [](int i, const char* field) { return "MODULATION0" + std::to_string(i) + field; };
    bool connected = false;
    int freeLine = 0;
    for (int i = 1; i <= 8; ++i)
    {
        if (v[line(i, "_INPUT")] == 0.53333336f && v[line(i, "_OUTPUT")] == 0.31428573f)
            connected = true;
        if (v[line(i, "_INPUT")] == 0.8f)
            freeLine = i;
    }
    if (!connected)
    {
        std::string text = "LFO must be connected on CUTOFF on modulation matrix";
        if (freeLine != 0)
            text += " (Slot " + std::to_string(freeLine) + " Available)";
        ReportPresetRemark(remarks, preset, text, index);
        if (freeLine != 0)
        {
            v[line(freeLine, "_INPUT")] = 0.53333336f;
            v[line(freeLine, "_AMOUNT")] = 0.5f;
            v[line(freeLine, "_OUTPUT")] = 0.31428573f;
            LogLine("[Modular] ", preset, " (modified)");
            modified = true;
        }
    }
    if (v["TRAPPE_MODUL"] == 0.0f)
        ReportPresetRemark(remarks, preset, "Modulation Matrix OFF", index);
    ReportModWheelValue(remarks, preset, index);
}

void ReportModWheel(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset, int32_t index,
                    bool&)
{
    if (preset.mId.mInstrumentId != 7 || IsTemplate(preset))
        return;
    ReportModWheelValue(remarks, preset, index);
}

void FixupLfoModulation(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                        int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 8 || IsTemplate(preset))
        return;
    ValueMap& v = preset.mValues;
    const auto source = [](int i) { return "Modulation " + std::to_string(i) + " Source"; };
    const auto anySourceIs = [&](float value) {
        for (int i = 1; i <= 8; ++i)
            if (v[source(i)] == value)
                return true;
        return false;
    };
    if (v["VCF Modulation Source"] != 0.0f || (v["VCO1 Modulation Source"] != 0.0f && v["VCO1 Mix"] != 0.5f)
        || (v["VCO2 Modulation Source"] != 0.0f && v["VCO2 Mix"] != 0.5f) || anySourceIs(0.875f) || anySourceIs(1.0f))
        return;
    ReportPresetRemark(remarks, preset, "LFO not connected on modulation matrix / filter / vco1 / vco2", index);
    if (modified)
        return;
    for (int i = 1; i <= 8; ++i)
        if (v[source(i)] == 0.0f)
        {
            v[source(i)] = 0.875f;
            v["Modulation " + std::to_string(i) + " Amount"] = 0.5f;
            v["Modulation " + std::to_string(i) + " Destination"] = 0.30769232f;
            LogLine("[Analog] ", preset, " (modified)");
            modified = true;
            return;
        }
    ReportPresetFailure(failures, preset, "LFO not connected - no empty slot", index, true);
}

void FixupMatrixLine1(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                      int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 6 || IsTemplate(preset))
        return;
    ValueMap& v = preset.mValues;
    if (v["SYNTH_MODE"] != 0.0f && v["MATRIX_LINE_1"] == 0.0f)
    {
        ReportPresetRemark(remarks, preset, "LFO not connected", index);
        v["MATRIX_LINE_1"] = 64.0f;
        v["MATRIX_AMOUNT1"] = 0.0f;
        LogLine("[Matrix] ", preset, " (modified)");
        modified = true;
    }
    ReportModWheelValue(remarks, preset, index);
}

void FixupSustainAndChorus(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                           int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 4)
        return;
    ValueMap& v = preset.mValues;
    if (v["SUSTAIN_TIME"] != 0.0f && v["PEDALE_SUSTAIN_ON"] == 0.0f)
        ReportPresetRemark(remarks, preset, "Sustain Time defined but Pedal not activated", index);
    if (v["SUSTAIN_TIME"] == 0.0f)
    {
        ReportPresetRemark(remarks, preset, "Sustain Time = 0, No Sustain Effect", index);
        LogLine("[Polysix] ", preset, " (modified)");
        v["SUSTAIN_TIME"] = 1.0f;
        v["PEDALE_SUSTAIN_ON"] = 1.0f;
        modified = true;
    }
    if (v["ON_CHORUS"] == 0.0f && v["TYPE_CHORUS"] == 0.0f && v["DEPTH_CHORUS"] == 0.0f)
        ReportPresetRemark(remarks, preset,
                           "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency into Tesserine",
                           index);
    ReportModWheelValue(remarks, preset, index);
}

void CheckModAmounts(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset, int32_t index,
                     bool&)
{
    if (preset.mId.mInstrumentId != 5)
        return;
    ValueMap& v = preset.mValues;
    if (v["AMOUNT_FM3_OSC1"] == 0.0f && v["AMOUNT_FM3_OSC2"] == 0.0f && v["AMOUNT_FM3_OSC3"] == 0.0f
        && v["AMOUNT_FM2_FILTER"] == 0.0f && v["AMOUNT_AM_EXP_VCA"] == 0.0f)
        ReportPresetRemark(remarks, preset, "Amount ADSR empty", index);
    ReportModWheelValue(remarks, preset, index);
}

void FixupEnvelopeRouting(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                          int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 13)
        return;
    constexpr std::array<float, 5> kEnvelopes {0.4074074f, 0.44444445f, 0.4814815f, 0.5185185f, 0.5555556f};
    constexpr std::array<float, 5> kLfos {0.5925926f, 0.6296296f, 0.6666667f, 0.7037037f, 0.7407408f};
    constexpr float kFilterFreq = 0.14893617f;
    constexpr float kFilterRes = 0.17021276f;
    constexpr float kVca2 = 0.21276596f;
    const auto in = [](const auto& set, float value) { return std::find(set.begin(), set.end(), value) != set.end(); };
    const auto near = [](float a, float b) { return std::fabs(a - b) < 0.00001f; };
    ValueMap& v = preset.mValues;
    const auto slot = [](int i, const char* field) { return "Voice1_ModSlot" + std::to_string(i) + field; };

    bool envelopeOnFilter = false;
    for (int i = 1; i <= 40; ++i)
    {
        const float dest = v[slot(i, "_dest")];
        if ((dest == kFilterFreq || dest == kFilterRes) && in(kEnvelopes, v[slot(i, "_src")]))
            envelopeOnFilter = true;
    }
    if (!envelopeOnFilter)
    {
        ReportPresetRemark(remarks, preset, "No Envelope assigned to filter", index);
        int freeSlot = 0;
        for (int i = 1; i <= 40; ++i)
            if (v[slot(i, "_src")] == 0.0f && freeSlot == 0)
                freeSlot = i;
        int freeEnvelope = 0;
        for (int k = 1; k <= 5 && freeEnvelope == 0; ++k)
        {
            const float value = kEnvelopes[static_cast<std::size_t>(k - 1)];
            bool used = false;
            for (int i = 1; i <= 40 && !used; ++i)
                used = v[slot(i, "_src")] == value;
            bool otherInputs = v["Voice1_Lag_In"] == value;
            for (int n = 1; n <= 2; ++n)
                otherInputs = (v["Voice1_Track" + std::to_string(n) + "_Input"] == value) || otherInputs;
            for (int n = 1; n <= 4; ++n)
                otherInputs = (v["Voice1_LFO" + std::to_string(n) + "_Input"] == value) || otherInputs;
            if (!used && !otherInputs)
                freeEnvelope = k;
        }
        if (freeEnvelope == 0 || freeSlot == 0)
            ReportPresetFailure(failures, preset, "No Env mapped on Filter Freq/Res - no Env available", index, true);
        else
        {
            LogLine("[Matrix12] ", preset,
                    " (failed). Assign unused Env " + std::to_string(freeEnvelope) + " to Filter Freq on modulation slot "
                        + std::to_string(freeSlot));
            v[slot(freeSlot, "_src")] = kEnvelopes[static_cast<std::size_t>(freeEnvelope - 1)];
            v[slot(freeSlot, "_dest")] = kFilterFreq;
            v[slot(freeSlot, "_amount")] = 0.5f;
            const std::string envelope = "Voice1_Env" + std::to_string(freeEnvelope);
            v[envelope + "_Delay"] = 0.0f;
            v[envelope + "_Attack"] = 0.0f;
            v[envelope + "_Decay"] = 0.41269842f;
            v[envelope + "_Sustain"] = 0.0f;
            v[envelope + "_Release"] = 0.0f;
            v[envelope + "_Amp"] = 1.0f;
            modified = true;
        }
    }
    bool envelopeOnVca2 = false;
    for (int i = 1; i <= 40; ++i)
        if (near(v[slot(i, "_dest")], kVca2) && in(kEnvelopes, v[slot(i, "_src")]))
            envelopeOnVca2 = true;
    if (!envelopeOnVca2)
        ReportPresetFailure(failures, preset, "No Env mapped on VCA2", index, true);
    bool lfoOnCutoff = false;
    for (int i = 1; i <= 40; ++i)
        if (in(kLfos, v[slot(i, "_src")]) && near(v[slot(i, "_dest")], kFilterFreq))
            lfoOnCutoff = true;
    if (!lfoOnCutoff)
        ReportPresetRemark(remarks, preset, "No LFO as input of CUTOFF on modulation", index);
}

// ----- Effects, levels, voices, pedals, macros -----

struct FxRow
{
    const char* name;
    float selector;
};
constexpr std::array<FxRow, 5> kFxTable {{{"Flanger On/Off", 0.0f},
                                          {"Phaser On/Off", 0.25f},
                                          {"Chorus On/Off", 0.5f},
                                          {"Delay On/Off", 0.75f},
                                          {"Overdrive On/Off", 1.0f}}};
constexpr const char* kOrganTag = "[Organ] ";

const FxRow* FindFxRow(float selector)
{
    for (const FxRow& row : kFxTable)
        if (row.selector == selector)
            return &row;
    return nullptr;
}

std::vector<std::string> CollectActiveFxNames(PresetData& preset)
{
    std::vector<std::string> names;
    for (int n = 1; n <= 5; ++n)
        if (const FxRow* row = FindFxRow(preset.mValues["FX " + std::to_string(n)]))
            if (preset.mValues[row->name] != 0.0f)
                names.emplace_back(row->name);
    return names;
}

bool IsFxSlotActive(PresetData& preset, PresetCheckResultContainer& remarks, int32_t index, int slot)
{
    const FxRow* row = FindFxRow(preset.mValues["FX " + std::to_string(slot)]);
    if (row == nullptr)
    {
        AddDirectEntry(remarks, 39, kOrganTag, preset, index);
        return false;
    }
    return preset.mValues[row->name] > 0.0f;
}

void FixupFxSlotOrder(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                      int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 14)
        return;
    const std::vector<std::string> active = CollectActiveFxNames(preset);
    bool allActive = true;
    for (int n = 1; n <= 5 && allActive; ++n)
        allActive = IsFxSlotActive(preset, remarks, index, n);
    if (allActive)
    {
        ReportPresetRemark(remarks, preset, "All slots active. Knob 5 will not be accessible on Tesserine", index);
        return;
    }
    if (!IsFxSlotActive(preset, remarks, index, 5))
        return;
    ReportPresetRemark(remarks, preset, "FX 5 active will not be accessible on Tesserine - please reorder your fx", index);
    std::vector<float> order;
    for (const std::string& name : active)
        for (const FxRow& row : kFxTable)
            if (name == row.name)
            {
                order.push_back(row.selector);
                break;
            }
    for (const FxRow& row : kFxTable)
        if (std::find(active.begin(), active.end(), row.name) == active.end())
            order.push_back(row.selector);
    if (order.size() != 5)
    {
        AddDirectEntry(failures, kCheckAlgorithm, kOrganTag, preset, index);
        return;
    }
    for (int n = 1; n <= 5; ++n)
        preset.mValues["FX " + std::to_string(n)] = order[static_cast<std::size_t>(n - 1)];
    modified = true;
    if (CollectActiveFxNames(preset) != active)
        ReportPresetFailure(failures, preset, "Conversion failed", index, true);
}

void FixupSectionVolumes(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                         int32_t index, bool& modified)
{
    if (preset.mId.mInstrumentId != 12)
        return;
    ValueMap& v = preset.mValues;
    const bool bassActive = v["Contrabass"] > 0.0f || v["Cello"] > 0.0f;
    if (v["Bass Volume"] == 0.0f && bassActive)
    {
        ReportPresetRemark(remarks, preset,
                           "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set Bass "
                           "Volume to 0.5 for TS integration",
                           index);
        v["Bass Volume"] = 0.5f;
        v["Contrabass"] = 0.0f;
        v["Cello"] = 0.0f;
        modified = true;
    }
    bool upperActive = false;
    for (const char* name : {"Violin", "Viola", "Trumpet", "Humana", "Horn"})
        if (v[name] > 0.0f)
        {
            upperActive = true;
            break;
        }
    if (v["Upper Volume"] == 0.0f && upperActive)
    {
        ReportPresetRemark(remarks, preset,
                           "Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, Horn and "
                           "Humana and set Upper Volume to 0.5 for TS integration",
                           index);
        v["Upper Volume"] = 0.5f;
        for (const char* name : {"Violin", "Viola", "Trumpet", "Horn", "Humana"})
            v[name] = 0.0f;
        modified = true;
    }
}

void CheckVoiceSlots(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset, int32_t index,
                     bool&)
{
    if (preset.mId.mInstrumentId != 26 || preset.mChildren.size() != 10)
        return;
    int lastEmpty = -1;
    int defined = 0;
    for (int i = 0; i < 10; ++i)
    {
        if (preset.mChildren[static_cast<std::size_t>(i)].mName == "Empty")
        {
            lastEmpty = i;
            continue;
        }
        ++defined;
        if (i >= 4 && lastEmpty >= 0 && lastEmpty <= 3)
        {
            LogLine("[Voices] ", preset, " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
            break;
        }
    }
    if (defined > 8)
        ReportPresetRemark(remarks, preset,
                           "More than 8 Voices defined, cannot access all voices level in Tesserine (8 faders available)", index);
}

void CheckDefaultMacroNames(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                            int32_t index, bool&)
{
    if (preset.mId.mInstrumentId != 25)
        return;
    if (GetPresetTextValue(preset, "Macro 3 Name") == "Carr Env RM" || GetPresetTextValue(preset, "Macro 4 Name") == "Mods Env RM")
        ReportPresetRemark(remarks, preset,
                           "Default Macro. Probably no real effect => please make sure the macros are well connected and "
                           "update the name to what the macro do",
                           index);
}

void FixupEqualizer(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset, int32_t index,
                    bool& modified)
{
    if (preset.mId.mInstrumentId != 28)
        return;
    ValueMap& v = preset.mValues;
    for (const char* shelf : {"Low", "High"})
    {
        const std::string name = std::string("Equalizer ") + shelf + " Shelf";
        if (v[name + " Active"] == 0.0f)
        {
            ReportPresetRemark(remarks, preset, name + " Not Active", index);
            v[name + " Active"] = 1.0f;
            v[name + " Gain"] = 0.5f;
            modified = true;
        }
    }
    for (int n = 1; n <= 3; ++n)
    {
        const std::string band = "Equalizer Band " + std::to_string(n);
        const bool neutral = v[band + " Gain"] == 0.5f || v[band + " Active"] == 0.0f;
        if (neutral && v[band + " Q"] != 0.1f)
        {
            ReportPresetRemark(remarks, preset, "Bad " + band + " Q default value -> set to 0.1f", index);
            v[band + " Q"] = 0.1f;
            modified = true;
        }
    }
    if (modified)
        LogLine("[Piano] ", preset, " (modified).");
}

void CheckPedalStereoPan(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                         int32_t index, bool&)
{
    if (preset.mId.mInstrumentId != 59)
        return;
    for (int n = 4; n >= 1; --n)
        if (preset.mValues["PedalRig_Pedal" + std::to_string(n) + "_ModuleType"] == 0.6f)
            return;
    ReportPresetRemark(remarks, preset, "No Stereo Pan defined as FW (needed for macro Movement", index);
}

void CheckNamedMacrosMapped(PresetCheckResultContainer&, PresetCheckResultContainer& remarks, PresetData& preset,
                            int32_t index, bool&)
{
    if (preset.mId.mInstrumentId != 60)
        return;
    const PresetDataId& id = preset.mId;
    const std::string prefix = id.mMode == 1 && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0
        ? std::string()
        : GetChildPrefixAndName(1, 60).first;
    for (int m = 1; m <= 4; ++m)
    {
        const std::string name = GetPresetTextValue(preset, "__Macro" + std::to_string(m) + "_Name");
        bool mapped = false;
        for (int k = 1; k <= 4 && !mapped; ++k)
            mapped = preset.mTextValues.count(prefix + "Macro" + std::to_string(m) + "_Mapped" + std::to_string(k)) != 0;
        if (!name.empty() && !mapped)
            ReportPresetRemark(remarks, preset, "Macro " + std::to_string(m) + " has a defined name but no assigned paramaters",
                               index);
    }
}

void CheckFxAndVoiceConfiguration(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks,
                                  PresetData& preset, int32_t index, bool&)
{
    if (preset.mId.mInstrumentId != 51 || preset.mId.mName == "Default")
        return;
    ValueMap& v = preset.mValues;
    bool wheel = false;
    for (int i = 5; i <= 10 && !wheel; ++i)
        wheel = v["ModMatrixAmount_Src8_Dest" + std::to_string(i)] != 0.5f && v["ModMatrixDest" + std::to_string(i)] != 0.0f;
    if (!wheel)
        ReportPresetFailure(failures, preset, ": Modwheel is not assigned", index, true);
    for (int d = 1; d <= 2; ++d)
    {
        const std::string slot = "FX" + std::to_string(d);
        if (v[slot + "_ModuleType"] == 0.0f)
            ReportPresetFailure(failures, preset, ": No FX is selected on slot " + std::to_string(d), index, true);
        if (v[slot + "_Bypass"] == 0.0f)
            ReportPresetFailure(failures, preset, ": FX " + std::to_string(d) + " is bypassed", index, true);
    }
    const float unisonValue = v["UnisonNb"];
    const float polyphonyValue = v["Polyphony"];
    const float unisonOn = v["UnisonOn"];
    const auto whole = [](float product, int highest) {
        return std::isnan(product) ? 0 : static_cast<int>(std::clamp(product, 0.0f, static_cast<float>(highest)));
    };
    const int unison = 1 + whole(unisonValue * 8.0f, 7);
    const int step = whole(polyphonyValue * 10.0f, 9);
    if (step > 7)
        return;
    const int polyphony = step + 1;
    if (polyphony < unison)
        ReportPresetRemark(remarks, preset,
                           "Uni = " + std::to_string(unison) + " and poly = " + std::to_string(polyphony)
                               + ". You should consider changing the poly to " + std::to_string(polyphony * unison),
                           index);
    if (polyphony == 4 && unison == 4 && !(unisonOn > 0.5f))
        ReportPresetRemark(remarks, preset, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration", index);
}

// ----- Guidelines of instrument 22 -----

void CheckGuidelineParameters(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks,
                              PresetData& preset, int32_t index, bool&)
{
    if (preset.mId.mInstrumentId != 22 || preset.mId.mName == "Default")
        return;
    static const std::regex highlight("^Highlight_.*");
    static const std::regex wheelAmount("^Modulations_.*?_MW_Amount.*");
    static const std::regex sideChain("^Modulations_.*?_SideChain");
    static const std::regex combinatorSource("^Combinate.*?_Source");
    static const std::regex combinatorMod("^Combinate.*?_Mod");
    static const std::regex macroAmount("^Modulations_.*?_Macro ([1-4])_Amount.*");
    struct Band
    {
        int sources;
        int wheel;
        int macro1;
    };
    const std::string& version = preset.mId.mInstrumentVersion;
    const Band band = version < "1.2" ? Band {26, 18, 12}
        : version < "2.81.1"          ? Band {27, 18, 12}
        : version < "3.1.2"           ? Band {29, 20, 14}
                                      : Band {31, 22, 16};

    int highlights = 0;
    for (const auto& entry : preset.mTextValues)
        if (std::regex_match(entry.first, highlight))
            ++highlights;
    int wheels = 0;
    std::array<int, 4> macros {};
    bool fx1 = false;
    bool fx2 = false;
    bool missingVersion = false;
    for (const auto& [name, value] : preset.mValues)
    {
        if (std::regex_match(name, wheelAmount))
            ++wheels;
        if (std::regex_match(name, sideChain) || std::regex_match(name, combinatorSource)
            || std::regex_match(name, combinatorMod) || name == "VCA_Source")
        {
            if (version.empty())
                missingVersion = true;
            else
            {
                const float product = static_cast<float>(band.sources) * value;
                const int source = std::isnan(product)
                    ? 0
                    : static_cast<int>(std::clamp(product, 0.0f, static_cast<float>(band.sources - 1)));
                if (source == band.wheel)
                    ++wheels;
                for (int k = 1; k <= 4; ++k)
                    if (source == band.macro1 + k - 1)
                        ++macros[static_cast<std::size_t>(k - 1)];
            }
        }
        std::smatch match;
        if (std::regex_search(name, match, macroAmount))
            ++macros[static_cast<std::size_t>(match[1].str()[0] - '1')];
        if (name == "FX1_ModuleType" && value > 0.0f)
            fx1 = true;
        if (name == "FX2_ModuleType" && value > 0.0f)
            fx2 = true;
    }
    if (missingVersion)
    {
        KLOG("Preset Guideline", kLogError, "No Tintavel version in the preset");
        ReportPresetFailure(failures, preset, "ERROR : No Tintavel version in the preset", index, true);
    }
    if (highlights < 2 || highlights > 8)
        ReportPresetRemark(remarks, preset,
                           ": Invalid number (2-8) of highlighted parameters. Current: " + std::to_string(highlights), index);
    if (wheels == 0)
        ReportPresetRemark(remarks, preset, ": Modwheel is not assigned", index);
    for (int m = 1; m <= 4; ++m)
        if (macros[static_cast<std::size_t>(m - 1)] == 0)
            ReportPresetRemark(remarks, preset, ": Macro" + std::to_string(m) + " is not assigned", index);
    if (!fx1 || !fx2)
        ReportPresetRemark(remarks, preset, ": Invalid FX configuration", index);
}

using Rule = void (*)(PresetCheckResultContainer&, PresetCheckResultContainer&, PresetData&, int32_t, bool&);
constexpr std::array<Rule, 16> kRules {FixupFxSlotOrder,       FixupSectionVolumes,   FixupLfoToCutoffMatrix,
                                       ReportModWheel,         FixupLfoModulation,    FixupMatrixLine1,
                                       FixupSustainAndChorus,  CheckModAmounts,       FixupEnvelopeRouting,
                                       CheckVoiceSlots,        CheckDefaultMacroNames, FixupEqualizer,
                                       CheckPedalStereoPan,    CheckNamedMacrosMapped, CheckGuidelineParameters,
                                       CheckFxAndVoiceConfiguration};
} // namespace

std::string GetPresetTextValue(const PresetData& preset, const std::string& key)
{
    const auto found = preset.mTextValues.find(key);
    if (found == preset.mTextValues.end())
        return {};
    return found->second.substr(0, found->second.find('\0'));
}

void ApplyInstrumentFixups(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks,
                           PresetData& preset, int32_t index, bool& modified)
{
    for (Rule rule : kRules)
        rule(failures, remarks, preset, index, modified);
}
} // namespace Korvane::JuceKorvaneLib
