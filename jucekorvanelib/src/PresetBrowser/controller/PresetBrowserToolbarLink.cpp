// What the preset toolbar, the result list and the search widgets ask of the browser's controller:
// the active-filter model, the quick search's category query and the toolbar registration.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "UserPresets/PlaylistController.h"

#include <CLog.h>

#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
SearchFilters& PresetBrowserController::GetSearchFilters()
{
    if (mSearchFilters == nullptr)
    {
        mSearchFilters = std::make_unique<SearchFilters>();
        mSearchFilters->SetController(this);
    }
    return *mSearchFilters;
}

void PresetBrowserController::LeaveSubtypeCategory()
{
    Visitable* current = GetCurrentVisitable();
    if (current != nullptr && current->mKind == 2 && current->mParent != nullptr)
        SetCurrentVisitable(current->mParent);
}

SqlText PresetBrowserController::BuildCategorySearchQuery(const std::string& typedText, const std::string& table,
                                                          const std::string& column) const
{
    // Table and column come from the fixed category table, never from the user. The names that
    // match come first; each is then kept when one visible preset of the instrument uses it (an
    // EXISTS stops at the first such preset instead of joining every preset of the library).
    SqlText query("SELECT DISTINCT t.name FROM " + table + " t WHERE REPLACE(LOWER(t.name), ' ', '') LIKE ");
    query.Bind(BuildNameSearchPattern(typedText));
    query += SqlText(kLikeEscape);
    if (table == "Characteristics")
        query += SqlText(" AND EXISTS (SELECT 1 FROM Preset_Characteristics pc INNER JOIN Preset_Id pi ON pi.key_id = "
                         "pc.preset_key WHERE pc." + column + " = t.key_id");
    else
        query += SqlText(" AND EXISTS (SELECT 1 FROM Preset_Id pi WHERE pi." + column + " = t.key_id");
    query += SqlText(" AND pi.hide_in_browser = 0 AND pi.instrument_key = ").Bind(static_cast<int64_t>(mInstrumentId));
    if (mVariationFilterActive)
        query += SqlText(" AND pi.instrument_variation_key_id = ").Bind(static_cast<int64_t>(mVariationKey));
    query += SqlText(")");
    return query;
}

void PresetBrowserController::SetToolbarBrowser(BrowserToolbarPreset* toolbar)
{
    if (toolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbarBrowser = toolbar;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
int32_t PresetBrowserController::SelectAdjacentResult(int32_t direction)
{
    const auto count = static_cast<int32_t>(mModel.GetResultRows().size());
    if (count == 0)
        return -1;
    int32_t row = 0;
    if (mModel.GetSelectedRow() >= 0 && mModel.GetSelectedRow() < count)
        row = ((mModel.GetSelectedRow() + direction) % count + count) % count;
    SelectRow(row);
    return row;
}

void PresetBrowserController::SetSelectedPreset(const PresetDataId& id, const std::string& path, int32_t row)
{
    mModel.Select(row, id, path, mModel.GetResultRows());
}

PresetDataId PresetBrowserController::GetPresetIdFromPath(const std::string& path) const
{
    for (const PresetResultRow& row : mModel.GetResultRows())
        if (row.mFilePath == path)
            return row.mId;
    PresetDataId id;
    ReadPresetId(path, id, 0);
    return id;
}

std::string PresetBrowserController::FindLibraryPresetFile(const PresetDataId& id) const
{
    if (!HasDatabase() || id.mName.empty())
        return {};
    return GetDatabase().QueryText(
        {"SELECT pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.hide_in_browser = 0 AND "
         "pi.name = ? AND pi.instrument_key = ? AND p.name = ? AND p.factory = ? LIMIT 1",
         {id.mName, int64_t {id.mInstrumentId}, id.mPackName, int64_t {id.mIsFactory ? 1 : 0}}});
}

namespace
{
/// The instrument's folder of the library that `database` indexes (empty without one).
std::filesystem::path InstrumentFolderOf(const std::string& database, const PresetDataId& id)
{
    if (database.empty())
        return {};
    return std::filesystem::path(database).parent_path() / GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true);
}

/// The identity the file at `path` holds; empty when there is no such file or it does not read.
std::string UidOfFile(const std::filesystem::path& path, PresetDataId& read)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !ReadPresetId(path.string(), read, 0))
        return {};
    return GetPresetUid(read);
}
} // namespace

bool PresetBrowserController::HoldsIdentityAtItsName(const PresetDataId& id) const
{
    const std::string uid = GetPresetUid(id);
    const std::filesystem::path folder = InstrumentFolderOf(GetDatabasePath(), id);
    PresetDataId read;
    return !uid.empty() && !folder.empty() && UidOfFile(GetPresetPackPath(id, folder.string(), false), read) == uid;
}

PresetBrowserController::OwnPresetFile PresetBrowserController::FindOwnPresetFile(PresetDataId& id) const
{
    const std::filesystem::path folder = InstrumentFolderOf(GetDatabasePath(), id);
    if (id.mIsFactory || id.mPlaylistPreset != 0 || folder.empty())
        return OwnPresetFile::kAtItsName;
    const std::string uid = GetPresetUid(id);
    const std::filesystem::path named = GetPresetPackPath(id, folder.string(), false);
    std::error_code error;
    const bool namedExists = std::filesystem::exists(named, error);
    // A preset saved before presets had an identity: its file is the one its name gives, as
    // long as there is one; a file gone since is not made again unasked.
    if (uid.empty())
        return namedExists ? OwnPresetFile::kAtItsName : OwnPresetFile::kUnknown;
    PresetDataId read;
    if (namedExists && UidOfFile(named, read) == uid)
        return OwnPresetFile::kAtItsName;
    // Renamed or moved in the library since (a session saved before holds the old name): the
    // one file of the user banks that holds the identity. None, or copies of it: the user says.
    std::filesystem::path found;
    PresetDataId foundId;
    int count = 0;
    const std::filesystem::path banks = folder / "User";
    for (std::filesystem::directory_iterator bank(banks, error), end; !error && bank != end; bank.increment(error))
    {
        std::error_code inner;
        if (!bank->is_directory(inner))
            continue;
        for (std::filesystem::directory_iterator file(bank->path(), inner); !inner && file != end; file.increment(inner))
            if (UidOfFile(file->path(), read) == uid && ++count == 1)
            {
                found = file->path();
                foundId = read;
            }
    }
    if (count != 1)
    {
        KLOG("preset", kLogNotice, "no single file of the user banks holds the preset ", id.mPackName, "/", id.mName,
             " (", count, " found): the save asks where it goes");
        return OwnPresetFile::kUnknown;
    }
    KLOG("preset", kLogNotice, "the preset ", id.mPackName, "/", id.mName, " is now ", found.string());
    TakeLibraryInfo(id, foundId);
    id.mIsLiked = foundId.mIsLiked;
    // The file's place is its name and bank: the save writes that very file.
    id.mName = found.filename().string();
    id.mPackName = found.parent_path().filename().string();
    return OwnPresetFile::kMoved;
}

void PresetBrowserController::SetCurrentPresetFavorite(bool liked)
{
    if (mPresetManager != nullptr)
        mPresetManager->SetCurrentPresetLiked(liked);
    const PresetDataId id = GetCurrentPresetIdOfManager();
    const std::string path = FindLibraryPresetFile(id);
    if (path.empty())
        return;
    int32_t rowIndex = -1;
    for (std::size_t i = 0; i < mModel.GetResultRows().size(); ++i)
        if (mModel.GetResultRows()[i].mFilePath == path)
            rowIndex = static_cast<int32_t>(i);
    SetFavorite(GetDatabase().GetPresetKeyByFilePath(path), liked, rowIndex, true);
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
PresetDataId PresetBrowserController::PrepareIdToSave(bool& saveAs, int32_t& part)
{
    RecordUsageEvent("Preset", part == 0 ? "Save As" : "Save As Part", "");
    const PresetData current = mHooks.mGetCurrentPreset ? mHooks.mGetCurrentPreset() : PresetData();
    PresetDataId id = current.mId;
    if (id.mInstrumentId == 60)
    {
        if (id.mMode == 0)
            part = 1;
    }
    else
        part = 0;
    if (part > 0 && static_cast<std::size_t>(part) <= current.mChildren.size())
        id = current.mChildren[static_cast<std::size_t>(part - 1)];
    if (!saveAs && id.mIsFactory && !(mHooks.mIsSoundDesignMode && mHooks.mIsSoundDesignMode()))
    {
        KLOG("preset", kLogNotice, "can t save factory preset, use save as instead");
        saveAs = true;
    }
    return id;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
std::vector<std::string> PresetBrowserController::GetPresetTagsOfPath(const std::string& path)
{
    if (!HasDatabase() || path.empty())
        return {};
    try
    {
        const int64_t key = GetDatabase().GetPresetKeyByFilePath(path);
        return key != 0 ? GetDatabase().GetPresetTags(key) : std::vector<std::string>();
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the tags of ", path, ": ", e.what());
        return {};
    }
}

std::vector<TagRow> PresetBrowserController::GetTagRows(bool onlyMenu)
{
    if (!HasDatabase())
        return {};
    try
    {
        return GetDatabase().GetTags(onlyMenu);
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot read the tags: ", e.what());
        return {};
    }
}

void PresetBrowserController::TagPresets(const std::string& tagName, const std::vector<std::string>& paths, bool add)
{
    if (mTagPresets)
    {
        mTagPresets(tagName, paths, add);
        return;
    }
    if (!HasDatabase())
        return;
    try
    {
        GetDatabase().RunInTransaction([&] {
            for (const std::string& path : paths)
                if (const int64_t key = GetDatabase().GetPresetKeyByFilePath(path); key != 0)
                    GetDatabase().TagPreset(key, tagName, add);
        });
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot tag the presets with ", tagName, ": ", e.what());
        return;
    }
    if (GetBrowseMode() == 2)
        RunFilterQuery(1, true);
}

void PresetBrowserController::ImportPlaylist(const std::string& path, std::function<void(bool imported)> done)
{
    if (mImportPlaylist)
    {
        done(mImportPlaylist(path));
        return;
    }
    auto* playlists = dynamic_cast<PlaylistController*>(GetPlaylistController());
    if (playlists == nullptr)
    {
        KLOG("playlist", kLogError, "[Import] No playlist controller imports ", path);
        done(false);
        return;
    }
    playlists->ImportAsync(path, std::move(done));
}

std::string PresetBrowserController::GetPlaylistFileExtension() const
{
    const IPlaylistController* playlists = GetPlaylistController();
    return playlists != nullptr ? playlists->GetFileExtension() : std::string(".tplst");
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
bool PresetBrowserController::CanDeletePresets() const
{
    return mPresetManager != nullptr && !mPresetManager->IsPreviewMode();
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
void PresetBrowserController::SelectFirstResult()
{
    if (mModel.GetResultRows().empty())
        return;
    SelectRow(0);
    RunFilterQuery(0, false);
}
} // namespace Korvane::JuceKorvaneLib
