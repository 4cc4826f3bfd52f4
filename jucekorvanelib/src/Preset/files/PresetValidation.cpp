#include "Preset/files/PresetValidation.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
const std::unordered_map<int32_t, std::string>& ValidationMessages()
{
    static const std::unordered_map<int32_t, std::string> messages {
        {0, "Comment shoud start with a capital letter "},
        {1, "Comment shoud finish with '.'"},
        {2, "[Preset] invalid [( ] instead of [(]"},
        {3, "[Preset] invalid [ )] instead of [)]"},
        {4, "[Preset] name should not contain _"},
        {5, "[Preset] All word should start with a capital letter"},
        {6, "Pack name should not contain _"},
        {7, "Invalid Instrument Variation"},
        {8, "Invalid Factory for file"},
        {9, "Invalid Favorite for file"},
        {10, "Invalid Styles"},
        {11, "Invalid Subtype"},
        {12, "Macro - invalid min or max value"},
        {13, "Macro - corrupted macro on main slot"},
        {14, "Tesserine - All parts should be ON in the studio"},
        {15, "Guideline"},
        {16, "All pack word should start with a capital letter"},
        {17, "Comment must have at least 20 characters"},
        {18, "No comments"},
        {19, "Pack name length should be"},
        {20, "Invalid Type"},
        {21, "Invalid Sound Designer"},
        {22, "Invalid Tribute Artist"},
        {23, "Invalid Pack"},
        {24, "Invalid PackName for file"},
        {25, "Invalid PresetName for file (does not match the filesystem)"},
        {26, "The sample used by the preset cannot be found on the filesystem"},
        {27, "The preset name shouldn't contain the word \"Moog\""},
        {28, "Invalid char in preset name"},
        {29, "Filename Check not passed"},
        {30, "Preset name is too long"},
        {31, "Invalid char in sample name"},
        {32, "Invalid file"},
        {33, "Invalid Mode for Tesserine preset file"},
        {34, "Invalid PresetData Version for file"},
        {35, "Invalid PresetDataVersion for file"},
        {36, "Invalid Header Boost for file"},
        {37, "Invalid Metadata PlaylistPreset for file"},
        {38, "Invalid Instrument ID"},
        {40, "Error in algorithm"},
        {41, "Invalid Preset Data for file"},
        {42, "Preset's comment may contain spell errors"},
        {43, "Preset's name may contain spell errors"},
        {44, "Missing or Invalid instrument version"},
        {45, "Preset contains negative parameter values"},
    };
    return messages;
}

const std::unordered_map<int32_t, std::string>& ValidationFixMessages()
{
    static const std::unordered_map<int32_t, std::string> messages {
        {10, "Remove characteristics not authorized."},
        {11, "Force the type according to the subtype."},
        {12, "Reset Min-Max to 0-1 and change macro value while keeping the parameter value when it's possible"},
        {13, "Reset invalid (invisible) macro on slot 0, keep existing macros on slot 1."},
        {14, "Set Parts to Active."},
    };
    return messages;
}

const std::set<std::string>& SoundDesignerNames()
{
    // The maker and 253 designers (23 given names x 11 family names).
    static const std::set<std::string> names = [] {
        static const char* const given[] = {"Ada",   "Bram",  "Cleo",  "Dario", "Elin",  "Fenna", "Gideon", "Hale",
                                            "Ines",  "Joran", "Kasia", "Lio",   "Maren", "Nils",  "Odile",  "Pim",
                                            "Quinn", "Rosa",  "Sten",  "Tove",  "Ulla",  "Vik",   "Wren"};
        static const char* const family[] = {"Achterberg", "Bellweather", "Corvin", "Dunmore", "Everly", "Falkner",
                                             "Graystone",  "Holloway",    "Ivers",  "Jansky",  "Kestrel"};
        std::set<std::string> set {"Korvane"};
        for (const char* g : given)
            for (const char* f : family)
                set.insert(std::string(g) + " " + f);
        return set;
    }();
    return names;
}

const std::set<std::string>& TributeNames()
{
    // 66 artists (11 x 6), each followed by " Tribute".
    static const std::set<std::string> names = [] {
        static const char* const first[] = {"Aurora", "Basalt", "Cinder", "Delta", "Ember", "Fjord",
                                            "Glacier", "Harbor", "Indigo", "Juniper", "Krypton"};
        static const char* const second[] = {"Echoes", "Machines", "Orchestra", "Pilots", "Static", "Waves"};
        std::set<std::string> set;
        for (const char* a : first)
            for (const char* b : second)
                set.insert(std::string(a) + " " + b + " Tribute");
        return set;
    }();
    return names;
}

const std::map<int32_t, std::set<std::string>>& AcceptedPackNames()
{
    static const std::map<int32_t, std::set<std::string>> packs {
        {26,
         {"ANALOG",    "ANIMALS",   "BASS",     "BELLS",    "BRASS1",    "BRASS2",   "CYMBALS1", "CYMBALS2",
          "DRUMS1",    "DRUMS2",    "EFFECTS1", "EFFECTS2", "EFFECTS3",  "EFFECTS4", "GUITARS1", "GUITARS2",
          "HISTRING",  "HUMANS1",   "HUMANS2",  "KEYBOARD1", "KEYBOARD2", "LOSTRING", "MACHINES", "MALLETS",
          "MODE1",     "PERCUSN1",  "PERCUSN2", "PIANO",    "REEDS1",    "REEDS2",   "STRINGS3", "WIND"}},
        {22,
         {"Originals Classics", "Originals Textures", "Originals Rhythms", "Originals Voyages", "Originals Horizons"}},
        {66, {"Signature Collection"}},
    };
    return packs;
}

} // namespace Korvane::JuceKorvaneLib
