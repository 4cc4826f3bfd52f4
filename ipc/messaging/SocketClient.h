#pragma once
// The client of a socket endpoint: frames are written and read on a worker thread of its own,
// which reads the notifications; the caller's operations connect, hand a message over and wait for
// the worker's result. A client without a notification handler exchanges on its caller's thread.

#include "messaging/IMessageClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Korvane::IPC
{

/// Talks to a SocketServer over the Unix-domain socket of its endpoint ("/tmp/Korvane." + name).
/// Only a server of this process's user is talked to. The timeout bounds every write, every wait
/// for a reply (an unanswered request ends with Timeout and a closed socket, so that a late reply
/// cannot answer the next request) and the time a message may wait for a connection (Rejected).
/// Frames longer than SocketFrame::kMaxBodyLength close the connection. The notification handler
/// runs on the worker thread and must not call this client.
class SocketClient : public IMessageClient
{
public:
    SocketClient(std::string clientName, std::string endpointName, NotificationHandler handler, uint32_t timeoutMs,
                 bool connectNow);
    /// Waits for an outstanding exchange (bounded by the timeout), then closes.
    ~SocketClient() override;

    IPCErrorCode SendMessage(const std::string& text, bool autoConnect) override;
    IPCErrorCode SendRequest(const std::string& text, bool autoConnect) override;
    IPCErrorCode WaitForReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> EnsureConnected() override;
    IPCErrorCode Reconnect() override;

    /// Whether a socket is open (it may still find the peer gone at the next exchange).
    bool IsConnected() const { return mSocket.load() >= 0; }

private:
    using Clock = std::chrono::steady_clock;

    IPCErrorCode Open();
    void CloseSocket();
    void Wake();
    /// Rejected while a request is outstanding; with `autoConnect` the connection's state.
    IPCErrorCode Admit(bool autoConnect);
    void QueueMessage(const std::string& text, bool expectsReply);
    void WorkerLoop();
    /// Writes the outgoing message and, for a request, waits for its reply; completes the promise.
    void ServeOutgoing();
    /// Reads frames until the reply to the request just written comes, within the timeout
    /// (notifications on the way go to the handler).
    IPCErrorCode ReadReply(std::string& reply);
    /// A client without a notification handler has nothing for its worker to read: its caller
    /// writes the frame (and later reads the reply) on its own thread, under the operation lock,
    /// which spares each exchange the hand-over to the worker and back. Empty when the exchange
    /// goes through the worker instead (a handler, or no connection yet to wait for).
    std::optional<IPCErrorCode> WriteOnCaller(const std::string& text, bool expectsReply);
    /// A message that waited for a connection longer than the timeout is given up (Rejected).
    void ExpireWaitingMessage();
    /// How long the worker may wait without a connection: until the waiting message's time is
    /// up, or without a bound (-1) when none waits (under the operation lock).
    int WaitingMessageBound() const;
    /// Waits for the wake pipe (and the socket, when not negative) for up to `boundMs` (negative:
    /// until one of them wakes it), then empties the pipe.
    void WaitForWake(int socket, int boundMs);
    /// Reads what else has arrived: notifications go to the handler, other frames are dropped.
    void DrainIncoming();
    IPCErrorCode WriteFrame(const std::string& frame);
    /// Reads one frame; `got` is false when none was waiting.
    IPCErrorCode ReadFrame(bool& got, bool& notification, std::string& text);
    /// Waits up to `ms` until the socket is readable (or writable).
    bool WaitSocket(bool write, int ms) const;
    bool Expired(Clock::time_point start) const;

    std::atomic<int> mSocket {-1};
    int mPipeWrite = -1;
    int mPipeRead = -1;
    uint32_t mTimeoutMs;
    NotificationHandler mHandler;
    // The outgoing slot: written before mPendingSend is raised, read after it is cleared.
    std::string mOutgoingFrame;
    bool mOutgoingExpectsReply = false;
    Clock::time_point mOutgoingQueued;
    std::atomic<bool> mPendingSend {false};
    std::string mReply;
    /// A request written by its caller whose reply WaitForReply reads (caller's thread only), and
    /// how its writing ended.
    bool mReplyOnCaller = false;
    IPCErrorCode mWrittenOnCaller;
    std::atomic<bool> mStop {false};
    std::promise<IPCErrorCode> mPromise;
    std::future<IPCErrorCode> mFuture;
    std::mutex mOperationLock;
    std::mutex mSocketLock;
    std::atomic<bool> mClosing {false};
    std::thread mWorker;
};

} // namespace Korvane::IPC
