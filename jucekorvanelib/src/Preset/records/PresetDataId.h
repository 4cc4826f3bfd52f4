#pragma once
// The identity and metadata of one preset: what browser lists, database rows, the children of a
// multi preset and preset-manager notifications carry.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Identity of a preset. A plain value record: copied and compared member by member.
/// Members marked "in memory" are never archived; members marked "metadata" are archived
/// through `mMetadata` (see `RefreshMetadataFromMembers` and `SetMembersFromMetadata`).
class PresetDataId
{
public:
    PresetDataId() = default;
    /// Pack, name, type, sound designer and mode from the arguments, every other member default.
    PresetDataId(std::string packName, std::string name, std::string type, std::string soundDesigner, int32_t mode);

    /// Equality of the identities that the user sees (name, designer, pack, artist, types, liked,
    /// characteristics, comment, factory, save time, instrument version, aux bytes, mode).
    bool operator==(const PresetDataId& other) const;
    bool operator!=(const PresetDataId& other) const { return !(*this == other); }

    /// The content of a usage event about the preset: "path" (below the presets root), for user
    /// presets also "preset_name", "type_name" and "instrument_name", and "preset_modified" "1"
    /// when `modified`. All values are strings.
    static nlohmann::json ToEventJson(const PresetDataId& id, bool modified);

    /// Writes the members kept in the metadata map into it (set or removed by the key table)
    /// and removes "Tags". Run before every save.
    void RefreshMetadataFromMembers();
    /// Sets the metadata-kept members from the map, absent keys giving the defaults.
    /// Throws std::invalid_argument / std::out_of_range for an integer key that is not a number.
    void SetMembersFromMetadata();

    /// Derives the current taxonomy (type, subtype, characteristics) from the legacy type, the
    /// legacy words and the instrument where it is missing, maps old type names to current ones
    /// and, for factory presets, old subtypes and words as well. Always true.
    bool FillTypeAndSubtypeV2();
    /// Keeps, in every characteristic category the vocabulary knows, only the values it lists
    /// for that category. Always true.
    bool FilterCharacteristics();
    /// Makes the first type (in name order) that lists the subtype and differs from the type the
    /// type, unless the type lists the subtype itself; true when the type changed.
    bool FixTypeFromSubtype();

    /// "Mood,Dark|Warm;Timbre,Bright;" for the characteristics map.
    static std::string CharacteristicsToText(const std::map<std::string, std::vector<std::string>>& characteristics);
    /// Reads a characteristics text into the map: each type read replaces its list.
    static void CharacteristicsFromText(const std::string& text, std::map<std::string, std::vector<std::string>>& characteristics);

    std::string mName;
    std::string mPackName;
    int32_t mInstrumentId = 0;
    std::string mSoundDesigner;
    std::string mLegacyType = "Unknown";
    std::string mLegacyCategory = "Custom";      // in memory
    std::vector<std::string> mLegacyList;
    bool mIsFactory = false;
    bool mIsLiked = false;
    std::string mComment;
    uint64_t mTimeLastSave = 0;                  // seconds since 1970-01-01 UTC
    std::string mInstrumentVersion;
    int32_t mVariationIdx = -1;
    uint8_t mAuxByte1 = 0;
    uint8_t mAuxByte2 = 0;
    uint8_t mAuxByte3 = 0;
    int32_t mMode = 0;                           // 0 single, 1 multi
    std::string mRuntimeText;                    // in memory
    bool mRuntimeFlag1 = false;                  // in memory
    bool mRuntimeFlag2 = false;                  // in memory
    bool mTransientFlag = false;                 // in memory: read from a state the host restored
    std::vector<int32_t> mProductIds;
    std::string mExtraText;
    std::map<std::string, std::string> mMetadata;
    // Kept in the metadata map:
    int32_t mPlaylistPreset = 0;
    bool mPlaylistMappingInitialized = false;
    int32_t mHardwareVersion = -1;
    int32_t mIsInitPreset = -1;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    bool mOriginalFactory = false;
    int32_t mInstrumentPart1 = 0;
    int32_t mInstrumentPart2 = 0;
    int32_t mInstrumentPart1VariationIdx = -1;
    int32_t mInstrumentPart2VariationIdx = -1;
    std::string mTSVersionFirst;
    std::string mTSVersionLast;
    std::string mArtist;
    std::string mSubtype;
    std::string mType;
    std::map<std::string, std::vector<std::string>> mCharacteristics;
};

/// Metadata keys of the members kept in `PresetDataId::mMetadata`.
namespace PresetMetadataKeys
{
inline constexpr const char* kPlaylistPreset = "PlaylistPreset";
inline constexpr const char* kPlaylistPresetMappingInitialized = "PlaylistPresetMappingInitialized";
inline constexpr const char* kInstrumentPart1 = "InstrumentPart1";
inline constexpr const char* kInstrumentPart2 = "InstrumentPart2";
inline constexpr const char* kInstrumentPart1VariationIdx = "InstrumentPart1VariationIdx";
inline constexpr const char* kInstrumentPart2VariationIdx = "InstrumentPart2VariationIdx";
inline constexpr const char* kTSVersionFirst = "TSVersionFirst";
inline constexpr const char* kTSVersionLast = "TSVersionLast";
inline constexpr const char* kOriginalPackName = "OriginalPackName";
inline constexpr const char* kOriginalPresetName = "OriginalPresetName";
inline constexpr const char* kOriginalFactory = "OriginalFactory";
inline constexpr const char* kArtist = "Artist";
inline constexpr const char* kSubtype = "Subtype";
inline constexpr const char* kType = "Type";
inline constexpr const char* kCharacteristics = "Characteristics";
inline constexpr const char* kHardwareVersion = "HardwareVersion";
inline constexpr const char* kIsInitPreset = "IsInitPreset";
inline constexpr const char* kSampleDuration = "SampleDuration";
inline constexpr const char* kTags = "Tags";
/// The identity of a user preset that its renames and moves keep (see GetPresetUid).
inline constexpr const char* kPresetUid = "PresetUid";
} // namespace PresetMetadataKeys

/// The identity a user preset keeps while the library renames it or moves it to another bank,
/// and that a saved session carries with the preset's name: a random text in the metadata map,
/// given on the preset's first save. Empty for factory presets and presets saved before it.
std::string GetPresetUid(const PresetDataId& id);
/// Sets the identity (an empty text removes it).
void SetPresetUid(PresetDataId& id, const std::string& uid);
/// A new identity, unlike any other with near certainty (128 random bits).
std::string MakePresetUid();
/// `id` takes the library's information that `file` (read from a preset file) holds: its name,
/// bank, type, subtype, comment, designer, artist and characteristics.
void TakeLibraryInfo(PresetDataId& id, const PresetDataId& file);
} // namespace Korvane::JuceKorvaneLib
