#pragma once
// The socket server of an endpoint: one thread owns the listening socket and every connection.

#include "messaging/IMessageServer.h"
#include "messaging/SocketSession.h"

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/un.h>

namespace Korvane::IPC
{

/// Serves an endpoint on a Unix-domain socket ("/tmp/Korvane." + name). A lock file next to the
/// socket lets one process at a time serve the endpoint; a server that finds it taken keeps
/// running and takes the endpoint over once it is free. The socket is readable and writable by
/// its owner only, and peers of another user are refused.
class SocketServer : public IMessageServer
{
public:
    explicit SocketServer(std::string endpointName);
    ~SocketServer() override;

    void RunServer(MessageHandler handler) override;
    bool IsRunning() const override;
    void StopServer() override;
    void SendNotification(std::weak_ptr<Session> session, const std::string& text) override;
    bool HasPendingNotifications() const override;
    bool IsListening() const override;
    /// Looks at the endpoint's lock while this server can neither take nor let go of it: a lock
    /// this server holds, listening or about to, is its own, any other one is another's.
    bool IsHeldElsewhere() const override;
    std::size_t GetSessionCount() const override;
    void InjectMessage(const std::string& source, const std::string& text) override;

    /// Removes the socket and lock file that a server of `endpointName` left when its process was
    /// killed: only while no server holds the lock, which is taken for the removal (a server
    /// starting meanwhile waits and makes its files anew). True when they were removed; false when
    /// a live server holds the endpoint or nothing was left.
    static bool RemoveAbandoned(const std::string& endpointName);

    /// For tests: runs on the thread of every server from now on, with its endpoint's name, once
    /// it has taken the endpoint's lock and before it listens (an empty hook ends that).
    using LockTakenHook = std::function<void(const std::string& endpointName)>;
    static void SetLockTakenHook(LockTakenHook hook);

private:
    void ServerThread();
    void ServePass();
    void OpenListener();
    /// Takes the endpoint's lock: true when this server now holds the lock file at that path.
    bool TakeLock(const std::string& lockPath);
    void CloseListener();
    void FlushNotifications(bool wait);
    /// Brings the wait set up to date with the connections touched since the last pass (the
    /// server thread only): what an idle connection waits for never changes, so a pass costs the
    /// same beside 500 idle connections as beside none.
    void WatchSessions();
    /// Notes a connection whose state a pass may have changed (accepted, served, sent to).
    void Touch(const std::shared_ptr<SocketSession>& session);
    /// Wakes the server thread from its wait (any thread): a stop, a notification or an injected
    /// message is served at once, and nothing else wakes an idle server.
    void Wake();

    std::atomic<int> mListener {-1};
    /// The server thread's wait set (epoll): the listener and every open connection, each for
    /// what it waits for; with it, by descriptor, the connection registered for it and what for,
    /// so that a pass reaches the kernel only for what changed and finds a ready descriptor's
    /// connection at once. Server thread only.
    struct Watched
    {
        std::shared_ptr<SocketSession> session;
        uint32_t events = 0;
    };
    int mEpoll = -1;
    /// Which listener the wait set holds: each listener this server opens is numbered anew
    /// (mListenerGeneration), since one opened after another went (a take-over, a server run
    /// again) may come back under the same descriptor; 0 for none. With it, whether the set holds
    /// the wake. Both are registered once per set, not every pass. Server thread only.
    uint64_t mListenerGeneration = 0;
    uint64_t mWatchedListener = 0;
    bool mWakeWatched = false;
    /// The server thread's wake (an eventfd, in the wait set), for the server's whole life: a wake
    /// of a stopped server is drained by its next run.
    int mWake = -1;
    std::unordered_map<int, Watched> mWatched;
    /// The connections touched since the last WatchSessions, each with the descriptor it had
    /// then (a connection that closed has none left to name its entry by). Server thread only.
    std::vector<std::pair<std::shared_ptr<SocketSession>, int>> mTouched;
    /// The endpoint's lock file while this server holds it; taken and let go under
    /// mLockFileLock, which a look at the lock holds too.
    mutable std::mutex mLockFileLock;
    int mLockFile = -1;
    std::string mLockPath;
    /// The endpoint's socket path in the user's runtime folder, as last looked up.
    std::string mPath;
    /// The socket file's path as the address holds it (cut like every peer cuts it).
    std::string mBoundPath;
    MessageHandler mHandler;
    std::vector<std::shared_ptr<SocketSession>> mSessions;
    mutable std::mutex mSessionsLock;
    std::deque<std::pair<std::weak_ptr<Session>, std::string>> mNotifications;
    mutable std::mutex mNotificationsLock;
    std::deque<std::pair<std::string, std::string>> mInjected;
    std::mutex mInjectedLock;
    int64_t mSessionCounter = 0;
    std::atomic<bool> mStop {false};
    std::atomic<bool> mStarted {false};
    std::future<void> mThread;
};

} // namespace Korvane::IPC
