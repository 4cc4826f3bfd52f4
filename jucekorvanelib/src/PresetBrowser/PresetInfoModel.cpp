#include "PresetBrowser/PresetInfoModel.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetDatabase.h"

#include <cstdlib>
#include <set>
#include <stdexcept>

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

/// The columns of one preset that the info record shows, in the order InfoRowColumns lists them.
constexpr const char* kInfoRowQuery =
    "SELECT pi.name, pi.comment, p.name, p.key_id, pi.instrument_key, sd.name, COALESCE(a.name, ''), t.key_id, "
    "t.name, st.key_id, st.name, pi.favorite, pi.file_path, p.factory, pi.hide_in_browser FROM Preset_Id pi "
    "LEFT JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
    "LEFT JOIN Artists a ON a.key_id = pi.artist LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 "
    "LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 WHERE pi.key_id = ?";
constexpr std::size_t kInfoRowColumns = 15;

/// Row callback: the columns of one row, NULL as an empty text.
int ReadInfoRow(void* context, int columnCount, char** texts, char** names)
{
    (void)names;
    auto& row = *static_cast<std::vector<std::string>*>(context);
    row.clear();
    for (int i = 0; i < columnCount; ++i)
        row.emplace_back(texts[i] != nullptr ? texts[i] : "");
    return 0;
}

/// The list's additional element (" + ") and blank names are no characteristics.
bool IsCharacteristicName(const std::string& name)
{
    return name.find_first_not_of(" +") != std::string::npos;
}
} // namespace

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
        query = SqlText("SELECT key_id FROM Preset_Id WHERE file_path = ? AND name = ?", {record.filePath, record.name});
    else
    {
        const int64_t instrument = std::strtoll(record.instrumentId.c_str(), nullptr, 10);
        query = SqlText("SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN "
                        "Instruments i ON i.key_id = pi.instrument_key WHERE p.name = ? AND (pi.instrument_key = ? OR "
                        "pi.instrument_key_part1 = ? OR pi.instrument_key_part2 = ?) AND pi.name = ? AND p.factory = ? "
                        "AND (pi.hide_in_browser != 0) = ?",
                        {record.pack, instrument, instrument, instrument, record.name, int64_t {record.factory ? 1 : 0},
                         int64_t {record.hiddenInBrowser ? 1 : 0}});
    }
    const std::string key = mController.GetDatabase().QueryText(query);
    if (!key.empty())
        mRecord.presetKeys.push_back(key);
}

void PresetInfoModel::SetInfoFromRows(const std::vector<int32_t>& rows)
{
    const uint64_t kept = mRecord.mixedFields & PresetInfoField::kKeptOnClear;
    mRecord = PresetInfoRecord();
    mRecord.mixedFields = kept;
    if (!mController.HasDatabase())
        return;
    const auto merge = [this](std::string& field, const std::string& value, uint64_t bit) {
        if ((mRecord.mixedFields & bit) != 0)
            return;
        if (field.empty())
            field = value;
        else if (!value.empty() && value != field)
        {
            field.clear();
            mRecord.mixedFields |= bit;
        }
    };
    const std::vector<PresetResultRow>& results = mController.GetResultRows();
    for (const int32_t index : rows)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= results.size())
            continue;
        const int64_t key = results[static_cast<std::size_t>(index)].mKey;
        std::vector<std::string> row;
        mController.GetDatabase().execute(kInfoRowQuery, {key}, ReadInfoRow, &row);
        if (row.size() != kInfoRowColumns)
            continue;
        mRecord.presetKeys.push_back(std::to_string(key));
        merge(mRecord.name, row[0], PresetInfoField::kName);
        merge(mRecord.comment, row[1], PresetInfoField::kComment);
        merge(mRecord.pack, row[2], PresetInfoField::kPack);
        merge(mRecord.packKey, row[3], PresetInfoField::kPackKey);
        merge(mRecord.instrumentId, row[4], PresetInfoField::kInstrumentId);
        merge(mRecord.soundDesigner, row[5], PresetInfoField::kSoundDesigner);
        merge(mRecord.artist, row[6], PresetInfoField::kArtist);
        merge(mRecord.typeKey, row[7], PresetInfoField::kTypeKey);
        merge(mRecord.typeName, row[8], PresetInfoField::kTypeName);
        merge(mRecord.subtypeKey, row[9], PresetInfoField::kSubtypeKey);
        merge(mRecord.subtypeName, row[10], PresetInfoField::kSubtypeName);
        merge(mRecord.favorite, row[11], PresetInfoField::kFavorite);
        merge(mRecord.filePath, row[12], PresetInfoField::kFilePath);
        mRecord.factory = mRecord.factory || row[13] == "1";
        mRecord.hiddenInBrowser = mRecord.hiddenInBrowser || (!row[14].empty() && row[14] != "0");
    }
    if (mRecord.presetKeys.size() == 1)
        GetCharacteristicsOfSelection(mRecord.characteristics);
}

void PresetInfoModel::GetCharacteristicsOfSelection(std::map<std::string, std::vector<std::string>>& characteristics,
                                                    int32_t limit)
{
    if (mRecord.presetKeys.empty() || !mController.HasDatabase())
        return;
    SqlText query(std::string(kCharacteristicTypeSelect) +
                  "INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id WHERE pc.preset_key IN ");
    query += SqlInList(mRecord.presetKeys);
    query += SqlText(" ORDER BY LOWER(c.name), c.name");
    if (limit >= 0)
        query += SqlText(" LIMIT ").Bind(int64_t {limit});
    mController.GetDatabase().execute(query, AppendCharacteristicRow, &characteristics);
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
        const auto countChanges = [&] { changed = database.QueryInteger(SqlText("SELECT changes()")) > 0 || changed; };
        for (const auto& [type, names] : all)
        {
            std::set<std::string> chosen;
            if (const auto found = selected.find(type); found != selected.end())
                chosen.insert(found->second.begin(), found->second.end());
            for (const std::string& name : names)
            {
                if (!IsCharacteristicName(name))
                    continue;
                if (chosen.count(name) != 0)
                {
                    database.execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
                    database.execute("INSERT OR IGNORE INTO Characteristics (name, type_key) SELECT ?, key_id FROM "
                                     "Characteristics_Types WHERE name = ?",
                                     {name, type});
                    const int64_t characteristic =
                        database.QueryInteger({"SELECT key_id FROM Characteristics WHERE name = ?", {name}});
                    for (const std::string& key : mRecord.presetKeys)
                    {
                        database.execute("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) "
                                         "VALUES (?, ?)",
                                         {std::strtoll(key.c_str(), nullptr, 10), characteristic});
                        countChanges();
                    }
                }
                else
                    for (const std::string& key : mRecord.presetKeys)
                    {
                        database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND characteristic_key "
                                         "IN (SELECT key_id FROM Characteristics WHERE name = ?)",
                                         {std::strtoll(key.c_str(), nullptr, 10), name});
                        countChanges();
                    }
            }
        }
    });
    if (changed)
    {
        LoadCharacteristicKeys();
        mRecord.characteristics.clear();
        if (mRecord.presetKeys.size() == 1)
            GetCharacteristicsOfSelection(mRecord.characteristics);
    }
    return changed;
}

} // namespace Korvane::JuceKorvaneLib
