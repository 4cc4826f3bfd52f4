#include "Preset/records/PresetDataId.h"

#include <StringFunctions.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Hands `use` each piece of `text` between `separator`s in order, empty pieces dropped, until
/// `use` answers false. The pieces are views of `text`: nothing is copied.
template<class Use>
void ForEachPiece(std::string_view text, char separator, Use&& use)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = text.find(separator, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start && !use(text.substr(start, stop - start)))
            return;
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

void SetOrErase(std::map<std::string, std::string>& map, const char* key, bool write, std::string value)
{
    if (write)
        map[key] = std::move(value);
    else
        map.erase(key);
}

/// The standard string-to-int conversion of a present value, or the default.
int32_t IntOr(const std::string* value, int32_t fallback)
{
    return value == nullptr ? fallback : static_cast<int32_t>(std::stoi(*value));
}

/// A part's instrument id. It is written as its unsigned 32-bit decimal (4294967295 for -1), so the
/// whole unsigned range reads back as the id it was written for, and so does a signed decimal;
/// beyond both ranges is out of range as for the other numbers.
int32_t InstrumentIdOr(const std::string* text, const char* key)
{
    if (text == nullptr)
        return 0;
    const long long value = std::stoll(*text);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        throw std::out_of_range(std::string(key) + " is out of range: " + *text);
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

void SetText(std::string& member, const std::string* text)
{
    if (text != nullptr)
        member = *text;
    else
        member.clear();
}

/// The metadata keys that SetMembersFromMetadata reads, by the slot it finds each value in.
enum MetadataSlot
{
    kPlaylistPresetSlot,
    kPlaylistPresetMappingInitializedSlot,
    kInstrumentPart1Slot,
    kInstrumentPart2Slot,
    kInstrumentPart1VariationIdxSlot,
    kInstrumentPart2VariationIdxSlot,
    kTSVersionFirstSlot,
    kTSVersionLastSlot,
    kOriginalPackNameSlot,
    kOriginalPresetNameSlot,
    kOriginalFactorySlot,
    kArtistSlot,
    kSubtypeSlot,
    kTypeSlot,
    kCharacteristicsSlot,
    kHardwareVersionSlot,
    kIsInitPresetSlot,
    kMetadataSlots
};

/// The values of the keys of the metadata map that SetMembersFromMetadata reads (null: absent),
/// found in one walk of the map beside the keys in the map's order, where a look-up per key made a
/// text of each key to compare.
std::array<const std::string*, kMetadataSlots> FindMetadataValues(const std::map<std::string, std::string>& map)
{
    using namespace PresetMetadataKeys;
    static const std::vector<std::pair<std::string_view, MetadataSlot>> sortedKeys = [] {
        std::vector<std::pair<std::string_view, MetadataSlot>> keys {
            {kPlaylistPreset, kPlaylistPresetSlot},
            {kPlaylistPresetMappingInitialized, kPlaylistPresetMappingInitializedSlot},
            {kInstrumentPart1, kInstrumentPart1Slot},
            {kInstrumentPart2, kInstrumentPart2Slot},
            {kInstrumentPart1VariationIdx, kInstrumentPart1VariationIdxSlot},
            {kInstrumentPart2VariationIdx, kInstrumentPart2VariationIdxSlot},
            {kTSVersionFirst, kTSVersionFirstSlot},
            {kTSVersionLast, kTSVersionLastSlot},
            {kOriginalPackName, kOriginalPackNameSlot},
            {kOriginalPresetName, kOriginalPresetNameSlot},
            {kOriginalFactory, kOriginalFactorySlot},
            {kArtist, kArtistSlot},
            {kSubtype, kSubtypeSlot},
            {kType, kTypeSlot},
            {kCharacteristics, kCharacteristicsSlot},
            {kHardwareVersion, kHardwareVersionSlot},
            {kIsInitPreset, kIsInitPresetSlot},
        };
        // The map's own order (std::string's comparison, which string_view's is).
        std::sort(keys.begin(), keys.end());
        return keys;
    }();
    std::array<const std::string*, kMetadataSlots> values {};
    auto entry = map.begin();
    auto key = sortedKeys.begin();
    while (entry != map.end() && key != sortedKeys.end())
    {
        const int order = std::string_view(entry->first).compare(key->first);
        if (order < 0)
            ++entry;
        else if (order > 0)
            ++key;
        else
            values[(key++)->second] = &(entry++)->second;
    }
    return values;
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

std::string GetPresetUid(const PresetDataId& id)
{
    const auto found = id.mMetadata.find(PresetMetadataKeys::kPresetUid);
    return found != id.mMetadata.end() ? found->second : std::string();
}

void SetPresetUid(PresetDataId& id, const std::string& uid)
{
    SetOrErase(id.mMetadata, PresetMetadataKeys::kPresetUid, !uid.empty(), uid);
}

std::string MakePresetUid() { return RandomHexFromPattern("%%%%%%%%-%%%%-%%%%-%%%%-%%%%%%%%%%%%"); }

void TakeLibraryInfo(PresetDataId& id, const PresetDataId& file)
{
    id.mName = file.mName;
    id.mPackName = file.mPackName;
    id.mType = file.mType;
    id.mSubtype = file.mSubtype;
    id.mComment = file.mComment;
    id.mSoundDesigner = file.mSoundDesigner;
    id.mArtist = file.mArtist;
    id.mCharacteristics = file.mCharacteristics;
}

void PresetDataId::SetMembersFromMetadata()
{
    using namespace PresetMetadataKeys;
    // Read in the members' order, as each key's look-up did: the first value that is no number
    // is the one whose failure is thrown.
    const std::array<const std::string*, kMetadataSlots> m = FindMetadataValues(mMetadata);
    mPlaylistPreset = IntOr(m[kPlaylistPresetSlot], 0);
    mPlaylistMappingInitialized = IntOr(m[kPlaylistPresetMappingInitializedSlot], 0) > 0;
    mInstrumentPart1 = InstrumentIdOr(m[kInstrumentPart1Slot], kInstrumentPart1);
    mInstrumentPart2 = InstrumentIdOr(m[kInstrumentPart2Slot], kInstrumentPart2);
    mInstrumentPart1VariationIdx = IntOr(m[kInstrumentPart1VariationIdxSlot], -1);
    mInstrumentPart2VariationIdx = IntOr(m[kInstrumentPart2VariationIdxSlot], -1);
    SetText(mTSVersionFirst, m[kTSVersionFirstSlot]);
    SetText(mTSVersionLast, m[kTSVersionLastSlot]);
    SetText(mOriginalPackName, m[kOriginalPackNameSlot]);
    SetText(mOriginalPresetName, m[kOriginalPresetNameSlot]);
    mOriginalFactory = IntOr(m[kOriginalFactorySlot], 0) > 0;
    SetText(mArtist, m[kArtistSlot]);
    SetText(mSubtype, m[kSubtypeSlot]);
    SetText(mType, m[kTypeSlot]);
    mCharacteristics.clear();
    if (m[kCharacteristicsSlot] != nullptr)
        CharacteristicsFromText(*m[kCharacteristicsSlot], mCharacteristics);
    mHardwareVersion = IntOr(m[kHardwareVersionSlot], -1);
    mIsInitPreset = IntOr(m[kIsInitPresetSlot], -1);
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
    // "type,value|value;...": per entry, its first piece is the type and its second the values
    // (further pieces are ignored); a type met again takes the later values.
    ForEachPiece(text, ';', [&](std::string_view entry) {
        std::string_view parts[2];
        std::size_t count = 0;
        ForEachPiece(entry, ',', [&](std::string_view part) {
            parts[count++] = part;
            return count < 2;
        });
        if (count == 0)
            return true;
        std::vector<std::string>& values = characteristics[std::string(parts[0])];
        values.clear();
        if (count > 1)
            ForEachPiece(parts[1], '|', [&](std::string_view value) {
                values.emplace_back(value);
                return true;
            });
        return true;
    });
}
} // namespace Korvane::JuceKorvaneLib
