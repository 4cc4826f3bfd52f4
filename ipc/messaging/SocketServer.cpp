#include "messaging/SocketServer.h"

#include "messaging/SocketFrame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::IPC
{

namespace
{
void Sleep50()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
} // namespace

SocketServer::SocketServer(std::string endpointName)
    : IMessageServer(std::move(endpointName))
{
}

SocketServer::~SocketServer()
{
    StopServer();
}

void SocketServer::RunServer(MessageHandler handler)
{
    if (IsRunning() || !handler)
        return;
    mStarted = false;
    {
        std::lock_guard<std::mutex> lock(mSessionsLock);
        mSessions.clear();
    }
    mSessionCounter = 0;
    mStop = false;
    mHandler = std::move(handler);
    mThread = std::async(std::launch::async, [this] { ServerThread(); });
    while (!mStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool SocketServer::IsRunning() const
{
    return mThread.valid() && !mStop;
}

void SocketServer::StopServer()
{
    mStop = true;
    if (mThread.valid())
    {
        try
        {
            mThread.get();
        }
        catch (...)
        {
            // A handler that threw ended the thread; the server stops all the same.
        }
    }
    mStarted = false;
}

void SocketServer::SendNotification(std::weak_ptr<Session> session, const std::string& text)
{
    if (!IsRunning() || session.expired())
        return;
    std::lock_guard<std::mutex> lock(mNotificationsLock);
    mNotifications.emplace_back(std::move(session), text);
}

bool SocketServer::HasPendingNotifications() const
{
    std::lock_guard<std::mutex> lock(mNotificationsLock);
    return !mNotifications.empty();
}

bool SocketServer::IsListening() const
{
    return mListener >= 0;
}

std::size_t SocketServer::GetSessionCount() const
{
    std::lock_guard<std::mutex> lock(mSessionsLock);
    return static_cast<std::size_t>(std::count_if(mSessions.begin(), mSessions.end(), [](const auto& s) {
        return s != nullptr && s->GetState() != SocketSession::State::Closed;
    }));
}

void SocketServer::InjectMessage(const std::string& source, const std::string& text)
{
    if (!IsRunning())
        return;
    std::lock_guard<std::mutex> lock(mInjectedLock);
    mInjected.emplace_back(source, text);
}

bool SocketServer::TakeLock(const std::string& lockPath)
{
    const uid_t user = ::geteuid();
    // Two tries: a lock file this user cannot hold (another user's, left in the folder) is
    // removed once and made anew; a server that just let the lock go removed it meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const int file = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat opened {};
        if (file < 0 || ::fstat(file, &opened) != 0 || opened.st_uid != user)
        {
            if (file >= 0)
                ::close(file);
            else if (errno != EACCES && errno != EPERM && errno != ELOOP)
                return false;
            // The folder is the user's own: what another user left there has no holder here.
            ::unlink(lockPath.c_str());
            continue;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0)
        {
            // A live server of this user holds the endpoint.
            ::close(file);
            return false;
        }
        // The holder before us removes the file as it lets go: the lock counts only while it is
        // on the file the path still names.
        struct stat named {};
        if (::stat(lockPath.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        {
            ::close(file);
            continue;
        }
        mLockFile = file;
        mLockPath = lockPath;
        return true;
    }
    return false;
}

void SocketServer::OpenListener()
{
    // The endpoint lives in the user's own runtime folder (found anew: the folder may come and
    // go with the user's session).
    mPath = SocketFrame::SocketPath(name);
    if (mPath.empty() || !TakeLock(mPath + ".lock"))
        return;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
    {
        CloseListener();
        return;
    }
    sockaddr_un address {};
    const socklen_t length = SocketFrame::FillAddress(mPath, address);
    // A long path is cut in the address: the file is where the address's length names it.
    mBoundPath.assign(address.sun_path, ::strnlen(address.sun_path, length - sizeof(address.sun_family)));
    ::unlink(mBoundPath.c_str());
    // Only the owner may connect; peers are checked at accept as well, since the socket exists
    // for a moment before its mode is narrowed.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0
        || ::chmod(mBoundPath.c_str(), 0600) != 0 || ::listen(listener, 3) != 0)
    {
        ::close(listener);
        CloseListener();
        return;
    }
    // Published only now: IsListening (which callers wait on before they connect) is true only
    // once the endpoint is ours and takes connections, never during an attempt on a held lock.
    mListener = listener;
}

void SocketServer::CloseListener()
{
    if (mListener >= 0)
        ::close(mListener);
    mListener = -1;
    if (mLockFile >= 0)
    {
        // Socket and lock file go with the server; the file is removed while still locked, so a
        // server waiting for it sees it gone and makes a new one.
        if (!mBoundPath.empty())
            ::unlink(mBoundPath.c_str());
        ::unlink(mLockPath.c_str());
        ::close(mLockFile);
        mLockFile = -1;
    }
    mBoundPath.clear();
}

void SocketServer::ServerThread()
{
    OpenListener();
    mStarted = true;
    while (!mStop)
        ServePass();
    FlushNotifications(true);
    {
        std::lock_guard<std::mutex> lock(mSessionsLock);
        mSessions.clear();
    }
    {
        // What could not go out before the stop has no session left to go to.
        std::lock_guard<std::mutex> lock(mNotificationsLock);
        mNotifications.clear();
    }
    CloseListener();
}

void SocketServer::ServePass()
{
    if (mListener < 0)
    {
        OpenListener();
        if (mListener < 0)
            Sleep50();
    }
    FlushNotifications(false);
    {
        std::lock_guard<std::mutex> lock(mInjectedLock);
        for (const auto& [source, text] : mInjected)
            mHandler(std::make_shared<DummySession>(source), text, false);
        mInjected.clear();
    }
    const int listener = mListener;
    if (listener < 0)
    {
        Sleep50();
        return;
    }
    fd_set readSet;
    fd_set writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    FD_SET(listener, &readSet);
    int highest = listener;
    {
        std::lock_guard<std::mutex> lock(mSessionsLock);
        for (const auto& session : mSessions)
        {
            if (session == nullptr || session->GetState() == SocketSession::State::Closed || session->GetSocket() < 0)
                continue;
            // select cannot watch descriptors past FD_SETSIZE: such a connection is dropped.
            if (session->GetSocket() >= FD_SETSIZE)
            {
                session->Close();
                continue;
            }
            FD_SET(session->GetSocket(), session->GetState() == SocketSession::State::Sending ? &writeSet : &readSet);
            highest = std::max(highest, session->GetSocket());
        }
    }
    timeval timeout {0, 50000};
    if (::select(highest + 1, &readSet, &writeSet, nullptr, &timeout) < 0)
        return;
    std::lock_guard<std::mutex> lock(mSessionsLock);
    if (FD_ISSET(listener, &readSet))
    {
        auto slot = std::find_if(mSessions.begin(), mSessions.end(), [](const auto& s) {
            return s == nullptr || s->GetState() == SocketSession::State::Closed;
        });
        auto session = std::make_shared<SocketSession>(++mSessionCounter, name, mHandler, listener);
        if (slot != mSessions.end())
            *slot = std::move(session);
        else
            mSessions.push_back(std::move(session));
    }
    // Index loop: a handler may not add sessions, but keep the walk independent of iterators.
    for (std::size_t i = 0; i < mSessions.size(); ++i)
    {
        const std::shared_ptr<SocketSession> session = mSessions[i];
        if (session == nullptr || session->GetState() == SocketSession::State::Closed)
            continue;
        const int socket = session->GetSocket();
        if (socket < 0 || socket >= FD_SETSIZE)
            continue;
        if (FD_ISSET(socket, &readSet))
            session->ReadFrame();
        else if (FD_ISSET(socket, &writeSet))
            session->ContinueSend(false);
    }
}

void SocketServer::FlushNotifications(bool wait)
{
    std::lock_guard<std::mutex> lock(mNotificationsLock);
    for (auto it = mNotifications.begin(); it != mNotifications.end();)
    {
        auto session = std::dynamic_pointer_cast<SocketSession>(it->first.lock());
        if (session == nullptr || !session->HasPeer())
        {
            it = mNotifications.erase(it);
            continue;
        }
        bool known = false;
        {
            std::lock_guard<std::mutex> sessions(mSessionsLock);
            known = std::find(mSessions.begin(), mSessions.end(), session) != mSessions.end();
        }
        if (!known || session->GetState() == SocketSession::State::Closed)
        {
            it = mNotifications.erase(it);
            continue;
        }
        if (session->GetState() == SocketSession::State::Idle)
        {
            session->SendFrame(true, it->second, wait);
            it = mNotifications.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace Korvane::IPC
