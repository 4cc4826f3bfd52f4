#pragma once
// The words presets are classified by: the two type taxonomies (instruments and effects) with
// their subtypes, the characteristic categories "Characteristics", "Styles" and "Genres" of each,
// the synthesizer's own preset categories, and the tables that translate the older generation's
// types, subtypes and characteristics. Every table is a process-wide constant built on first use
// and read without a lock from any thread; words compare byte by byte.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Name -> ordered list of words (ordered maps iterate in byte order of their keys).
using WordListMap = std::map<std::string, std::vector<std::string>>;
/// Older word -> current word.
using WordMap = std::map<std::string, std::string>;

/// Instrument type -> its subtypes (15 types).
const WordListMap& InstrumentTypes();
/// The 15 instrument types in the order the preset browser shows them.
const std::vector<std::string>& InstrumentTypeOrder();
/// Effect type -> its subtypes (18 types).
const WordListMap& EffectTypes();
/// Characteristic category ("Characteristics", "Styles", "Genres") -> its words, for instrument
/// presets and for effect presets.
const WordListMap& InstrumentCharacteristics();
const WordListMap& EffectCharacteristics();
/// The synthesizer's preset categories; the position is the number a preset's metadata stores.
const std::vector<std::string>& HardwareCategories();
/// The name of a hardware category number; empty outside 0..10.
std::string GetHardwareCategoryName(int32_t number);

/// The characteristic words of the older generation (23; "Vintage Factory" first).
const std::vector<std::string>& LegacyCharacteristics();
/// Older type word -> current instrument type.
const WordMap& LegacyTypeAliases();
/// Current instrument type -> (older subtype word -> current subtype).
const std::map<std::string, WordMap>& SubtypeAliases();
/// Older characteristic word -> current word; an empty current word drops the word.
const WordMap& CharacteristicAliases();
/// Older characteristic word -> subtype, for presets of the older types "Bass", "Lead", "Pad",
/// "SFX" and "Strings".
const WordMap& LegacyBassSubtypes();
const WordMap& LegacyLeadSubtypes();
const WordMap& LegacyPadSubtypes();
const WordMap& LegacySfxSubtypes();
const WordMap& LegacyStringsSubtypes();
/// The map of an older type among the five above; null for any other type.
const WordMap* GetLegacySubtypeMap(const std::string& legacyType);

/// One taxonomy: types with their subtypes and characteristic categories with their words.
struct PresetVocabulary
{
    const WordListMap& mTypes;
    const WordListMap& mCharacteristics;
};

/// The effects' taxonomy (`effects`) or the instruments'.
const PresetVocabulary& GetPresetVocabulary(bool effects);

/// Whether presets of an instrument use the effect taxonomy: ids of the instrument table whose
/// category is 5. Every other id, including ids outside the table, uses the instruments'.
bool UsesEffectVocabulary(int32_t instrumentId);

/// The type of the taxonomy of `instrumentId` whose subtype list holds `subtype`, searched in key
/// order (the first such type); (empty, false) when no list holds it.
std::pair<std::string, bool> FindTypeOfSubtype(int32_t instrumentId, const std::string& subtype);

/// The older generation's meaning of the translation tables, in their order: an aliased type is
/// replaced; a "Piano" or "Brass & Winds" subtype is translated; each characteristic is
/// translated or dropped and the result sorted without duplicates. Answers the translated words.
std::string TranslateLegacyType(const std::string& type);
std::string TranslateLegacySubtype(const std::string& type, const std::string& subtype);
std::vector<std::string> TranslateLegacyCharacteristics(const std::vector<std::string>& words);
/// The subtype an older-type preset receives from its characteristics: the first word (in stored
/// order) that is a key of the older type's map; empty when none is, or for other types.
std::string FindLegacySubtype(const std::string& legacyType, const std::vector<std::string>& words);

struct VariationInfo;

/// The variation names of the instruments that have variations as the controller learns them
/// while it initialises. Thread-safe. The built-in variations of the instrument table are
/// `InstrumentVariations::Table()` (InstrumentTable.h).
class InstrumentVariations
{
public:
    static InstrumentVariations& Get();
    void Set(uint32_t instrumentId, std::vector<std::string> names);
    /// A copy of the names of an instrument; false when it has none.
    bool Find(uint32_t instrumentId, std::vector<std::string>& names) const;
    /// The parameter whose value (0..1) chooses the instrument's variation.
    void SetSelector(uint32_t instrumentId, std::string parameterName);
    /// The selector's name; false when the instrument has none.
    bool FindSelector(uint32_t instrumentId, std::string& parameterName) const;
    void Clear();

    /// The built-in variations of the instrument table (InstrumentTable.h).
    static const std::map<uint32_t, VariationInfo>& Table();

private:
    mutable std::mutex mMutex;
    std::map<uint32_t, std::vector<std::string>> mNames;
    std::map<uint32_t, std::string> mSelectors;
};
} // namespace Korvane::JuceKorvaneLib
