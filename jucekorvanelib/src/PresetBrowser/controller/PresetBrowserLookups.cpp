// PresetBrowserController: look-ups of presets, banks and instruments by typed names (the remote
// console completes names with them), stepping without wrapping, and the instrument variation the
// browser is limited to. Every name is bound, never written into a statement.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// "LIKE ? ESCAPE '\'" bound to "<prefix>%".
SqlText PrefixCondition(const std::string& column, const std::string& prefix)
{
    return SqlText(column + " LIKE ").Bind(EscapeLikePattern(prefix) + "%") + SqlText(kLikeEscape);
}
} // namespace

std::vector<std::string> PresetBrowserController::InstrumentKeysOfQuery(int32_t instrumentId) const
{
    if (instrumentId == 0)
        return mModel.GetInstrumentKeys();
    const std::string key = std::to_string(instrumentId);
    const auto& keys = mModel.GetInstrumentKeys();
    // An instrument the browser does not list gives no row.
    return std::find(keys.begin(), keys.end(), key) != keys.end() ? std::vector<std::string> {key}
                                                                   : std::vector<std::string>();
}

std::vector<std::string> PresetBrowserController::FindInstrumentNames(const std::string& prefix,
                                                                      const std::string& presetName,
                                                                      const std::string& packName)
{
    if (!HasDatabase())
        return {};
    SqlText query("SELECT DISTINCT i.name FROM Instruments i INNER JOIN Preset_Id pi ON pi.instrument_key = i.key_id "
                  "INNER JOIN Packs p ON p.key_id = pi.pack WHERE ");
    query += PrefixCondition("i.name", prefix);
    if (!presetName.empty())
        query += SqlText(" AND pi.name = ").Bind(presetName);
    if (!packName.empty())
        query += SqlText(" AND p.name = ").Bind(packName);
    query += SqlText(" AND i.key_id IN ") + SqlInList(InstrumentKeysOfQuery(0)) + SqlText(" ORDER BY i.name");
    return GetDatabase().QueryTexts(query);
}

std::vector<std::string> PresetBrowserController::FindPackNames(const std::string& prefix, const std::string& presetName,
                                                                int32_t instrumentId)
{
    if (!HasDatabase())
        return {};
    SqlText query("SELECT DISTINCT p.name FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id WHERE ");
    query += PrefixCondition("p.name", prefix);
    if (!presetName.empty())
        query += SqlText(" AND pi.name = ").Bind(presetName);
    query += SqlText(" AND pi.instrument_key IN ") + SqlInList(InstrumentKeysOfQuery(instrumentId)) +
             SqlText(" ORDER BY p.name");
    return GetDatabase().QueryTexts(query);
}

std::vector<std::pair<std::string, int32_t>> PresetBrowserController::FindPresetFiles(const std::string& presetName,
                                                                                      const std::string& packName,
                                                                                      int32_t instrumentId)
{
    std::vector<std::pair<std::string, int32_t>> files;
    if (!HasDatabase())
        return files;
    SqlText query("SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                  "WHERE pi.name = ?",
                  {presetName});
    if (!packName.empty())
        query += SqlText(" AND p.name = ").Bind(packName);
    query += SqlText(" AND pi.instrument_key IN ") + SqlInList(InstrumentKeysOfQuery(instrumentId));
    const std::vector<std::string> texts = GetDatabase().QueryTexts(query);
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        files.emplace_back(texts[i], static_cast<int32_t>(std::strtol(texts[i + 1].c_str(), nullptr, 10)));
    return files;
}

std::vector<std::string> PresetBrowserController::FindPresetNames(const std::string& prefix, const std::string& packName,
                                                                  int32_t instrumentId)
{
    if (!HasDatabase())
        return {};
    SqlText query("SELECT DISTINCT pi.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE ");
    query += PrefixCondition("pi.name", prefix);
    if (!packName.empty())
        query += SqlText(" AND p.name = ").Bind(packName);
    query += SqlText(" AND pi.instrument_key IN ") + SqlInList(InstrumentKeysOfQuery(instrumentId)) +
             SqlText(" ORDER BY pi.name");
    return GetDatabase().QueryTexts(query);
}

bool PresetBrowserController::SelectNextPreset()
{
    return SelectAdjacentPreset(1);
}

bool PresetBrowserController::SelectPreviousPreset()
{
    return SelectAdjacentPreset(-1);
}

bool PresetBrowserController::SelectAdjacentPreset(int32_t direction)
{
    if (IsPlaylistBrowsing())
    {
        IPlaylistController& playlists = *GetPlaylistController();
        const int32_t before = playlists.GetCurrentItem();
        PlaylistStepper::StepItem(GetPlaylistController(), direction);
        return playlists.GetCurrentItem() != before;
    }
    const int32_t row = mModel.GetSelectedRow() + direction;
    // No wrapping: the first and the last rows are ends.
    if (mModel.GetSelectedRow() < 0 || row < 0 || static_cast<std::size_t>(row) >= mModel.GetResultRows().size())
        return direction > 0 && mModel.GetSelectedRow() < 0 && LoadResultRow(0);
    return LoadResultRow(row);
}

void PresetBrowserController::SetVariation(const std::string& name)
{
    const bool changed = name != mVariationName;
    mVariationName = name;
    if (!HasDatabase())
        return;
    std::vector<std::string> names;
    int32_t index = -1;
    if (InstrumentVariations::Get().Find(static_cast<uint32_t>(mInstrumentId), names))
        if (const auto found = std::find(names.begin(), names.end(), name); found != names.end())
            index = static_cast<int32_t>(found - names.begin());
    mVariationKey = index < 0 ? 1 : static_cast<int32_t>(GetDatabase().GetVariationKey(index, mInstrumentId));
    mVariationFilterActive = mVariationKey > 1;
    if (changed)
    {
        UpdateSmartFilledControllers(true);
        RunFilterQuery(1, true);
    }
}

} // namespace Korvane::JuceKorvaneLib
