#pragma once
// Tells when the process that serves an endpoint lets it go or ends, however it ends: the watch
// holds a connection to the endpoint's socket, which the kernel closes with the server's process.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Korvane::IPC
{

/// Watches one endpoint's server at a time on a thread of its own. The watch connects to the
/// endpoint (bounded by `connectTimeoutMs`), sends nothing and waits for the connection's end: the
/// server stopped, or its process ended (a crash or a kill included, the kernel closes its
/// socket). Only a server of this process's user is watched. Any thread; `ended` runs on the
/// watch's thread and must not call the watch.
class SocketEndWatch
{
public:
    /// What a watch found when it connected.
    enum class Start
    {
        Watching,  ///< connected: `ended` runs when the connection ends
        NoServer,  ///< nothing serves the endpoint (nothing listens, or the socket is gone)
        Failed     ///< another user's server, no answer within the bound, or no runtime folder
    };

    explicit SocketEndWatch(uint32_t connectTimeoutMs = 2000);
    /// Stops the watch (its thread ends before the watch goes; `ended` does not run then).
    ~SocketEndWatch();
    SocketEndWatch(const SocketEndWatch&) = delete;
    SocketEndWatch& operator=(const SocketEndWatch&) = delete;

    /// Stops a watch before and watches the endpoint's server from now on. Blocks for the connect
    /// only (within the bound).
    Start Watch(const std::string& endpoint, std::function<void()> ended);
    /// Ends the watch; its `ended` does not run after this returns.
    void Stop();
    /// Whether a connection is watched (its end not yet seen).
    bool IsWatching() const;

private:
    void Run(int socket, int wake, std::function<void()> ended);

    const uint32_t mConnectTimeoutMs;
    mutable std::mutex mLock;
    std::thread mThread;
    /// The running watch's wake pipe (-1: none), both ends closed by Stop once its thread has
    /// ended: a wake never writes into a pipe without its reader.
    int mWake = -1;
    int mWakeRead = -1;
    bool mWatching = false;
};

} // namespace Korvane::IPC
