#include "PresetBrowser/controller/PresetInfoModel.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace
{
PresetBrowserController& ControllerOfManager(IPresetManager& presetManager)
{
    PresetBrowserController* controller = presetManager.FindPresetBrowserController();
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

/// The columns of the presets that the info record shows; the key comes first.
constexpr const char* kInfoRowsQuery =
    "SELECT pi.key_id, pi.name, pi.comment, p.name, p.key_id, pi.instrument_key, sd.name, COALESCE(a.name, ''), "
    "t.key_id, t.name, st.key_id, st.name, pi.favorite, pi.file_path, p.factory, pi.hide_in_browser FROM Preset_Id pi "
    "LEFT JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
    "LEFT JOIN Artists a ON a.key_id = pi.artist LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 "
    "LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 WHERE pi.key_id IN ";
constexpr std::size_t kInfoRowColumns = 16;
/// Keys per statement (SQLite binds at most 32766 values; smaller lists keep statements short).
constexpr std::size_t kInfoKeysPerQuery = 500;

/// The merged text fields of the info rows: their column and mixed bit.
struct InfoField
{
    int column;
    std::string PresetInfoRecord::*field;
    uint64_t bit;
};
constexpr InfoField kInfoFields[] {
    {1, &PresetInfoRecord::name, PresetInfoField::kName},
    {2, &PresetInfoRecord::comment, PresetInfoField::kComment},
    {3, &PresetInfoRecord::pack, PresetInfoField::kPack},
    {4, &PresetInfoRecord::packKey, PresetInfoField::kPackKey},
    {5, &PresetInfoRecord::instrumentId, PresetInfoField::kInstrumentId},
    {6, &PresetInfoRecord::soundDesigner, PresetInfoField::kSoundDesigner},
    {7, &PresetInfoRecord::artist, PresetInfoField::kArtist},
    {8, &PresetInfoRecord::typeKey, PresetInfoField::kTypeKey},
    {9, &PresetInfoRecord::typeName, PresetInfoField::kTypeName},
    {10, &PresetInfoRecord::subtypeKey, PresetInfoField::kSubtypeKey},
    {11, &PresetInfoRecord::subtypeName, PresetInfoField::kSubtypeName},
    {12, &PresetInfoRecord::favorite, PresetInfoField::kFavorite},
    {13, &PresetInfoRecord::filePath, PresetInfoField::kFilePath},
};

/// What the info rows' callback merges into: the record, and the keys of the rows met by the
/// statement of one batch of keys (at most kInfoKeysPerQuery, whatever the size of the selection).
struct InfoRowsMerge
{
    PresetInfoRecord& record;
    std::vector<int64_t> found;
};

/// Takes a row's `text` (NULL: empty) into `field` while the presets agree: the first value that
/// is not empty, then cleared with the field's mixed bit at the first other one (empty values are
/// unknown). The outcome does not depend on the order of the rows.
void MergeInfoField(PresetInfoRecord& record, std::string& field, const char* text, uint64_t bit)
{
    if ((record.mixedFields & bit) != 0)
        return;
    const std::string_view value = text != nullptr ? std::string_view(text) : std::string_view();
    if (field.empty())
        field.assign(value);
    else if (!value.empty() && value != field)
    {
        field.clear();
        record.mixedFields |= bit;
    }
}

/// Row callback: merges each row into the record as it comes (NULL as an empty text) and notes
/// its key. No row is kept: the cost of a selection stays the same per row however large it is.
int MergeInfoRow(void* context, int columnCount, char** texts, char** names)
{
    (void)names;
    auto& merge = *static_cast<InfoRowsMerge*>(context);
    if (columnCount != static_cast<int>(kInfoRowColumns) || texts[0] == nullptr)
        return 0;
    merge.found.push_back(std::strtoll(texts[0], nullptr, 10));
    PresetInfoRecord& record = merge.record;
    for (const auto& [column, field, bit] : kInfoFields)
        MergeInfoField(record, record.*field, texts[column], bit);
    record.factory = record.factory || (texts[14] != nullptr && std::string_view(texts[14]) == "1");
    record.hiddenInBrowser = record.hiddenInBrowser || (texts[15] != nullptr && texts[15][0] != '\0'
                                                        && std::string_view(texts[15]) != "0");
    return 0;
}

/// Row callback over characteristic keys: adds each to the std::set<int64_t> context.
int CollectLinkedCharacteristic(void* context, int columnCount, char** texts, char** names)
{
    (void)names;
    if (columnCount == 1 && texts[0] != nullptr)
        static_cast<std::set<int64_t>*>(context)->insert(std::strtoll(texts[0], nullptr, 10));
    return 0;
}

/// The list's additional element (" + ") and blank names are no characteristics.
bool IsCharacteristicName(const std::string& name)
{
    return name.find_first_not_of(" +") != std::string::npos;
}

/// Gives the characteristic `name` of `type` to each preset of `keys` (a name new to the library
/// is added to its type first) or takes it from each, inside the caller's transaction. True when
/// a link was added or removed.
bool LinkCharacteristic(PresetDatabase& database, const std::vector<std::string>& keys, const std::string& type,
                        const std::string& name, bool add)
{
    bool changed = false;
    const auto countChanges = [&] { changed = database.QueryInteger(SqlText("SELECT changes()")) > 0 || changed; };
    if (add)
    {
        database.execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
        database.execute("INSERT OR IGNORE INTO Characteristics (name, type_key) SELECT ?, key_id FROM "
                         "Characteristics_Types WHERE name = ?",
                         {name, type});
        const int64_t characteristic = database.QueryInteger({"SELECT key_id FROM Characteristics WHERE name = ?", {name}});
        for (const std::string& key : keys)
        {
            database.execute("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)",
                             {std::strtoll(key.c_str(), nullptr, 10), characteristic});
            countChanges();
        }
    }
    else
        for (const std::string& key : keys)
        {
            database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND characteristic_key "
                             "IN (SELECT key_id FROM Characteristics WHERE name = ?)",
                             {std::strtoll(key.c_str(), nullptr, 10), name});
            countChanges();
        }
    return changed;
}
} // namespace

std::string DescribeUneditedPresets(const std::vector<UneditedPreset>& unedited, std::size_t total)
{
    if (unedited.empty())
        return {};
    // The popup fits its text: a long list would outgrow the screen.
    constexpr std::size_t kNamed = 8;
    std::string text = total == 1 ? std::string("The preset did not get the edit:")
                                  : std::to_string(unedited.size()) + " of " + std::to_string(total) +
                                        " presets did not get the edit:";
    for (std::size_t i = 0; i < unedited.size() && i < kNamed; ++i)
        text += "\n" + unedited[i].name + ": " + unedited[i].reason + ".";
    if (unedited.size() > kNamed)
        text += "\nand " + std::to_string(unedited.size() - kNamed) + " more (the log names each).";
    return text;
}

PresetInfoModel::PresetInfoModel(IPresetManager& presetManager)
    : PresetInfoModel(ControllerOfManager(presetManager), &presetManager)
{
}

PresetInfoModel::PresetInfoModel(PresetBrowserController& controller, IPresetManager* presetManager)
    : mController(controller), mPresetManager(presetManager)
{
    LoadCharacteristicKeys();
}

void PresetInfoModel::LoadCharacteristicKeys()
{
    mCharacteristicKeys.clear();
    if (!mController.HasDatabase())
        return;
    std::vector<std::string> texts;
    mController.GetDatabase().execute("SELECT key_id, name FROM Characteristics", CollectColumnTexts, &texts);
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        mCharacteristicKeys[texts[i + 1]] = texts[i];
}

void PresetInfoModel::SetCurrentInfo(const PresetInfoRecord& record)
{
    mRecord = record;
    if (!mController.HasDatabase())
        return;
    SqlText query;
    if (!record.filePath.empty())
        query = SqlText("SELECT key_id, file_path FROM Preset_Id WHERE file_path = ? AND name = ? LIMIT 1",
                        {record.filePath, record.name});
    else
    {
        const int64_t instrument = std::strtoll(record.instrumentId.c_str(), nullptr, 10);
        query = SqlText("SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN "
                        "Instruments i ON i.key_id = pi.instrument_key WHERE p.name = ? AND (pi.instrument_key = ? OR "
                        "pi.instrument_key_part1 = ? OR pi.instrument_key_part2 = ?) AND pi.name = ? AND p.factory = ? "
                        "AND (pi.hide_in_browser != 0) = ? LIMIT 1",
                        {record.pack, instrument, instrument, instrument, record.name, int64_t {record.factory ? 1 : 0},
                         int64_t {record.hiddenInBrowser ? 1 : 0}});
    }
    mRecord.presetPaths.resize(mRecord.presetKeys.size());
    const std::vector<std::string> found = mController.GetDatabase().QueryTexts(query);
    if (found.size() != 2 || found[0].empty())
        return;
    mRecord.presetKeys.push_back(found[0]);
    mRecord.presetPaths.push_back(found[1]);
    // The loaded preset's record in memory is what was loaded: an edit of a selection around it
    // rewrites its file and row without it. The panel shows, and a later edit writes back, what
    // the library holds.
    PresetInfoRecord stored;
    InfoRowsMerge merge {stored, {}};
    mController.GetDatabase().execute(SqlText(std::string(kInfoRowsQuery) + "(?)", {std::strtoll(found[0].c_str(), nullptr, 10)}),
                                      MergeInfoRow, &merge);
    if (merge.found.empty())
        return;
    for (std::string PresetInfoRecord::*field :
         {&PresetInfoRecord::comment, &PresetInfoRecord::soundDesigner, &PresetInfoRecord::artist,
          &PresetInfoRecord::typeKey, &PresetInfoRecord::typeName, &PresetInfoRecord::subtypeKey,
          &PresetInfoRecord::subtypeName})
        mRecord.*field = stored.*field;
    mRecord.characteristics.clear();
    GetCharacteristicsOfSelection(mRecord.characteristics);
}

void PresetInfoModel::SetInfoFromRows(const std::vector<int32_t>& rows)
{
    const uint64_t kept = mRecord.mixedFields & PresetInfoField::kKeptOnClear;
    mRecord = PresetInfoRecord();
    mRecord.mixedFields = kept;
    if (!mController.HasDatabase())
        return;
    const std::vector<PresetResultRow>& results = mController.GetResultRows();
    // The selection is read in batches of keys, and each batch's keys found are taken, in the
    // order of the selection, before the next batch: what one row costs depends on the batch's
    // size, never on the selection's (a set of every key met grows out of the caches).
    mRecord.presetKeys.reserve(rows.size());
    mRecord.presetPaths.reserve(rows.size());
    InfoRowsMerge merge {mRecord, {}};
    merge.found.reserve(kInfoKeysPerQuery);
    std::vector<int64_t> batch;
    batch.reserve(kInfoKeysPerQuery);
    std::vector<std::string> batchPaths;
    batchPaths.reserve(kInfoKeysPerQuery);
    SqlText query;
    std::size_t placeholders = 0;
    const auto readBatch = [&] {
        // The same text for every full batch: its statement is prepared once.
        if (query.mText.empty() || placeholders != batch.size())
        {
            query.mText = std::string(kInfoRowsQuery) + "(" + SqlPlaceholders(batch.size()) + ")";
            placeholders = batch.size();
        }
        query.mValues.assign(batch.begin(), batch.end());
        merge.found.clear();
        mController.GetDatabase().execute(query, MergeInfoRow, &merge);
        std::sort(merge.found.begin(), merge.found.end());
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (std::binary_search(merge.found.begin(), merge.found.end(), batch[i]))
            {
                mRecord.presetKeys.push_back(std::to_string(batch[i]));
                mRecord.presetPaths.push_back(batchPaths[i]);
            }
        batch.clear();
        batchPaths.clear();
    };
    for (const int32_t index : rows)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= results.size())
            continue;
        batch.push_back(results[static_cast<std::size_t>(index)].mKey);
        batchPaths.push_back(results[static_cast<std::size_t>(index)].mFilePath);
        if (batch.size() == kInfoKeysPerQuery)
            readBatch();
    }
    if (!batch.empty())
        readBatch();
    if (mRecord.presetKeys.size() == 1)
        GetCharacteristicsOfSelection(mRecord.characteristics);
}

void PresetInfoModel::GetCharacteristicsOfSelection(std::map<std::string, std::vector<std::string>>& characteristics,
                                                    int32_t limit)
{
    if (mRecord.presetKeys.empty() || !mController.HasDatabase())
        return;
    PresetDatabase& database = mController.GetDatabase();
    // The characteristics linked to the shown presets, batch by batch as their rows are read,
    // then their names and types at once: one statement over every key would build an index of
    // the whole selection inside SQLite, whose cost per key grows with the selection.
    std::set<int64_t> linked;
    SqlText query;
    std::size_t placeholders = 0;
    for (std::size_t first = 0; first < mRecord.presetKeys.size(); first += kInfoKeysPerQuery)
    {
        const auto begin = mRecord.presetKeys.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = mRecord.presetKeys.begin() +
                         static_cast<std::ptrdiff_t>(std::min(mRecord.presetKeys.size(), first + kInfoKeysPerQuery));
        const auto count = static_cast<std::size_t>(end - begin);
        if (query.mText.empty() || placeholders != count)
        {
            query.mText = "SELECT DISTINCT characteristic_key FROM Preset_Characteristics WHERE preset_key IN (" +
                          SqlPlaceholders(count) + ")";
            placeholders = count;
        }
        query.mValues.assign(begin, end);
        database.execute(query, CollectLinkedCharacteristic, &linked);
    }
    if (linked.empty())
        return;
    SqlText names(std::string(kCharacteristicTypeSelect) + "WHERE c.key_id IN (" + SqlPlaceholders(linked.size()) + ")",
                  std::vector<SqlValue>(linked.begin(), linked.end()));
    names += SqlText(" ORDER BY LOWER(c.name), c.name");
    if (limit >= 0)
        names += SqlText(" LIMIT ").Bind(int64_t {limit});
    database.execute(names, AppendCharacteristicRow, &characteristics);
}

bool PresetInfoModel::SaveCharacteristics(const std::map<std::string, std::vector<std::string>>& selected,
                                          const std::map<std::string, std::vector<std::string>>& all)
{
    if (mRecord.presetKeys.empty() || !mController.HasDatabase())
        return false;
    PresetDatabase& database = mController.GetDatabase();
    bool changed = false;
    database.RunInTransaction([&] {
        changed = false;
        for (const auto& [type, names] : all)
        {
            std::set<std::string> chosen;
            if (const auto found = selected.find(type); found != selected.end())
                chosen.insert(found->second.begin(), found->second.end());
            for (const std::string& name : names)
                if (IsCharacteristicName(name))
                    changed = LinkCharacteristic(database, mRecord.presetKeys, type, name, chosen.count(name) != 0) || changed;
        }
    });
    if (changed)
        OnCharacteristicsWritten();
    return changed;
}

bool PresetInfoModel::AddOrRemoveCharacteristic(const std::string& type, const std::string& name, bool add)
{
    if (mRecord.presetKeys.empty() || !mController.HasDatabase() || !IsCharacteristicName(name))
        return false;
    PresetDatabase& database = mController.GetDatabase();
    bool changed = false;
    database.RunInTransaction([&] { changed = LinkCharacteristic(database, mRecord.presetKeys, type, name, add); });
    if (changed)
        OnCharacteristicsWritten();
    return changed;
}

void PresetInfoModel::OnCharacteristicsWritten()
{
    LoadCharacteristicKeys();
    mRecord.characteristics.clear();
    if (mRecord.presetKeys.size() == 1)
        GetCharacteristicsOfSelection(mRecord.characteristics);
}

} // namespace Korvane::JuceKorvaneLib
