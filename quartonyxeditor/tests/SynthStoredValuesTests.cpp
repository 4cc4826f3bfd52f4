// Stored values as the product's parameters take them back: a switch's value in a preset file or
// a host's state becomes the item it selects, whichever road brings it, and a saved state gives
// every value of the sound back bit for bit.

#include "SynthControllerFixture.h"

#include <Preset/files/PresetArchive.h>
#include <Preset/files/PresetFiles.h>
#include <Preset/manager/IPresetManager.h>
#include <Preset/manager/IPresetParamWrapper.h>
#include "Midi/MidiRpnOutput.h"
#include "Params/ParamSteps.h"

#include <cstring>
#include <iomanip>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using JuceKorvaneLib::PresetData;
using SynthTest::SynthControllerTest;

namespace
{
/// A switch's stored value and the item's value that it selects (the integer part of the value
/// times the number of items, kept to the list).
struct StoredSwitch
{
    const char* name;
    float stored;
    float item;
};

const StoredSwitch kStoredSwitches[] = {
    {"AudioMods_Sync_A", 0.4f, 0.0f},        // Off / On: between the two
    {"AudioMods_Sync_A", 0.5f, 1.0f},
    {"AudioMods_Sync_A", 1.5f, 1.0f},        // beyond the last item
    {"AudioMods_Sync_A", 1.0f, 1.0f},        // an item exactly
    {"Steiner_Slope_A", 0.4f, 1.0f / 3.0f},  // four modes
    {"Steiner_Slope_A", -0.25f, 0.0f},       // below the first
    {"Steiner_Slope_A", 2.0f / 3.0f, 2.0f / 3.0f},
    {"Steiner_Slope_A", 1.5f, 1.0f},
};
} // namespace

// A hand-made preset file and a state holding the same value for a switch give the panel, and so
// the synthesizer, the same item; the file's other values come as they are.
TEST_F(SynthControllerTest, ASwitchsStoredValueGivesTheItemItSelectsOnLoadAndOnRestore)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    JuceKorvaneLib::IPresetManager* presets = c->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    int file = 0;
    for (const StoredSwitch& s : kStoredSwitches)
    {
        for (const bool restore : {false, true})
        {
            SCOPED_TRACE(std::string(s.name) + " stored as " + std::to_string(s.stored)
                         + (restore ? ", restored from a state" : ", loaded from a file"));
            // Away from the item, and a knob the record moves.
            Set(c, s.name, s.item > 0.5f ? 0.0f : 1.0f, 2);
            Set(c, "Steiner_Cutoff_A", 0.75f, 2);
            PresetData preset;
            OnMessageThread([&] { preset = presets->GetCurrentPresetDataOfPart(0); });
            preset.mId.mName = "Hand Made " + std::to_string(++file);
            preset.mId.mPackName = "Mine";
            preset.mId.mIsFactory = false;
            preset.mValues[s.name] = s.stored;
            preset.mValues["Steiner_Cutoff_A"] = 0.3f;
            if (restore)
            {
                const std::string text = JuceKorvaneLib::WritePresetDataToString(preset);
                Steinberg::MemoryStream state(const_cast<char*>(text.data()), static_cast<Steinberg::TSize>(text.size()));
                EXPECT_EQ(c->setState(&state), Steinberg::kResultOk);
            }
            else
            {
                const std::filesystem::path path = mFolder / "hand" / preset.mId.mName;
                ASSERT_TRUE(JuceKorvaneLib::WritePresetFile(path.string(), preset));
                JuceKorvaneLib::PresetToLoadInfo info;
                info.mPath = path.string();
                info.mReadOptions = 0;
                int answer = -1;
                OnMessageThread([&] { answer = presets->RequestPresetLoad(info); });
                EXPECT_EQ(answer, 0);
            }
            EXPECT_EQ(Value(c, s.name), s.item);
            EXPECT_EQ(Value(c, "Steiner_Cutoff_A"), 0.3f) << "the record's other values";
            // What the synthesizer is sent on a load: the edit buffer of the values now live.
            PresetData live;
            OnMessageThread([&] { live = presets->GetCurrentPresetDataOfPart(0); });
            EXPECT_EQ(live.mValues[s.name], s.item);
        }
    }
}

// A host's edit of a list parameter moves its layers by the inverse morph, each onto one of the
// list's items; a layer that holds a value between two items all the same is saved as the item
// its value selects, which a load or a restore gives back as it is.
TEST_F(SynthControllerTest, ALayerAMorphMovedBetweenTwoItemsIsSavedAsTheItemItSelects)
{
    QuartonyxController* c = Open();
    ASSERT_NE(c, nullptr);
    Set(c, "Steiner_Slope_A", 0.0f, 2);
    Set(c, "Steiner_Slope_B", 0.0f, 2);
    // Half way through the four modes: the split of the change would land a layer between two.
    Set(c, "Steiner_Slope", 0.5f, WrapperLib::kOriginHostAutomation);
    for (const char* layer : {"Steiner_Slope_A", "Steiner_Slope_B"})
        EXPECT_EQ(Value(c, layer), WrapperLib::StoredStepValue(Value(c, layer), 4)) << layer << " on an item";
    // A layer between two items as it stands (a value no road of the link gives).
    Set(c, "Steiner_Slope_A", 0.6f, 2);
    const float liveA = Value(c, "Steiner_Slope_A");
    const float liveB = Value(c, "Steiner_Slope_B");
    const float itemA = WrapperLib::StoredStepValue(liveA, 4);
    const float itemB = WrapperLib::StoredStepValue(liveB, 4);
    ASSERT_NE(liveA, itemA) << "the layer is on an item: nothing to check";
    PresetData saved;
    OnMessageThread([&] { saved = c->GetPresetManager()->GetCurrentPresetDataOfPart(0); });
    EXPECT_EQ(saved.mValues["Steiner_Slope_A"], itemA);
    EXPECT_EQ(saved.mValues["Steiner_Slope_B"], itemB);

    Steinberg::MemoryStream state;
    OnMessageThread([&] { ASSERT_EQ(c->getState(&state), Steinberg::kResultOk); });
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    QuartonyxController* restored = Open();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->setState(&state), Steinberg::kResultOk);
    EXPECT_EQ(Value(restored, "Steiner_Slope_A"), itemA);
    EXPECT_EQ(Value(restored, "Steiner_Slope_B"), itemB);
    EXPECT_EQ(Value(restored, "Steiner_Slope"), Value(c, "Steiner_Slope")) << "the mode the morph gives";
}

namespace
{
/// The sound's parameters a state carries and gives back as they are (the preset's float
/// parameters, without those a load resets or leaves alone).
std::vector<uint32_t> SoundParameters(QuartonyxController* c)
{
    std::vector<uint32_t> sound;
    for (const uint32_t id : c->GetPresetManager()->GetPresetParamWrapper()->GetParamIds(0, 0))
    {
        const WrapperLib::ParamDescriptor& d = c->GetParamDescriptor(id);
        if (d.mDefaultValue.IsFloat() && (d.mFlags & WrapperLib::kSavedInPreset) != 0
            && (d.mFlags & (WrapperLib::kResetOnLoad | WrapperLib::kIgnoreOnLoad)) == 0
            && (d.mVstFlags & WrapperLib::kVstMidiCcHelper) == 0)
            sound.push_back(id);
    }
    return sound;
}

/// Values a parameter can hold, one column at a time: its ends, its middle step, and one of the
/// 14-bit steps (the synthesizer's knob positions) whose 8 significant digits read as another float.
float ColumnValue(const WrapperLib::ParamDescriptor& d, int column)
{
    if (column == 0)
        return 0.0f;
    if (column == 1)
        return 1.0f;
    const auto items = static_cast<int64_t>(d.GetItems().size());
    if (d.mIsDiscrete)
        return items < 2 ? 0.0f : static_cast<float>((items - 1) / 2) / static_cast<float>(items - 1);
    return WrapperLib::NormalisedFrom14Bit(column == 2 ? 8192 : 1816);
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

// The sound saved with a host's state comes back bit for bit in the instance that restores it:
// every parameter of the sound, at its ends, its middle step and a knob position whose decimal
// form needs a ninth digit (the layer that came back one float step off).
TEST_F(SynthControllerTest, EveryValueOfTheSoundComesBackBitForBitFromTheSavedState)
{
    for (int column = 0; column < 4; ++column)
    {
        SCOPED_TRACE("column " + std::to_string(column));
        QuartonyxController* saver = Open();
        ASSERT_NE(saver, nullptr);
        const std::vector<uint32_t> sound = SoundParameters(saver);
        ASSERT_GT(sound.size(), 200u);
        OnMessageThread([&] {
            for (const uint32_t id : sound)
                saver->SetParamValue(2, id, ColumnValue(saver->GetParamDescriptor(id), column));
        });
        Steinberg::MemoryStream saved;
        OnMessageThread([&] { ASSERT_EQ(saver->getState(&saved), Steinberg::kResultOk); });
        saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        QuartonyxController* restored = Open();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->setState(&saved), Steinberg::kResultOk);
        int differing = 0;
        OnMessageThread([&] {
            for (const uint32_t id : sound)
            {
                const float was = saver->GetParamFloatValue(id);
                const float is = restored->GetParamFloatValue(id);
                if (Bits(was) != Bits(is) && ++differing <= 10)
                    ADD_FAILURE() << saver->GetParamDescriptor(id).mName << " saved as " << std::setprecision(9) << was
                                  << ", restored as " << is;
            }
        });
        EXPECT_EQ(differing, 0);
        Close(restored);
        Close(saver);
    }
}
