#include "Preset/UserNotices.h"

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
    std::lock_guard<std::mutex> lock(mLock);
    if (!key.empty() && !mPostedKeys.insert(key).second)
        return;
    mPending.push_back({title, text});
}

void UserNotices::PostUnreadablePresetFile(const std::string& path, bool whenListing)
{
    const std::string name = std::filesystem::path(path).filename().string();
    if (whenListing)
        Post("unreadable-preset:" + path, "Preset Library",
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
    return std::exchange(mPending, {});
}

bool UserNotices::HasPending() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mPending.empty();
}

void UserNotices::Clear()
{
    std::lock_guard<std::mutex> lock(mLock);
    mPending.clear();
    mPostedKeys.clear();
}
} // namespace Korvane::JuceKorvaneLib
