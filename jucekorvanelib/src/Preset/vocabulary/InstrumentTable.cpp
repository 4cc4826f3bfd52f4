#include "Preset/vocabulary/InstrumentTable.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <set>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{
namespace
{
InstrumentTable MakeTable()
{
    // The maker's range: software instruments (1), pianos (2), organs (3), the preset player in
    // its two versions (4), audio effects (5), hardware with an editor (6), and a few hosts and
    // plug-in shells (0). An instrument with a newer version keeps its name; the full display
    // name tells them apart by the version.
    return InstrumentTable {{
        /*   0 */ {},
        /*   1 */ {"Tessera", 1, "tessera", 4, "", "tessera"},
        /*   2 */ {"Lindmark Grand", 1, "lindmarkgrand", 2, "", "lindmark-grand"},
        /*   3 */ {"Bellhaven Organ", 1, "bellhavenorganv", 3, " V", "bellhaven-organ-v"},
        /*   4 */ {"Marrow Modular", 1, "marrowmodularv", 1, " V", "marrow-modular-v"},
        /*   5 */ {"Copperleaf Upright", 1, "copperleafupright", 2, "", "copperleaf-upright"},
        /*   6 */ {"Vantor Poly", 1, "vantorpolyv", 1, " V", "vantor-poly-v"},
        /*   7 */ {"Quillon Synth", 1, "quillonsynthv", 1, " V", "quillon-synth-v"},
        /*   8 */ {"Cathedra Pipe", 1, "cathedrapipe", 3, "", "cathedra-pipe"},
        /*   9 */ {"Orvex Mono", 1, "orvexmonov", 1, " V", "orvex-mono-v"},
        /*  10 */ {"Tinemaster Electric", 1, "tinemasterelectricv", 2, " V", "tinemaster-electric-v"},
        /*  11 */ {"Korvane Anthology", 1, "korvaneanthology", 1, "", "korvane-anthology"},
        /*  12 */ {"Strata Pad", 1, "stratapad", 1, "", "strata-pad"},
        /*  13 */ {"Harrowgate Sampler", 1, "harrowgatesamplerv", 1, " V", "harrowgate-sampler-v"},
        /*  14 */ {"Fluxion Wavetable", 1, "fluxionwavetable", 1, "", "fluxion-wavetable"},
        /*  15 */ {"Korvane Stage", 1, "korvanestage", 1, "", "korvane-stage"},
        /*  16 */ {"Aurelia Piano", 1, "aureliapianov", 2, " V", "aurelia-piano-v"},
        /*  17 */ {"Solvent Bass", 1, "solventbassv", 1, " V", "solvent-bass-v"},
        /*  18 */ {"Prism Strings", 1, "prismstringsv", 1, " V", "prism-strings-v"},
        /*  19 */ {"Gravel Drum", 1, "graveldrum", 1, "", "gravel-drum"},
        /*  20 */ {"Ferrite Delay", 1, "ferritedelay", 5, "", "ferrite-delay"},
        /*  21 */ {"Nimbus Reverb", 1, "nimbusreverb", 5, "", "nimbus-reverb"},
        /*  22 */ {"Korvane Originals", 1, "korvaneoriginals", 1, "", "korvane-originals"},
        /*  23 */ {"Cirrus Pluck", 1, "cirruspluck", 1, "", "cirrus-pluck"},
        /*  24 */ {"Vireo Step Filter", 1, "vireostepfilter", 5, "", "vireo-step-filter"},
        /*  25 */ {"Emberline Lead", 2, "emberlinelead2", 1, " ", "emberline-lead-2"},
        /*  26 */ {"Halvard Voice", 1, "halvardvoicev", 1, " V", "halvard-voice-v"},
        /*  27 */ {"Meridian Keys", 1, "meridiankeys", 1, "", "meridian-keys"},
        /*  28 */ {"Aurelia Piano", 2, "aureliapianov2", 2, " V", "aurelia-piano-v-2"},
        /*  29 */ {"Kelp Console EQ", 1, "kelpconsoleeq", 5, "", "kelp-console-eq"},
        /*  30 */ {"Kelp Tube EQ", 1, "kelptubeeq", 5, "", "kelp-tube-eq"},
        /*  31 */ {"Vireo Sequenced Filter", 1, "vireosequencedfilter", 5, "", "vireo-sequenced-filter"},
        /*  32 */ {"Vireo Motion Filter", 1, "vireomotionfilter", 5, "", "vireo-motion-filter"},
        /*  33 */ {"Kelp Graphic EQ", 1, "kelpgraphiceq", 5, "", "kelp-graphic-eq"},
        /*  34 */ {"Basalt Limiter", 1, "basaltlimiter", 5, "", "basalt-limiter"},
        /*  35 */ {"Tollund Brass", 1, "tollundbrassv", 1, " V", "tollund-brass-v"},
        /*  36 */ {"Copperleaf Grand", 1, "copperleafgrand", 2, "", "copperleaf-grand"},
        /*  37 */ {"Thistle Arp", 1, "thistlearp", 1, "", "thistle-arp"},
        /*  38 */ {"Prism Strings", 2, "prismstringsv2", 1, " V", "prism-strings-v-2"},
        /*  39 */ {"Vesper Combo", 1, "vespercombov", 3, " V", "vesper-combo-v"},
        /*  40 */ {"Basalt Compressor", 1, "basaltcompressor", 5, "", "basalt-compressor"},
        /*  41 */ {"Basalt Opto Compressor", 1, "basaltoptocompressor", 5, "", "basalt-opto-compressor"},
        /*  42 */ {"Basalt Glue Compressor", 1, "basaltgluecompressor", 5, "", "basalt-glue-compressor"},
        /*  43 */ {"Nimbus Room", 1, "nimbusroom", 5, "", "nimbus-room"},
        /*  44 */ {"Ferrite Tape Delay", 1, "ferritetapedelay", 5, "", "ferrite-tape-delay"},
        /*  45 */ {"Ferrite Digital Delay", 1, "ferritedigitaldelay", 5, "", "ferrite-digital-delay"},
        /*  46 */ {"Ferrite Analog Delay", 1, "ferriteanalogdelay", 5, "", "ferrite-analog-delay"},
        /*  47 */ {"Nimbus Spring", 1, "nimbusspring", 5, "", "nimbus-spring"},
        /*  48 */ {"Quartonyx Connect", 3, "quartonyxconnect", 6, "", "quartonyx-connect"},
        /*  49 */ {"Nimbus Plate", 1, "nimbusplate", 5, "", "nimbus-plate"},
        /*  50 */ {"Duet Shell", 1, "duetshell", 0, "", "duet-shell"},
        /*  51 */ {"Korvane Rack Shell", 1, "korvanerackshell", 0, "", "korvane-rack-shell"},
        /*  52 */ {"Kelp Saturator", 1, "kelpsaturator", 5, "", "kelp-saturator"},
        /*  53 */ {"Tollund Winds", 1, "tollundwinds", 1, "", "tollund-winds"},
        /*  54 */ {"Tidal Chorus", 1, "tidalchorus", 5, "", "tidal-chorus"},
        /*  55 */ {"Tidal Flanger", 1, "tidalflanger", 5, "", "tidal-flanger"},
        /*  56 */ {"Tidal Phaser", 1, "tidalphaser", 5, "", "tidal-phaser"},
        /*  57 */ {"Korvane Session Host", 0, "korvanesessionhost", 0, "", "korvane-session-host"},
        /*  58 */ {"Quillon Synth", 2, "quillonsynthv2", 1, " V", "quillon-synth-v-2"},
        /*  59 */ {"Solvent Bass", 2, "solventbassv2", 1, " V", "solvent-bass-v-2"},
        /*  60 */ {"Tesserine", 2, "tesserine", 4, "", "tesserine"},
        /*  61 */ {"Tidal Dimension Chorus", 1, "tidaldimensionchorus", 5, "", "tidal-dimension-chorus"},
        /*  62 */ {"Vireo Formant", 1, "vireoformant", 5, "", "vireo-formant"},
        /*  63 */ {"Vireo Ringmod", 1, "vireoringmod", 5, "", "vireo-ringmod"},
        /*  64 */ {"Kelp Stereo Width", 1, "kelpstereowidth", 5, "", "kelp-stereo-width"},
        /*  65 */ {"Basalt Transient", 1, "basalttransient", 5, "", "basalt-transient"},
        /*  66 */ {"Korvane Signature", 1, "korvanesignature", 1, "", "korvane-signature"},
        /*  67 */ {"Lumen Choir", 1, "lumenchoir", 1, "", "lumen-choir"},
        /*  68 */ {"Vantor Poly", 2, "vantorpolyv2", 1, " V", "vantor-poly-v-2"},
        /*  69 */ {"Galloway Sequencer", 1, "gallowaysequencer", 1, "", "galloway-sequencer"},
        /*  70 */ {"Rookery Bells", 1, "rookerybells", 1, "", "rookery-bells"},
        /*  71 */ {"Osprey Duo", 1, "ospreyduo", 1, "", "osprey-duo"},
        /*  72 */ {"Marrow Modular", 2, "marrowmodularv2", 1, " V", "marrow-modular-v-2"},
        /*  73 */ {"Aurelia Piano", 3, "aureliapianov3", 2, " V", "aurelia-piano-v-3"},
        /*  74 */ {"Tinemaster Suitcase", 1, "tinemastersuitcasev", 2, " V", "tinemaster-suitcase-v"},
        /*  75 */ {"Cobalt FM", 1, "cobaltfmv", 1, " V", "cobalt-fm-v"},
        /*  76 */ {"Harbor Guitar", 1, "harborguitar", 1, "", "harbor-guitar"},
        /*  77 */ {"Augur Pads", 1, "augurpads", 1, "", "augur-pads"},
        /*  78 */ {"Augur Keys", 1, "augurkeys", 1, "", "augur-keys"},
        /*  79 */ {"Ferrite Shimmer", 1, "ferriteshimmer", 5, "", "ferrite-shimmer"},
        /*  80 */ {"Nimbus Chamber", 1, "nimbuschamber", 5, "", "nimbus-chamber"},
        /*  81 */ {"Korvane Link Host", 1, "korvanelinkhost", 0, "", "korvane-link-host"},
        /*  82 */ {"Augur Strings", 1, "augurstrings", 1, "", "augur-strings"},
        /*  83 */ {"Cobalt Additive", 1, "cobaltadditive", 1, "", "cobalt-additive"},
        /*  84 */ {"Augur Brass", 1, "augurbrass", 1, "", "augur-brass"},
        /*  85 */ {"Quartonyx Desktop", 1, "quartonyxdesktop", 6, "", "quartonyx-desktop"},
        /*  86 */ {"Augur Choir", 1, "augurchoir", 1, "", "augur-choir"},
        /*  87 */ {"Pellorn Editor", 1, "pellorneditor", 6, "", "pellorn-editor"},
        /*  88 */ {"Orvex Mono", 2, "orvexmonov2", 1, " V", "orvex-mono-v-2"},
        /*  89 */ {"Driftwood Flute", 1, "driftwoodflute", 1, "", "driftwood-flute"},
        /*  90 */ {"Ferrite Multitap", 1, "ferritemultitap", 5, "", "ferrite-multitap"},
        /*  91 */ {"Kelp Dynamic EQ", 1, "kelpdynamiceq", 5, "", "kelp-dynamic-eq"},
        /*  92 */ {"Lindmark Baby Grand", 1, "lindmarkbabygrand", 2, "", "lindmark-baby-grand"},
        /*  93 */ {"Nimbus Convolver", 1, "nimbusconvolver", 5, "", "nimbus-convolver"},
        /*  94 */ {"Bellhaven Organ", 2, "bellhavenorganv2", 3, " V", "bellhaven-organ-v-2"},
        /*  95 */ {"Tidal Ensemble", 1, "tidalensemble", 5, "", "tidal-ensemble"},
        /*  96 */ {"Augur Bass", 1, "augurbass", 1, "", "augur-bass"},
        /*  97 */ {"Basalt Multiband", 1, "basaltmultiband", 5, "", "basalt-multiband"},
        /*  98 */ {"Korvane Player Shell", 1, "korvaneplayershell", 0, "", "korvane-player-shell"},
        /*  99 */ {"Vireo Granular", 1, "vireogranular", 5, "", "vireo-granular"},
        /* 100 */ {"Tidal Doubler", 1, "tidaldoubler", 5, "", "tidal-doubler"},
        /* 101 */ {"Augur Leads", 1, "augurleads", 1, "", "augur-leads"},
    }};
}
} // namespace

const InstrumentTable& GetInstrumentTable()
{
    static const InstrumentTable table = MakeTable();
    return table;
}

const InstrumentInfo& GetInstrumentInfo(uint32_t instrumentId)
{
    const InstrumentTable& table = GetInstrumentTable();
    return instrumentId < kInstrumentCount ? table[instrumentId] : table[0];
}

uint32_t GetInstrumentIdByName(const std::string& name)
{
    // The first id of each full name wins, as a scan from 0 up would answer.
    static const std::unordered_map<std::string, uint32_t> ids = [] {
        std::unordered_map<std::string, uint32_t> map;
        for (uint32_t id = 0; id < kInstrumentCount; ++id)
            map.emplace(GetInstrumentName(id, true), id);
        return map;
    }();
    const auto it = ids.find(name);
    return it != ids.end() ? it->second : 0;
}

const std::map<uint32_t, uint32_t>& SupersededInstruments()
{
    static const std::map<uint32_t, uint32_t> table {{1, 60},  {3, 94},  {4, 72},  {6, 68},  {7, 58},
                                                     {9, 88},  {16, 28}, {17, 59}, {18, 38}, {28, 73}};
    return table;
}

const std::map<uint32_t, std::string>& InstrumentShortNames()
{
    static const std::map<uint32_t, std::string> table {
        {11, "Anthology"}, {60, "TSR"},       {69, "Galloway"}, {77, "A-Pads"}, {78, "A-Keys"},
        {82, "A-Strings"}, {84, "A-Brass"},   {86, "A-Choir"},  {96, "A-Bass"}, {101, "A-Leads"}};
    return table;
}

const std::map<std::string, std::string>& InstrumentRenames()
{
    static const std::map<std::string, std::string> table {{"Korvane Stage Piano", "Korvane Stage"},
                                                           {"Strata Pads", "Strata Pad"},
                                                           {"Tesserine Player", "Tesserine"}};
    return table;
}

const std::map<std::string, std::pair<int32_t, int32_t>>& DefaultFxSlots()
{
    static const std::map<std::string, std::pair<int32_t, int32_t>> table {
        {"Aurelia Piano", {4, 7}},      {"Bellhaven Organ", {6, 5}},     {"Cathedra Pipe", {6, 7}},
        {"Copperleaf Grand", {4, 7}},   {"Copperleaf Upright", {4, 7}},  {"Gravel Drum", {5, 4}},
        {"Lindmark Baby Grand", {4, 7}}, {"Lindmark Grand", {4, 7}},     {"Prism Strings", {7, 5}},
        {"Tinemaster Electric", {4, 5}}, {"Tinemaster Suitcase", {4, 5}}, {"Vesper Combo", {6, 5}}};
    return table;
}

const std::map<uint32_t, VariationInfo>& InstrumentVariations::Table()
{
    static const std::map<uint32_t, VariationInfo> table = [] {
        std::map<uint32_t, VariationInfo> map;
        map[0] = {"", {"Undefined"}, false};
        map[26] = {"Voice1_EditMode", {"HV Solo", "HV Duo", "HV Choir"}, false};
        for (const uint32_t id : {20u, 29u, 30u, 33u, 40u, 41u, 42u, 44u, 45u, 46u, 54u, 55u, 56u, 61u, 63u, 64u})
            map[id] = {"Variations", {"Stereo", "Mono"}, false};
        for (const uint32_t id : {79u, 90u, 93u, 99u})
            map[id] = {"Variations", {"Stereo", "MonoToStereo", "Mono"}, false};
        for (const uint32_t id : {95u, 100u})
            map[id] = {"Variations", {"Stereo", "MonoToStereo"}, false};
        return map;
    }();
    return table;
}

std::vector<uint32_t> GetInstrumentIdsOfCategory()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < kInstrumentCount; ++id)
        if (GetInstrumentInfo(id).mCategory == kInstrumentCategoryEffect)
            ids.push_back(id);
    return ids;
}

std::string GetInstrumentNameForAlias(const std::string& name)
{
    for (const auto& [id, shortName] : InstrumentShortNames())
        if (shortName == name)
            return id < kInstrumentCount ? GetInstrumentInfo(id).mName : std::string();
    return name;
}

namespace
{
/// {0} and every id of the texts, ascending; std::stoi's errors pass through.
std::set<int32_t> ParseVariationIds(const std::vector<std::string>& ids)
{
    std::set<int32_t> set {0};
    for (const std::string& text : ids)
        set.insert(std::stoi(text));
    return set;
}

int32_t VariationWeight(int32_t id)
{
    const auto& table = InstrumentVariations::Table();
    const auto it = id >= 0 ? table.find(static_cast<uint32_t>(id)) : table.end();
    return it != table.end() && it->second.mCounted ? static_cast<int32_t>(it->second.mNames.size()) : 1;
}
} // namespace

int32_t GetInstrumentVariationCount(const std::vector<std::string>& ids)
{
    int32_t count = 0;
    for (const int32_t id : ParseVariationIds(ids))
        count += VariationWeight(id);
    return count;
}

InstrumentVariationEntry GetInstrumentVariationEntry(const std::vector<std::string>& ids, uint32_t targetId,
                                                     int32_t variation)
{
    int32_t before = 0;
    for (const int32_t id : ParseVariationIds(ids))
    {
        if (id >= 0 && static_cast<uint32_t>(id) == targetId)
        {
            InstrumentVariationEntry entry {before, targetId < kInstrumentCount ? GetInstrumentInfo(targetId).mName
                                                                                : std::string()};
            const auto& table = InstrumentVariations::Table();
            if (const auto it = table.find(targetId); it != table.end() && it->second.mCounted && variation >= 0
                && static_cast<std::size_t>(variation) < it->second.mNames.size())
            {
                entry.mName = it->second.mNames[static_cast<std::size_t>(variation)];
                entry.mIndex = before + variation;
            }
            return entry;
        }
        before += VariationWeight(id);
    }
    return {};
}

} // namespace Korvane::JuceKorvaneLib
