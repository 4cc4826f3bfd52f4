#include "Preset/vocabulary/InstrumentNames.h"

#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/records/PresetDataId.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
bool NeverShowsVersion(uint32_t instrumentId)
{
    switch (instrumentId)
    {
    case 15:
    case 22:
    case kOwnInstrumentId:
    case kPresetPlayerInstrumentId:
    case 66:
        return true;
    default:
        return false;
    }
}
} // namespace

std::string GetInstrumentName(uint32_t instrumentId, bool withVersion)
{
    return ComposeInstrumentName(GetInstrumentInfo(instrumentId), instrumentId, withVersion);
}

std::string ComposeInstrumentName(const InstrumentInfo& row, uint32_t instrumentId, bool withVersion)
{
    if (instrumentId == 0 || instrumentId >= kInstrumentCount)
        return {};
    std::string name = row.mName + row.mSuffix;
    if (withVersion && row.mVersion >= 2 && !NeverShowsVersion(instrumentId))
        name += std::to_string(row.mVersion);
    return name;
}

std::string GetInstrumentBaseName(uint32_t instrumentId)
{
    return GetInstrumentInfo(instrumentId).mName;
}

std::string GetPresetPackPath(const PresetDataId& id, const std::string& root, bool factory)
{
    std::string path = root;
    for (const std::string& part : {std::string(factory ? "Factory" : "User"), id.mPackName, id.mName})
        path += (path.empty() ? "" : "/") + part;
    return path;
}

std::string GetPresetFolderPath(const PresetDataId& id)
{
    return GetPresetPackPath(id, GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true), id.mIsFactory);
}

} // namespace Korvane::JuceKorvaneLib
