#include "Json/TagFile.h"

#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Rows per multi-row INSERT: well below SQLite's smallest limit of bound values (999).
constexpr std::size_t kTagRowsPerInsert = 300;

std::string TagKeyText(int64_t key) { return key > 0 ? std::to_string(key) : std::string(); }

/// A stored entry path that may be joined to the library root: "/" then plain components.
bool IsSafeTagPath(const std::string& path)
{
    if (path.size() < 2 || path.front() != '/')
        return false;
    for (const auto& part : fs::path(path.substr(1)))
        if (part == ".." || part == "." || part.empty())
            return false;
    return true;
}
} // namespace

const std::vector<JsonData::Tag>& TagFile::DefaultTags()
{
    static const std::vector<JsonData::Tag> tags {
        {1, 0, "Red", "Red", "E41D1D", true, {}},          {1, 1, "Orange", "Orange", "CE6300", true, {}},
        {1, 2, "Yellow", "Yellow", "FFB628", true, {}},    {1, 3, "Green", "Green", "2C8F06", false, {}},
        {1, 4, "Blue", "Blue", "0087CC", false, {}},       {1, 5, "Purple", "Purple", "A751FF", false, {}},
        {1, 6, "Gray", "Gray", "888888", false, {}},
    };
    return tags;
}

std::string TagFile::GetTagFilePath(const PresetBrowserController& browser, const std::string& name)
{
    return NormalizePath(GetParentFolder(browser.GetDatabasePath()) + "/Shared/Tags/" + name + ".json", true);
}

TagFile::TagFile(const std::string& tagName, PresetBrowserController* browser)
    : JsonFile(browser, tagName, browser != nullptr ? GetTagFilePath(*browser, tagName) : std::string())
{
    if (browser == nullptr)
        KORVANE_THROW("Tag " + tagName + " has no preset browser");
    mLibraryRoot = JuceKorvaneLib::GetLibraryRoot(*browser);
    // The built-in names only: a name read from outside never becomes another file name.
    const auto& defaults = DefaultTags();
    if (std::none_of(defaults.begin(), defaults.end(), [&](const JsonData::Tag& tag) { return tag.name == mName; }))
    {
        KLOG("init", kLogError, " [TagFile::Init] Failed to init tag ", mName);
        KORVANE_THROW("Tag " + mName + " not defined.");
    }
    ParseJsonFile();
    Init();
}

void TagFile::Init()
{
    mTagKey.clear();
    const auto& defaults = DefaultTags();
    const auto builtIn = std::find_if(defaults.begin(), defaults.end(),
                                      [&](const JsonData::Tag& tag) { return tag.name == mName; });
    if (!mHasDocument || mData.name != mName || mData.display_name.empty() || mData.color.empty())
        mData = *builtIn;
    mData.version = 1;
    mData.color = builtIn->color;
    if (mDatabaseModel == nullptr)
        return;
    try
    {
        PresetDatabase& database = *mDatabaseModel;
        mTagKey = TagKeyText(database.GetTagKey(mData.name));
        if (mTagKey.empty())
        {
            database.execute("INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) VALUES (?, ?, ?, ?, ?)",
                             {mData.name, mData.display_name, int64_t {mData.idx}, int64_t {mData.show_in_menu ? 1 : 0},
                              mData.color});
            mTagKey = TagKeyText(database.GetTagKey(mData.name));
        }
        else
            database.execute("UPDATE Tags_V2 SET name = ?, display_name = ?, idx = ?, show_in_menu = ?, color = ? "
                             "WHERE key_id = ?",
                             {mData.name, mData.display_name, int64_t {mData.idx}, int64_t {mData.show_in_menu ? 1 : 0},
                              mData.color, std::stoll(mTagKey)});
    }
    catch (const std::exception& e)
    {
        KLOG("init", kLogError, " [TagFile::Init] The row of tag ", mName, " could not be written: ", e.what());
    }
}

bool TagFile::CheckPresets(const JsonData::TagPreset& preset, std::map<std::string, std::string>& keys) const
{
    const bool safe = IsSafeTagPath(preset.path);
    const std::string full = mLibraryRoot + preset.path;
    const std::string key =
        safe && mPresetBrowserController != nullptr ? mPresetBrowserController->GetPresetKeyByFilePath(full) : "";
    std::error_code error;
    if (safe && fs::exists(fs::symlink_status(full, error)))
    {
        keys[preset.path] = key;
        return false;
    }
    KLOG("GUI", kLogError, "[TagFile::CheckPresets] Couldn't find preset key or file : ", preset.path);
    if (!key.empty())
        mPresetBrowserController->DeletePreset(key, full);
    return true;
}

bool TagFile::SyncDatabase()
{
    if (mTagKey.empty() || mDatabaseModel == nullptr)
        return false;
    std::map<std::string, std::string> keys;
    DropMissingEntries(keys);
    return WriteTagRows(keys);
}

void TagFile::DropMissingEntries(std::map<std::string, std::string>& keys)
{
    auto& presets = mData.presets;
    presets.erase(std::remove_if(presets.begin(), presets.end(),
                                 [&](const JsonData::TagPreset& preset) { return CheckPresets(preset, keys); }),
                  presets.end());
}

bool TagFile::WriteTagRows(std::map<std::string, std::string>& keys)
{
    const auto& presets = mData.presets;
    PresetDatabase& database = *mDatabaseModel;
    const int64_t tagKey = std::stoll(mTagKey);
    try
    {
        ScopedTransaction transaction(database);
        database.execute("DELETE FROM Preset_Tags_V2 WHERE tag_key = ?", {tagKey});
        std::string sql;
        std::vector<SqlValue> values;
        const auto flush = [&] {
            if (values.empty())
                return;
            sql.pop_back();
            database.execute("INSERT OR IGNORE INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES " + sql,
                             values);
            sql.clear();
            values.clear();
        };
        for (const JsonData::TagPreset& preset : presets)
        {
            const std::string& key = keys[preset.path];
            if (key.empty())
                continue;
            sql += "(?, ?, ?),";
            values.insert(values.end(), {std::stoll(key), tagKey, std::to_string(preset.date_added)});
            if (values.size() >= 3 * kTagRowsPerInsert)
                flush();
        }
        flush();
        return !transaction.Began() || transaction.Commit();
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "[TagFile::UpdateDatabase] The rows of tag ", mName, " could not be written: ",
             e.what());
        return false;
    }
}

bool TagFile::Save(bool updateDatabase)
{
    if (!updateDatabase)
        return SerializeJsonFile(mPath, mData, true);
    if (mTagKey.empty() || mDatabaseModel == nullptr)
        return false;
    // The file is the truth: the rows follow it only once it is written (a full disk leaves file
    // and rows as they were).
    std::map<std::string, std::string> keys;
    DropMissingEntries(keys);
    return SerializeJsonFile(mPath, mData, true) && WriteTagRows(keys);
}

bool TagFile::AddPreset(const std::string& fullPath)
{
    JsonData::TagPreset preset;
    preset.path = GetPathRelativeToRoot(mLibraryRoot, fullPath, true);
    if (preset.path.empty())
        return false;
    preset.name = GetFileName(preset.path);
    preset.date_added = NowInSeconds();
    if (HasPreset(fullPath))
        return false;
    const bool first = mData.presets.empty();
    mData.presets.push_back(std::move(preset));
    if (first && !mData.show_in_menu)
    {
        mData.show_in_menu = true;
        if (mDatabaseModel != nullptr && !mTagKey.empty())
            mDatabaseModel->execute("UPDATE Tags_V2 SET show_in_menu = 1 WHERE key_id = ?", {std::stoll(mTagKey)});
    }
    return true;
}

bool TagFile::RemovePreset(const std::string& fullPath)
{
    const std::string path = GetPathRelativeToRoot(mLibraryRoot, fullPath, true);
    auto& presets = mData.presets;
    const auto before = presets.size();
    presets.erase(std::remove_if(presets.begin(), presets.end(),
                                 [&](const JsonData::TagPreset& preset) { return !path.empty() && preset.path == path; }),
                  presets.end());
    return presets.size() != before;
}

bool TagFile::HasPreset(const std::string& fullPath) const
{
    const std::string path = GetPathRelativeToRoot(mLibraryRoot, fullPath, true);
    return !path.empty()
        && std::any_of(mData.presets.begin(), mData.presets.end(),
                       [&](const JsonData::TagPreset& preset) { return preset.path == path; });
}

int TagFile::InitDefaultTags(PresetBrowserController& browser)
{
    int written = 0;
    for (const JsonData::Tag& tag : DefaultTags())
        if (TagFile(tag.name, &browser).Save(true))
            ++written;
    return written;
}

bool TagFile::SetPresetsTagged(PresetBrowserController& browser, const std::string& tagName,
                               const std::vector<std::string>& fullPaths, bool tagged)
{
    TagFile tag(tagName, &browser);
    for (const std::string& path : fullPaths)
        tagged ? tag.AddPreset(path) : tag.RemovePreset(path);
    return tag.Save(true);
}

bool TagFile::RenameDisplayName(PresetBrowserController& browser, const std::string& tagName,
                                const std::string& oldDisplayName, const std::string& newDisplayName,
                                std::string& error)
{
    if (newDisplayName == oldDisplayName)
        return true;
    PresetDatabase& database = browser.GetDatabase();
    if (database.GetTagNameByDisplayName(oldDisplayName).empty())
    {
        error = "This tag does not exist";
        return false;
    }
    if (!database.GetTagNameByDisplayName(newDisplayName).empty())
    {
        error = "This tag already exists";
        return false;
    }
    if (const int code = CheckNameValidity(newDisplayName); code != 0)
    {
        error = GetNameValidityMessage("Tag", code);
        return false;
    }
    TagFile tag(tagName, &browser);
    if (tag.GetTagKey().empty())
    {
        error = "This tag does not exist";
        return false;
    }
    // The file is the truth and the row its cache: the row follows only a written file, so a
    // failed write leaves both with the old name.
    tag.GetData().display_name = newDisplayName;
    if (!SerializeJsonFile(tag.GetPath(), tag.GetData(), true))
    {
        error = "The tag " + newDisplayName + " could not be saved.";
        return false;
    }
    database.execute("UPDATE Tags_V2 SET display_name = ? WHERE key_id = ?",
                     {newDisplayName, std::stoll(tag.GetTagKey())});
    return true;
}
} // namespace Korvane::JuceKorvaneLib
