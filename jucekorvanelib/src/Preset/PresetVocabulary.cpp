#include "Preset/PresetVocabulary.h"

#include "Preset/InstrumentTable.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
PresetVocabulary MakeInstrumentVocabulary()
{
    PresetVocabulary v;
    v.mTypes = {
        {"Bass", {"Digital Bass", "Hard Bass", "Plucked Bass", "Sub Bass", "Synth Bass"}},
        {"Brass & Winds",
         {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Synth Brass", "Winds Acoustic", "Winds Hybrid",
          "Winds Synth"}},
        {"Drums", {"Drum Kit", "Percussion"}},
        {"Electric Piano", {"Classic EP", "Clavinet"}},
        {"Keys", {"Classic Synth Keys", "Plucked Keys"}},
        {"Lead", {"Hard Lead", "Plucked Lead", "Poly Lead", "Soft Lead", "Solo Lead"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ"}},
        {"Pad", {"Ambient Pad", "Atmosphere", "Bright Pad", "Classic Synth Pad", "Evolving Pad"}},
        {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid"}},
        {"Sequence", {"Arpeggio", "Noise Sequence"}},
        {"Sound Effects", {"Ambient SFX", "Noise", "Soundtrack"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble"}},
    };
    v.mCharacteristics = {
        {"Character", {"Acid", "Bizarre", "Bright", "Complex", "Dark", "Digital", "Distorted", "Hard", "Simple",
                       "Soft", "Warm"}},
        {"Genre", {"Ambient", "Hip Hop/Trap", "Pop", "Soundtrack", "Techno"}},
        {"Texture", {"Ensemble", "Funky", "Noise", "Sequence/Loop", "Short", "Soundscape"}},
    };
    return v;
}

PresetVocabulary MakeEffectVocabulary()
{
    PresetVocabulary v;
    v.mTypes = {
        {"Delay", {"Analog Delay", "Digital Delay", "Tape Delay"}},
        {"Dynamics", {"Compressor", "Limiter"}},
        {"EQ", {"Classic EQ"}},
        {"Filter", {"Sequenced Filter"}},
        {"Modulation", {"Chorus", "Flanger", "Phaser"}},
        {"Reverb", {"Plate", "Room", "Spring"}},
    };
    v.mCharacteristics = {
        {"Character", {"Bright", "Clean", "Dark", "Dirty", "Warm"}},
        {"Use", {"Creative", "Master", "Mix"}},
    };
    return v;
}
} // namespace

const PresetVocabulary& GetPresetVocabulary(bool effects)
{
    static const PresetVocabulary instruments = MakeInstrumentVocabulary();
    static const PresetVocabulary effectSet = MakeEffectVocabulary();
    return effects ? effectSet : instruments;
}

bool UsesEffectVocabulary(int32_t instrumentId)
{
    return instrumentId >= 0 && static_cast<uint32_t>(instrumentId) < kInstrumentCount
        && GetInstrumentInfo(static_cast<uint32_t>(instrumentId)).mCategory == kInstrumentCategoryEffect;
}

InstrumentVariations& InstrumentVariations::Get()
{
    static InstrumentVariations variations;
    return variations;
}

void InstrumentVariations::Set(uint32_t instrumentId, std::vector<std::string> names)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNames[instrumentId] = std::move(names);
}

bool InstrumentVariations::Find(uint32_t instrumentId, std::vector<std::string>& names) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mNames.find(instrumentId);
    if (it == mNames.end())
        return false;
    names = it->second;
    return true;
}

void InstrumentVariations::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNames.clear();
}
} // namespace Korvane::JuceKorvaneLib
