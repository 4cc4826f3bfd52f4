#include "messaging/SocketServer.h"

#include "messaging/SocketFrame.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::IPC
{

namespace
{
/// The pause before a server with no listener yet (its lock held elsewhere) or no wait set looks
/// again; a stop, a notification or an injected message ends it at once through the wake
/// descriptor, whose count it takes (the pass that follows serves what the wake brought). A stop
/// once waited out such pauses, and with it the message thread that stopped the server: each
/// Connect there held up the editor for about a tenth of a second per pause.
void PauseUntilWoken(int wake)
{
    if (wake < 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
    pollfd woken {wake, POLLIN, 0};
    if (::poll(&woken, 1, 50) > 0)
    {
        uint64_t drained = 0;
        (void)!::read(wake, &drained, sizeof(drained));
    }
}

std::mutex& LockTakenHookLock()
{
    static std::mutex lock;
    return lock;
}

SocketServer::LockTakenHook& LockTakenHookSlot()
{
    static SocketServer::LockTakenHook hook;
    return hook;
}
} // namespace

void SocketServer::SetLockTakenHook(LockTakenHook hook)
{
    const std::lock_guard<std::mutex> lock(LockTakenHookLock());
    LockTakenHookSlot() = std::move(hook);
}

SocketServer::SocketServer(std::string endpointName)
    : IMessageServer(std::move(endpointName)), mWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SocketServer::~SocketServer()
{
    StopServer();
    if (mWake >= 0)
        ::close(mWake);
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
    Wake();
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

void SocketServer::Wake()
{
    if (mWake < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never reached) still leaves the descriptor readable: the wake is not lost.
    (void)!::write(mWake, &one, sizeof(one));
}

void SocketServer::SendNotification(std::weak_ptr<Session> session, const std::string& text)
{
    if (!IsRunning() || session.expired())
        return;
    {
        std::lock_guard<std::mutex> lock(mNotificationsLock);
        mNotifications.emplace_back(std::move(session), text);
    }
    Wake();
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

bool SocketServer::IsHeldElsewhere() const
{
    // This server's thread takes and lets go of the lock under the same lock as this look: a
    // lock held now is this server's own (taken, listening or not yet), or another's.
    const std::lock_guard<std::mutex> lock(mLockFileLock);
    if (mLockFile >= 0)
        return false;
    const std::string socketPath = SocketFrame::SocketPath(name);
    if (socketPath.empty())
        return false;
    const std::string lockPath = socketPath + ".lock";
    // A look takes a free lock for a moment and lets it go at once.
    const int file = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    const bool held = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return held;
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
    {
        std::lock_guard<std::mutex> lock(mInjectedLock);
        mInjected.emplace_back(source, text);
    }
    Wake();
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

bool SocketServer::RemoveAbandoned(const std::string& endpointName)
{
    const std::string path = SocketFrame::SocketPath(endpointName);
    if (path.empty())
        return false;
    const std::string lockPath = path + ".lock";
    const int file = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    // Held: a live server. Free, but the path names another file now: a server that let it go
    // removed it and another made it anew meanwhile. Either way nothing is removed.
    if (::fstat(file, &opened) != 0 || opened.st_uid != ::geteuid() || ::flock(file, LOCK_EX | LOCK_NB) != 0
        || ::stat(lockPath.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    {
        ::close(file);
        return false;
    }
    // As a stopping server does: the socket first, then the lock file while still locked.
    sockaddr_un address {};
    const socklen_t length = SocketFrame::FillAddress(path, address);
    const std::string bound(address.sun_path, ::strnlen(address.sun_path, length - sizeof(address.sun_family)));
    ::unlink(bound.c_str());
    ::unlink(lockPath.c_str());
    ::close(file);
    return true;
}

void SocketServer::OpenListener()
{
    // The endpoint lives in the user's own runtime folder (found anew: the folder may come and
    // go with the user's session).
    mPath = SocketFrame::SocketPath(name);
    {
        const std::lock_guard<std::mutex> lock(mLockFileLock);
        if (mPath.empty() || !TakeLock(mPath + ".lock"))
            return;
    }
    LockTakenHook hook;
    {
        const std::lock_guard<std::mutex> lock(LockTakenHookLock());
        hook = LockTakenHookSlot();
    }
    if (hook)
        hook(name);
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
    ++mListenerGeneration;
    mListener = listener;
}

void SocketServer::CloseListener()
{
    if (mListener >= 0)
        ::close(mListener);
    mListener = -1;
    const std::lock_guard<std::mutex> lock(mLockFileLock);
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
        // Closed here, while the wait set exists: a session a handler still holds finds itself
        // closed and never names the set once it is gone.
        std::lock_guard<std::mutex> lock(mSessionsLock);
        for (const auto& session : mSessions)
            if (session != nullptr)
                session->Close();
        mSessions.clear();
    }
    {
        // What could not go out before the stop has no session left to go to.
        std::lock_guard<std::mutex> lock(mNotificationsLock);
        mNotifications.clear();
    }
    CloseListener();
    mTouched.clear();
    mWatched.clear();
    if (mEpoll >= 0)
        ::close(mEpoll);
    mEpoll = -1;
}

void SocketServer::ServePass()
{
    if (mListener < 0)
    {
        OpenListener();
        if (mListener < 0)
            PauseUntilWoken(mWake);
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
        PauseUntilWoken(mWake);
        return;
    }
    if (mEpoll < 0)
    {
        mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        mWatchedListener = 0;
        mWakeWatched = false;
    }
    if (mEpoll < 0)
    {
        PauseUntilWoken(mWake);
        return;
    }
    // The listener is registered once, when the set does not hold this one yet: known by which
    // listener it is, since a new one may have the number of one closed before (which left the set
    // as it closed). Every pass registering it again cost each request a call answering EEXIST.
    if (mWatchedListener != mListenerGeneration)
    {
        epoll_event listen {};
        listen.events = EPOLLIN;
        listen.data.fd = listener;
        if (::epoll_ctl(mEpoll, EPOLL_CTL_ADD, listener, &listen) == 0
            || (errno == EEXIST && ::epoll_ctl(mEpoll, EPOLL_CTL_MOD, listener, &listen) == 0))
            mWatchedListener = mListenerGeneration;
    }
    // So is the wake of a stop, a notification or an injected message: the pass then waits for
    // what comes without a clock, the next one serving what the wake brought.
    if (!mWakeWatched && mWake >= 0)
    {
        epoll_event wake {};
        wake.events = EPOLLIN;
        wake.data.fd = mWake;
        mWakeWatched = ::epoll_ctl(mEpoll, EPOLL_CTL_ADD, mWake, &wake) == 0 || errno == EEXIST;
    }
    const bool wakes = mWakeWatched;
    WatchSessions();
    if (mStop)
        return;
    std::array<epoll_event, 64> ready {};
    const int count = ::epoll_wait(mEpoll, ready.data(), static_cast<int>(ready.size()), wakes ? -1 : 50);
    if (count <= 0)
        return;
    std::lock_guard<std::mutex> lock(mSessionsLock);
    for (int e = 0; e < count; ++e)
    {
        const int fd = ready[static_cast<std::size_t>(e)].data.fd;
        if (fd == mWake)
        {
            uint64_t drained = 0;
            (void)!::read(mWake, &drained, sizeof(drained));
            continue;
        }
        if (fd == listener)
        {
            auto session = std::make_shared<SocketSession>(++mSessionCounter, name, mHandler, listener, mEpoll);
            auto slot = std::find_if(mSessions.begin(), mSessions.end(), [](const auto& s) {
                return s == nullptr || s->GetState() == SocketSession::State::Closed;
            });
            if (slot != mSessions.end())
                *slot = session;
            else
                mSessions.push_back(session);
            Touch(session);
            continue;
        }
        // The connection registered for the descriptor; one that closed in this pass (its number
        // perhaps taken by a connection accepted since) is not served.
        const auto found = mWatched.find(fd);
        if (found == mWatched.end() || found->second.session == nullptr)
            continue;
        // A copy: the handler a frame runs must not pull the session from under the call.
        const std::shared_ptr<SocketSession> session = found->second.session;
        if (session->GetState() == SocketSession::State::Closed || session->GetSocket() != fd)
            continue;
        Touch(session);
        if (session->GetState() == SocketSession::State::Sending)
            session->ContinueSend(false);
        else
            session->ReadFrame();
    }
}

void SocketServer::Touch(const std::shared_ptr<SocketSession>& session)
{
    mTouched.emplace_back(session, session->GetSocket());
}

void SocketServer::WatchSessions()
{
    // What each touched connection waits for now: a frame to read, or room to send the rest of
    // one. An idle connection is never touched, so it costs a pass nothing.
    // Walked in place and emptied after, keeping its room: nothing in the walk touches anew.
    for (const auto& [session, fdThen] : mTouched)
    {
        const int fd = session->GetSocket();
        if (session->GetState() == SocketSession::State::Closed || fd < 0)
        {
            // It left the set before its descriptor was closed (the number may belong to another
            // file, or connection, by now, so it is never named to the set again): its entry goes,
            // unless a newer connection holds the number already.
            if (fdThen >= 0)
                if (const auto it = mWatched.find(fdThen); it != mWatched.end() && it->second.session == session)
                    mWatched.erase(it);
            continue;
        }
        const uint32_t events = session->GetState() == SocketSession::State::Sending ? EPOLLOUT : EPOLLIN;
        Watched& watched = mWatched[fd];
        if (watched.session == session && watched.events == events)
            continue;
        epoll_event interest {};
        interest.events = events;
        interest.data.fd = fd;
        // A descriptor of a new connection (a closed one's number may come back) is added; one
        // already watched changes what it waits for.
        if (::epoll_ctl(mEpoll, EPOLL_CTL_ADD, fd, &interest) != 0 && errno == EEXIST)
            (void)::epoll_ctl(mEpoll, EPOLL_CTL_MOD, fd, &interest);
        watched.session = session;
        watched.events = events;
    }
    mTouched.clear();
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
            Touch(session);
            session->SendFrame(true, it->second, wait);
            it = mNotifications.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace Korvane::IPC
