#include "Preset/PresetDataId.h"

#include <limits>
#include <stdexcept>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Pieces of `text` between any of `separators`; empty pieces are dropped.
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = text.find(separator, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start)
            pieces.emplace_back(text.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

void SetOrErase(std::map<std::string, std::string>& map, const char* key, bool write, std::string value)
{
    if (write)
        map[key] = std::move(value);
    else
        map.erase(key);
}

/// The standard string-to-int conversion of a present key, or the default.
int32_t IntOr(const std::map<std::string, std::string>& map, const char* key, int32_t fallback)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : static_cast<int32_t>(std::stoi(it->second));
}

/// A part's instrument id. It is written as its unsigned 32-bit decimal (4294967295 for -1), so the
/// whole unsigned range reads back as the id it was written for, and so does a signed decimal;
/// beyond both ranges is out of range as for the other numbers.
int32_t InstrumentIdOr(const std::map<std::string, std::string>& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    const long long value = std::stoll(it->second);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        throw std::out_of_range(std::string(key) + " is out of range: " + it->second);
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string TextOr(const std::map<std::string, std::string>& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}
} // namespace

PresetDataId::PresetDataId(std::string packName, std::string name, std::string type, std::string soundDesigner, int32_t mode)
    : mName(std::move(name))
    , mPackName(std::move(packName))
    , mSoundDesigner(std::move(soundDesigner))
    , mMode(mode)
    , mType(std::move(type))
{
}

bool PresetDataId::operator==(const PresetDataId& other) const
{
    return mName == other.mName && mSoundDesigner == other.mSoundDesigner && mPackName == other.mPackName
        && mArtist == other.mArtist && mType == other.mType && mSubtype == other.mSubtype
        && mInstrumentId == other.mInstrumentId && mIsLiked == other.mIsLiked
        && mCharacteristics == other.mCharacteristics && mComment == other.mComment
        && mIsFactory == other.mIsFactory && mTimeLastSave == other.mTimeLastSave
        && mInstrumentVersion == other.mInstrumentVersion && mAuxByte1 == other.mAuxByte1
        && mAuxByte2 == other.mAuxByte2 && mAuxByte3 == other.mAuxByte3 && mMode == other.mMode;
}

void PresetDataId::RefreshMetadataFromMembers()
{
    using namespace PresetMetadataKeys;
    auto& m = mMetadata;
    SetOrErase(m, kPlaylistPreset, mPlaylistPreset > 0, std::to_string(mPlaylistPreset));
    SetOrErase(m, kPlaylistPresetMappingInitialized, mPlaylistMappingInitialized, "1");
    // Part instruments are stored as unsigned 32-bit decimals, as the preset files have always
    // held them; InstrumentIdOr reads them (and signed texts) back.
    SetOrErase(m, kInstrumentPart1, mInstrumentPart1 != 0, std::to_string(static_cast<uint32_t>(mInstrumentPart1)));
    SetOrErase(m, kInstrumentPart2, mInstrumentPart2 != 0, std::to_string(static_cast<uint32_t>(mInstrumentPart2)));
    SetOrErase(m, kInstrumentPart1VariationIdx, mInstrumentPart1VariationIdx != -1, std::to_string(mInstrumentPart1VariationIdx));
    SetOrErase(m, kInstrumentPart2VariationIdx, mInstrumentPart2VariationIdx != -1, std::to_string(mInstrumentPart2VariationIdx));
    SetOrErase(m, kTSVersionFirst, !mTSVersionFirst.empty(), mTSVersionFirst);
    SetOrErase(m, kTSVersionLast, !mTSVersionLast.empty(), mTSVersionLast);
    SetOrErase(m, kOriginalPackName, !mOriginalPackName.empty(), mOriginalPackName);
    SetOrErase(m, kOriginalPresetName, !mOriginalPresetName.empty(), mOriginalPresetName);
    SetOrErase(m, kOriginalFactory, mOriginalFactory, "1");
    SetOrErase(m, kArtist, !mArtist.empty(), mArtist);
    SetOrErase(m, kSubtype, !mSubtype.empty(), mSubtype);
    SetOrErase(m, kType, !mType.empty(), mType);
    SetOrErase(m, kCharacteristics, !mCharacteristics.empty(), CharacteristicsToText(mCharacteristics));
    SetOrErase(m, kHardwareVersion, mHardwareVersion != -1, std::to_string(mHardwareVersion));
    SetOrErase(m, kIsInitPreset, mIsInitPreset != -1, std::to_string(mIsInitPreset));
    m.erase(kTags);
}

void PresetDataId::SetMembersFromMetadata()
{
    using namespace PresetMetadataKeys;
    const auto& m = mMetadata;
    mPlaylistPreset = IntOr(m, kPlaylistPreset, 0);
    mPlaylistMappingInitialized = IntOr(m, kPlaylistPresetMappingInitialized, 0) > 0;
    mInstrumentPart1 = InstrumentIdOr(m, kInstrumentPart1);
    mInstrumentPart2 = InstrumentIdOr(m, kInstrumentPart2);
    mInstrumentPart1VariationIdx = IntOr(m, kInstrumentPart1VariationIdx, -1);
    mInstrumentPart2VariationIdx = IntOr(m, kInstrumentPart2VariationIdx, -1);
    mTSVersionFirst = TextOr(m, kTSVersionFirst);
    mTSVersionLast = TextOr(m, kTSVersionLast);
    mOriginalPackName = TextOr(m, kOriginalPackName);
    mOriginalPresetName = TextOr(m, kOriginalPresetName);
    mOriginalFactory = IntOr(m, kOriginalFactory, 0) > 0;
    mArtist = TextOr(m, kArtist);
    mSubtype = TextOr(m, kSubtype);
    mType = TextOr(m, kType);
    mCharacteristics.clear();
    if (const auto it = m.find(kCharacteristics); it != m.end())
        CharacteristicsFromText(it->second, mCharacteristics);
    mHardwareVersion = IntOr(m, kHardwareVersion, -1);
    mIsInitPreset = IntOr(m, kIsInitPreset, -1);
}

std::string PresetDataId::CharacteristicsToText(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    std::string text;
    for (const auto& [type, values] : characteristics)
    {
        text += type;
        text += ',';
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                text += '|';
            text += values[i];
        }
        text += ';';
    }
    return text;
}

void PresetDataId::CharacteristicsFromText(const std::string& text, std::map<std::string, std::vector<std::string>>& characteristics)
{
    for (const std::string& entry : SplitNonEmpty(text, ';'))
    {
        const std::vector<std::string> parts = SplitNonEmpty(entry, ',');
        if (parts.empty())
            continue;
        characteristics[parts[0]] = parts.size() > 1 ? SplitNonEmpty(parts[1], '|') : std::vector<std::string>();
    }
}
} // namespace Korvane::JuceKorvaneLib
