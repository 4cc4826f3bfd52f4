#include "Preset/vocabulary/PresetLibraryNames.h"

#include "Preset/vocabulary/InstrumentTable.h"

#include <algorithm>
#include <cctype>

namespace Korvane::JuceKorvaneLib
{
const std::vector<std::string>& PresetRootFolders()
{
    static const std::vector<std::string> roots {PresetFolderNames::kFactory, PresetFolderNames::kUser};
    return roots;
}

const std::vector<std::string>& FactoryPackLists(int32_t instrumentId)
{
    static const std::vector<std::string> own {"Factory", "Factory 2.0", "Factory 3.0", "Quartonyx 12 Factory",
                                               "Quartonyx 12 Factory 2.0"};
    static const std::vector<std::string> originals {"Factory",           "Vintage Factory",   "Originals Classics",
                                                     "Originals Textures", "Originals Rhythms", "Originals Voyages",
                                                     "Originals Horizons"};
    static const std::vector<std::string> signature {"Factory", "Signature Collection"};
    static const std::vector<std::string> player {"Factory",           "Vintage Factory",   "Originals Classics",
                                                  "Originals Textures", "Originals Rhythms", "Originals Voyages",
                                                  "Signature Collection", "Originals Horizons"};
    static const std::vector<std::string> effects {"Factory", "Mono", "Stereo", "MonoToStereo"};
    static const std::vector<std::string> others {PresetPackNames::kFactory, PresetPackNames::kVintageFactory};
    switch (instrumentId)
    {
    case 48: return own;
    case 22: return originals;
    case 66: return signature;
    case 60: return player;
    default: break;
    }
    if (instrumentId >= 0 && static_cast<uint32_t>(instrumentId) < kInstrumentCount
        && GetInstrumentInfo(static_cast<uint32_t>(instrumentId)).mCategory == kInstrumentCategoryEffect)
        return effects;
    return others;
}

bool IsSameLibraryName(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool IsReservedPackName(const std::string& name, int32_t instrumentId)
{
    const std::vector<std::string>& factory = FactoryPackLists(instrumentId);
    return IsSameLibraryName(name, PresetPackNames::kFactory)
        || std::any_of(factory.begin(), factory.end(),
                       [&](const std::string& bank) { return IsSameLibraryName(bank, name); });
}
} // namespace Korvane::JuceKorvaneLib
