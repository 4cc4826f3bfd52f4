#include "messaging/SocketClient.h"

#include "messaging/SocketFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Korvane::IPC
{

namespace
{
constexpr int kWaitMs = 50;
/// An idle worker sleeps without a clock: everything it has to act on (a message queued, the
/// socket readable or closed, a close, a stop) wakes it through its pipe or its socket at once,
/// so that an idle connection never wakes its process (500 idle clients with a 2 s bound woke it
/// 250 times a second). Only a message waiting for a connection bounds the wait, by its timeout.
constexpr int kIdleWait = -1;
/// The pause between two tries of a connection that the server's full queue refused.
constexpr int kConnectRetryMs = 5;

void Sleep10()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool WouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
} // namespace

SocketClient::SocketClient(std::string clientName, std::string endpointName, NotificationHandler handler,
                           uint32_t timeoutMs, bool connectNow)
    : IMessageClient(std::move(clientName), std::move(endpointName)), mTimeoutMs(timeoutMs),
      mHandler(std::move(handler))
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0)
    {
        mPipeRead = ends[0];
        mPipeWrite = ends[1];
    }
    mWorker = std::thread([this] { WorkerLoop(); });
    if (connectNow)
        (void)EnsureConnected();
}

SocketClient::~SocketClient()
{
    mStop = true;
    Wake();
    if (mFuture.valid())
        mFuture.wait();
    if (mWorker.joinable())
        mWorker.join();
    CloseSocket();
    if (mPipeRead >= 0)
        ::close(mPipeRead);
    if (mPipeWrite >= 0)
        ::close(mPipeWrite);
}

void SocketClient::Wake()
{
    if (mPipeWrite < 0)
        return;
    const char one = 1;
    (void)!::write(mPipeWrite, &one, 1);
}

bool SocketClient::Expired(Clock::time_point start) const
{
    return Clock::now() - start >= std::chrono::milliseconds(mTimeoutMs);
}

std::pair<IPCErrorCode, bool> SocketClient::EnsureConnected()
{
    std::lock_guard<std::mutex> operation(mOperationLock);
    const int socket = mSocket.load();
    if (socket >= 0)
    {
        char byte = 0;
        const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 || (n < 0 && WouldBlock()))
            return {IPCErrorCode::Success, false};
    }
    return {Open(), true};
}

IPCErrorCode SocketClient::Reconnect()
{
    std::lock_guard<std::mutex> operation(mOperationLock);
    return Open();
}

IPCErrorCode SocketClient::Open()
{
    CloseSocket();
    const auto failed = [](std::string why) {
        IPCErrorCode result = IPCErrorCode::ConnectionError;
        result.message = std::move(why);
        return result;
    };
    const std::string path = SocketFrame::SocketPath(endpoint);
    if (path.empty())
        return failed("the user has no private runtime folder for the endpoint");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failed(std::string("no socket: ") + std::strerror(errno));
    sockaddr_un address {};
    const socklen_t length = SocketFrame::FillAddress(path, address);
    // A server's queue of connections it has not taken yet may be full (others connecting at the
    // same moment, a server thread held up): that answers EAGAIN, and the connection is tried
    // again until the client's time is up rather than reported as failed at once.
    const Clock::time_point start = Clock::now();
    int connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length);
    while (connected != 0 && (errno == EAGAIN || errno == EINTR) && !Expired(start))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
        connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length);
    }
    if (connected != 0)
    {
        const int error = errno;
        ::close(socket);
        if (error == ENOENT || error == ECONNREFUSED)
            return failed("no server is running (" + path + (error == ENOENT ? " does not exist)" : " is not served)"));
        if (error == EACCES || error == EPERM)
            return failed("the endpoint " + path + " belongs to another user");
        if (error == EAGAIN)
            return failed("the server at " + path + " took no new connection within " + std::to_string(mTimeoutMs) + " ms");
        return failed("cannot connect to " + path + ": " + std::strerror(error));
    }
    // Only a server of our own user is spoken to, wherever its socket is.
    uid_t peer = 0;
    if (!SocketFrame::PeerUser(socket, peer) || peer != ::geteuid())
    {
        ::close(socket);
        return failed("another user's server (user id " + std::to_string(peer) + ") serves " + path);
    }
    mSocket = socket;
    Wake();
    return IPCErrorCode::Success;
}

void SocketClient::CloseSocket()
{
    if (mSocket.load() < 0)
        return;
    mClosing = true;
    Wake();
    std::lock_guard<std::mutex> socketLock(mSocketLock);
    const int socket = mSocket.exchange(-1);
    if (socket >= 0)
        ::close(socket);
    mClosing = false;
}

IPCErrorCode SocketClient::Admit(bool autoConnect)
{
    if (mFuture.valid() || mReplyOnCaller)
        return IPCErrorCode::Rejected;
    if (autoConnect)
        return EnsureConnected().first;
    return IPCErrorCode::Success;
}

IPCErrorCode SocketClient::SendMessage(const std::string& text, bool autoConnect)
{
    if (const IPCErrorCode admitted = Admit(autoConnect); admitted != IPCErrorCode::Success)
        return admitted;
    if (const std::optional<IPCErrorCode> written = WriteOnCaller(text, false))
        return *written;
    QueueMessage(text, false);
    std::future<IPCErrorCode> result = std::move(mFuture);
    return result.get();
}

IPCErrorCode SocketClient::SendRequest(const std::string& text, bool autoConnect)
{
    if (const IPCErrorCode admitted = Admit(autoConnect); admitted != IPCErrorCode::Success)
        return admitted;
    if (const std::optional<IPCErrorCode> written = WriteOnCaller(text, true))
    {
        // A failed write is told by the wait for its reply, as for a request the worker sends.
        mReplyOnCaller = true;
        mWrittenOnCaller = *written;
        return IPCErrorCode::Success;
    }
    QueueMessage(text, true);
    return IPCErrorCode::Success;
}

std::optional<IPCErrorCode> SocketClient::WriteOnCaller(const std::string& text, bool expectsReply)
{
    if (mHandler)
        return std::nullopt;
    std::lock_guard<std::mutex> operation(mOperationLock);
    if (mSocket.load() < 0)
        return std::nullopt;
    return WriteFrame(SocketFrame::Frame(SocketFrame::ClientBody(name, expectsReply, text)));
}

IPCErrorCode SocketClient::WaitForReply(std::string& reply)
{
    if (mReplyOnCaller)
    {
        mReplyOnCaller = false;
        if (mWrittenOnCaller != IPCErrorCode::Success)
            return mWrittenOnCaller;
        std::lock_guard<std::mutex> operation(mOperationLock);
        return ReadReply(reply);
    }
    if (!mFuture.valid())
        return IPCErrorCode::NoPendingRequest;
    std::future<IPCErrorCode> result = std::move(mFuture);
    const IPCErrorCode code = result.get();
    if (code == IPCErrorCode::Success)
        reply = mReply;
    return code;
}

void SocketClient::QueueMessage(const std::string& text, bool expectsReply)
{
    mPromise = std::promise<IPCErrorCode>();
    mFuture = mPromise.get_future();
    mOutgoingFrame = SocketFrame::Frame(SocketFrame::ClientBody(name, expectsReply, text));
    mOutgoingExpectsReply = expectsReply;
    mOutgoingQueued = Clock::now();
    mPendingSend = true;
    Wake();
}

void SocketClient::WorkerLoop()
{
    while (!mStop)
    {
        if (mClosing)
        {
            Sleep10();
            continue;
        }
        bool again = false;
        {
            std::unique_lock<std::mutex> operation(mOperationLock);
            if (mSocket.load() < 0)
            {
                ExpireWaitingMessage();
                // Until the waiting message's time is up, or a connection or a stop wakes it.
                const int bound = WaitingMessageBound();
                operation.unlock();
                WaitForWake(-1, bound);
                continue;
            }
            if (mPendingSend.exchange(false))
                ServeOutgoing();
            // Without a handler the socket is its caller's: a reply waiting there is not the
            // worker's to take.
            if (mHandler)
                DrainIncoming();
            again = mPendingSend.load();
        }
        if (again)
            continue;
        std::lock_guard<std::mutex> socketLock(mSocketLock);
        WaitForWake(mHandler ? mSocket.load() : -1, kIdleWait);
    }
    if (mPendingSend.exchange(false))
        mPromise.set_value(IPCErrorCode::Rejected);
}

void SocketClient::WaitForWake(int socket, int boundMs)
{
    if (mPipeRead < 0)
    {
        // No pipe to be woken through: the worker looks again at the short period.
        if (socket >= 0)
        {
            pollfd watched {socket, POLLIN, 0};
            (void)::poll(&watched, 1, kWaitMs);
        }
        else
            Sleep10();
        return;
    }
    // poll, not select: a host process may hold far more than FD_SETSIZE descriptors, and a
    // socket numbered above it must be waited on like any other. A negative socket is left out.
    pollfd watched[2] = {{mPipeRead, POLLIN, 0}, {socket, POLLIN, 0}};
    (void)::poll(watched, socket >= 0 ? 2 : 1, boundMs);
    // Drained after the wait and before the loop looks at its flags again: a wake written at any
    // moment after that look is still in the pipe at the next wait.
    char drained[8];
    while (::read(mPipeRead, drained, sizeof(drained)) == static_cast<ssize_t>(sizeof(drained)))
    {
    }
}

int SocketClient::WaitingMessageBound() const
{
    if (!mPendingSend.load())
        return kIdleWait;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        mOutgoingQueued + std::chrono::milliseconds(mTimeoutMs) - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count() + 1, 1, std::numeric_limits<int>::max()));
}

void SocketClient::ExpireWaitingMessage()
{
    // Nothing opens a connection on its own: a message may not wait for one without end.
    if (mPendingSend.load() && Expired(mOutgoingQueued) && mPendingSend.exchange(false))
        mPromise.set_value(IPCErrorCode::Rejected);
}

void SocketClient::ServeOutgoing()
{
    if (!mOutgoingExpectsReply)
    {
        mPromise.set_value(WriteFrame(mOutgoingFrame));
        return;
    }
    mReply.clear();
    const IPCErrorCode written = WriteFrame(mOutgoingFrame);
    mPromise.set_value(written != IPCErrorCode::Success ? written : ReadReply(mReply));
}

IPCErrorCode SocketClient::ReadReply(std::string& reply)
{
    const Clock::time_point start = Clock::now();
    while (true)
    {
        bool got = false;
        bool notification = false;
        std::string text;
        const IPCErrorCode read = ReadFrame(got, notification, text);
        if (read != IPCErrorCode::Success)
            return read;
        if (got && !notification)
        {
            reply = std::move(text);
            return IPCErrorCode::Success;
        }
        if (got && mHandler)
            mHandler(text);
        if (Expired(start))
        {
            // A reply that comes later must not pass for the answer to the next request.
            CloseSocket();
            return IPCErrorCode::Timeout;
        }
        if (!got)
            WaitSocket(false, kWaitMs);
    }
}

void SocketClient::DrainIncoming()
{
    while (mSocket.load() >= 0)
    {
        bool got = false;
        bool notification = false;
        std::string text;
        if (ReadFrame(got, notification, text) != IPCErrorCode::Success || !got)
            return;
        if (notification && mHandler)
            mHandler(text);
    }
}

bool SocketClient::WaitSocket(bool write, int ms) const
{
    const int socket = mSocket.load();
    if (socket < 0)
        return false;
    pollfd watched {socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    return ::poll(&watched, 1, ms) > 0;
}

IPCErrorCode SocketClient::WriteFrame(const std::string& frame)
{
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    while (sent < frame.size())
    {
        const int socket = mSocket.load();
        if (socket < 0)
            return IPCErrorCode::ConnectionError;
        const ssize_t n = ::send(socket, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
        {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && WouldBlock())
        {
            if (WaitSocket(true, kWaitMs))
                continue;
            if (Expired(start))
            {
                CloseSocket();
                return IPCErrorCode::Timeout;
            }
            continue;
        }
        CloseSocket();
        return IPCErrorCode::ConnectionError;
    }
    return IPCErrorCode::Success;
}

IPCErrorCode SocketClient::ReadFrame(bool& got, bool& notification, std::string& text)
{
    got = false;
    const Clock::time_point start = Clock::now();
    // Reads exactly `size` bytes; `none` is set when nothing at all was waiting.
    auto readExactly = [&](char* data, std::size_t size, bool mayBeNone, bool& none) -> IPCErrorCode {
        std::size_t have = 0;
        none = false;
        while (have < size)
        {
            const int socket = mSocket.load();
            if (socket < 0)
                return IPCErrorCode::ConnectionError;
            const ssize_t n = ::recv(socket, data + have, std::min<std::size_t>(size - have, 1024), MSG_DONTWAIT);
            if (n > 0)
            {
                have += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && WouldBlock())
            {
                if (mayBeNone && have == 0)
                {
                    none = true;
                    return IPCErrorCode::Success;
                }
                if (Expired(start))
                {
                    CloseSocket();
                    return IPCErrorCode::Timeout;
                }
                WaitSocket(false, kWaitMs);
                continue;
            }
            CloseSocket();
            return IPCErrorCode::ConnectionError;
        }
        return IPCErrorCode::Success;
    };

    uint32_t length = 0;
    bool none = false;
    if (const IPCErrorCode code = readExactly(reinterpret_cast<char*>(&length), sizeof(length), true, none);
        code != IPCErrorCode::Success || none)
        return code;
    if (length == 0)
        return IPCErrorCode::Success;
    if (length > SocketFrame::kMaxBodyLength)
    {
        // The rest of such a frame is not read: the connection is given up.
        CloseSocket();
        return IPCErrorCode::InvalidMessage;
    }
    std::string body(length, '\0');
    if (const IPCErrorCode code = readExactly(body.data(), length, false, none); code != IPCErrorCode::Success)
        return code;
    std::istringstream stream(body);
    SocketFrame::Header header;
    if (!SocketFrame::ParseFrameHeader(stream, header))
        return IPCErrorCode::InvalidMessage;
    got = true;
    notification = header.notification;
    text = SocketFrame::ReadPayload(stream);
    return IPCErrorCode::Success;
}

} // namespace Korvane::IPC
