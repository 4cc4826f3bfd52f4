#pragma once
// What went wrong out of the user's sight (a file set aside, a preset file that does not read),
// kept until an open editor tells the user: each notice once in the process.

#include <functional>
#include <map>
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
        /// For a notice about a file: its path, size and time of change, kept in the told store
        /// once the notice was told.
        std::string toldKey;
    };

    static UserNotices& Get();

    /// Keeps a notice for the next editor that shows; a `key` already posted in this process is
    /// not posted again (the user hears of one failure once). An empty key always posts.
    void Post(const std::string& key, const std::string& title, const std::string& text);
    /// The file (in the product's data) that keeps which files' notices were told, so that a
    /// file is told of once, across instances and starts, until it changes. Empty: none (the
    /// process alone remembers).
    void SetToldStore(std::string path);
    /// A notice about the file at `path` (`kind` says which): posted unless the file, as it is
    /// now (size, time of change), was told of under that kind already.
    void PostAboutFile(const std::string& kind, const std::string& path, const std::string& title,
                       const std::string& text);
    /// A preset file of the library that does not read (damaged, cut short, not a preset): the
    /// scan leaves it out of the list (`whenListing`, told once per file until it changes) or a
    /// load fails on it (told each time). The file itself is left as it is.
    void PostUnreadablePresetFile(const std::string& path, bool whenListing);
    /// A preset file that a newer version of the plug-in wrote (a newer archive form, or a
    /// newer version of the instrument): it cannot be loaded here; the user is told once per
    /// file to update the plug-in.
    void PostNewerPresetFile(const std::string& path);
    /// A load asked for a preset whose file is no longer there (told each time).
    void PostMissingPresetFile(const std::string& path);
    /// The notices not told yet, oldest first: from now on they count as told (those about files
    /// also in the told store).
    std::vector<Notice> Take();
    bool HasPending() const;
    /// Forgets every notice and key (tests); the listeners stay.
    void Clear();

    /// Called on the posting thread each time a notice is offered (kept or not: a notice already
    /// told may have been set aside elsewhere, as a database's), for an editor that tells them to
    /// look again instead of asking all the time. It must neither block nor post a notice.
    using Listener = std::function<void()>;
    /// Returns the number that removes the listener.
    int AddListener(Listener listener);
    /// Once this returns, the listener is not called any more (a call under way has ended).
    void RemoveListener(int id);

private:
    /// Whether the told store holds the key. Called with the lock held.
    bool IsInToldStore(const std::string& key) const;
    /// Adds keys to the told store (its newest kToldStoreLimit kept), written whole through a
    /// temporary file. Called with the lock held.
    void AddToToldStore(const std::vector<std::string>& keys) const;
    static constexpr std::size_t kToldStoreLimit = 2000;

    /// Tells the listeners; called without mLock held.
    void TellListeners();

    mutable std::mutex mLock;
    /// Held while the listeners are told, so that a removed one is never called after.
    std::mutex mListenerLock;
    std::map<int, Listener> mListeners;
    int mNextListener = 1;
    std::vector<Notice> mPending;
    std::set<std::string> mPostedKeys;
    std::string mToldStore;
};
} // namespace Korvane::JuceKorvaneLib
