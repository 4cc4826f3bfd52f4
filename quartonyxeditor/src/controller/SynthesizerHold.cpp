#include "controller/SynthesizerHold.h"

#include "messaging/IPCClient.h"
#include "messaging/IPCServer.h"
#include "messaging/SocketFrame.h"
#include "messaging/SocketServer.h"

#include "CLog.h"
#include "IpcConstants.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace Korvane::QuartonyxEditor
{

namespace
{
/// The watch endpoint of a hold: unique on the machine (the process id) and in the process.
std::string WatchEndpointName(const std::string& endpoint)
{
    static std::atomic<uint32_t> count {0};
    return endpoint + SynthesizerHold::kWatchInfix + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

/// This hold's name as an asker: unique on the machine and in the process.
std::string AskerName()
{
    static std::atomic<uint32_t> count {0};
    return std::to_string(::getpid()) + "-" + std::to_string(++count);
}

/// Now on the machine's monotonic clock, in nanoseconds: the same clock in every process.
int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The source of a request or a withdrawal: the asker, the number of its take and the time of
/// that take's Connect.
std::string AskerSource(const std::string& asker, uint64_t sequence, int64_t connectNs)
{
    return std::string(SynthesizerHold::kSource) + " " + asker + " " + std::to_string(sequence) + " "
        + std::to_string(connectNs);
}

/// What a source names: the asker and take number (both empty, an older asker's, when it names
/// none) and the time of that take's Connect (0 when it names none).
struct Asker
{
    std::string asker;
    uint64_t sequence = 0;
    int64_t connectNs = 0;
};

Asker ReadAsker(const std::string& source)
{
    const std::string prefix = std::string(SynthesizerHold::kSource) + " ";
    if (source.size() <= prefix.size() || source.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::size_t space = source.find(' ', prefix.size());
    if (space == std::string::npos || space == prefix.size())
        return {};
    Asker read;
    const char* begin = source.data() + space + 1;
    const char* end = source.data() + source.size();
    const auto [last, error] = std::from_chars(begin, end, read.sequence);
    if (error != std::errc() || last == begin)
        return {};
    if (last != end)
    {
        // The time of the Connect follows the number (an asker of before names none).
        if (*last != ' ' || last + 1 == end)
            return {};
        const auto [timeEnd, timeError] = std::from_chars(last + 1, end, read.connectNs);
        if (timeError != std::errc() || timeEnd != end || read.connectNs < 0)
            return {};
    }
    read.asker = source.substr(prefix.size(), space - prefix.size());
    return read;
}

/// Whether a live server holds the lock file (it holds it while it serves; the kernel lets it go
/// when its process ends). A look takes a free lock for a moment and lets it go at once.
bool LockIsHeld(const std::string& path)
{
    if (path.empty())
        return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    const bool held = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return held;
}

/// The process id in a watch endpoint's name ("<endpoint>.watch-<pid>-<n>"); 0 when none.
pid_t WatchOwner(const std::string& watcher, const std::string& prefix)
{
    if (watcher.size() <= prefix.size() || watcher.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* begin = watcher.data() + prefix.size();
    const char* end = watcher.data() + watcher.size();
    pid_t pid = 0;
    const auto [last, error] = std::from_chars(begin, end, pid);
    if (error != std::errc() || last == begin || last == end || *last != '-' || pid <= 0)
        return 0;
    return pid;
}

/// Whether no process of that id lives (a process of another user lives all the same).
bool ProcessIsGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

/// The watch endpoints of `endpoint` in the runtime folder (each one's name, from its lock file).
std::vector<std::string> WatchEndpoints(const std::string& endpoint)
{
    std::vector<std::string> found;
    const std::string folder = IPC::SocketFrame::RuntimeFolder();
    if (folder.empty())
        return found;
    const std::string prefix = std::string(IPC::IpcSocketPrefix) + endpoint + SynthesizerHold::kWatchInfix;
    const std::string suffix = ".lock";
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string file = entry->path().filename().string();
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0
            || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        found.push_back(file.substr(IPC::IpcSocketPrefix.size(),
                                    file.size() - IPC::IpcSocketPrefix.size() - suffix.size()));
    }
    return found;
}

/// Removes the socket and lock file of the watch endpoint `watcher` when they are provably left
/// by a program that was killed: its lock is free and its process is gone. A live program's, or
/// one whose process id lives again, is left (it takes its files over when it serves).
void RemoveIfAbandoned(const std::string& endpoint, const std::string& watcher)
{
    const pid_t owner = WatchOwner(watcher, endpoint + SynthesizerHold::kWatchInfix);
    if (!ProcessIsGone(owner) || LockIsHeld(IPC::SocketFrame::LockPath(watcher)))
        return;
    if (IPC::SocketServer::RemoveAbandoned(watcher))
        KLOG("midi", kLogInfo, "Removed the watch endpoint ", watcher, " of an ended program");
}
} // namespace

SynthesizerHold::SynthesizerHold(std::string endpoint)
    : mEndpoint(std::move(endpoint)), mAskerId(AskerName()), mWatchEndpoint(WatchEndpointName(mEndpoint))
{
}

SynthesizerHold::~SynthesizerHold()
{
    stopTimer();
    if (mWaiting)
    {
        mWaiting = nullptr;
        StopServing();
        // A holder that let go for this take's request leaves the synthesizer to nobody; so does
        // one gone unanswering, whose lock this program's server may have held for a moment.
        if (WithdrawRequest() != Withdrawal::Kept)
            TellOthers();
    }
    mHolderWatch.Stop();
    if (mWatchServer != nullptr)
        mWatchServer->StopServer();
    mWatchServer.reset();
    cancelPendingUpdate();
    // The registry lets the hold go (and tells the others) before it drops it.
    StopServing();
}

void SynthesizerHold::SetChangedHandler(std::function<void()> changed)
{
    mChanged = std::move(changed);
    if (mWatchServer != nullptr)
        return;
    // What killed programs left beside ours goes before ours is made.
    for (const std::string& watcher : WatchEndpoints(mEndpoint))
        if (watcher != mWatchEndpoint)
            RemoveIfAbandoned(mEndpoint, watcher);
    mWatchServer = std::make_unique<IPC::IPCServer>(mWatchEndpoint, IPC::TransportKind::Socket);
    mWatchServer->RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                                   bool expectsReply) {
        // The watch server's thread: what must hold before the telling program goes on is done
        // before it is answered; the message thread then looks again who holds the synthesizer.
        if (text != kChangedNote)
            return;
        if (mArriving)
            mArriving();
        mChangeTold = true;
        triggerAsyncUpdate();
        if (expectsReply && session != nullptr)
            session->Reply(kChangedReply);
    });
    WatchHolder();
}

void SynthesizerHold::WatchHolder()
{
    const bool looking = std::exchange(mLookingForListener, false);
    if (mWatchServer == nullptr || IsHeld() || !IsHeldElsewhere())
    {
        mHolderWatch.Stop();
        // The lock went while nobody listened on its endpoint: its holder ended, telling nobody.
        if (looking && mWatchServer != nullptr && !IsHeld())
        {
            mChangeTold = true;
            triggerAsyncUpdate();
        }
        return;
    }
    // A watch of a holder before lasts until that one's end, which brings the next look.
    if (mHolderWatch.IsWatching())
        return;
    const IPC::SocketEndWatch::Start start = mHolderWatch.Watch(mEndpoint, [this] {
        // The watch's thread: the holder let go or its process ended; the message thread looks
        // again who holds the synthesizer.
        mChangeTold = true;
        triggerAsyncUpdate();
    });
    if (start == IPC::SocketEndWatch::Start::Watching)
        return;
    if (!IsHeldElsewhere())
    {
        // The holder went between the look and the connect.
        mChangeTold = true;
        triggerAsyncUpdate();
        return;
    }
    if (start == IPC::SocketEndWatch::Start::Failed)
    {
        KLOG("midi", kLogWarning, "The program that holds the synthesizer could not be watched for its end");
        return;
    }
    // The lock is held and nobody listens: a holder that took the lock and listens next (it tells
    // every watch endpoint once it does), or one whose process is ending, which tells nobody. The
    // kernel closes an ending process's files one by one, its endpoint's socket perhaps before its
    // lock: the look goes on until a server listens there or the lock goes.
    if (!looking)
        mListenLookEnd = std::chrono::steady_clock::now() + kTakeBound;
    mLookingForListener = true;
    startTimer(kPollMs);
}

void SynthesizerHold::TellOthers() const
{
    // Each live watch endpoint of this hold's name, another program's or another hold's here, has
    // its lock file beside its socket; the lock of a program that ended is free, and the files
    // of one that was killed go.
    for (const std::string& watcher : WatchEndpoints(mEndpoint))
    {
        if (watcher == mWatchEndpoint)
            continue;
        if (!LockIsHeld(IPC::SocketFrame::LockPath(watcher)))
        {
            RemoveIfAbandoned(mEndpoint, watcher);
            continue;
        }
        IPC::IPCClient client("Quartonyx Connect", watcher, IPC::TransportKind::Socket, {}, kNoteTimeoutMs, false,
                              false);
        std::string reply;
        const IPC::IPCErrorCode told = client.Request(kChangedNote, reply);
        if (told.code != 0 || reply != kChangedReply)
            KLOG("midi", kLogWarning, "A program beside this one did not answer that the synthesizer's holder changed (",
                 told.code, ")");
    }
}

bool SynthesizerHold::IsHeld() const
{
    return mServer != nullptr && mServer->IsListening() && !mWaiting;
}

bool SynthesizerHold::IsHeldElsewhere() const
{
    // A lock that this program's own server has taken, listening on it or not yet, is no other
    // program's: the server looks at the lock while it can neither take nor let go of it.
    if (mServer != nullptr)
        return mServer->IsHeldElsewhere();
    return LockIsHeld(IPC::SocketFrame::LockPath(mEndpoint));
}

void SynthesizerHold::Serve()
{
    if (mServer == nullptr)
        mServer = std::make_unique<IPC::IPCServer>(mEndpoint, IPC::TransportKind::Socket);
    if (mServer->IsRunning())
        return;
    {
        const std::lock_guard<std::mutex> lock(mRequestsLock);
        mAsked.clear();
        mLetGoFor.clear();
    }
    mServer->RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                              bool expectsReply) {
        // The server's thread: the message thread lets the synthesizer go, then stops serving. A
        // withdrawal is taken before it is answered: once its asker has the answer, a let-go
        // that comes later sees it. Each withdraws its own asker's request of that take only (an
        // older asker's, naming none, one of those of older askers).
        const Asker asker = ReadAsker(session != nullptr ? session->GetSource() : std::string());
        const Request request {asker.asker, asker.sequence};
        if (text == kKeepRequest)
        {
            const char* answer = kKeepReply;
            {
                const std::lock_guard<std::mutex> lock(mRequestsLock);
                const auto asked = std::find(mAsked.begin(), mAsked.end(), request);
                if (asked != mAsked.end())
                    mAsked.erase(asked);
                else if (std::find(mLetGoFor.begin(), mLetGoFor.end(), request) != mLetGoFor.end())
                    answer = kReleasedReply;
            }
            if (expectsReply && session != nullptr)
                session->Reply(answer);
            return;
        }
        if (text != kReleaseRequest)
            return;
        // Kept and posted before the answer: the asker's later withdrawal, and what the message
        // thread runs after it, come after this look. A request from a Connect clicked before
        // this program's own latest one (asked again once it found a holder listening) is older
        // than that Connect, whenever it arrives: this program keeps the synthesizer.
        bool older = false;
        {
            const std::lock_guard<std::mutex> lock(mRequestsLock);
            older = asker.connectNs != 0 && asker.connectNs < mConnectNs;
            if (!older)
                mAsked.push_back(request);
        }
        if (older)
        {
            if (expectsReply && session != nullptr)
                session->Reply(kKeepReply);
            return;
        }
        triggerAsyncUpdate();
        if (expectsReply && session != nullptr)
            session->Reply(kReleaseReply);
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
    {
        {
            // A take is this program's latest Connect.
            const std::lock_guard<std::mutex> lock(mRequestsLock);
            mConnectNs = std::max(mConnectNs, MonotonicNs());
        }
        mHolderWatch.Stop();
        TellOthers();
        return true;
    }
    StopServing();
    WatchHolder();
    return false;
}

void SynthesizerHold::Take(std::function<void(bool)> done)
{
    // A request that came before this Connect is older than it: this one holds, and that take
    // ends unmet at its bound (its withdrawal is answered that it is kept); so is one that comes
    // later from a Connect clicked before.
    const int64_t connectNs = MonotonicNs();
    {
        const std::lock_guard<std::mutex> lock(mRequestsLock);
        mAsked.clear();
        mConnectNs = std::max(mConnectNs, connectNs);
    }
    if (mWaiting && mServer != nullptr && mServer->IsListening())
    {
        // The take that waits has the synthesizer already: this one replaces it and is met with
        // it, rather than letting the lock go to ask again.
        const std::function<void(bool)> replaced = std::exchange(mWaiting, done ? std::move(done) : [](bool) {});
        if (replaced)
            replaced(false);
        if (mWaiting)
            EndWaiting(true);
        return;
    }
    if (mWaiting)
        EndWaiting(false);
    if (TryTake())
    {
        if (done)
            done(true);
        return;
    }
    // The holder answers at once and lets go once its instance is Inactive; this process's server
    // takes the lock as soon as it is free. A request that finds nobody listening (another
    // program's take has the lock and does not listen yet) is asked again at the note that one
    // sends once it listens.
    ++mSequence;
    mTakeNs = connectNs;
    mWithdrawn = false;
    if (AskToLetGo() == Asked::Kept)
    {
        KLOG("midi", kLogInfo, "The program that holds the synthesizer keeps it for a Connect there later than "
             "this one");
        if (done)
            done(false);
        return;
    }
    mWaiting = done ? std::move(done) : [](bool) {};
    mWaitEnd = std::chrono::steady_clock::now() + kTakeBound;
    Serve();
    startTimer(kPollMs);
}

void SynthesizerHold::EndWaiting(bool taken, bool wanted)
{
    if (!taken && !mWithdrawn)
    {
        // Withdrawn while this program still serves: a holder that let go for this request
        // meanwhile says so, and the lock it leaves is taken rather than left to nobody.
        const Withdrawal withdrawal = WithdrawRequest();
        const bool listening = mServer != nullptr && mServer->IsListening();
        // Unanswered with no other program on the lock: the holder let go for this request and
        // stopped serving before the withdrawal came (or it ended), and this server takes the
        // lock next, or has taken it and listens next.
        const bool letGo = withdrawal == Withdrawal::Released
            || (withdrawal == Withdrawal::Unanswered && !listening && !IsHeldElsewhere());
        if (wanted && (letGo || listening))
        {
            mWithdrawn = true;
            if (!listening)
            {
                KLOG("midi", kLogInfo, "The program that held the synthesizer let it go for this take as its bound "
                     "passed: waiting for the lock once more");
                mWaitEnd = std::chrono::steady_clock::now() + kTakeBound;
                return;
            }
            taken = true;
        }
        else if (letGo || listening || withdrawal == Withdrawal::Unanswered)
        {
            // Nobody here wants it any more, and the holder let it go for this request (or did
            // not answer): the watchers, that holder's among them, look again who holds it.
            KLOG("midi", kLogInfo, "The take ended as the program that held the synthesizer let it go: telling the "
                 "others who holds it now");
            StopServing();
            TellOthers();
        }
    }
    stopTimer();
    mWithdrawn = false;
    std::function<void(bool)> done = std::move(mWaiting);
    mWaiting = nullptr;
    if (!taken)
    {
        // A lock that came free as the take ended was held for a moment: the others look again.
        const bool held = mServer != nullptr && mServer->IsListening();
        StopServing();
        if (held)
            TellOthers();
    }
    else
        TellOthers();
    WatchHolder();
    if (done)
        done(taken);
}

SynthesizerHold::Asked SynthesizerHold::AskToLetGo() const
{
    IPC::IPCClient client(AskerSource(mAskerId, mSequence, mTakeNs), mEndpoint, IPC::TransportKind::Socket, {},
                          kRequestTimeoutMs, false, false);
    std::string reply;
    const IPC::IPCErrorCode asked = client.Request(kReleaseRequest, reply);
    if (asked.code == 0 && reply == kReleaseReply)
        return Asked::Releasing;
    if (asked.code == 0 && reply == kKeepReply)
        return Asked::Kept;
    KLOG("midi", kLogWarning, "The program that holds the synthesizer did not answer the request to let it go (",
         asked.code, "); waiting for it all the same");
    return Asked::Unanswered;
}

void SynthesizerHold::AskAgainWhileWaiting()
{
    if (!mWaiting || mWithdrawn || (mServer != nullptr && mServer->IsListening()) || !IsHeldElsewhere())
        return;
    KLOG("midi", kLogInfo, "The synthesizer's holder changed while this take waits: asking it to let go");
    if (AskToLetGo() == Asked::Kept)
    {
        KLOG("midi", kLogInfo, "The program that holds the synthesizer keeps it for a Connect there later than "
             "this one");
        EndWaiting(false);
    }
}

SynthesizerHold::Withdrawal SynthesizerHold::WithdrawRequest() const
{
    IPC::IPCClient client(AskerSource(mAskerId, mSequence, mTakeNs), mEndpoint, IPC::TransportKind::Socket, {},
                          kNoteTimeoutMs, false, false);
    std::string reply;
    const IPC::IPCErrorCode told = client.Request(kKeepRequest, reply);
    if (told.code == 0 && reply == kKeepReply)
        return Withdrawal::Kept;
    if (told.code == 0 && reply == kReleasedReply)
        return Withdrawal::Released;
    // Nobody serving (the holder let go meanwhile, or ended) has nothing to keep.
    KLOG("midi", kLogInfo, "The program that holds the synthesizer was not told that the request to let it go "
         "is withdrawn (", told.code, ")");
    return Withdrawal::Unanswered;
}

void SynthesizerHold::timerCallback()
{
    if (mWaiting)
    {
        if (mServer != nullptr && mServer->IsListening())
            EndWaiting(true);
        else if (std::chrono::steady_clock::now() >= mWaitEnd)
        {
            KLOG("midi", kLogWarning, "The program that holds the synthesizer did not let it go within ",
                 kTakeBound.count(), " ms");
            EndWaiting(false, true);
        }
    }
    if (mLookingForListener)
    {
        if (std::chrono::steady_clock::now() < mListenLookEnd)
            WatchHolder();
        else
        {
            mLookingForListener = false;
            KLOG("midi", kLogWarning, "Nobody listens for the program that holds the synthesizer's lock after ",
                 kTakeBound.count(), " ms: waiting for its note");
        }
    }
    if (!mWaiting && !mLookingForListener)
        stopTimer();
}

void SynthesizerHold::Release()
{
    if (mWaiting)
        EndWaiting(false);
    const bool held = IsHeld();
    StopServing();
    if (held)
        TellOthers();
    WatchHolder();
}

void SynthesizerHold::handleAsyncUpdate()
{
    const bool changedElsewhere = mChangeTold.exchange(false);
    // A take whose server listens already is met, whether or not its look came first: a request
    // that came to it since came from a Connect later than its own, and is looked at below. Once
    // such a request was dropped, and the later Connect ended unmet at its bound.
    if (mWaiting && mServer != nullptr && mServer->IsListening())
        EndWaiting(true);
    if (changedElsewhere)
        AskAgainWhileWaiting();
    // A request withdrawn before this look (its take ended unmet) lets nothing go: nobody would
    // take the synthesizer.
    bool letGo = false;
    {
        const std::lock_guard<std::mutex> lock(mRequestsLock);
        letGo = !mAsked.empty() && mServer != nullptr && mServer->IsListening() && !mWaiting;
        if (letGo)
            mLetGoFor.insert(mLetGoFor.end(), mAsked.begin(), mAsked.end());
        mAsked.clear();
    }
    if (letGo)
    {
        // The instances here let go first; then the lock goes, and the asking process takes it.
        if (mLost)
            mLost();
        StopServing();
        TellOthers();
    }
    // Told after the other program's hold changed: what is looked at now is the new holder.
    if (changedElsewhere && mChanged)
        mChanged();
    WatchHolder();
}

} // namespace Korvane::QuartonyxEditor
