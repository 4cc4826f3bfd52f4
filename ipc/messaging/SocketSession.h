#pragma once
// One accepted connection of a socket server: reads the peer's frames, calls the handler and
// writes replies and notifications without blocking the server's thread.

#include "messaging/IMessageServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace Korvane::IPC
{

/// A connection of a SocketServer. Used only on the server's thread (Reply from inside the
/// handler); connections of another user are refused at accept.
class SocketSession : public IMessageServer::Session, public std::enable_shared_from_this<SocketSession>
{
public:
    enum class State
    {
        Idle = 0,
        ReadingBody = 1,
        ReadingLength = 2,
        Sending = 3,
        Closed = 4,
    };

    /// Accepts one connection from the listening socket; Closed when that fails or the peer
    /// runs as another user. `watchSet` is the server's epoll set the connection is watched in
    /// (or -1): the connection leaves it before its descriptor is closed.
    SocketSession(int64_t id, std::string serverName, IMessageServer::MessageHandler handler, int listener,
        int watchSet = -1);
    ~SocketSession() override;

    bool Reply(const std::string& text) override;
    bool HasPeer() const override { return true; }
    std::string GetSource() const override { return mSource; }
    int64_t GetId() const override { return mId; }

    State GetState() const { return mState; }
    int GetSocket() const { return mSocket; }

    /// Reads what the socket holds; whole frames go to the handler.
    void ReadFrame();
    /// Writes what is left of the outgoing frame; with `wait` until it is all written.
    void ContinueSend(bool wait);
    /// Sends a "message" or "notif" frame with the text.
    void SendFrame(bool notification, const std::string& text, bool wait);
    /// Closes the connection: its descriptor leaves the server's wait set first, so nobody
    /// ever names the closed number (which the process may hand out again) to the set.
    void Close();

private:
    int64_t mId;
    int mSocket = -1;
    int mWatchSet = -1;
    State mState = State::Closed;
    std::string mServerName;
    std::string mSource;
    IMessageServer::MessageHandler mHandler;
    bool mExpectsReply = false;
    uint32_t mRemaining = 0;
    std::string mBody;
    std::string mOutgoing;
    std::size_t mSent = 0;
    std::array<char, 1024> mBuffer {};
};

} // namespace Korvane::IPC
