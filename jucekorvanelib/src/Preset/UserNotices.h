#pragma once
// What went wrong out of the user's sight (a file set aside, a preset file that does not read),
// kept until an open editor tells the user: each notice once in the process.

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The process's notices for the user. Any thread.
class UserNotices
{
public:
    struct Notice
    {
        std::string title;
        std::string text;
    };

    static UserNotices& Get();

    /// Keeps a notice for the next editor that shows; a `key` already posted in this process is
    /// not posted again (the user hears of one failure once). An empty key always posts.
    void Post(const std::string& key, const std::string& title, const std::string& text);
    /// A preset file of the library that does not read (damaged, cut short, not a preset): the
    /// scan leaves it out of the list (`whenListing`, told once per file) or a load fails on it
    /// (told each time). The file itself is left as it is.
    void PostUnreadablePresetFile(const std::string& path, bool whenListing);
    /// A load asked for a preset whose file is no longer there (told each time).
    void PostMissingPresetFile(const std::string& path);
    /// The notices not told yet, oldest first: from now on they count as told.
    std::vector<Notice> Take();
    bool HasPending() const;
    /// Forgets every notice and key (tests).
    void Clear();

private:
    mutable std::mutex mLock;
    std::vector<Notice> mPending;
    std::set<std::string> mPostedKeys;
};
} // namespace Korvane::JuceKorvaneLib
