#include "Preset/manager/UserNotices.h"

#include "Preset/files/PresetArchive.h"

#include <AtomicFile.h>

#include <algorithm>
#include <fstream>

#include <filesystem>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
UserNotices& UserNotices::Get()
{
    static UserNotices notices;
    return notices;
}

void UserNotices::Post(const std::string& key, const std::string& title, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (key.empty() || mPostedKeys.insert(key).second)
            mPending.push_back({title, text, {}});
    }
    TellListeners();
}

void UserNotices::SetToldStore(std::string path)
{
    std::lock_guard<std::mutex> lock(mLock);
    mToldStore = std::move(path);
}

void UserNotices::PostAboutFile(const std::string& kind, const std::string& path, const std::string& title,
                                const std::string& text)
{
    // The file as it is now: a changed file (written again, replaced) is told of again.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto changed = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    std::string key = kind + "\t" + path;
    if (!error)
        key += "\t" + std::to_string(size) + "\t" + std::to_string(changed.time_since_epoch().count());
    const bool storable = !error && key.find('\n') == std::string::npos;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mPostedKeys.insert(key).second && !(storable && IsInToldStore(key)))
            mPending.push_back({title, text, storable ? key : std::string()});
    }
    TellListeners();
}

bool UserNotices::IsInToldStore(const std::string& key) const
{
    if (mToldStore.empty())
        return false;
    // Read afresh each time: another instance's process may have told the file meanwhile.
    std::ifstream in(mToldStore, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line == key)
            return true;
    return false;
}

void UserNotices::AddToToldStore(const std::vector<std::string>& keys) const
{
    if (mToldStore.empty() || keys.empty())
        return;
    std::vector<std::string> lines;
    {
        std::ifstream in(mToldStore, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(std::move(line));
    }
    lines.insert(lines.end(), keys.begin(), keys.end());
    if (lines.size() > kToldStoreLimit)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kToldStoreLimit));
    std::string content;
    for (const std::string& line : lines)
        content += line + '\n';
    // A whole new file replaces the old one: a failed write leaves the old store as it was.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(mToldStore).parent_path(), error);
    WriteFileAtomically(mToldStore, content);
}

namespace
{
/// Whether the file begins as an archive of a newer preset form.
bool WrittenInNewerForm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(128, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return IsNewerPresetArchive(head);
}
} // namespace

void UserNotices::PostNewerPresetFile(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    PostAboutFile("newer-preset", path, "Preset Library",
         "The preset \"" + name + "\" comes from a newer version of the plug-in, which this version cannot open. "
         "Update the plug-in to load it. The file was left as it is: \"" + path + "\".");
}

void UserNotices::PostUnreadablePresetFile(const std::string& path, bool whenListing)
{
    if (WrittenInNewerForm(path))
    {
        PostNewerPresetFile(path);
        return;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    if (whenListing)
        PostAboutFile("unreadable-preset", path, "Preset Library",
             "The preset file \"" + name + "\" cannot be read (it is damaged or not a preset file), so the library "
             "does not list it. The file was left as it is: \"" + path + "\".");
    else
        Post({}, "Preset Library",
             "The preset \"" + name + "\" could not be loaded: its file cannot be read (it is damaged or not a preset "
             "file). The file was left as it is: \"" + path + "\".");
}

void UserNotices::PostMissingPresetFile(const std::string& path)
{
    Post({}, "Preset Library",
         "The preset \"" + std::filesystem::path(path).filename().string() + "\" could not be loaded: its file \"" + path
             + "\" is no longer there.");
}

std::vector<UserNotices::Notice> UserNotices::Take()
{
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<Notice> taken = std::exchange(mPending, {});
    std::vector<std::string> told;
    for (const Notice& notice : taken)
        if (!notice.toldKey.empty())
            told.push_back(notice.toldKey);
    AddToToldStore(told);
    return taken;
}

bool UserNotices::HasPending() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mPending.empty();
}

int UserNotices::AddListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(mListenerLock);
    const int id = mNextListener++;
    mListeners.emplace(id, std::move(listener));
    return id;
}

void UserNotices::RemoveListener(int id)
{
    std::lock_guard<std::mutex> lock(mListenerLock);
    mListeners.erase(id);
}

void UserNotices::TellListeners()
{
    std::lock_guard<std::mutex> lock(mListenerLock);
    for (const auto& [id, listener] : mListeners)
        listener();
}

void UserNotices::Clear()
{
    std::lock_guard<std::mutex> lock(mLock);
    mPending.clear();
    mPostedKeys.clear();
    mToldStore.clear();
}
} // namespace Korvane::JuceKorvaneLib
