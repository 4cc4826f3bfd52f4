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
        {"EQ",
         {"Classic EQ", "Dynamic EQ", "Graphical EQ", "Loudness Curve", "M/S EQ", "Resonant EQ", "Telephone FX",
          "Tilt", "Vocal Presence"}},
        {"Filter",
         {"Bandpass", "Comb Filter", "Envelope Filter", "Formant", "High pass", "Low pass", "Modulated Filter",
          "Multimode Filter", "Notch Filter", "Sequenced Filter", "Static Filter", "Wah FX"}},
        {"Dynamics",
         {"Clipper", "Compressor", "De-Esser", "Ducker", "Expander", "Gate", "Glue Comp", "Limiter", "Multiband Comp",
          "Levelling", "Transient Shaper", "Wobble"}},
        {"Reverb",
         {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb", "Gated Reverb", "Hall",
          "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room", "Spring", "Studio Reverb"}},
        {"Delay",
         {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay", "Modulated Delay",
          "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
        {"Modulation",
         {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation", "Tremolo",
          "Vibrato", "Frequency Shifter"}},
        {"Distortion",
         {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp", "Multiband Distortion",
          "Overdrive", "Preamp", "Saturation", "Tube Distortion", "Waveshaper"}},
        {"Pitch",
         {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift", "Pitch Correction",
          "Octaver", "Unison/Spread", "Vocoder", "Tape Stop"}},
        {"Utilities",
         {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator", "Tuner", "Modulator",
          "Phase Correction"}},
        {"FX Chain", {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"}},
        {"Other",
         {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass", "Surround",
          "Tape", "Template", "Time Stretch", "Vinyl"}},
        {"Rhythmic", {"Gated Rhythm", "Stutter", "Beat Repeat", "Groove & Swing", "Sequenced"}},
        {"Transition", {"Sweeps", "Risers"}},
        {"Texture", {"Crackles", "Ambiance", "Slow Movement", "Reverse"}},
        {"Stereo", {"Enhancer", "Modulated Stereo"}},
        {"Experimental", {"Glitches", "Sci-Fi"}},
        {"Template", {}},
        {"Custom", {}},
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

void InstrumentVariations::SetSelector(uint32_t instrumentId, std::string parameterName)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSelectors[instrumentId] = std::move(parameterName);
}

bool InstrumentVariations::FindSelector(uint32_t instrumentId, std::string& parameterName) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mSelectors.find(instrumentId);
    if (it == mSelectors.end())
        return false;
    parameterName = it->second;
    return true;
}

void InstrumentVariations::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNames.clear();
    mSelectors.clear();
}
} // namespace Korvane::JuceKorvaneLib
