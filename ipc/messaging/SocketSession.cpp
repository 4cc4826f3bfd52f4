#include "messaging/SocketSession.h"

#include "messaging/SocketFrame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Korvane::IPC
{

SocketSession::SocketSession(int64_t id, std::string serverName, IMessageServer::MessageHandler handler, int listener,
    int watchSet)
    : mId(id), mWatchSet(watchSet), mServerName(std::move(serverName)), mHandler(std::move(handler))
{
    mSocket = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (mSocket < 0)
    {
        mSocket = -1;
        return;
    }
    if (!SocketFrame::PeerIsSameUser(mSocket))
    {
        ::close(mSocket);
        mSocket = -1;
        return;
    }
    mState = State::Idle;
}

SocketSession::~SocketSession()
{
    Close();
}

void SocketSession::Close()
{
    if (mState != State::Closed && mSocket >= 0)
    {
        // Removing a descriptor the set does not hold (not yet watched) only answers ENOENT.
        if (mWatchSet >= 0)
            (void)::epoll_ctl(mWatchSet, EPOLL_CTL_DEL, mSocket, nullptr);
        ::close(mSocket);
    }
    mSocket = -1;
    mState = State::Closed;
}

bool SocketSession::Reply(const std::string& text)
{
    if (!mExpectsReply || mState == State::Closed)
        return false;
    mExpectsReply = false;
    SendFrame(false, text, false);
    return true;
}

void SocketSession::SendFrame(bool notification, const std::string& text, bool wait)
{
    mOutgoing = SocketFrame::Frame(SocketFrame::ServerBody(mServerName, notification, text));
    mSent = 0;
    ContinueSend(wait);
}

void SocketSession::ContinueSend(bool wait)
{
    if (mState == State::Closed)
        return;
    mState = State::Sending;
    // A waiting send gives a peer that does not read one second before the connection goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (mSent < mOutgoing.size())
    {
        const ssize_t n = ::send(mSocket, mOutgoing.data() + mSent, mOutgoing.size() - mSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
        {
            mSent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!wait)
                return;
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        Close();
        return;
    }
    mOutgoing.clear();
    mSent = 0;
    mState = State::Idle;
}

void SocketSession::ReadFrame()
{
    while (true)
    {
        if (mState == State::Idle)
        {
            mState = State::ReadingLength;
            mRemaining = 4;
            mBody.clear();
        }
        if (mState == State::ReadingLength)
        {
            while (mRemaining > 0)
            {
                const ssize_t n = ::read(mSocket, mBuffer.data() + (4 - mRemaining), mRemaining);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                {
                    if (mRemaining == 4)
                        mState = State::Idle;
                    return;
                }
                if (n <= 0)
                {
                    Close();
                    return;
                }
                mRemaining -= static_cast<uint32_t>(n);
            }
            uint32_t length = 0;
            std::memcpy(&length, mBuffer.data(), sizeof(length));
            if (length > SocketFrame::kMaxBodyLength)
            {
                Close();
                return;
            }
            mRemaining = length;
            mState = State::ReadingBody;
        }
        if (mState != State::ReadingBody)
            return;
        while (mRemaining > 0)
        {
            const std::size_t want = std::min<std::size_t>(mRemaining, mBuffer.size());
            const ssize_t n = ::read(mSocket, mBuffer.data(), want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
            {
                Close();
                return;
            }
            mBody.append(mBuffer.data(), static_cast<std::size_t>(n));
            mRemaining -= static_cast<uint32_t>(n);
        }
        std::istringstream body(mBody);
        SocketFrame::Header header;
        if (!SocketFrame::ParseFrameHeader(body, header))
        {
            Close();
            return;
        }
        mExpectsReply = header.expectsReply;
        mSource = header.source;
        if (mHandler)
            mHandler(shared_from_this(), SocketFrame::ReadPayload(body), mExpectsReply);
        if (mState == State::Closed || mState == State::Sending)
            return; // a reply is still going out
        mState = State::Idle;
    }
}

} // namespace Korvane::IPC
