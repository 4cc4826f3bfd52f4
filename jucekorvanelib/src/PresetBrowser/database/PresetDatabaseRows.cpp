// PresetDatabase: the rows of presets and of the lookup tables they refer to.

#include "PresetBrowser/database/PresetDatabase.h"

#include "Preset/records/PresetDataId.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <CLog.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Rows of one multi-row INSERT (far below SQLite's limit of bound values).
constexpr std::size_t kRowsPerInsert = 400;

int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t ToKey(const char* text)
{
    return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

/// INSERT OR IGNORE of every name of the set into a table of unique names, a few hundred rows
/// per statement. Empty names are left out.
void InsertNames(PresetDatabase& database, const std::string& table, const std::set<std::string>& names)
{
    std::vector<std::string> batch;
    const auto flush = [&] {
        if (batch.empty())
            return;
        const std::string sql = "INSERT OR IGNORE INTO " + table + " (name) VALUES " +
                                JoinStrings(", ", batch, [](const std::string&) { return "(?)"; });
        database.execute(sql, std::vector<SqlValue>(batch.begin(), batch.end()));
        batch.clear();
    };
    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        batch.push_back(name);
        if (batch.size() == kRowsPerInsert)
            flush();
    }
    flush();
}

int ReadNameKeyRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 2 && texts[0] != nullptr)
        (*static_cast<std::unordered_map<std::string, int64_t>*>(context))[texts[0]] = ToKey(texts[1]);
    return 0;
}

int ReadPairKeyRow(void* context, int columns, char** texts, char**)
{
    if (columns >= 3 && texts[0] != nullptr)
        (*static_cast<std::map<std::pair<std::string, int64_t>, int64_t>*>(context))[{texts[0], ToKey(texts[1])}] =
            ToKey(texts[2]);
    return 0;
}

template<class Map, class Key>
int64_t KeyIn(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second : 0;
}

/// GetVariationKey of a row's variation, once per variation for the rows written with `keys`
/// (the first row's lookup adds or renames the Variations row; the rows after it take its key).
int64_t VariationKeyOf(PresetDatabase& database, const LookupKeys& keys, int32_t variationIdx, int32_t instrumentId)
{
    if (variationIdx < 0 || instrumentId <= 0)
        return 1; // the plain instrument, as GetVariationKey answers without a lookup
    const std::pair<int32_t, int32_t> variation {instrumentId, variationIdx};
    if (const auto found = keys.mVariations.find(variation); found != keys.mVariations.end())
        return found->second;
    // Kept only once the lookup succeeded: a failed one is tried again by the next row.
    const int64_t key = database.GetVariationKey(variationIdx, instrumentId);
    keys.mVariations.emplace(variation, key);
    return key;
}

/// The values of a preset row in the column order of kPresetRowColumns. Each value is made in
/// its place in the vector: a vector made from a braced list copies every value of the list
/// again (the name, the comment and the path a second time, per row of a scan).
std::vector<SqlValue> PresetRowValues(PresetDatabase& database, const PresetDataId& id, const std::string& path,
                                      const LookupKeys& keys, int64_t lastWrite, bool hidden)
{
    constexpr std::size_t kColumns = 18;
    const int64_t type = KeyIn(keys.mTypesV2, id.mType);
    std::vector<SqlValue> values;
    values.reserve(kColumns + 1); // an update binds the row's key after them
    values.emplace_back(id.mName);
    values.emplace_back(type);
    values.emplace_back(KeyIn(keys.mSubtypes, std::make_pair(id.mSubtype, type)));
    values.emplace_back(int64_t {id.mInstrumentId});
    values.emplace_back(KeyIn(keys.mSoundDesigners, id.mSoundDesigner));
    values.emplace_back(KeyIn(keys.mPacks, std::make_pair(id.mPackName, id.mIsFactory)));
    values.emplace_back(id.mComment);
    values.emplace_back(path);
    values.emplace_back(std::to_string(lastWrite));
    values.emplace_back(int64_t {id.mIsLiked ? 1 : 0});
    values.emplace_back(VariationKeyOf(database, keys, id.mVariationIdx, id.mInstrumentId));
    values.emplace_back(int64_t {id.mMode});
    values.emplace_back(int64_t {id.mInstrumentPart1});
    values.emplace_back(int64_t {id.mInstrumentPart2});
    values.emplace_back(VariationKeyOf(database, keys, id.mInstrumentPart1VariationIdx, id.mInstrumentPart1));
    values.emplace_back(VariationKeyOf(database, keys, id.mInstrumentPart2VariationIdx, id.mInstrumentPart2));
    values.emplace_back(int64_t {hidden ? 1 : 0});
    values.emplace_back(KeyIn(keys.mArtists, id.mArtist));
    return values;
}

constexpr const char* kPresetRowColumns =
    "name, type_v2, subtype_v2, instrument_key, sound_designer, pack, comment, file_path, time_last_save, favorite, "
    "instrument_variation_key_id, mode, instrument_key_part1, instrument_key_part2, "
    "instrument_variation_part1_key_id, instrument_variation_part2_key_id, hide_in_browser, artist";
constexpr const char* kPresetRowUpsert =
    " ON CONFLICT (file_path) DO UPDATE SET name = excluded.name, type_v2 = excluded.type_v2, "
    "subtype_v2 = excluded.subtype_v2, instrument_key = excluded.instrument_key, "
    "sound_designer = excluded.sound_designer, pack = excluded.pack, comment = excluded.comment, "
    "time_last_save = excluded.time_last_save, favorite = excluded.favorite, "
    "instrument_variation_key_id = excluded.instrument_variation_key_id, mode = excluded.mode, "
    "instrument_key_part1 = excluded.instrument_key_part1, instrument_key_part2 = excluded.instrument_key_part2, "
    "instrument_variation_part1_key_id = excluded.instrument_variation_part1_key_id, "
    "instrument_variation_part2_key_id = excluded.instrument_variation_part2_key_id, "
    "hide_in_browser = excluded.hide_in_browser, artist = excluded.artist";
constexpr const char* kPresetRowAssignments =
    "name = ?, type_v2 = ?, subtype_v2 = ?, instrument_key = ?, sound_designer = ?, pack = ?, comment = ?, "
    "file_path = ?, time_last_save = ?, favorite = ?, instrument_variation_key_id = ?, mode = ?, "
    "instrument_key_part1 = ?, instrument_key_part2 = ?, instrument_variation_part1_key_id = ?, "
    "instrument_variation_part2_key_id = ?, hide_in_browser = ?, artist = ?";
} // namespace

void ScanVocabulary::Add(const PresetDataId& id)
{
    if (id.mInstrumentId > 0)
        mInstruments.insert(id.mInstrumentId);
    if (id.mInstrumentPart1 > 0)
        mInstruments.insert(id.mInstrumentPart1);
    if (id.mInstrumentPart2 > 0)
        mInstruments.insert(id.mInstrumentPart2);
    // insert, not emplace: emplace makes the set's node (a copy of the name) before it finds
    // the pack there, as it is for nearly every preset of a scan.
    if (!id.mPackName.empty())
        mPacks.insert({id.mPackName, id.mIsFactory});
    if (!id.mType.empty())
    {
        mTypesV2.insert(id.mType);
        mSubtypes[id.mType].insert(id.mSubtype);
    }
    if (!id.mLegacyType.empty())
        mLegacyTypes.insert(id.mLegacyType);
    if (!id.mSoundDesigner.empty())
        mSoundDesigners.insert(id.mSoundDesigner);
    if (!id.mArtist.empty())
        mArtists.insert(id.mArtist);
    for (const auto& [type, names] : id.mCharacteristics)
        mCharacteristics[type].insert(names.begin(), names.end());
}

namespace
{
template<class Set>
Set Missing(const Set& names, const Set& known)
{
    Set missing;
    std::set_difference(names.begin(), names.end(), known.begin(), known.end(),
                        std::inserter(missing, missing.end()));
    return missing;
}

using NamesByType = std::map<std::string, std::set<std::string>>;

NamesByType MissingByType(const NamesByType& names, const NamesByType& known)
{
    NamesByType missing;
    for (const auto& [type, list] : names)
    {
        const auto found = known.find(type);
        std::set<std::string> rest = found != known.end() ? Missing(list, found->second) : list;
        if (!rest.empty() || found == known.end())
            missing.emplace(type, std::move(rest));
    }
    return missing;
}

void MergeByType(NamesByType& into, const NamesByType& names)
{
    for (const auto& [type, list] : names)
        into[type].insert(list.begin(), list.end());
}
} // namespace

void ScanVocabulary::Merge(const ScanVocabulary& other)
{
    mInstruments.insert(other.mInstruments.begin(), other.mInstruments.end());
    mPacks.insert(other.mPacks.begin(), other.mPacks.end());
    mTypesV2.insert(other.mTypesV2.begin(), other.mTypesV2.end());
    mLegacyTypes.insert(other.mLegacyTypes.begin(), other.mLegacyTypes.end());
    mSoundDesigners.insert(other.mSoundDesigners.begin(), other.mSoundDesigners.end());
    mArtists.insert(other.mArtists.begin(), other.mArtists.end());
    MergeByType(mSubtypes, other.mSubtypes);
    MergeByType(mCharacteristics, other.mCharacteristics);
}

ScanVocabulary ScanVocabulary::Without(const ScanVocabulary& known) const
{
    ScanVocabulary missing;
    missing.mInstruments = Missing(mInstruments, known.mInstruments);
    missing.mPacks = Missing(mPacks, known.mPacks);
    missing.mTypesV2 = Missing(mTypesV2, known.mTypesV2);
    missing.mLegacyTypes = Missing(mLegacyTypes, known.mLegacyTypes);
    missing.mSoundDesigners = Missing(mSoundDesigners, known.mSoundDesigners);
    missing.mArtists = Missing(mArtists, known.mArtists);
    missing.mSubtypes = MissingByType(mSubtypes, known.mSubtypes);
    missing.mCharacteristics = MissingByType(mCharacteristics, known.mCharacteristics);
    return missing;
}

bool ScanVocabulary::HoldsNoName() const
{
    return mInstruments.empty() && mPacks.empty() && mTypesV2.empty() && mLegacyTypes.empty() &&
           mSoundDesigners.empty() && mArtists.empty() && mSubtypes.empty() && mCharacteristics.empty();
}

bool PresetDatabase::RegisterPresetFile(const PresetDataId& id, const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        KLOG("database", kLogError, "Cannot register the preset file ", path, " : no such file");
        return false;
    }
    ScanVocabulary vocabulary;
    vocabulary.Add(id);
    RunInTransaction([&] {
        InsertVocabulary(vocabulary);
        LookupKeys keys;
        LoadLookupKeys(keys);
        const int64_t key = GetPresetKeyByFilePath(path);
        // A registered file is one the user saved: it is always shown.
        if (key != 0)
            UpdatePresetRow(key, id, path, keys, static_cast<int64_t>(status.st_mtime), false);
        else
            InsertPresetRow(id, path, keys, static_cast<int64_t>(status.st_mtime), false);
    });
    return true;
}

int64_t PresetDatabase::GetPresetKeyByFilePath(const std::string& path)
{
    return QueryInteger({"SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}});
}

std::string PresetDatabase::GetPresetFilePath(int64_t key)
{
    return QueryText({"SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}});
}

PresetFileTimes PresetDatabase::GetPresetFileTimes(int32_t instrumentId)
{
    PresetFileTimes times;
    SqlText query("SELECT file_path, time_last_save, key_id FROM Preset_Id");
    if (instrumentId != 102)
        query += SqlText(" WHERE instrument_key = ").Bind(int64_t {instrumentId});
    execute(query,
            [](void* context, int columns, char** texts, char**) {
                if (columns >= 3 && texts[0] != nullptr)
                    (*static_cast<PresetFileTimes*>(context))[texts[0]] = {texts[1] != nullptr ? texts[1] : "",
                                                                           texts[2] != nullptr ? texts[2] : ""};
                return 0;
            },
            &times);
    return times;
}

void PresetDatabase::UpdatePresetFilePath(int64_t key, const std::string& path)
{
    execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {path, key});
}

void PresetDatabase::UpdatePresetNameAndFilePath(int64_t key, const std::string& name, const std::string& path)
{
    execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE key_id = ?", {name, path, key});
}

void PresetDatabase::UpdateTimeLastOpen(int64_t key)
{
    const QuietWrite quiet(*this);
    execute("UPDATE Preset_Id SET time_last_open = ? WHERE key_id = ?", {std::to_string(NowSeconds()), key});
}

void PresetDatabase::DeletePresetRow(int64_t key)
{
    RunInTransaction([&] {
        for (const char* table : {"Preset_Characteristics", "Preset_Tags_V2", "Featured", "Preset_Metadata",
                                  "Playlist_Presets"})
            execute(std::string("DELETE FROM ") + table + " WHERE preset_key = ?", {key});
        execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
    });
}

std::size_t PresetDatabase::RemoveRowsOfMissingFiles()
{
    std::vector<std::pair<int64_t, std::string>> rows;
    execute("SELECT key_id, file_path FROM Preset_Id",
            [](void* context, int columns, char** texts, char**) {
                if (columns >= 2 && texts[1] != nullptr)
                    static_cast<std::vector<std::pair<int64_t, std::string>>*>(context)->emplace_back(ToKey(texts[0]),
                                                                                                       texts[1]);
                return 0;
            },
            &rows);
    std::vector<int64_t> gone;
    for (const auto& [key, path] : rows)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            gone.push_back(key);
    }
    if (gone.empty())
        return 0;
    RunInTransaction([&] {
        for (const int64_t key : gone)
            DeletePresetRow(key);
    });
    return gone.size();
}

void PresetDatabase::SetFavoriteOfKeys(const std::vector<int64_t>& keys, bool liked)
{
    if (keys.empty())
        return;
    RunInTransaction([&] {
        for (const int64_t key : keys)
            execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?", {int64_t {liked ? 1 : 0}, key});
    });
}

void PresetDatabase::DeleteUnusedLookupRows(bool withFactory)
{
    RunInTransaction([&] {
        execute(std::string("DELETE FROM Packs WHERE key_id NOT IN (SELECT DISTINCT pack FROM Preset_Id)") +
                (withFactory ? "" : " AND factory = 0"));
        execute("DELETE FROM Sound_Designers WHERE key_id NOT IN (SELECT DISTINCT sound_designer FROM Preset_Id)");
        execute("DELETE FROM Artists WHERE key_id NOT IN (SELECT DISTINCT artist FROM Preset_Id)");
        execute("DELETE FROM Characteristics WHERE key_id NOT IN "
                "(SELECT DISTINCT characteristic_key FROM Preset_Characteristics)");
    });
}

void PresetDatabase::InsertVocabulary(const ScanVocabulary& vocabulary)
{
    InsertInstruments(vocabulary.mInstruments);
    InsertTypesV2(vocabulary.mTypesV2);
    InsertTypes(vocabulary.mLegacyTypes);
    InsertSubtypesV2(vocabulary.mSubtypes);
    InsertSoundDesigners(vocabulary.mSoundDesigners);
    InsertArtists(vocabulary.mArtists);
    InsertPacks(vocabulary.mPacks);
    InsertCharacteristics(vocabulary.mCharacteristics);
}

void PresetDatabase::InsertInstruments(const std::set<int32_t>& instruments)
{
    for (const int32_t instrument : instruments)
        if (instrument > 0)
            InsertInstrument(static_cast<uint32_t>(instrument));
}

void PresetDatabase::InsertTypesV2(const std::set<std::string>& types) { InsertNames(*this, "Types_V2", types); }

void PresetDatabase::InsertTypes(const std::set<std::string>& legacyTypes)
{
    InsertNames(*this, "Types", legacyTypes);
}

void PresetDatabase::InsertSoundDesigners(const std::set<std::string>& soundDesigners)
{
    InsertNames(*this, "Sound_Designers", soundDesigners);
}

void PresetDatabase::InsertArtists(const std::set<std::string>& artists) { InsertNames(*this, "Artists", artists); }

void PresetDatabase::InsertSubtypesV2(const std::map<std::string, std::set<std::string>>& subtypesByType)
{
    for (const auto& [type, subtypes] : subtypesByType)
        for (const std::string& subtype : subtypes)
            execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) SELECT ?, key_id FROM Types_V2 WHERE name = ?",
                    {subtype, type});
}

void PresetDatabase::InsertPacks(const std::set<std::pair<std::string, bool>>& packs)
{
    for (const auto& [name, factory] : packs)
        execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {name, int64_t {factory ? 1 : 0}});
}

void PresetDatabase::InsertCharacteristics(const std::map<std::string, std::set<std::string>>& characteristicsByType)
{
    std::set<std::string> types;
    for (const auto& entry : characteristicsByType)
        types.insert(entry.first);
    InsertNames(*this, "Characteristics_Types", types);
    for (const auto& [type, names] : characteristicsByType)
        for (const std::string& name : names)
            if (!name.empty())
                execute("INSERT OR IGNORE INTO Characteristics (name, type_key) "
                        "SELECT ?, key_id FROM Characteristics_Types WHERE name = ?",
                        {name, type});
}

void PresetDatabase::LoadLookupKeys(LookupKeys& keys)
{
    keys = LookupKeys();
    execute("SELECT name, factory, key_id FROM Packs",
            [](void* context, int columns, char** texts, char**) {
                if (columns >= 3 && texts[0] != nullptr)
                    (*static_cast<std::map<std::pair<std::string, bool>, int64_t>*>(context))[{texts[0],
                                                                                               ToKey(texts[1]) == 1}] =
                        ToKey(texts[2]);
                return 0;
            },
            &keys.mPacks);
    execute("SELECT name, key_id FROM Sound_Designers", ReadNameKeyRow, &keys.mSoundDesigners);
    execute("SELECT name, key_id FROM Artists", ReadNameKeyRow, &keys.mArtists);
    execute("SELECT name, key_id FROM Types_V2", ReadNameKeyRow, &keys.mTypesV2);
    execute("SELECT name, type_key, key_id FROM Subtypes_V2", ReadPairKeyRow, &keys.mSubtypes);
    execute("SELECT name, key_id FROM Characteristics", ReadNameKeyRow, &keys.mCharacteristics);
}

void PresetDatabase::AddLookupKeys(const ScanVocabulary& names, LookupKeys& keys)
{
    // One prepared statement per table, run again for each name: a group of a scan brings a few
    // names, where the tables hold hundreds.
    const auto keyOf = [this](const std::string& sql, const std::vector<SqlValue>& values) {
        std::optional<int64_t> key;
        execute(sql, values,
                [](void* context, int columns, char** texts, char**) {
                    if (columns >= 1 && texts[0] != nullptr)
                        *static_cast<std::optional<int64_t>*>(context) = ToKey(texts[0]);
                    return 1;
                },
                &key);
        return key;
    };
    const auto addNames = [&](const char* sql, const std::set<std::string>& set,
                              std::unordered_map<std::string, int64_t>& map) {
        for (const std::string& name : set)
            if (const std::optional<int64_t> key = keyOf(sql, {name}))
                map[name] = *key;
    };
    for (const auto& [name, factory] : names.mPacks)
        if (const std::optional<int64_t> key =
                keyOf("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, int64_t {factory ? 1 : 0}}))
            keys.mPacks[{name, factory}] = *key;
    addNames("SELECT key_id FROM Sound_Designers WHERE name = ?", names.mSoundDesigners, keys.mSoundDesigners);
    addNames("SELECT key_id FROM Artists WHERE name = ?", names.mArtists, keys.mArtists);
    addNames("SELECT key_id FROM Types_V2 WHERE name = ?", names.mTypesV2, keys.mTypesV2);
    for (const auto& [type, subtypes] : names.mSubtypes)
    {
        const auto typeKey = keys.mTypesV2.find(type);
        if (typeKey == keys.mTypesV2.end())
            continue;
        for (const std::string& subtype : subtypes)
            if (const std::optional<int64_t> key = keyOf("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                                         {subtype, typeKey->second}))
                keys.mSubtypes[{subtype, typeKey->second}] = *key;
    }
    for (const auto& entry : names.mCharacteristics)
        addNames("SELECT key_id FROM Characteristics WHERE name = ?", entry.second, keys.mCharacteristics);
}

int64_t PresetDatabase::GetOrCreatePackKey(const std::string& name, bool factory)
{
    if (name.empty())
        return 0;
    execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {name, int64_t {factory ? 1 : 0}});
    return QueryInteger({"SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, int64_t {factory ? 1 : 0}}});
}

std::string PresetDatabase::GetPackKey(const std::string& name, bool factory)
{
    return QueryText({"SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, int64_t {factory ? 1 : 0}}});
}

std::string PresetDatabase::GetTypeKey(const std::string& type)
{
    return QueryText({"SELECT key_id FROM Types_V2 WHERE name = ?", {type}});
}

std::string PresetDatabase::GetSubtypeKey(const std::string& subtype, const std::string& type)
{
    return QueryText({"SELECT st.key_id FROM Subtypes_V2 st JOIN Types_V2 t ON t.key_id = st.type_key "
                      "WHERE st.name = ? AND t.name = ?",
                      {subtype, type}});
}

void PresetDatabase::AddType(const std::string& type)
{
    if (!type.empty())
        execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {type});
}

void PresetDatabase::AddSubtype(const std::string& subtype, const std::string& type)
{
    execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) SELECT ?, key_id FROM Types_V2 WHERE name = ?",
            {subtype, type});
}

int64_t PresetDatabase::GetVariationKey(int32_t variationIdx, int32_t instrumentId)
{
    std::vector<std::string> names;
    if (variationIdx < 0 || instrumentId <= 0 || !InstrumentVariations::Get().Find(static_cast<uint32_t>(instrumentId), names)
        || static_cast<std::size_t>(variationIdx) >= names.size())
        return 1;
    const std::string& name = names[static_cast<std::size_t>(variationIdx)];
    const int64_t key = QueryInteger({"SELECT key_id FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                                      {int64_t {variationIdx}, int64_t {instrumentId}}});
    if (key != 0)
    {
        // The instrument renamed its variation: the row follows.
        execute("UPDATE Variations SET name = ?, display_name = ? WHERE key_id = ? AND name != ?",
                {name, name, key, name});
        return key;
    }
    execute("INSERT OR IGNORE INTO Variations (name, display_name, variation_idx, instrument_id) VALUES (?, ?, ?, ?)",
            {name, name, int64_t {variationIdx}, int64_t {instrumentId}});
    return QueryInteger({"SELECT key_id FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                         {int64_t {variationIdx}, int64_t {instrumentId}}});
}

void PresetDatabase::LinkPresetToCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics,
                                                 int64_t presetKey, const LookupKeys& keys, bool unlinked)
{
    if (!unlinked)
        execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {presetKey});
    // The links of a preset go in one statement of up to kLinksPerStatement rows (a scan writes
    // three per preset): each statement run costs about what a row does.
    constexpr std::size_t kLinksPerStatement = 8;
    static const std::vector<std::string> inserts = [] {
        std::vector<std::string> texts(kLinksPerStatement + 1);
        for (std::size_t n = 1; n <= kLinksPerStatement; ++n)
        {
            texts[n] = "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)";
            for (std::size_t i = 1; i < n; ++i)
                texts[n] += ", (?, ?)";
        }
        return texts;
    }();
    std::vector<SqlValue> values;
    const auto flush = [&] {
        if (!values.empty())
            execute(inserts[values.size() / 2], values);
        values.clear();
    };
    for (const auto& entry : characteristics)
        for (const std::string& name : entry.second)
            if (const int64_t key = KeyIn(keys.mCharacteristics, name); key != 0)
            {
                values.emplace_back(presetKey);
                values.emplace_back(key);
                if (values.size() == 2 * kLinksPerStatement)
                    flush();
            }
    flush();
}

int64_t PresetDatabase::InsertPresetRow(const PresetDataId& id, const std::string& path, const LookupKeys& keys,
                                        int64_t lastWrite, bool hidden)
{
    const std::vector<SqlValue> values = PresetRowValues(*this, id, path, keys, lastWrite, hidden);
    // A row another instance added for the same file meanwhile is updated instead.
    static const std::string insert = std::string("INSERT INTO Preset_Id (") + kPresetRowColumns + ") VALUES (" +
                                      SqlPlaceholders(values.size()) + ")" + kPresetRowUpsert;
    // The key of a row just inserted is the connection's last one; a row updated instead leaves
    // that as it was and is looked up by its file.
    const int64_t before = LastInsertRowId();
    execute(insert, values);
    int64_t key = LastInsertRowId();
    const bool inserted = key != before;
    if (!inserted)
        key = GetPresetKeyByFilePath(path);
    LinkPresetToCharacteristics(id.mCharacteristics, key, keys, inserted && key > UnlinkedAbove());
    return key;
}

void PresetDatabase::UpdatePresetRow(int64_t key, const PresetDataId& id, const std::string& path,
                                     const LookupKeys& keys, int64_t lastWrite, bool hidden)
{
    std::vector<SqlValue> values = PresetRowValues(*this, id, path, keys, lastWrite, hidden);
    values.emplace_back(key);
    static const std::string update = std::string("UPDATE Preset_Id SET ") + kPresetRowAssignments + " WHERE key_id = ?";
    execute(update, values);
    LinkPresetToCharacteristics(id.mCharacteristics, key, keys);
}

} // namespace Korvane::JuceKorvaneLib
