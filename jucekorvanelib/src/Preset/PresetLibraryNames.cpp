#include "Preset/PresetLibraryNames.h"

#include "Preset/InstrumentTable.h"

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
} // namespace Korvane::JuceKorvaneLib
