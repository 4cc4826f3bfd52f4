// PresetBrowserController: selection, loading and stepping through the result rows, liked
// presets, and the user packs' folders. Message thread.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/vocabulary/PresetLibraryNames.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserSteps.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include <CLog.h>

#include <atomic>
#include <Resources.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;

/// Whether `path` lies inside `folder` (both made absolute and normal, links resolved as far as
/// they exist).
bool LiesInside(const fs::path& path, const fs::path& folder)
{
    std::error_code error;
    const fs::path normalPath = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path normalFolder = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    auto it = normalPath.begin();
    for (const fs::path& part : normalFolder)
    {
        if (it == normalPath.end() || *it != part)
            return false;
        ++it;
    }
    return it != normalPath.end();
}
} // namespace

void PresetBrowserController::ResetSelection()
{
    mModel.Clear();
}

void PresetBrowserController::SelectRow(int32_t row)
{
    const PresetResultRow& result = mModel.GetResultRows()[static_cast<std::size_t>(row)];
    if (result.mFilePath.empty())
    {
        ResetSelection();
        return;
    }
    if (result.mId.mInstrumentId == 0)
        return;
    mModel.Select(row, result.mId, result.mFilePath, mModel.GetResultRows());
}

bool PresetBrowserController::LoadResultRow(int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mModel.GetResultRows().size() ||
        mModel.GetResultRows()[static_cast<std::size_t>(row)].mFilePath.empty())
        return false;
    SelectRow(row);
    const uint64_t request = NewLoadRequest();
    if (mHooks.mStopPreview)
        mHooks.mStopPreview();
    if (mHooks.mRequestPresetLoad)
        mHooks.mRequestPresetLoad({mModel.GetSelectedPath(), false, 1, mInstrumentId, 0, 0, request});
    PlaylistStepper::ClearPosition(GetPlaylistController());
    return true;
}

bool PresetBrowserController::LoadPresetAtIndex(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mModel.GetResultRows().size())
        return false;
    // A row without instrument is not selected: its load would take the previous row's file.
    if (mModel.GetResultRows()[static_cast<std::size_t>(index)].mId.mInstrumentId == 0)
        return false;
    return LoadResultRow(index);
}

std::string PresetBrowserController::GetInstrumentDisplayName(const PresetDataId& id) const
{
    return GetInstrumentDisplayName(id.mInstrumentId);
}

std::string PresetBrowserController::GetInstrumentDisplayName(int32_t instrumentId) const
{
    if (instrumentId <= 0 || instrumentId >= 102)
        return {};
    return GetInstrumentName(static_cast<uint32_t>(instrumentId), true);
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& id) const
{
    const std::string folder = GetPresetFolderPath(id);
    if (folder.empty() || id.mName.empty())
        return {};
    return (fs::path(GetLibraryFolder()) / folder).lexically_normal().string();
}

PresetDataId PresetBrowserController::GetCurrentPresetId() const
{
    if (IsPlaylistBrowsing())
    {
        const IPlaylistController& playlists = *GetPlaylistController();
        const int32_t position = playlists.GetCurrentItem();
        PresetDataId id;
        if (position > 0 && position < static_cast<int32_t>(playlists.GetItems().size()))
        {
            const SSongPresetInfo& preset = playlists.GetItems()[static_cast<std::size_t>(position)].preset;
            id.mName = preset.name;
            id.mComment = playlists.GetSongOfItem(position).name;
        }
        return id;
    }
    const int32_t row = mModel.GetPendingRow() >= 0 ? mModel.GetPendingRow() : std::max(mModel.GetSelectedRow(), 0);
    if (static_cast<std::size_t>(row) < mModel.GetResultRows().size())
        return mModel.GetResultRows()[static_cast<std::size_t>(row)].mId;
    return PresetDataId();
}

void PresetBrowserController::NavigateAndLoad(int32_t step)
{
    mStepRemainder = 0.0f;
    GetPresetIdAtStep(step, 0.0f);
    LoadPendingRow();
}

void PresetBrowserController::LoadFirstRowIfNoSelection()
{
    if (IsPlaylistBrowsing())
    {
        PlaylistStepper::StepItem(GetPlaylistController(), 1);
        return;
    }
    if (mModel.GetSelectedRow() >= 0)
        return;
    if (!mModel.GetResultRows().empty())
        mModel.SetPendingRow(0);
    GetPresetIdAtStep(0, 0.0f);
}

bool PresetBrowserController::IsLibraryPath(const std::string& path) const
{
    if (path.empty())
        return false;
    const fs::path file(path);
    return file.is_relative() || LiesInside(file, GetLibraryFolder());
}

bool PresetBrowserController::LoadPresetFromPath(int32_t slot, bool fromPlaylist, const std::string& path, int32_t flags)
{
    if (!fromPlaylist && path.empty())
        return false;
    if (mHooks.mIsInfoEditPending && mHooks.mIsInfoEditPending())
    {
        KLOG("preset", kLogWarning, "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    if (!IsLibraryPath(path))
        return false;
    if (!fromPlaylist)
        PlaylistStepper::ClearPosition(GetPlaylistController());
    std::string file = path;
    std::error_code error;
    if (!file.empty() && !fs::exists(file, error))
        file = (fs::path(GetLibraryFolder()) / path).string();
    // A load of the main slot makes its row current at once, not only once the background load
    // reports: a step (next, previous, the keyboard's encoder) asked for meanwhile goes on from
    // it rather than from the row before.
    if (slot == 0 && !fromPlaylist)
    {
        const auto& rows = mModel.GetResultRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const PresetResultRow& row) {
            return !row.mFilePath.empty() && (row.mFilePath == path || row.mFilePath == file);
        });
        if (found != rows.end() && found->mId.mInstrumentId != 0)
            SelectRow(static_cast<int32_t>(found - rows.begin()));
    }
    // Every load of the main slot is the latest request: the reports of older ones no longer
    // move the row.
    const uint64_t request = slot == 0 ? NewLoadRequest() : 0;
    if (mHooks.mRequestPresetLoad)
        mHooks.mRequestPresetLoad({file, fromPlaylist, 1, mInstrumentId, flags & ~2, slot, request});
    return true;
}

void PresetBrowserController::AnnounceLoad()
{
    if (mHooks.mLoadAnnounced)
        mHooks.mLoadAnnounced();
}

void PresetBrowserController::WithdrawLoad()
{
    if (mHooks.mLoadWithdrawn)
        mHooks.mLoadWithdrawn();
}

uint64_t PresetBrowserController::NewLoadRequest()
{
    return mModel.NewLoadRequest();
}

void PresetBrowserController::NotifyPresetLoaded(bool toolbarOnly, uint64_t loadRequest)
{
    if (toolbarOnly)
    {
        if (mToolbarView != nullptr)
            mToolbarView->RefreshLikedState();
        return;
    }
    bool superseded = false;
    if (mHooks.mGetCurrentPresetId)
    {
        const PresetDataId id = mHooks.mGetCurrentPresetId();
        const std::string path = GetLoadedPresetFilePath(id);
        const auto& rows = mModel.GetResultRows();
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const PresetResultRow& row) { return row.mFilePath == path; });
        superseded = !mModel.MayFollow(loadRequest);
        KLOG("preset", kLogInfo, "[PresetBrowser] load report ", loadRequest, " (latest request ",
             mModel.GetLatestLoadRequest(), ") of \"", path, "\": row ",
             superseded ? std::string("kept") : std::to_string(found == rows.end() ? -1 : found - rows.begin()));
        if (!superseded && path.empty())
            ResetSelection();
        else if (!superseded && id.mInstrumentId != 0)
        {
            mModel.Select(found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin()), id, path, rows);
        }
        mModel.FollowLoadedList(path);
    }
    // The panel shows the current preset's row as the selection: for the report of an older
    // load that is the row the user left, and the newer request's report shows its own.
    if (mBrowserView != nullptr && !superseded)
        mBrowserView->OnPresetLoaded();
    if (mToolbarView != nullptr)
        mToolbarView->Refresh();
}

PresetDataId PresetBrowserController::GetPresetIdAtStep(int32_t step, float fraction)
{
    if (IsPlaylistBrowsing())
    {
        IPlaylistController& playlists = *GetPlaylistController();
        // A zero step stays on the current item.
        if (step != 0)
            PlaylistStepper::StepItem(GetPlaylistController(), step < 0 ? -1 : 1);
        const int32_t current = playlists.GetCurrentItem();
        if (mAnnounce && current >= 0 && current < static_cast<int32_t>(playlists.GetItems().size()))
            mAnnounce(playlists.GetItems()[static_cast<std::size_t>(current)].preset.name);
        return GetCurrentPresetId();
    }
    step = TakeWholeSteps(mStepRemainder, step, fraction);
    const auto count = static_cast<int32_t>(mModel.GetResultRows().size());
    if (count == 0)
        return PresetDataId();
    // Standing before the first row, a step forward lands on it (a step back on the last row).
    const bool beforeFirst = mModel.StandsBeforeFirstRow() && step > 0;
    if (step != 0)
        mModel.LeaveBeforeFirstRow();
    const int32_t start = beforeFirst                   ? -1
                          : mModel.GetPendingRow() >= 0 ? mModel.GetPendingRow()
                                                        : std::max(mModel.GetSelectedRow(), 0);
    const auto wrap = [count](int64_t index) { return static_cast<int32_t>(((index % count) + count) % count); };
    int32_t candidate = wrap(int64_t {count} + start + step);
    PresetDataId id;
    for (int32_t tries = 0; tries < count; ++tries)
    {
        mModel.SetPendingRow(candidate);
        id = mModel.GetResultRows()[static_cast<std::size_t>(candidate)].mId;
        // Rows without an instrument are stepped over (a step of 0 stays).
        if (id.mInstrumentId != 0 || step == 0)
            break;
        candidate = wrap(int64_t {candidate} + step);
    }
    if (mBrowserView != nullptr)
    {
        if (mBrowserView->IsHomePageShown())
        {
            mBrowserView->EmitPanelSignal("OpenGuiPageLibrary", "");
            mBrowserView->OpenExplorePage();
        }
        mBrowserView->HighlightResultRow(candidate, mStepRemainder);
        if (mHooks.mSignalBrowsing)
            mHooks.mSignalBrowsing(1.0f);
    }
    return id;
}

void PresetBrowserController::LoadPendingRow()
{
    const auto failed = [this] {
        if (mHooks.mResetLoadingState)
            mHooks.mResetLoadingState();
    };
    try
    {
        if (mModel.GetPendingRow() == -1)
        {
            if (mModel.GetSelectedRow() != -1)
                LoadResultRow(mModel.GetSelectedRow());
        }
        else if (mModel.GetPendingRow() < 0 || static_cast<std::size_t>(mModel.GetPendingRow()) >= mModel.GetResultRows().size())
            mModel.EndPendingRow();
        else
        {
            const int32_t row = mModel.GetPendingRow();
            SelectRow(row);
            mModel.EndPendingRow();
            LoadResultRow(row);
        }
        if (!mLoadingFirstRow && mBrowserView != nullptr)
            mBrowserView->EmitPanelSignal("OpenGuiPageInstrument", "");
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Error during preset loading ! ", e.what());
        failed();
    }
    catch (...)
    {
        KLOG("preset", kLogError, "Error during preset loading !");
        failed();
    }
}

void PresetBrowserController::LoadFirstResultRow()
{
    if (mModel.GetResultRows().empty())
        return;
    mLoadingFirstRow = true;
    mModel.SetPendingRow(0);
    LoadSteppedPreset();
    mLoadingFirstRow = false;
}

void PresetBrowserController::SetFavorite(int64_t key, bool liked, int32_t rowIndex, bool write)
{
    if (key == 0 || !HasDatabase())
        return;
    if (write)
        GetDatabase().SetFavoriteOfKeys({key}, liked);
    const bool listed = mModel.SetRowLiked(rowIndex, liked);
    const std::string path = GetDatabase().GetPresetFilePath(key);
    // The like shows wherever the preset does: the list's heart (a like from elsewhere, the
    // toolbar's heart; the list's own like already shows) and, for the loaded preset, the
    // toolbar's heart.
    if (write && listed && mBrowserView != nullptr)
        mBrowserView->UpdateResultList(false);
    if (IsCurrentPresetFile(path))
    {
        mPresetManager->SetCurrentPresetLiked(liked);
        if (mToolbarView != nullptr)
            mToolbarView->RefreshLikedState();
    }
    // The liked flag travels with the preset, so that a load shows it: a user preset's file
    // holds it (the whole record is read and written back through a temporary file, so no value
    // is lost); a factory file is never rewritten, its factory-edit record holds it, which every
    // read of the file takes.
    PresetData preset;
    if (!ReadLibraryPreset(path, preset))
    {
        KLOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
        return;
    }
    RecordUsageEvent("Preset", liked ? "Liked" : "Unliked", preset.mId.mName);
    preset.mId.mIsLiked = liked;
    if (!IsLibraryPath(path))
        KLOG("preset", kLogNotice, "[PresetBrowserController::SetFavorite] Not in the library: ", path);
    else if (preset.mId.mIsFactory)
        try
        {
            WriteFactoryModified(path, preset.mId);
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path, " : ",
                 e.what());
        }
    else if (path.find(std::string("/") + kFactoryPackName + "/") == std::string::npos)
    {
        if (!WritePresetFile(path, preset))
            KLOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
        else
            // The rewritten file is already what the database holds: the next scan skips it.
            GetDatabase().RunInTransaction([&] {
                struct stat status {};
                if (::stat(path.c_str(), &status) == 0)
                    GetDatabase().execute("UPDATE Preset_Id SET time_last_save = ? WHERE key_id = ?",
                                          {std::to_string(static_cast<int64_t>(status.st_mtime)), key});
            });
    }
    if (write && (mModel.IsFavoritesFirst() || mModel.GetBrowseMode() == 1))
        RunFilterQuery(1, false);
}

bool PresetBrowserController::IsCurrentPresetFile(const std::string& path) const
{
    if (path.empty() || mPresetManager == nullptr)
        return false;
    if (path == mPresetManager->GetCurrentPresetFilePath())
        return true;
    return path == FindLibraryPresetFile(GetCurrentPresetIdOfManager());
}

void PresetBrowserController::SetFavoriteOfKeys(const std::vector<int64_t>& keys, bool liked)
{
    if (HasDatabase())
        GetDatabase().SetFavoriteOfKeys(keys, liked);
}

std::string PresetBrowserController::GetRowTypeText(const PresetResultRow& row) const
{
    // One text whatever the sort: a row must not change what it says when the list is sorted,
    // and a liked change finds its row by the parts on either side of the "> ".
    const std::string& type = row.mId.mType;
    const std::string& subtype = row.mId.mSubtype;
    if (subtype.empty())
        return type;
    return type + " > " + subtype;
}

std::string PresetBrowserController::GetUserPackFolder(const std::string& packName) const
{
    // One plain folder name: not empty, no separator, not "." or "..", no dot or blank at an
    // end, no name the system reserves.
    if (CheckNameValidity(packName) != 0 || packName.find('/') != std::string::npos)
        return {};
    const std::string instrument = GetOwnInstrumentFolderName();
    if (instrument.empty() || GetLibraryFolder().empty())
        return {};
    const fs::path user = fs::path(GetLibraryFolder()) / instrument / "User";
    const fs::path folder = user / packName;
    std::error_code error;
    const fs::path normalUser = fs::weakly_canonical(user, error);
    const fs::path normalFolder = fs::weakly_canonical(folder, error);
    if (error || normalFolder.parent_path() != normalUser || normalFolder.filename() != packName)
        return {};
    return folder.string();
}

bool PresetBrowserController::DeletePack(const std::string& packName)
{
    const std::vector<std::string>& factory = GetFactoryBankNames();
    if (!HasDatabase() || std::find(factory.begin(), factory.end(), packName) != factory.end())
        return false;
    const std::string folder = GetUserPackFolder(packName);
    if (folder.empty() || !IsUserPack(packName))
    {
        KLOG("preset", kLogError, "The bank \"", packName, "\" cannot be deleted");
        return false;
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (error)
    {
        KLOG("preset", kLogError, "Cannot delete the bank folder ", folder, " : ", error.message());
        return false;
    }
    PresetDatabase& database = GetDatabase();
    std::vector<std::string> keys;
    database.execute("SELECT pi.key_id FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = ? AND "
                     "p.factory = 0",
                     {packName}, CollectColumnTexts, &keys);
    database.RunInTransaction([&] {
        for (const std::string& key : keys)
            database.DeletePresetRow(std::strtoll(key.c_str(), nullptr, 10));
        database.execute("DELETE FROM Packs WHERE name = ? AND factory = 0 AND key_id NOT IN "
                         "(SELECT DISTINCT pack FROM Preset_Id)",
                         {packName});
    });
    FollowBankChange(packName, {});
    return true;
}

void PresetBrowserController::FollowBankChange(const std::string& oldName, const std::string& newName)
{
    // A filter on the bank keeps the renamed bank, and lets go of a deleted one.
    for (PacksController* packs : {&mPacksController, &mPacksController2})
        if (packs->mSelectedItems.erase(oldName) != 0 && !newName.empty())
            packs->mSelectedItems.insert(newName);
    FollowLibraryChange(newName.empty(), false);
}

void PresetBrowserController::FollowLibraryChange(bool presetsGone, bool resetScroll)
{
    // The lists reread their names: a bank, type or designer left without presets goes, and a
    // filter on it lets go with it; the chips then follow the filters that are left.
    UpdateSmartFilledControllers(false);
    RunFilterQuery(1, resetScroll);
    UpdateActiveFilters();
    // Presets gone from the library: the panel showing one of them (the info panel follows the
    // selection) reads what the library holds now.
    if (presetsGone && mBrowserView != nullptr)
        mBrowserView->OnSelectionChanged();
}

bool PresetBrowserController::RenamePack(const std::string& oldName, const std::string& newName,
                                         const std::string& imageFolder)
{
    const std::vector<std::string>& factory = GetFactoryBankNames();
    const auto isFactory = [&](const std::string& name) {
        return std::find(factory.begin(), factory.end(), name) != factory.end();
    };
    if (!HasDatabase() || oldName == newName || isFactory(oldName) || IsReservedPackName(newName, mInstrumentId))
        return false;
    const std::string from = GetUserPackFolder(oldName);
    const std::string to = GetUserPackFolder(newName);
    std::error_code error;
    if (from.empty() || to.empty() || !IsUserPack(oldName) || fs::exists(to, error) ||
        GetDatabase().GetPackKey(newName, false) != "")
    {
        KLOG("preset", kLogError, "The bank \"", oldName, "\" cannot be renamed \"", newName, "\"");
        return false;
    }
    if (fs::exists(from, error))
    {
        fs::rename(from, to, error);
        if (error)
        {
            KLOG("preset", kLogError, "Cannot rename the bank folder ", from, " : ", error.message());
            return false;
        }
    }
    PresetDatabase& database = GetDatabase();
    database.RunInTransaction([&] {
        std::vector<std::string> rows;
        database.execute("SELECT pi.key_id, pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                         "WHERE p.name = ? AND p.factory = 0",
                         {oldName}, CollectColumnTexts, &rows);
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2)
            if (rows[i + 1].compare(0, from.size() + 1, from + "/") == 0)
                database.UpdatePresetFilePath(std::strtoll(rows[i].c_str(), nullptr, 10),
                                              to + rows[i + 1].substr(from.size()));
        database.execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0", {newName, oldName});
    });
    if (!imageFolder.empty())
    {
        const fs::path image = fs::path(imageFolder) / (oldName + ".png");
        const fs::path renamed = fs::path(imageFolder) / (newName + ".png");
        if (fs::exists(image, error))
            fs::rename(image, renamed, error);
        else if (const std::string installed = Resources::GetInstance()->FindPackImage(oldName); !installed.empty())
        {
            // An installed image stays where it is (read only): the renamed bank takes a copy.
            fs::create_directories(imageFolder, error);
            if (!error)
                fs::copy_file(installed, renamed, fs::copy_options::overwrite_existing, error);
        }
        if (error)
            KLOG("preset", kLogError, "Cannot rename the bank image ", image.string(), " : ", error.message());
    }
    FollowBankChange(oldName, newName);
    return true;
}

} // namespace Korvane::JuceKorvaneLib
