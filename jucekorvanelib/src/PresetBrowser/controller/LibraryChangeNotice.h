#pragma once
// A prompt notice of writes to the library's database file, whichever program makes them (another
// instance, another host): the folder's inotify watch tells of each write to the file or its
// companions. The browser's watch timer stays the fallback.

#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <thread>

namespace Korvane::JuceKorvaneLib
{
/// Watches the folder of a database file for writes to the file and to its write-ahead log or
/// journal ("<name>-wal", "<name>-journal"); a burst of them runs `changed` once, on the message
/// thread. The watch is in place when the constructor returns. Made and destroyed on the message
/// thread: the watch's thread has ended when the destructor returns, and no `changed` runs after
/// it. A folder that cannot be watched is logged; the notice then never runs `changed`.
class LibraryChangeNotice final : private juce::AsyncUpdater
{
public:
    /// How soon after a write the browser looks at the library (a burst of writes brings one look).
    static constexpr int kLookDelayMs = 200;

    LibraryChangeNotice(const std::string& databasePath, std::function<void()> changed);
    ~LibraryChangeNotice() override;
    LibraryChangeNotice(const LibraryChangeNotice&) = delete;
    LibraryChangeNotice& operator=(const LibraryChangeNotice&) = delete;

    /// Whether the folder is watched.
    bool IsWatching() const { return mThread.joinable(); }
    /// Whether `name` (a file name in the folder) is the database file or one of its companions.
    bool IsDatabaseFile(const std::string& name) const;

private:
    void handleAsyncUpdate() override;
    /// The watch's thread: reads the events until the stop is told.
    void Watch();

    const std::string mName;
    std::function<void()> mChanged;
    int mNotify = -1;  ///< the inotify descriptor
    int mStop = -1;    ///< an eventfd: the destructor tells the thread to end
    std::thread mThread;
};
} // namespace Korvane::JuceKorvaneLib
