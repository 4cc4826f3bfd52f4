#pragma once
// The firmware update's conversation with the maker's resources server, on a thread of its own
// that owns the update manager (made when the first look-up or download is due): the look-up of
// the latest firmware, about every ten seconds while this instance holds a synthesizer (less and
// less often while the server cannot be reached, LookUpSchedule), and the download of the
// firmware package, checked against the size and checksum the server describes before anything
// is flashed.

#include "firmware/LookUpSchedule.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::UpdateManager
{
class UpdateManager;
}

namespace Korvane::QuartonyxEditor
{
class FirmwareServerSession : public std::enable_shared_from_this<FirmwareServerSession>
{
public:
    struct Config
    {
        std::string serverUrl;
        std::map<std::string, std::string> headers;
        int checkPeriodMs = 10100;
        int downloadTimeoutMs = 600000;
        /// The time the look-up schedule follows (null: the steady clock). With a clock of its
        /// own the thread reads it again only when woken (SetChecking, ClockStepped): tests step
        /// it instead of waiting out a period.
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    struct DownloadResult
    {
        bool ok = false;
        /// The checked package, copied into a folder of this user alone (the caller removes it
        /// with RemoveStagedPackage when done).
        std::string packagePath;
        /// What went wrong, one line for the popup.
        std::string message;
    };

    /// Called on the session's thread: the latest version's text ("" when the server does not
    /// know the firmware or cannot be reached) with the cause when the look-up failed ("" when it
    /// did not), and the end of a download.
    using CheckSink = std::function<void(const std::string& latest, const std::string& failure)>;
    using DownloadSink = std::function<void(const DownloadResult& result)>;

    /// Starts the session's thread, which makes the update manager, and with it the process's TLS
    /// client, when the first look-up or download is due.
    static std::shared_ptr<FirmwareServerSession> Start(Config config, CheckSink checked, DownloadSink downloaded);
    ~FirmwareServerSession();

    /// While `active` and the version is known (not "" nor "0.0.0"), the latest version is looked
    /// up at once when activity or version changed, then once per period (after failed look-ups
    /// the schedule's longer pauses). While `updating` (a
    /// download or flash runs) nothing is looked up; its end makes no look-up due by itself, so
    /// the period goes on. Returns at once.
    void SetChecking(bool active, const std::string& currentVersion, bool updating = false);
    /// Downloads the latest package (looking the firmware up first when needed). Returns at once.
    void StartDownload();
    /// Ends a running download as failed.
    void CancelDownload();
    /// The thread ends after its current request (within the request's time limits); the sinks
    /// are not called any more. Nobody waits for it here.
    void Stop();
    /// Stop, then waits up to `bound` for the thread to end and joins it (the owner's end). False,
    /// logged, when it is still in a request then: it stays registered for the module's exit.
    bool StopAndJoin(std::chrono::milliseconds bound);
    /// Wakes the thread to read the config's clock again (after a test stepped it).
    void ClockStepped();
    /// Whether the thread waits with nothing to do: no look-up or download running, none due by
    /// the clock. Nothing happens then until a call here or the next period. Any thread.
    bool IsIdle() const;

    /// Removes a package staged by a download, with its folder.
    static void RemoveStagedPackage(const std::string& packagePath);

private:
    FirmwareServerSession(Config config, CheckSink checked, DownloadSink downloaded);
    void Run();
    DownloadResult Download(UpdateManager::UpdateManager& manager, const std::string& localVersion);
    /// Waits up to `ms` (less when stopped or cancelled); false when the session stops.
    bool Pause(int ms);
    std::chrono::steady_clock::time_point Now() const;
    /// Whether a look-up is to be made now (under mLock).
    bool CheckIsDue(std::chrono::steady_clock::time_point now) const;

    const Config mConfig;
    /// The session's thread (BackgroundThreads), set by Start.
    std::uint64_t mThread = 0;
    mutable std::mutex mLock;
    std::condition_variable mSignal;
    /// The thread sits in its wait for work (under mLock).
    bool mWaiting = false;
    CheckSink mChecked;
    DownloadSink mDownloaded;
    bool mActive = false;
    bool mUpdating = false;
    std::string mVersion;
    bool mCheckDue = false;
    bool mDownloadWanted = false;
    std::chrono::steady_clock::time_point mNextCheck;
    /// The pause after each look-up (the session's thread).
    LookUpSchedule mSchedule;
    std::atomic<bool> mCancel {false};
    std::atomic<bool> mStopping {false};
};
} // namespace Korvane::QuartonyxEditor
