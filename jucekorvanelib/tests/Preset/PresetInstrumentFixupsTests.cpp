// The per-instrument rules of the pack validation: what each reports, what it repairs in
// memory, and that earlier findings keep the record as it was.

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetPackValidation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
struct FixupRun
{
    PresetCheckResultContainer failures;
    PresetCheckResultContainer remarks;
    bool modified = false;

    explicit FixupRun(PresetData& preset, bool modifiedBefore = false) : modified(modifiedBefore)
    {
        ApplyInstrumentFixups(failures, remarks, preset, 7, modified);
    }
    /// The texts after "<name> - " (remarks) or "<name> (failed). " (failures) of code 15.
    static std::vector<std::string> FixupTexts(const PresetCheckResultContainer& list, const std::string& separator)
    {
        std::vector<std::string> texts;
        for (const std::string& message : list.Messages(kCheckGuideline))
            texts.push_back(message.substr(message.find(separator) + separator.size()));
        return texts;
    }
    std::vector<std::string> Remarks() const { return FixupTexts(remarks, " - "); }
    std::vector<std::string> Failures() const { return FixupTexts(failures, " (failed). "); }
};

PresetData FixupPreset(int32_t instrument, std::map<std::string, float> values = {})
{
    PresetData preset;
    preset.mId.mInstrumentId = instrument;
    preset.mId.mName = "Test";
    preset.mValues = std::move(values);
    return preset;
}

using FixupTexts = std::vector<std::string>;
} // namespace

TEST(PresetInstrumentFixupsTest, AnInstrumentWithoutARuleAndTemplatesPassUnchanged)
{
    PresetData plain = FixupPreset(48, {{"A", 0.5f}});
    FixupRun run(plain);
    EXPECT_EQ(run.failures.Count() + run.remarks.Count(), 0u);
    EXPECT_EQ(plain.mValues.size(), 1u);
    for (int32_t instrument : {3, 6, 7, 8})
    {
        PresetData preset = FixupPreset(instrument, {{"VST3_CtrlModWheel", 0.25f}});
        preset.mId.mType = "Template";
        FixupRun skipped(preset);
        EXPECT_EQ(skipped.remarks.Count(), 0u) << instrument;
        EXPECT_EQ(preset.mValues.size(), 1u) << instrument;
        preset.mId.mType = "template";
        FixupRun notSkipped(preset);
        EXPECT_GT(notSkipped.remarks.Count(), 0u) << instrument;
    }
}

TEST(PresetInstrumentFixupsTest, TheModWheelRemarkShowsSixDecimalsAndReadsWithInsertion)
{
    PresetData preset = FixupPreset(7, {{"VST3_CtrlModWheel", 0.25f}});
    FixupRun run(preset);
    ASSERT_EQ(run.remarks.Messages(kCheckGuideline).size(), 1u);
    EXPECT_EQ(run.remarks.Messages(kCheckGuideline)[0],
              "[" + GetInstrumentBaseName(7) + "] Test - Mod Wheel activated 0.250000.");
    PresetData absent = FixupPreset(7);
    FixupRun none(absent);
    EXPECT_EQ(none.remarks.Count(), 0u);
    EXPECT_EQ(absent.mValues.at("VST3_CtrlModWheel"), 0.0f);
}

TEST(PresetInstrumentFixupsTest, TheMatrixGetsItsLfoOnAFreeLineAndTheEarlierRemarkKeepsTheOldRecord)
{
    PresetData connected = FixupPreset(3, {{"MODULATION04_INPUT", 0.53333336f}, {"MODULATION04_OUTPUT", 0.31428573f},
                                      {"TRAPPE_MODUL", 1.0f}});
    EXPECT_TRUE(FixupRun(connected).Remarks().empty());

    PresetData free = FixupPreset(3, {{"MODULATION02_INPUT", 0.8f}, {"MODULATION06_INPUT", 0.8f}, {"TRAPPE_MODUL", 1.0f}});
    FixupRun run(free);
    EXPECT_EQ(run.Remarks(), FixupTexts {"LFO must be connected on CUTOFF on modulation matrix (Slot 6 Available)."});
    EXPECT_TRUE(run.modified);
    EXPECT_EQ(free.mValues.at("MODULATION06_INPUT"), 0.53333336f);
    EXPECT_EQ(free.mValues.at("MODULATION06_AMOUNT"), 0.5f);
    EXPECT_EQ(free.mValues.at("MODULATION06_OUTPUT"), 0.31428573f);
    EXPECT_EQ(run.remarks.mResultsByCode.at(kCheckGuideline)[0].mPreset.mValues.at("MODULATION06_INPUT"), 0.8f);

    PresetData full = FixupPreset(3);
    FixupRun noLine(full);
    EXPECT_EQ(noLine.Remarks(), (FixupTexts {"LFO must be connected on CUTOFF on modulation matrix.", "Modulation Matrix OFF."}));
    EXPECT_FALSE(noLine.modified);
}

TEST(PresetInstrumentFixupsTest, ModulationRulesOfTheOtherSynthesizers)
{
    // 8: a VCO1 route at exactly half mix does not count; the first free slot takes the LFO.
    PresetData eight = FixupPreset(8, {{"VCO1 Modulation Source", 0.3f}, {"VCO1 Mix", 0.5f}, {"Modulation 1 Source", 0.2f}});
    FixupRun run8(eight);
    EXPECT_EQ(run8.Remarks(), FixupTexts {"LFO not connected on modulation matrix / filter / vco1 / vco2."});
    EXPECT_EQ(eight.mValues.at("Modulation 2 Source"), 0.875f);
    EXPECT_EQ(eight.mValues.at("Modulation 2 Destination"), 0.30769232f);
    EXPECT_TRUE(run8.modified);
    PresetData alreadyModified = FixupPreset(8);
    FixupRun untouched(alreadyModified, true);
    EXPECT_EQ(alreadyModified.mValues.at("Modulation 1 Source"), 0.0f);
    EXPECT_TRUE(untouched.Failures().empty());
    std::map<std::string, float> busy;
    for (int i = 1; i <= 8; ++i)
        busy["Modulation " + std::to_string(i) + " Source"] = 0.1f;
    PresetData noSlot = FixupPreset(8, busy);
    EXPECT_EQ(FixupRun(noSlot).Failures(), FixupTexts {"LFO not connected - no empty slot."});

    // 6: only in synth mode.
    PresetData six = FixupPreset(6, {{"SYNTH_MODE", 1.0f}});
    FixupRun run6(six);
    EXPECT_EQ(run6.Remarks(), FixupTexts {"LFO not connected."});
    EXPECT_EQ(six.mValues.at("MATRIX_LINE_1"), 64.0f);
    PresetData sixOff = FixupPreset(6, {{"MATRIX_LINE_1", 0.0f}});
    EXPECT_TRUE(FixupRun(sixOff).Remarks().empty());

    // 4: sustain switched on; chorus remark.
    PresetData four = FixupPreset(4);
    EXPECT_EQ(FixupRun(four).Remarks(),
              (FixupTexts {"Sustain Time = 0, No Sustain Effect.",
                      "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency into Tesserine."}));
    EXPECT_EQ(four.mValues.at("SUSTAIN_TIME"), 1.0f);
    EXPECT_EQ(four.mValues.at("PEDALE_SUSTAIN_ON"), 1.0f);

    // 5: all amounts empty.
    PresetData five = FixupPreset(5);
    EXPECT_EQ(FixupRun(five).Remarks(), FixupTexts {"Amount ADSR empty."});
}

TEST(PresetInstrumentFixupsTest, EnvelopeRoutingTakesTheFirstUnusedEnvelopeAndFreeSlot)
{
    std::map<std::string, float> values;
    for (int i = 1; i <= 6; ++i)
        values["Voice1_ModSlot" + std::to_string(i) + "_src"] = 0.9f;
    values["Voice1_ModSlot1_src"] = 0.4074074f;  // envelope 1 elsewhere
    values["Voice1_ModSlot1_dest"] = 0.5f;
    values["Voice1_ModSlot2_src"] = 0.44444445f; // envelope 2 elsewhere
    values["Voice1_ModSlot2_dest"] = 0.6f;
    values["Voice1_Lag_In"] = 0.4814815f;        // envelope 3
    values["Voice1_ModSlot8_src"] = 0.4814815f;  // VCA2 within the tolerance
    values["Voice1_ModSlot8_dest"] = 0.2127659f;
    PresetData preset = FixupPreset(13, values);
    FixupRun run(preset);
    EXPECT_EQ(run.Remarks(), (FixupTexts {"No Envelope assigned to filter.", "No LFO as input of CUTOFF on modulation."}));
    EXPECT_TRUE(run.Failures().empty()) << "VCA2 has its envelope";
    EXPECT_EQ(preset.mValues.at("Voice1_ModSlot7_src"), 0.5185185f) << "envelope 4 on slot 7";
    EXPECT_EQ(preset.mValues.at("Voice1_ModSlot7_dest"), 0.14893617f);
    EXPECT_EQ(preset.mValues.at("Voice1_Env4_Decay"), 0.41269842f);
    EXPECT_TRUE(run.modified);

    std::map<std::string, float> allUsed;
    const float envelopes[] = {0.4074074f, 0.44444445f, 0.4814815f, 0.5185185f, 0.5555556f};
    for (int k = 0; k < 5; ++k)
        allUsed["Voice1_LFO" + std::to_string(k % 4 + 1) + "_Input"] = envelopes[k];
    allUsed["Voice1_Track1_Input"] = envelopes[4];
    allUsed["Voice1_LFO1_Input"] = envelopes[0];
    PresetData busy = FixupPreset(13, allUsed);
    FixupRun failed(busy);
    EXPECT_EQ(failed.Failures(), (FixupTexts {"No Env mapped on Filter Freq/Res - no Env available.", "No Env mapped on VCA2."}));
    EXPECT_FALSE(failed.modified);
}

TEST(PresetInstrumentFixupsTest, TheOrgansEnabledEffectsMoveToTheFirstSlots)
{
    const auto organ = [](std::vector<float> selectors, std::map<std::string, float> on) {
        PresetData preset = FixupPreset(14, std::move(on));
        for (std::size_t n = 0; n < selectors.size(); ++n)
            preset.mValues["FX " + std::to_string(n + 1)] = selectors[n];
        return preset;
    };
    const std::map<std::string, float> allOn {{"Flanger On/Off", 1.0f}, {"Phaser On/Off", 1.0f}, {"Chorus On/Off", 1.0f},
                                              {"Delay On/Off", 1.0f},   {"Overdrive On/Off", 1.0f}};
    PresetData full = organ({0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, allOn);
    FixupRun allActive(full);
    EXPECT_EQ(allActive.Remarks(), FixupTexts {"All slots active. Knob 5 will not be accessible on Tesserine."});
    EXPECT_FALSE(allActive.modified);

    PresetData reorder = organ({0.0f, 0.5f, 0.25f, 1.0f, 0.75f}, {{"Chorus On/Off", 1.0f}, {"Delay On/Off", 1.0f}});
    FixupRun moved(reorder);
    EXPECT_EQ(moved.Remarks(), FixupTexts {"FX 5 active will not be accessible on Tesserine - please reorder your fx."});
    EXPECT_TRUE(moved.modified);
    EXPECT_TRUE(moved.Failures().empty());
    std::vector<float> slots;
    for (int n = 1; n <= 5; ++n)
        slots.push_back(reorder.mValues.at("FX " + std::to_string(n)));
    EXPECT_EQ(slots, (std::vector<float> {0.5f, 0.75f, 0.0f, 0.25f, 1.0f}));

    PresetData twice = organ({0.5f, 0.0f, 0.25f, 0.75f, 0.5f}, {{"Chorus On/Off", 1.0f}});
    FixupRun duplicated(twice);
    EXPECT_EQ(duplicated.failures.Messages(kCheckAlgorithm), std::vector<std::string> {"[Organ] Test"});
    EXPECT_EQ(twice.mValues.at("FX 1"), 0.5f);

    PresetData unknown = organ({0.0f, 0.25f, 0.5f, 0.75f, 0.6f}, allOn);
    EXPECT_EQ(FixupRun(unknown).remarks.Messages(39).size(), 2u);
    PresetData unknownAfterOff = organ({0.0f, 0.25f, 0.5f, 0.75f, 0.6f}, {});
    EXPECT_EQ(FixupRun(unknownAfterOff).remarks.Messages(39).size(), 1u);
}

TEST(PresetInstrumentFixupsTest, LevelsVoicesPedalsAndMacros)
{
    PresetData strings = FixupPreset(12, {{"Cello", 0.3f}});
    FixupRun run12(strings);
    EXPECT_EQ(run12.Remarks().size(), 1u);
    EXPECT_EQ(strings.mValues.at("Bass Volume"), 0.5f);
    EXPECT_EQ(strings.mValues.at("Cello"), 0.0f);

    PresetData voices = FixupPreset(26);
    voices.mChildren.resize(9);
    EXPECT_EQ(FixupRun(voices).remarks.Count(), 0u);
    voices.mChildren.resize(10);
    EXPECT_EQ(FixupRun(voices).Remarks(),
              FixupTexts {"More than 8 Voices defined, cannot access all voices level in Tesserine (8 faders available)."});
    voices.mChildren[2].mName = "Empty";
    EXPECT_EQ(FixupRun(voices).remarks.Count(), 0u) << "the scan stops at index 4";

    PresetData piano = FixupPreset(28, {{"Equalizer Low Shelf Active", 1.0f}, {"Equalizer High Shelf Active", 1.0f},
                                   {"Equalizer Band 1 Gain", 0.7f}, {"Equalizer Band 1 Active", 1.0f},
                                   {"Equalizer Band 1 Q", 0.3f}, {"Equalizer Band 2 Gain", 0.5f},
                                   {"Equalizer Band 2 Q", 0.3f}, {"Equalizer Band 3 Gain", 0.5f},
                                   {"Equalizer Band 3 Q", 0.1f}});
    FixupRun run28(piano);
    EXPECT_EQ(run28.Remarks(), FixupTexts {"Bad Equalizer Band 2 Q default value -> set to 0.1f."});
    EXPECT_EQ(piano.mValues.at("Equalizer Band 1 Q"), 0.3f);
    EXPECT_EQ(piano.mValues.at("Equalizer Band 2 Q"), 0.1f);

    PresetData pedals = FixupPreset(59, {{"PedalRig_Pedal2_ModuleType", 0.6f}});
    EXPECT_EQ(FixupRun(pedals).remarks.Count(), 0u);
    PresetData noPan = FixupPreset(59);
    EXPECT_EQ(FixupRun(noPan).Remarks(), FixupTexts {"No Stereo Pan defined as FW (needed for macro Movement."});

    PresetData player = FixupPreset(60);
    player.mTextValues["__Macro2_Name"] = "Open";
    player.mTextValues["_Slot1_Macro2_Mapped3"] = std::string(4, '\0');
    player.mTextValues["__Macro3_Name"] = std::string("Wide\0junk", 9);
    EXPECT_EQ(FixupRun(player).Remarks(), FixupTexts {"Macro 3 has a defined name but no assigned paramaters."});
    player.mId.mMode = 1;
    player.mId.mInstrumentPart1 = 48;
    player.mId.mInstrumentPart2 = 48;
    EXPECT_EQ(FixupRun(player).Remarks().size(), 2u) << "a multi of two parts looks for keys without the prefix";
    EXPECT_EQ(GetPresetTextValue(player, "__Macro3_Name"), "Wide");
    EXPECT_EQ(GetPresetTextValue(player, "absent"), "");

    PresetData macros = FixupPreset(25);
    macros.mTextValues["Macro 4 Name"] = "Mods Env RM";
    EXPECT_EQ(FixupRun(macros).remarks.Count(), 1u);
}

TEST(PresetInstrumentFixupsTest, EffectAndVoiceConfiguration)
{
    struct Case
    {
        float polyphony;
        float unison;
        FixupTexts remarks;
    };
    const std::vector<Case> cases {
        {0.35f, 0.4f, {"Poly and unison are equal to 4. Maybe switch to 8/8 configuration."}},
        {0.15f, 0.5f, {"Uni = 5 and poly = 2. You should consider changing the poly to 10."}},
        {0.85f, 0.9f, {}},
    };
    for (const Case& c : cases)
    {
        PresetData preset = FixupPreset(51, {{"Polyphony", c.polyphony}, {"UnisonNb", c.unison}, {"FX1_ModuleType", 0.2f},
                                        {"FX1_Bypass", 1.0f}, {"FX2_ModuleType", 0.3f}, {"FX2_Bypass", 0.0f},
                                        {"ModMatrixAmount_Src8_Dest6", 0.7f}, {"ModMatrixDest6", 0.2f}});
        FixupRun run(preset);
        EXPECT_EQ(run.Remarks(), c.remarks) << c.polyphony;
        EXPECT_EQ(run.Failures(), FixupTexts {": FX 2 is bypassed."}) << c.polyphony;
    }
    PresetData byDefault = FixupPreset(51);
    byDefault.mId.mName = "Default";
    EXPECT_EQ(FixupRun(byDefault).failures.Count(), 0u);
}

TEST(PresetInstrumentFixupsTest, TheGuidelinesOfInstrument22)
{
    PresetData preset = FixupPreset(22);
    preset.mId.mInstrumentVersion = "2.9";
    preset.mTextValues["Highlight_Cutoff"] = "";
    preset.mTextValues["Highlight_Res"] = "";
    preset.mValues["VCA_Source"] = 0.7f;                       // index 20: the mod wheel
    preset.mValues["Combinate1_Source"] = 0.5f;                 // index 14: macro 1
    preset.mValues["Modulations_Filter_Macro 3_Amount"] = 0.0f; // macro 3
    preset.mValues["FX1_ModuleType"] = 0.2f;
    FixupRun run(preset);
    EXPECT_EQ(run.Remarks(), (FixupTexts {": Macro2 is not assigned.", ": Macro4 is not assigned.", ": Invalid FX configuration."}));
    EXPECT_TRUE(run.Failures().empty());
    EXPECT_EQ(preset.mValues.size(), 4u) << "nothing added";

    PresetData old = FixupPreset(22);
    old.mId.mInstrumentVersion = "1.10"; // below "1.2": 26 sources
    old.mValues["VCA_Source"] = 0.7f;   // index 18: the mod wheel
    FixupRun oldRun(old);
    const FixupTexts texts = oldRun.Remarks();
    EXPECT_EQ(texts.front(), ": Invalid number (2-8) of highlighted parameters. Current: 0.");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ": Modwheel is not assigned."), 0);

    PresetData noVersion = FixupPreset(22, {{"VCA_Source", 0.5f}});
    EXPECT_EQ(FixupRun(noVersion).Failures(), FixupTexts {"ERROR : No Tintavel version in the preset."});
    PresetData noSelector = FixupPreset(22);
    EXPECT_TRUE(FixupRun(noSelector).Failures().empty());
    PresetData byDefault = FixupPreset(22);
    byDefault.mId.mName = "Default";
    EXPECT_EQ(FixupRun(byDefault).remarks.Count(), 0u);
}
