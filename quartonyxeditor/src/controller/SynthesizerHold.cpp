#include "controller/SynthesizerHold.h"

#include "messaging/IPCClient.h"
#include "messaging/IPCServer.h"
#include "messaging/SocketFrame.h"

#include "CLog.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Korvane::QuartonyxEditor
{

SynthesizerHold::SynthesizerHold(std::string endpoint) : mEndpoint(std::move(endpoint)) {}

SynthesizerHold::~SynthesizerHold()
{
    stopTimer();
    cancelPendingUpdate();
    mWaiting = nullptr;
    StopServing();
}

bool SynthesizerHold::IsHeld() const
{
    return mServer != nullptr && mServer->IsListening() && !mWaiting;
}

bool SynthesizerHold::IsHeldElsewhere() const
{
    if (mServer != nullptr && mServer->IsListening())
        return false;
    // The lock is held while a holder's server listens; a look takes it for a moment when it is
    // free and lets it go at once.
    const std::string path = IPC::SocketFrame::LockPath(mEndpoint);
    if (path.empty())
        return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    const bool held = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return held;
}

void SynthesizerHold::Serve()
{
    if (mServer == nullptr)
        mServer = std::make_unique<IPC::IPCServer>(mEndpoint, IPC::TransportKind::Socket);
    if (mServer->IsRunning())
        return;
    mReleaseAsked = false;
    mServer->RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                              bool expectsReply) {
        // The server's thread: the message thread lets the synthesizer go, then stops serving.
        if (text != kReleaseRequest)
            return;
        if (expectsReply && session != nullptr)
            session->Reply(kReleaseReply);
        mReleaseAsked = true;
        triggerAsyncUpdate();
    });
}

void SynthesizerHold::StopServing()
{
    if (mServer != nullptr)
        mServer->StopServer();
    mServer.reset();
}

bool SynthesizerHold::TryTake()
{
    if (IsHeld())
        return true;
    if (mWaiting)
        return false;
    Serve();
    if (mServer->IsListening())
        return true;
    StopServing();
    return false;
}

void SynthesizerHold::Take(std::function<void(bool)> done)
{
    if (mWaiting)
        EndWaiting(false);
    if (TryTake())
    {
        if (done)
            done(true);
        return;
    }
    // The holder answers at once and lets go once its instance is Inactive; this process's server
    // takes the lock as soon as it is free.
    IPC::IPCClient client("Quartonyx Connect", mEndpoint, IPC::TransportKind::Socket, {}, kRequestTimeoutMs, false,
                          false);
    std::string reply;
    const IPC::IPCErrorCode asked = client.Request(kReleaseRequest, reply);
    if (asked.code != 0 || reply != kReleaseReply)
        KLOG("midi", kLogWarning, "The program that holds the synthesizer did not answer the request to let it go (",
             asked.code, "); waiting for it all the same");
    mWaiting = done ? std::move(done) : [](bool) {};
    mWaitEnd = std::chrono::steady_clock::now() + kTakeBound;
    Serve();
    startTimer(kPollMs);
}

void SynthesizerHold::EndWaiting(bool taken)
{
    stopTimer();
    std::function<void(bool)> done = std::move(mWaiting);
    mWaiting = nullptr;
    if (!taken)
        StopServing();
    if (done)
        done(taken);
}

void SynthesizerHold::timerCallback()
{
    if (!mWaiting)
    {
        stopTimer();
        return;
    }
    if (mServer != nullptr && mServer->IsListening())
    {
        EndWaiting(true);
        return;
    }
    if (std::chrono::steady_clock::now() >= mWaitEnd)
    {
        KLOG("midi", kLogWarning, "The program that holds the synthesizer did not let it go within ",
             kTakeBound.count(), " ms");
        EndWaiting(false);
    }
}

void SynthesizerHold::Release()
{
    if (mWaiting)
        EndWaiting(false);
    StopServing();
}

void SynthesizerHold::handleAsyncUpdate()
{
    if (!mReleaseAsked.exchange(false) || mServer == nullptr || !mServer->IsListening() || mWaiting)
        return;
    // The instances here let go first; then the lock goes, and the asking process takes it.
    if (mLost)
        mLost();
    StopServing();
}

} // namespace Korvane::QuartonyxEditor
