#include "messaging/SocketEndWatch.h"

#include "messaging/SocketFrame.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Korvane::IPC
{

SocketEndWatch::SocketEndWatch(uint32_t connectTimeoutMs) : mConnectTimeoutMs(connectTimeoutMs) {}

SocketEndWatch::~SocketEndWatch()
{
    Stop();
}

void SocketEndWatch::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mWake >= 0)
        {
            const char one = 1;
            (void)!::write(mWake, &one, 1);
        }
        thread = std::move(mThread);
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> lock(mLock);
    for (int* end : {&mWake, &mWakeRead})
    {
        if (*end >= 0)
            ::close(*end);
        *end = -1;
    }
    mWatching = false;
}

bool SocketEndWatch::IsWatching() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWatching;
}

SocketEndWatch::Start SocketEndWatch::Watch(const std::string& endpoint, std::function<void()> ended)
{
    Stop();
    const std::string path = SocketFrame::SocketPath(endpoint);
    if (path.empty())
        return Start::Failed;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return Start::Failed;
    // A server whose queue is full keeps a blocking connect waiting: the send bound ends it.
    timeval bound {};
    bound.tv_sec = static_cast<time_t>(mConnectTimeoutMs / 1000);
    bound.tv_usec = static_cast<suseconds_t>((mConnectTimeoutMs % 1000) * 1000);
    (void)::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
    sockaddr_un address {};
    const socklen_t length = SocketFrame::FillAddress(path, address);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0)
    {
        const int error = errno;
        ::close(socket);
        return error == ECONNREFUSED || error == ENOENT ? Start::NoServer : Start::Failed;
    }
    if (!SocketFrame::PeerIsSameUser(socket))
    {
        ::close(socket);
        return Start::Failed;
    }
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        ::close(socket);
        return Start::Failed;
    }
    std::lock_guard<std::mutex> lock(mLock);
    mWake = ends[1];
    mWakeRead = ends[0];
    mWatching = true;
    mThread = std::thread([this, socket, wake = ends[0], ended = std::move(ended)]() mutable {
        Run(socket, wake, std::move(ended));
    });
    return Start::Watching;
}

// The watch's thread: `wake` stays open until Stop has joined it.
void SocketEndWatch::Run(int socket, int wake, std::function<void()> ended)
{
    bool stopped = false;
    for (;;)
    {
        std::array<pollfd, 2> waits {};
        waits[0].fd = socket;
        waits[0].events = POLLIN | POLLRDHUP;
        waits[1].fd = wake;
        waits[1].events = POLLIN;
        // No bound: the socket's end and the stop both wake it.
        if (::poll(waits.data(), waits.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[1].revents != 0)
        {
            stopped = true;
            break;
        }
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0)
            break;
        if ((waits[0].revents & POLLIN) != 0)
        {
            // The server sends a watch nothing; what comes is read and dropped, its end ends it.
            std::array<char, 256> buffer {};
            const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
        }
    }
    ::close(socket);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mWatching = false;
    }
    if (!stopped && ended)
        ended();
}

} // namespace Korvane::IPC
