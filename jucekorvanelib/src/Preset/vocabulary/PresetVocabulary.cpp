#include "Preset/vocabulary/PresetVocabulary.h"

#include "Preset/vocabulary/InstrumentTable.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
const WordListMap& InstrumentTypes()
{
    static const WordListMap types {
        {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}},
        {"Brass & Winds",
         {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Winds Acoustic", "Winds Hybrid", "Winds Synth"}},
        {"Keys",
         {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys", "Bells", "Mallets"}},
        {"Lead",
         {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead", "Plucked Lead",
          "Dirty Lead", "Synced Lead"}},
        {"Pad", {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
        {"Drums",
         {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion", "Creative Drums",
          "Drum Loop"}},
        {"Sound Effects",
         {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit", "Sweeps", "Drone"}},
        {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
        {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"}},
        {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"}},
        {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
        {"Template", {}},
        {"Custom", {}},
    };
    return types;
}

const std::vector<std::string>& InstrumentTypeOrder()
{
    static const std::vector<std::string> order {"Bass",  "Keys",    "Lead",          "Pad",    "Piano",
                                                 "Electric Piano", "Organ", "Strings", "Brass & Winds", "Drums",
                                                 "Sequence", "Vocal", "Sound Effects", "Custom", "Template"};
    return order;
}

const WordListMap& EffectTypes()
{
    static const WordListMap types {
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
    return types;
}

const WordListMap& InstrumentCharacteristics()
{
    static const WordListMap characteristics {
        {"Characteristics",
         {"Acoustic",   "Additive", " Ad Libs",      "Amp",        "Analog",   "Arpeggiated", "Chord",
          "Delay",      "Digital",  "Distorted",     "Dry",        "Ensemble", "Evolving",    "Filtered",
          "FM",         "Gated",    "Glide",         "Glitch",     "Granular", "Hoover",      "Hybrid",
          "Layered",    "Leslie",   "Long",          "Multi/Split", "Natural", "Noise",       "Phrases",
          "Processed",  "Random",   "Reese",         "Reverb",     "Reversed", "Rise",        "Sample-based",
          "Sequence/Loop", "Short", "Slow Attack",   "Solo",       "Stab",     "Synced",      "Synth",
          "Transient",  "Tribute",  "Vibrato",       "Wah"}},
        {"Styles",
         {"Acid", "Airy",  "Atmospheric", "Bizarre", "Bright", "Classic", "Clean",  "Complex", "Dark",
          "Deep", "Dirty", "Funky",       "Hard",    "Harsh",  "Huge",    "Mellow", "Melodic", "Punchy",
          "Sad",  "Sharp", "Simple",      "Soft",    "Soundscape", "Thin", "Warm"}},
        {"Genres",
         {"60s",          "70s",         "80s",          "90s",         "Ambient",      "Bass Music",
          "Berlin",       "Breakbeat",   "Chiptune",     "Cinematic",   "Classical",    "Disco",
          "Detroit",      "Downtempo",   "Drum & Bass",  "Dub/Reggae",  "Dubstep",      "Electro",
          "Experimental", "Footwork",    "Funk",         "Fusion",      "Future Bass",  "Game Audio",
          "Grime",        "Hard Techno", "Heavy Metal",  "Hip Hop/Trap", "House",       "IDM",
          "Industrial",   "Indie Dance", "Jazz/Blues",   "Jungle",      "Latin",        "Lofi",
          "Minimal",      "Modern",      "Pop",          "Psytrance",   "Reggaeton",    "Rock",
          "Soundtrack",   "Soul/R&B",    "Synthwave",    "Techno",      "Trance",       "Trip Hop",
          "Tropical House", "UK Garage", "World"}},
    };
    return characteristics;
}

const WordListMap& EffectCharacteristics()
{
    static const WordListMap characteristics {
        {"Characteristics",
         {"Acoustic",   "Bass",       "Digital",       "Distorted",    "Drums",      "Envelope Follower",
          "Evolving",   "Feedback",   "Filtered",      "Gated",        "Guitar",     "Keys",
          "LFO",        "Long Release", "Mechanical",  "Mono",         "Noise",      "Orchestral",
          "Parallel",   "Piano",      "Plucks",        "Random",       "Resonant",   "Reverse",
          "Rhythmic",   "Rotating",   "Sequenced",     "Short Tail",   "Side Chain", "Solid State",
          "Sound Effects", "Synth",   "Tempo-Synced",  "Threshold",    "Transformer", "Transient",
          "Triggered",  "Tube",       "Vocals"}},
        {"Styles",
         {"Airy",    "Atmospheric", "Bizarre", "Bright",   "Chaotic",  "Dark",     "Dusty",   "Fast",    "Glitchy",
          "Harsh",   "Hissy",       "Hypnotic", "Loud",    "Lush",     "Mellow",   "Metallic", "Piercing", "Pulsating",
          "Sci-Fi",  "Shimmer",     "Slammed", "Slow",     "Subtle",   "Thick",    "Thin",    "Warm",    "Wide"}},
        {"Genres",
         {"60s",          "70s",          "80s",           "90s",          "Ambient",     "Bass Music",
          "Berlin",       "Breakbeat",    "Chiptune",      "Cinematic",    "Classical",   "Detroit",
          "Disco",        "Downtempo",    "Drum & Bass",   "Dub / Reggae", "Dubstep",     "Electro",
          "Experimental", "Footwork",     "Funk",          "Fusion",       "Future Bass", "Game Audio",
          "Grime",        "Hard Techno",  "Heavy Metal",   "Hip Hop / Trap", "House",     "IDM",
          "Indie Dance",  "Industrial",   "Jazz / Blues",  "Jungle",       "Lofi",        "Minimal",
          "Modern",       "Neo-Classical", "Pop",          "Psytrance",    "Reggaeton",   "Rock",
          "Soul / R&B",   "Soundtrack",   "Synthwave",     "Techno",       "Trance",      "Trip Hop",
          "Tropical House", "UK Garage",  "World"}},
    };
    return characteristics;
}

const std::vector<std::string>& HardwareCategories()
{
    static const std::vector<std::string> categories {"Bass",       "Brass",    "Keys", "Lead",    "Organ",   "Pad",
                                                      "Percussion", "Sequence", "SFX",  "Strings", "Template"};
    return categories;
}

std::string GetHardwareCategoryName(int32_t number)
{
    const auto& categories = HardwareCategories();
    return number >= 0 && static_cast<std::size_t>(number) < categories.size() ? categories[static_cast<std::size_t>(number)]
                                                                              : std::string();
}

const std::vector<std::string>& LegacyCharacteristics()
{
    static const std::vector<std::string> words {
        "Vintage Factory", "Acid",  "Aggressive", "Ambient", "Bizarre", "Bright", "Complex", "Dark",
        "Digital",         "Ensemble", "Evolving", "FM",     "Funky",   "Hard",   "Initial", "Long",
        "Noise",           "Quiet", "Short",      "Simple",  "Soft",    "Soundtrack", "Multi/Split"};
    return words;
}

const WordMap& LegacyTypeAliases()
{
    static const WordMap aliases {{"Percussive", "Drums"}, {"Percussion", "Drums"}, {"Brass", "Brass & Winds"},
                                  {"Synth Lead", "Lead"},  {"SFX", "Sound Effects"}, {"Guitar", "Keys"}};
    return aliases;
}

const std::map<std::string, WordMap>& SubtypeAliases()
{
    static const std::map<std::string, WordMap> aliases {
        {"Piano",
         {{"Grand Piano", "Acoustic Grand"}, {"Upright Piano", "Acoustic Upright"}, {"Cinematic Piano", "Hybrid"},
          {"Creative Piano", "Hybrid"}}},
        {"Brass & Winds",
         {{"Orchestral Brass", "Brass Acoustic"}, {"Creative Brass", "Brass Hybrid"},
          {"Wind Ensemble", "Winds Hybrid"}, {"Woodwind", "Winds Acoustic"}, {"Synth Brass", "Brass Synth"}}},
    };
    return aliases;
}

const WordMap& CharacteristicAliases()
{
    static const WordMap aliases {
        {"Soundscapes", "Soundscape"}, {"Sequence", "Sequence/Loop"}, {"Overdrive", "Distorted"},
        {"Pop/Rock", "Pop"},           {"Hip Hop / Trap", "Hip Hop/Trap"},
        {"Aggressive", ""},            {"Arpeggio", ""},  {"Kick", ""},  {"Synth Choir", ""},
        {"Woodwind", ""},              {"Initial", ""},   {"Long", ""},  {"Phase", ""},
        {"Quiet", ""},
    };
    return aliases;
}

const WordMap& LegacyBassSubtypes()
{
    static const WordMap table {{"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
                                {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"}};
    return table;
}

const WordMap& LegacyLeadSubtypes()
{
    static const WordMap table {{"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"}, {"Dark", "Soft Lead"},
                                {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},   {"Hard", "Hard Lead"},
                                {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
                                {"Soft", "Soft Lead"}};
    return table;
}

const WordMap& LegacyPadSubtypes()
{
    static const WordMap table {
        {"Acid", "Bright Pad"},    {"Aggressive", "Bright Pad"}, {"Ambient", "Ambient Pad"}, {"Bizarre", "Evolving Pad"},
        {"Bright", "Bright Pad"},  {"Complex", "Evolving Pad"},  {"Dark", "Ambient Pad"},    {"Digital", "Bright Pad"},
        {"Hard", "Bright Pad"},    {"Long", "Ambient Pad"},      {"Quiet", "Ambient Pad"},   {"Simple", "Ambient Pad"},
        {"Soft", "Ambient Pad"},   {"Soundtrack", "Evolving Pad"}};
    return table;
}

const WordMap& LegacySfxSubtypes()
{
    static const WordMap table {{"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}};
    return table;
}

const WordMap& LegacyStringsSubtypes()
{
    static const WordMap table {{"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}};
    return table;
}

const WordMap* GetLegacySubtypeMap(const std::string& legacyType)
{
    if (legacyType == "Bass")
        return &LegacyBassSubtypes();
    if (legacyType == "Lead")
        return &LegacyLeadSubtypes();
    if (legacyType == "Pad")
        return &LegacyPadSubtypes();
    if (legacyType == "SFX")
        return &LegacySfxSubtypes();
    if (legacyType == "Strings")
        return &LegacyStringsSubtypes();
    return nullptr;
}

const PresetVocabulary& GetPresetVocabulary(bool effects)
{
    static const PresetVocabulary instruments {InstrumentTypes(), InstrumentCharacteristics()};
    static const PresetVocabulary effectSet {EffectTypes(), EffectCharacteristics()};
    return effects ? effectSet : instruments;
}

bool UsesEffectVocabulary(int32_t instrumentId)
{
    return instrumentId >= 0 && static_cast<uint32_t>(instrumentId) < kInstrumentCount
        && GetInstrumentInfo(static_cast<uint32_t>(instrumentId)).mCategory == kInstrumentCategoryEffect;
}

std::pair<std::string, bool> FindTypeOfSubtype(int32_t instrumentId, const std::string& subtype)
{
    for (const auto& [type, subtypes] : GetPresetVocabulary(UsesEffectVocabulary(instrumentId)).mTypes)
        if (std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end())
            return {type, true};
    return {std::string(), false};
}

std::string TranslateLegacyType(const std::string& type)
{
    const auto alias = LegacyTypeAliases().find(type);
    return alias != LegacyTypeAliases().end() ? alias->second : type;
}

std::string TranslateLegacySubtype(const std::string& type, const std::string& subtype)
{
    if (const auto byType = SubtypeAliases().find(type); byType != SubtypeAliases().end())
        if (const auto alias = byType->second.find(subtype); alias != byType->second.end())
            return alias->second;
    return subtype;
}

std::vector<std::string> TranslateLegacyCharacteristics(const std::vector<std::string>& words)
{
    std::vector<std::string> result;
    for (const std::string& word : words)
    {
        const auto alias = CharacteristicAliases().find(word);
        if (alias == CharacteristicAliases().end())
            result.push_back(word);
        else if (!alias->second.empty())
            result.push_back(alias->second);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::string FindLegacySubtype(const std::string& legacyType, const std::vector<std::string>& words)
{
    const WordMap* table = GetLegacySubtypeMap(legacyType);
    if (table == nullptr)
        return {};
    for (const std::string& word : words)
        if (const auto it = table->find(word); it != table->end())
            return it->second;
    return {};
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
