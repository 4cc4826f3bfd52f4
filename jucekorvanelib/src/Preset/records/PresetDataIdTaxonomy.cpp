// The sound taxonomy of a preset identity: the current type, subtype and characteristics derived
// from the legacy type and words of older presets.

#include "Preset/records/PresetDataId.h"

#include "Preset/vocabulary/PresetVocabulary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
struct TypeRule
{
    const char* mType;
    const char* mSubtype;
};

const std::map<int32_t, TypeRule>& InstrumentRules()
{
    static const std::map<int32_t, TypeRule> rules {
        {9, {"Electric Piano", "Classic EP"}}, {17, {"Electric Piano", "Classic EP"}},
        {11, {"Organ", "Combo Organ"}},        {14, {"Organ", "Combo Organ"}},
        {18, {"Organ", "Tonewheel Organ"}},    {38, {"Organ", "Tonewheel Organ"}},
        {23, {"Electric Piano", "Clavinet"}},
    };
    return rules;
}

const std::map<int32_t, TypeRule>& EffectRules()
{
    static const std::map<int32_t, TypeRule> rules {
        {24, {"Filter", "Sequenced Filter"}}, {31, {"Filter", "Sequenced Filter"}}, {32, {"Filter", "Sequenced Filter"}},
        {29, {"EQ", "Classic EQ"}},           {30, {"EQ", "Classic EQ"}},           {33, {"EQ", "Classic EQ"}},
        {40, {"Dynamics", "Compressor"}},     {41, {"Dynamics", "Compressor"}},     {42, {"Dynamics", "Compressor"}},
        {43, {"Reverb", "Room"}},             {44, {"Delay", "Tape Delay"}},        {45, {"Delay", "Digital Delay"}},
        {46, {"Delay", "Analog Delay"}},      {47, {"Reverb", "Spring"}},           {49, {"Reverb", "Plate"}},
        {54, {"Modulation", "Chorus"}},       {61, {"Modulation", "Chorus"}},       {55, {"Modulation", "Flanger"}},
        {56, {"Modulation", "Phaser"}},
    };
    return rules;
}

bool IsAcousticBrass(int32_t id)
{
    static const std::set<int32_t> ids {22, 26, 35, 53, 69, 71, 77, 78, 82, 84};
    return id > 85 || ids.count(id) != 0;
}

bool Holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

bool PresetDataId::FillTypeAndSubtypeV2()
{
    const bool effect = UsesEffectVocabulary(mInstrumentId);
    const PresetVocabulary& vocabulary = GetPresetVocabulary(effect);
    if (mType.empty())
        mType = mLegacyType;

    if (mSubtype.empty() && mName != "Default")
    {
        if (const auto rule = InstrumentRules().find(mInstrumentId); rule != InstrumentRules().end())
        {
            mType = rule->second.mType;
            mSubtype = rule->second.mSubtype;
        }
        else if (mInstrumentId == 16 || mInstrumentId == 28)
        {
            mType = "Piano";
            std::vector<std::string> variations;
            // A variation index past the list names no variation: the subtype stays as it is.
            if (mVariationIdx >= 0 && InstrumentVariations::Get().Find(static_cast<uint32_t>(mInstrumentId), variations)
                && static_cast<std::size_t>(mVariationIdx) < variations.size())
            {
                const std::string& variation = variations[static_cast<std::size_t>(mVariationIdx)];
                if (variation == "Piano Upright")
                    mSubtype = "Acoustic Upright";
                else if (variation == "Piano Grand")
                    mSubtype = "Acoustic Grand";
            }
        }
        else if (effect)
        {
            if (const auto rule = EffectRules().find(mInstrumentId); rule != EffectRules().end())
            {
                mType = rule->second.mType;
                mSubtype = rule->second.mSubtype;
            }
        }
        else if (!mLegacyList.empty())
        {
            if (mLegacyType == "Bass" || mLegacyType == "Lead" || mLegacyType == "Pad" || mLegacyType == "Strings")
                mSubtype = FindLegacySubtype(mLegacyType, mLegacyList);
            else if (mLegacyType == "SFX")
            {
                mType = "Sound Effects";
                mSubtype = FindLegacySubtype("SFX", mLegacyList);
            }
            else if (mLegacyType == "Brass")
            {
                mType = "Brass & Winds";
                mSubtype = "Synth Brass";
            }
            else if (mLegacyType == "Keys")
                mSubtype = Holds(mLegacyList, "Funky") ? "Plucked Keys" : "Classic Synth Keys";
            else if (mLegacyType == "Organ")
                mSubtype = "Synth Organ";
            else if (mLegacyType == "Sequence")
            {
                if (Lower(mName).find("arp") != std::string::npos)
                    mSubtype = "Arpeggio";
                else if (Holds(mLegacyList, "Noise"))
                    mSubtype = "Noise Sequence";
            }
        }
        // A type nobody knows is taken for a subtype of the fallback category.
        if (mType != mLegacyType && vocabulary.mTypes.count(mType) == 0 && LegacyTypeAliases().count(mType) == 0)
        {
            mSubtype = mType;
            mType = mLegacyCategory;
        }
    }

    mType = TranslateLegacyType(mType);

    if (mIsFactory)
    {
        if (const auto type = SubtypeAliases().find(mType); type != SubtypeAliases().end())
            if (const auto sub = type->second.find(mSubtype); sub != type->second.end())
            {
                if (mType == "Brass & Winds" && !IsAcousticBrass(mInstrumentId))
                    mSubtype = sub->second.find("Brass") != std::string::npos ? "Brass Synth" : "Winds Synth";
                else
                    mSubtype = sub->second;
            }
        mLegacyList = TranslateLegacyCharacteristics(mLegacyList);
        if (mSubtype == "Ambient Pad")
            mSubtype = Holds(mLegacyList, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    if (mCharacteristics.empty())
        for (const std::string& word : mLegacyList)
        {
            std::string category = "Characteristics";
            for (const auto& [name, values] : vocabulary.mCharacteristics)
                if (Holds(values, word))
                {
                    category = name;
                    break;
                }
            mCharacteristics[category].push_back(word);
        }

    if (mIsFactory && !effect)
        if (const auto it = mCharacteristics.find("Characteristics"); it != mCharacteristics.end())
        {
            std::vector<std::string>& values = it->second;
            if (const auto vintage = std::find(values.begin(), values.end(), "Vintage Factory"); vintage != values.end())
                values.erase(vintage);
            if (const auto release = std::find(values.begin(), values.end(), "Long Release"); release != values.end())
                *release = "Long";
        }
    return true;
}

bool PresetDataId::FilterCharacteristics()
{
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(mInstrumentId));
    for (auto& [category, values] : mCharacteristics)
    {
        const auto known = vocabulary.mCharacteristics.find(category);
        if (known == vocabulary.mCharacteristics.end())
            continue;
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const std::string& value) { return !Holds(known->second, value); }),
                     values.end());
    }
    return true;
}

bool PresetDataId::FixTypeFromSubtype()
{
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(mInstrumentId));
    // A subtype that several types list (an effect's "Doubler", "Enhancer") is right under any of
    // them: a type that already lists it stays.
    if (const auto own = vocabulary.mTypes.find(mType); own != vocabulary.mTypes.end() && Holds(own->second, mSubtype))
        return false;
    for (const auto& [type, subtypes] : vocabulary.mTypes)
        if (type != mType && Holds(subtypes, mSubtype))
        {
            mType = type;
            return true;
        }
    return false;
}
} // namespace Korvane::JuceKorvaneLib
