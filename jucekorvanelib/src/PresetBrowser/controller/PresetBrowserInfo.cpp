// PresetBrowserController: editing the information of presets from the info panel (checking an
// edit, then rewriting each preset's file and row), and the library operations the panels call
// by preset key or result row. Message thread.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/vocabulary/PresetLibraryNames.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/PresetInfoModel.h"

#include <CLog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* kMoveOntoExistingMessage =
    "You are trying to move a multiple selection, but one of the preset is already existing.\nOperation not permitted.";
constexpr const char* kUpdateOntoExistingMessage =
    "You are trying to update to an existing preset.\nOperation not permitted.";
constexpr const char* kNoLongerInLibraryMessage = "This preset is no longer in the library.";
constexpr const char* kUserOverFactoryMessage = "You are trying to save a modified USER preset under a FACTORY preset "
                                                "with the SAME PRESET and BANK name.\nOperation not permitted.";

/// What the database holds of one preset for an edit: name, pack, instrument, factory flag, file.
struct PresetIdentityRow
{
    std::string mName;
    std::string mPack;
    int64_t mInstrument = 0;
    bool mFactory = false;
    std::string mFilePath;
};

bool ReadIdentityRow(PresetDatabase& database, int64_t key, PresetIdentityRow& row)
{
    const std::vector<std::string> texts = database.QueryTexts(
        {"SELECT pi.name, p.name, pi.instrument_key, p.factory, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON "
         "p.key_id = pi.pack WHERE pi.key_id = ?",
         {key}});
    if (texts.size() != 5)
        return false;
    row = {texts[0], texts[1], std::strtoll(texts[2].c_str(), nullptr, 10), texts[3] == "1", texts[4]};
    return true;
}
} // namespace

bool PresetBrowserController::ReadLibraryPreset(const std::string& path, PresetData& preset) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    try
    {
        ReadPresetDataFromStream(preset, in);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Cannot read preset ", path, " : ", e.what());
    }
    return false;
}

bool PresetBrowserController::IsCurrentPresetEditable()
{
    if (mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode())
        return true;
    if (!mHooks.mGetCurrentPresetId)
        return false;
    const PresetDataId id = mHooks.mGetCurrentPresetId();
    if (!id.mIsFactory)
        return true;
    if (!HasDatabase())
        return false;
    // A factory preset the browser hides (the product's hidden banks) belongs to the user.
    return GetDatabase().QueryInteger({"SELECT pi.hide_in_browser FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
                                       "pi.pack WHERE pi.name = ? AND p.name = ? AND pi.instrument_key = ? AND "
                                       "p.factory = 1 LIMIT 1",
                                       {id.mName, id.mPackName, int64_t {id.mInstrumentId}}}) != 0;
}

bool PresetBrowserController::UpdatePresetsInfo(const PresetInfoRecord& target, const PresetInfoRecord& source,
                                                std::string& message)
{
    message.clear();
    const bool soundDesign = mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode();
    const bool packGiven = !target.pack.empty() && (target.mixedFields & PresetInfoField::kPack) == 0;
    const bool nameGiven = (target.mixedFields & PresetInfoField::kName) == 0 && source.presetKeys.size() <= 1 &&
                           !source.presetKeys.empty();
    if (packGiven)
    {
        if (const int code = CheckNameValidity(target.pack); code != 0)
        {
            message = GetNameValidityMessage("bank", code);
            return false;
        }
        if (!soundDesign && IsReservedPackName(target.pack, kOwnBrowserInstrumentId))
        {
            message = target.pack + " is a reserved bank name";
            return false;
        }
        // Another user bank whose name differs in case only is the same folder on a file system
        // that ignores case: the edit would merge two banks or split one, so it is refused.
        if (HasDatabase())
        {
            const std::string other = GetDatabase().QueryText(
                {"SELECT p.name FROM Packs p WHERE p.factory = 0 AND LOWER(p.name) = LOWER(?) AND p.name != ? AND "
                 "p.name != ? AND EXISTS (SELECT 1 FROM Preset_Id pi WHERE pi.pack = p.key_id) LIMIT 1",
                 {target.pack, target.pack, source.pack}});
            if (!other.empty())
            {
                message = "A bank named " + other + " already exists.";
                return false;
            }
        }
    }
    if (nameGiven)
        if (const int code = CheckNameValidity(target.name); code != 0)
        {
            message = GetNameValidityMessage("preset", code);
            return false;
        }
    if (!HasDatabase())
        return true;
    PresetDatabase& database = GetDatabase();
    // A bank rename names no preset: every user preset of the bank moves.
    std::vector<std::string> keys = source.presetKeys;
    const bool bankMove = keys.empty();
    if (bankMove && !source.pack.empty())
        keys = database.QueryTexts(
            {"SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE p.name = ? AND "
             "p.factory = 0",
             {source.pack}});
    const bool several = keys.size() > 1 || bankMove;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const int64_t key = std::strtoll(keys[i].c_str(), nullptr, 10);
        PresetIdentityRow row;
        // The key of a preset deleted since it was shown (by another instance) may name the next
        // preset added since: the row must still hold the file that was shown.
        const bool shownFileKnown = !bankMove && i < source.presetPaths.size() && !source.presetPaths[i].empty();
        if (!ReadIdentityRow(database, key, row) || (shownFileKnown && row.mFilePath != source.presetPaths[i]))
        {
            // Removed since it was shown (its bank deleted, another instance's edit): nothing
            // is left to write to.
            message = kNoLongerInLibraryMessage;
            return false;
        }
        const std::string name = nameGiven && !target.name.empty() ? target.name : row.mName;
        const std::string pack = packGiven ? target.pack : row.mPack;
        if (name == row.mName && pack == row.mPack)
            continue;
        const auto exists = [&](bool factory) {
            return database.QueryInteger({"SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                          "WHERE pi.name = ? AND p.name = ? AND pi.instrument_key = ? AND p.factory = ? "
                                          "AND pi.key_id != ?",
                                          {name, pack, row.mInstrument, int64_t {factory ? 1 : 0}, key}}) != 0;
        };
        if (exists(row.mFactory))
        {
            message = several ? kMoveOntoExistingMessage : kUpdateOntoExistingMessage;
            return false;
        }
        if (!row.mFactory && exists(true))
        {
            message = kUserOverFactoryMessage;
            return false;
        }
    }
    return true;
}

bool PresetBrowserController::ApplyInfoToPreset(const PresetInfoRecord& record, const std::string& presetKey,
                                                bool withCharacteristics, std::string* whyNot)
{
    const auto refuse = [&](const std::string& reason) {
        if (whyNot != nullptr)
            *whyNot = reason;
        return false;
    };
    if (!HasDatabase())
        return refuse("the library is not open");
    PresetDatabase& database = GetDatabase();
    const int64_t key = std::strtoll(presetKey.c_str(), nullptr, 10);
    const std::string path = database.GetPresetFilePath(key);
    PresetData preset;
    if (path.empty() || !ReadLibraryPreset(path, preset))
    {
        KLOG("preset", kLogError, "[PresetBrowserController::ApplyInfoToPreset] Cannot read preset ", path);
        return refuse(path.empty() ? "it is no longer in the library" : "its file could not be read");
    }
    // The name the row holds is the one the panel showed: only a name other than it renames.
    const std::string shownName = database.QueryText({"SELECT name FROM Preset_Id WHERE key_id = ?", {key}});
    const bool hidden = database.QueryInteger({"SELECT hide_in_browser FROM Preset_Id WHERE key_id = ?", {key}}) != 0;
    const bool soundDesign = mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode();
    PresetDataId& id = preset.mId;
    // A file in the user's banks is the user's, also when it was copied there from a factory
    // file, whose mark it still carries: the library lists it as the user's and the panel edits
    // it, so the edit is written (and the mark goes with it).
    if (id.mIsFactory && IsUserLibraryFile(path, id))
        id.mIsFactory = false;
    if (id.mIsFactory && !soundDesign && !hidden)
    {
        KLOG("preset", kLogError, "The factory preset ", path, " cannot be edited");
        return refuse("it is a factory preset");
    }
    // A file lies where its name and bank are (a file copied by hand into a bank may still hold
    // the name and bank it was copied from): what the edit leaves alone stays the file's own
    // place, as the library lists it, so that an edit of other fields rewrites it where it lies.
    const fs::path file(path);
    const std::string group = file.parent_path().parent_path().filename().string();
    if (id.mPlaylistPreset == 0 && (group == "User" || group == "Factory"))
    {
        id.mName = file.filename().string();
        id.mPackName = file.parent_path().filename().string();
    }
    const auto mixed = [&](uint64_t bit) { return (record.mixedFields & bit) != 0; };
    if (!record.name.empty() && !mixed(PresetInfoField::kName) && record.presetKeys.size() <= 1 &&
        record.name != shownName)
        id.mName = record.name;
    if (!record.pack.empty() && !mixed(PresetInfoField::kPack))
        id.mPackName = record.pack;
    if (!record.typeName.empty() && !mixed(PresetInfoField::kTypeName))
    {
        id.mType = record.typeName;
        if (!mixed(PresetInfoField::kSubtypeName))
            id.mSubtype = record.subtypeName;
    }
    if (!mixed(PresetInfoField::kComment))
        id.mComment = record.comment;
    if (!mixed(PresetInfoField::kSoundDesigner) && !record.soundDesigner.empty())
        id.mSoundDesigner = record.soundDesigner;
    if (!mixed(PresetInfoField::kArtist) && (!record.artist.empty() || record.artistCleared))
        id.mArtist = record.artist;
    if (withCharacteristics)
    {
        id.mCharacteristics.clear();
        database.execute(SqlText(std::string(kCharacteristicTypeSelect) +
                                     "INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id WHERE "
                                     "pc.preset_key = ? ORDER BY LOWER(c.name), c.name",
                                 {key}),
                         AppendCharacteristicRow, &id.mCharacteristics);
    }
    // A renamed or moved user preset changes file; factory files stay where they are.
    std::string newPath = path;
    const PresetDataId stored = id;
    if (!id.mIsFactory && IsPresetPathComponent(id.mName) && IsPresetPathComponent(id.mPackName))
    {
        const std::string folder = file.parent_path().parent_path().string();
        const fs::path moved = fs::path(folder) / id.mPackName / id.mName;
        if (moved.string() != path)
        {
            std::error_code error;
            if (fs::exists(moved, error))
            {
                KLOG("preset", kLogError, "Cannot move preset ", path, " onto the existing ", moved.string());
                return refuse("a preset named " + id.mName + " is in the bank " + id.mPackName + " already");
            }
            newPath = moved.string();
        }
    }
    if (!WritePresetFile(newPath, preset))
    {
        KLOG("preset", kLogError, "[PresetBrowserController::ApplyInfoToPreset] Cannot write preset ", newPath);
        return refuse("its file could not be written");
    }
    try
    {
        database.RunInTransaction([&] {
            if (newPath != path)
                database.UpdatePresetFilePath(key, newPath);
            database.RegisterPresetFile(stored, newPath);
            database.execute("UPDATE Preset_Id SET hide_in_browser = ? WHERE key_id = ?",
                             {int64_t {hidden ? 1 : 0}, key});
        });
    }
    catch (const DatabaseError&)
    {
        // The database keeps the old row: the new file goes so that file and row still agree.
        if (newPath != path)
        {
            std::error_code ignored;
            fs::remove(newPath, ignored);
        }
        throw;
    }
    if (newPath != path)
    {
        std::error_code error;
        fs::remove(path, error);
        if (error)
            KLOG("preset", kLogError, "Cannot remove the moved preset ", path, " : ", error.message());
    }
    return true;
}

void PresetBrowserController::ResetSelectedPreset()
{
    ResetSelection();
}

bool PresetBrowserController::HasActiveFilters() const
{
    if (mTypesController.mSelectedItems.size() >= 2 || !mModel.GetSearchText().empty())
        return true;
    for (const SmartFilledController* controller :
         {static_cast<const SmartFilledController*>(&mSubtypesController), static_cast<const SmartFilledController*>(&mCharacteristicsController),
          static_cast<const SmartFilledController*>(&mPacksController), static_cast<const SmartFilledController*>(&mDesignersController),
          static_cast<const SmartFilledController*>(&mVariationsController), static_cast<const SmartFilledController*>(&mArtistsController),
          static_cast<const SmartFilledController*>(&mPacksController2)})
        if (!controller->mSelectedItems.empty())
            return true;
    return false;
}

std::vector<std::string> PresetBrowserController::GetFilePathsOfRows(const std::vector<int32_t>& rows) const
{
    std::vector<std::string> paths;
    for (const int32_t row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < mModel.GetResultRows().size())
            paths.push_back(mModel.GetResultRows()[static_cast<std::size_t>(row)].mFilePath);
    return paths;
}

std::string PresetBrowserController::GetInstrumentNameByKey(int32_t instrumentKey)
{
    if (!HasDatabase())
        return {};
    return GetDatabase().QueryText({"SELECT name FROM Instruments WHERE key_id = ?", {int64_t {instrumentKey}}});
}

std::vector<std::string> PresetBrowserController::GetCopyToBankSubMenu()
{
    return GetPacks(1);
}

std::string PresetBrowserController::GetPresetKeyByFilePath(const std::string& path)
{
    if (!HasDatabase())
        return {};
    const int64_t key = GetDatabase().GetPresetKeyByFilePath(path);
    return key != 0 ? std::to_string(key) : std::string();
}

bool PresetBrowserController::DeletePreset(const std::string& presetKey, const std::string& path)
{
    try
    {
        if (!IsLibraryPath(path))
            throw std::runtime_error("the file " + path + " is not in the preset library");
        if (HasDatabase() && !presetKey.empty())
        {
            const int64_t key = std::strtoll(presetKey.c_str(), nullptr, 10);
            GetDatabase().RunInTransaction([&] { GetDatabase().DeletePresetRow(key); });
        }
        std::error_code error;
        fs::remove(path, error);
        if (error)
            throw std::runtime_error(error.message());
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "DeletePreset ", e.what());
    }
    return false;
}

void PresetBrowserController::DeleteSelectedPresets(const std::vector<int32_t>& rows)
{
    DeletePresets(GetResultRowsAt(rows));
}

std::vector<PresetResultRow> PresetBrowserController::GetResultRowsAt(const std::vector<int32_t>& rows) const
{
    std::vector<PresetResultRow> chosen;
    for (const int32_t row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < mModel.GetResultRows().size())
            chosen.push_back(mModel.GetResultRows()[static_cast<std::size_t>(row)]);
    return chosen;
}

void PresetBrowserController::DeletePresets(const std::vector<PresetResultRow>& targets)
{
    const bool soundDesign = mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode();
    for (const PresetResultRow& target : targets)
    {
        // What the library holds under the key now: the key of a preset deleted elsewhere names
        // the next preset added, which is not the one the user chose.
        const std::vector<std::string> now =
            HasDatabase() ? GetDatabase().QueryTexts({"SELECT pi.file_path, p.factory FROM Preset_Id pi INNER JOIN "
                                                      "Packs p ON p.key_id = pi.pack WHERE pi.key_id = ?",
                                                      {target.mKey}})
                          : std::vector<std::string> {};
        if (now.size() != 2 || now[0] != target.mFilePath)
        {
            KLOG("preset", kLogWarning, "DeletePresets ", target.mId.mName, " (", target.mFilePath,
                 ") is no longer in the library: not deleted");
            continue;
        }
        if ((target.mId.mIsFactory || now[1] == "1") && !soundDesign)
            continue;
        DeletePreset(std::to_string(target.mKey), target.mFilePath);
    }
    if (HasDatabase())
        GetDatabase().DeleteUnusedLookupRows(false);
    ResetSelection();
    // Deleting the last presets of a bank deletes the bank, as its menu does: the page follows
    // alike.
    FollowLibraryChange(true, true);
}

void PresetBrowserController::UpdateTimeLastOpen(const std::string& path)
{
    if (!HasDatabase())
        return;
    if (const int64_t key = GetDatabase().GetPresetKeyByFilePath(path); key > 0)
        GetDatabase().UpdateTimeLastOpen(key);
}

PresetDataId PresetBrowserController::GetCurrentPresetIdOfManager() const
{
    return mHooks.mGetCurrentPresetId ? mHooks.mGetCurrentPresetId() : PresetDataId();
}

} // namespace Korvane::JuceKorvaneLib
