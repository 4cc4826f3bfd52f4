#pragma once
// Test helper shared by the tests of every library (header only, not compiled into the library):
// a blocking peer of a socket endpoint that speaks the frame format directly.

#include "messaging/SocketFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace QnxTest
{
/// Reads exactly `size` bytes from a blocking socket, each wait at most `timeoutMs`; false when
/// the connection closed or nothing came in time.
inline bool ReadExactly(int socket, char* data, std::size_t size, int timeoutMs)
{
    std::size_t got = 0;
    while (got < size)
    {
        pollfd fd {socket, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) != 1)
            return false;
        const ssize_t n = ::recv(socket, data + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

/// The body of the next frame on a blocking socket; empty when the connection closed or nothing
/// came in time.
inline std::string ReceiveFrameBody(int socket, int timeoutMs)
{
    uint32_t length = 0;
    if (!ReadExactly(socket, reinterpret_cast<char*>(&length), sizeof(length), timeoutMs))
        return {};
    std::string body(length, '\0');
    return ReadExactly(socket, body.data(), length, timeoutMs) ? body : std::string();
}

class FramePeer
{
public:
    /// A socket file given by its path rather than by an endpoint of this user.
    struct SocketAt
    {
        std::string path;
    };

    explicit FramePeer(const std::string& endpoint) : FramePeer(SocketAt {Korvane::IPC::SocketFrame::SocketPath(endpoint)})
    {
    }
    explicit FramePeer(const SocketAt& socket)
    {
        using namespace Korvane::IPC;
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        const socklen_t length = SocketFrame::FillAddress(socket.path, address);
        if (mSocket >= 0 && ::connect(mSocket, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        {
            ::close(mSocket);
            mSocket = -1;
        }
    }
    ~FramePeer()
    {
        if (mSocket >= 0)
            ::close(mSocket);
    }
    FramePeer(const FramePeer&) = delete;
    FramePeer& operator=(const FramePeer&) = delete;

    bool Connected() const { return mSocket >= 0; }
    /// Writes bytes as they are; false when they did not all go.
    bool SendRaw(const std::string& bytes)
    {
        return mSocket >= 0
            && ::send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// Sends a text as a client frame from "tool".
    bool Send(const std::string& text, bool reply)
    {
        using namespace Korvane::IPC;
        return SendRaw(SocketFrame::Frame(SocketFrame::ClientBody("tool", reply, text)));
    }
    /// The body of the next frame; empty when the connection closed or nothing came in time.
    std::string Receive(int timeoutMs = 5000) { return ReceiveFrameBody(mSocket, timeoutMs); }
    /// True when the other end closed the connection.
    bool Closed(int timeoutMs = 5000)
    {
        char byte = 0;
        pollfd fd {mSocket, POLLIN, 0};
        return ::poll(&fd, 1, timeoutMs) == 1 && ::recv(mSocket, &byte, 1, 0) == 0;
    }

private:
    int mSocket = -1;
};
} // namespace QnxTest
