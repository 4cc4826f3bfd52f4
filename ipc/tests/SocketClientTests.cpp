// The client half of the socket transport against the real server and against a raw peer that
// writes whatever bytes a case needs.

#include "messaging/IPCClient.h"
#include "messaging/IPCServer.h"
#include "messaging/SocketClient.h"
#include "messaging/SocketFrame.h"

#include "IpcTestSupport.h"
#include "testing/FramePeer.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace Korvane::IPC;

namespace Korvane::IPC
{
void PrintTo(const IPCErrorCode& code, std::ostream* out)
{
    *out << "IPCErrorCode " << code.code;
}
} // namespace Korvane::IPC

namespace
{

std::string ClientEndpoint()
{
    return IpcTest::UniqueEndpoint("client");
}

using IpcTest::Eventually;

/// A listening socket on an endpoint's path that accepts one peer and lets the test read and
/// write raw bytes (blocking, with a time limit).
class RawServer
{
public:
    explicit RawServer(const std::string& endpoint) : mPath(SocketFrame::SocketPath(endpoint))
    {
        ::unlink(mPath.c_str());
        mListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        const socklen_t length = SocketFrame::FillAddress(mPath, address);
        if (::bind(mListener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(mListener, 3) != 0)
        {
            ::close(mListener);
            mListener = -1;
        }
    }
    ~RawServer()
    {
        if (mPeer >= 0)
            ::close(mPeer);
        if (mListener >= 0)
            ::close(mListener);
        ::unlink(mPath.c_str());
    }
    bool Listening() const { return mListener >= 0; }
    bool Accept()
    {
        pollfd fd {mListener, POLLIN, 0};
        if (::poll(&fd, 1, 3000) != 1)
            return false;
        mPeer = ::accept(mListener, nullptr, nullptr);
        return mPeer >= 0;
    }
    /// The body of the next client frame (empty when none came).
    std::string ReceiveBody() { return QnxTest::ReceiveFrameBody(mPeer, 3000); }
    bool Send(const std::string& bytes)
    {
        return ::send(mPeer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void ClosePeer()
    {
        ::close(mPeer);
        mPeer = -1;
    }
    /// Stops listening and leaves the socket file behind, as a server that was killed does.
    void CloseListenerOnly()
    {
        ::close(mListener);
        mListener = -1;
    }

private:
    std::string mPath;
    int mListener = -1;
    int mPeer = -1;
};

class SocketClientTest : public ::testing::Test
{
protected:
    void SetUp() override { mEndpoint = ClientEndpoint(); }
    /// A running server that answers "echo:" + text, except the text "silent".
    std::unique_ptr<IPCServer> EchoServer()
    {
        auto server = std::make_unique<IPCServer>(mEndpoint, TransportKind::Socket);
        server->RunServer([this](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool) {
            {
                std::lock_guard<std::mutex> lock(mLock);
                mSources.push_back(session->GetSource());
                mSession = session;
            }
            if (text != "silent")
                session->Reply("echo:" + text);
        });
        EXPECT_TRUE(Eventually([&] { return server->IsListening(); }));
        return server;
    }
    std::string mEndpoint;
    std::mutex mLock;
    std::vector<std::string> mSources;
    std::shared_ptr<IMessageServer::Session> mSession;
};

std::string ServerFrame(const std::string& body)
{
    return SocketFrame::Frame(body);
}

} // namespace

TEST_F(SocketClientTest, ARequestGoesOutAsOneFrameAndItsReplyIsCollected)
{
    RawServer raw(mEndpoint);
    ASSERT_TRUE(raw.Listening());
    SocketClient client("tool", mEndpoint, {}, 2000, true);
    ASSERT_TRUE(raw.Accept());
    ASSERT_EQ(client.SendRequest("help", false), IPCErrorCode::Success);
    EXPECT_EQ(raw.ReceiveBody(), "source:tool\nreply:1\nmessage:help");
    // Texts lose leading newlines and one trailing newline; the others survive.
    ASSERT_TRUE(raw.Send(ServerFrame("source:" + mEndpoint + "\nmessage:\nfirst\n\nsecond\n")));
    std::string reply = "untouched";
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
    EXPECT_EQ(reply, "first\n\nsecond");
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::NoPendingRequest);
    EXPECT_EQ(reply, "first\n\nsecond");
}

TEST_F(SocketClientTest, OneRequestAtATimeAndALiveConnectionIsKept)
{
    auto server = EchoServer();
    IPCClient client("tool", mEndpoint, TransportKind::Socket, {}, 2000, false, true);
    const auto alive = client.EnsureConnected();
    EXPECT_EQ(alive.first, IPCErrorCode::Success);
    EXPECT_FALSE(alive.second) << "nothing new is opened";
    ASSERT_EQ(client.SendRequest("one", true), IPCErrorCode::Success);
    EXPECT_EQ(client.SendRequest("two", false), IPCErrorCode::Rejected);
    EXPECT_EQ(client.SendMessage("three", false), IPCErrorCode::Rejected);
    std::string reply;
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
    EXPECT_EQ(reply, "echo:one");
    EXPECT_EQ(client.SendMessage("four", true), IPCErrorCode::Success);
    // The facade's name changes alone: the transport keeps sending the one it was made with.
    EXPECT_EQ(client.SetName("renamed"), "renamed");
    EXPECT_EQ(client.Request("five", reply), IPCErrorCode::Success);
    EXPECT_EQ(reply, "echo:five");
    std::lock_guard<std::mutex> lock(mLock);
    EXPECT_EQ(mSources, (std::vector<std::string> {"tool", "tool", "tool"}));
}

TEST_F(SocketClientTest, AnUnansweredRequestTimesOutAndItsLateReplyAnswersNothing)
{
    for (const uint32_t timeout : {0u, 150u})
    {
        RawServer raw(mEndpoint);
        IPCClient client("tool", mEndpoint, TransportKind::Socket, {}, timeout, false, true);
        ASSERT_TRUE(raw.Accept());
        ASSERT_EQ(client.SendRequest("first", false), IPCErrorCode::Success);
        EXPECT_FALSE(raw.ReceiveBody().empty());
        std::string reply = "untouched";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Timeout) << "timeout " << timeout;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(reply, "untouched");
        // The late reply went to a closed connection: the next request gets its own answer.
        raw.Send(ServerFrame("source:x\nmessage:late"));
        raw.ClosePeer();
        if (timeout == 0)
            continue;
        ASSERT_EQ(client.SendRequest("second", true), IPCErrorCode::Success);
        ASSERT_TRUE(raw.Accept());
        EXPECT_EQ(raw.ReceiveBody(), "source:tool\nreply:1\nmessage:second");
        ASSERT_TRUE(raw.Send(ServerFrame("source:x\nmessage:own")));
        EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
        EXPECT_EQ(reply, "own");
    }
}

TEST_F(SocketClientTest, AMessageWithoutConnectionIsRejectedWithinTheTimeout)
{
    SocketClient client("tool", mEndpoint, {}, 200, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SendMessage("nobody listens", false), IPCErrorCode::Rejected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(client.SendMessage("nobody listens", true), IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.EnsureConnected().first, IPCErrorCode::ConnectionError);
}

TEST_F(SocketClientTest, BadServerFramesAreInvalidAndOnlyAnOversizedOneClosesTheConnection)
{
    const uint32_t huge = SocketFrame::kMaxBodyLength + 1;
    const std::vector<std::pair<std::string, bool>> cases = {
        {ServerFrame("sourc\nmessage:x"), true},
        {ServerFrame("source:x\nreply:2\nmessage:x"), true},
        {ServerFrame("source:x\nreply:11\nmessage:x"), true},
        {ServerFrame("source:x\nother:x"), true},
        {std::string(reinterpret_cast<const char*>(&huge), 4) + std::string(64, 'x'), false},
    };
    for (const auto& [frame, staysOpen] : cases)
    {
        RawServer raw(mEndpoint);
        SocketClient client("tool", mEndpoint, {}, 1000, true);
        ASSERT_TRUE(raw.Accept());
        ASSERT_EQ(client.SendRequest("q", false), IPCErrorCode::Success);
        raw.ReceiveBody();
        ASSERT_TRUE(raw.Send(frame));
        std::string reply;
        EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::InvalidMessage);
        EXPECT_EQ(client.IsConnected(), staysOpen);
        if (!staysOpen)
            continue;
        // A zero-length frame is no frame; the next good one answers the next request.
        ASSERT_EQ(client.SendRequest("again", false), IPCErrorCode::Success);
        raw.ReceiveBody();
        ASSERT_TRUE(raw.Send(ServerFrame("") + ServerFrame("source:x\nmessage:fine")));
        EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
        EXPECT_EQ(reply, "fine");
    }
}

TEST_F(SocketClientTest, APeerThatClosesDuringARequestIsAConnectionErrorAndAReconnectFollows)
{
    auto server = EchoServer();
    SocketClient client("tool", mEndpoint, {}, 2000, true);
    ASSERT_EQ(client.SendRequest("x", false), IPCErrorCode::Success);
    std::string reply;
    ASSERT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
    ASSERT_EQ(client.SendRequest("silent", false), IPCErrorCode::Success);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(mLock);
        return mSources.size() == 2;
    }));
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSession.reset();
    }
    server.reset(); // closes every session
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::ConnectionError);
    server = EchoServer();
    const auto reopened = client.EnsureConnected();
    EXPECT_EQ(reopened.first, IPCErrorCode::Success);
    EXPECT_TRUE(reopened.second);
    EXPECT_EQ(client.SendRequest("back", false), IPCErrorCode::Success);
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
    EXPECT_EQ(reply, "echo:back");
}

TEST_F(SocketClientTest, NotificationsReachTheHandlerAlsoWhileARequestWaits)
{
    auto server = EchoServer();
    std::mutex lock;
    std::vector<std::string> notes;
    SocketClient client("tool", mEndpoint, [&](const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        notes.push_back(text);
    }, 2000, true);
    ASSERT_EQ(client.SendMessage("hello", false), IPCErrorCode::Success);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(mLock);
        return mSession != nullptr;
    }));
    server->SendNotification(mSession, "news");
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(lock);
        return notes == std::vector<std::string> {"news"};
    }));
}

TEST_F(SocketClientTest, LongEndpointNamesMeetTheServerAtTheSameCutPath)
{
    mEndpoint += std::string(120, 'y');
    auto server = EchoServer();
    IPCClient client("tool", mEndpoint, TransportKind::Socket, {}, 2000, false, false);
    std::string reply;
    EXPECT_EQ(client.Request("far", reply), IPCErrorCode::Success);
    EXPECT_EQ(reply, "echo:far");
    const std::string cut = SocketFrame::SocketPath(mEndpoint).substr(0, 102);
    struct stat info {};
    ASSERT_EQ(::stat(cut.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the cut path's file is the one narrowed";
    server.reset();
    EXPECT_NE(::access(cut.c_str(), F_OK), 0) << "and the one removed";
}

TEST_F(SocketClientTest, AServerOfAnotherUserIsNotSpokenTo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a server of another user needs root to be made";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The other user's server, in that user's own runtime folder.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        RawServer raw(mEndpoint);
        const std::string path = SocketFrame::SocketPath(mEndpoint);
        const char length = raw.Listening() ? static_cast<char>(path.size()) : 0;
        (void)!::write(ready[1], &length, 1);
        (void)!::write(ready[1], path.data(), path.size());
        raw.Accept();
        // Whatever comes, nothing is read: the client must not have sent anything.
        char any = 0;
        (void)!::read(done[0], &any, 1);
        _exit(0);
    }
    char length = 0;
    ASSERT_EQ(::read(ready[0], &length, 1), 1);
    ASSERT_GT(length, 0);
    std::string theirs(static_cast<std::size_t>(length), '\0');
    ASSERT_EQ(::read(ready[0], theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
    // Their socket linked where this user's endpoint would be.
    const std::string ours = SocketFrame::SocketPath(mEndpoint);
    ASSERT_NE(theirs, ours);
    ASSERT_EQ(::link(theirs.c_str(), ours.c_str()), 0);
    SocketClient client("tool", mEndpoint, {}, 500, false);
    const IPCErrorCode result = client.EnsureConnected().first;
    EXPECT_EQ(result, IPCErrorCode::ConnectionError);
    EXPECT_EQ(result.message, "another user's server (user id 65534) serves " + ours);
    (void)!::write(done[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    ::unlink(ours.c_str());
    for (int end : {ready[0], ready[1], done[0], done[1]})
        ::close(end);
}

TEST_F(SocketClientTest, AClientWithoutAnswerSaysWhy)
{
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    // No server ever ran here.
    {
        SocketClient client("tool", mEndpoint, {}, 300, false);
        const IPCErrorCode result = client.EnsureConnected().first;
        EXPECT_EQ(result, IPCErrorCode::ConnectionError);
        EXPECT_EQ(result.message, "no server is running (" + path + " does not exist)");
    }
    // A socket file left by a server that ended.
    {
        auto raw = std::make_unique<RawServer>(mEndpoint);
        ASSERT_TRUE(raw->Listening());
        raw->CloseListenerOnly();
        SocketClient client("tool", mEndpoint, {}, 300, false);
        const IPCErrorCode result = client.EnsureConnected().first;
        EXPECT_EQ(result, IPCErrorCode::ConnectionError);
        EXPECT_EQ(result.message, "no server is running (" + path + " is not served)");
    }
}

// A server whose queue of connections not yet taken is full (others connecting at the same
// moment, its thread held up): a client waits for room within its time instead of failing at
// once, and says why when the time runs out.
TEST_F(SocketClientTest, AFullQueueOfConnectionsMakesAClientWaitForRoomNotFail)
{
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    ::unlink(path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    const socklen_t length = SocketFrame::FillAddress(path, address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // Fill the queue with connections nobody takes.
    std::vector<int> waiting;
    for (int i = 0; i < 8; ++i)
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        {
            ::close(s);
            break;
        }
        waiting.push_back(s);
    }
    ASSERT_FALSE(waiting.empty());

    SocketClient late("late", mEndpoint, {}, 300, false);
    const IPCErrorCode full = late.EnsureConnected().first;
    EXPECT_EQ(full, IPCErrorCode::ConnectionError);
    EXPECT_NE(full.message.find("took no new connection within 300 ms"), std::string::npos) << full.message;

    // Room comes once the server takes what waits: the client that is waiting then gets in.
    std::thread server([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::size_t queued = waiting.size();
        for (std::size_t i = 0; i <= queued; ++i)
        {
            pollfd fd {listener, POLLIN, 0};
            if (::poll(&fd, 1, 3000) != 1)
                break;
            const int peer = ::accept(listener, nullptr, nullptr);
            if (peer >= 0)
                waiting.push_back(peer);
        }
    });
    SocketClient patient("patient", mEndpoint, {}, 3000, false);
    EXPECT_EQ(patient.EnsureConnected().first, IPCErrorCode::Success);
    server.join();
    for (const int s : waiting)
        ::close(s);
    ::close(listener);
    ::unlink(path.c_str());
}

// A host with many plug-ins and files open hands the client descriptors numbered past what
// select() can watch (1,024). Such a client waits on its socket like any other: replies and
// notifications come when they are sent, and a request the server holds back costs no processor
// time while it waits (a client that cannot watch its socket spins on it instead).
TEST_F(SocketClientTest, AClientInAProcessWithTwoThousandOpenFilesWaitsOnItsSocket)
{
    IpcTest::ManyOpenFiles files(2000);
    if (!files.Reached(2000))
        GTEST_SKIP() << "the hard limit of open files is " << files.HardLimit();
    RawServer raw(mEndpoint);
    ASSERT_TRUE(raw.Listening());
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> notes;
    SocketClient client("tool", mEndpoint,
                        [&](const std::string& text) {
                            std::lock_guard<std::mutex> guard(lock);
                            notes.push_back(text);
                            arrived.notify_all();
                        },
                        400, true);
    ASSERT_TRUE(raw.Accept());

    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(client.SendRequest("get " + std::to_string(i), false), IPCErrorCode::Success);
        EXPECT_EQ(raw.ReceiveBody(), "source:tool\nreply:1\nmessage:get " + std::to_string(i));
        ASSERT_TRUE(raw.Send(ServerFrame("source:x\nmessage:value " + std::to_string(i))));
        std::string reply;
        ASSERT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
        EXPECT_EQ(reply, "value " + std::to_string(i));
    }
    ASSERT_TRUE(raw.Send(ServerFrame(SocketFrame::ServerBody("x", true, "changed"))));
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(3), [&] { return !notes.empty(); }));
        EXPECT_EQ(notes, (std::vector<std::string> {"changed"}));
    }

    // The server keeps this one unanswered until the client's own bound ends the wait.
    ASSERT_EQ(client.SendRequest("held", false), IPCErrorCode::Success);
    EXPECT_FALSE(raw.ReceiveBody().empty());
    const auto processorTime = [] {
        timespec now {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto processorBefore = processorTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::string reply;
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::Timeout);
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto waitedMs = duration_cast<milliseconds>(std::chrono::steady_clock::now() - wallBefore).count();
    const auto usedMs = duration_cast<milliseconds>(processorTime() - processorBefore).count();
    EXPECT_LT(usedMs * 4, waitedMs) << "the client used " << usedMs << " ms of processor time in a wait of "
                                    << waitedMs << " ms";
}

TEST(IPCClientTest, TheXpcKindAnswersConnectionErrorToEverything)
{
    IPCClient client("tool", "helper", TransportKind::XPC, {}, 100, true, true);
    std::string reply = "untouched";
    EXPECT_EQ(client.SendMessage("x", true), IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.SendRequest("x", false), IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.EnsureConnected().first, IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.Reconnect(), IPCErrorCode::ConnectionError);
    EXPECT_EQ(reply, "untouched");
}

namespace
{
/// The bound of the poll the thread is blocked in, as the kernel shows its system call (poll's
/// third argument, in ms; -1 for none); nothing while the thread is in no poll.
std::optional<long long> PollBound(int thread)
{
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long long number = -1;
    std::string fds, count, bound;
    if (!(call >> number >> fds >> count >> bound) || number != SYS_poll)
        return std::nullopt;
    return static_cast<long long>(static_cast<int>(std::stoull(bound, nullptr, 16)));
}
} // namespace

// A client's worker sleeps until it has something to do: a connection that stays idle (or a client
// that has no connection and no message waiting) wakes it for nothing, so that a process holding
// hundreds of idle connections, as the console's host may, pays no clock per connection: each
// worker waits in a poll without a bound.
TEST_F(SocketClientTest, AnIdleClientsWorkerSleepsUntilItHasSomethingToDo)
{
    struct Case
    {
        const char* what;
        bool connected;
    };
    for (const Case& c : {Case {"connected and idle", true}, Case {"without a connection", false}})
    {
        SCOPED_TRACE(c.what);
        mEndpoint = ClientEndpoint();
        std::unique_ptr<IPCServer> server = c.connected ? EchoServer() : nullptr;
        const std::vector<int> before = IpcTest::ProcessThreads();
        constexpr int kClients = 8;
        std::vector<std::unique_ptr<SocketClient>> clients;
        for (int i = 0; i < kClients; ++i)
        {
            clients.push_back(std::make_unique<SocketClient>("idle", mEndpoint, NotificationHandler(), 2000, c.connected));
            if (!c.connected)
                continue;
            ASSERT_EQ(clients.back()->SendRequest("hello", false), IPCErrorCode::Success);
            std::string reply;
            ASSERT_EQ(clients.back()->WaitForReply(reply), IPCErrorCode::Success);
            EXPECT_EQ(reply, "echo:hello");
        }
        std::vector<int> workers;
        const std::vector<int> after = IpcTest::ProcessThreads();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(workers));
        ASSERT_EQ(workers.size(), static_cast<std::size_t>(kClients));
        // Each worker comes to its wait (a bounded look, so that a worker still on its way is
        // waited for) and waits there with no clock.
        std::vector<std::optional<long long>> bounds;
        const auto read = [&] {
            bounds.clear();
            for (const int worker : workers)
                bounds.push_back(PollBound(worker));
            return std::all_of(bounds.begin(), bounds.end(), [](const auto& b) { return b == -1; });
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!read() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        for (std::size_t i = 0; i < bounds.size(); ++i)
            EXPECT_EQ(bounds[i], std::optional<long long>(-1))
                << "idle worker " << i << (bounds[i] ? " waits with a bound (ms): " + std::to_string(*bounds[i]) : std::string(" is in no poll"));
        // Still served at once after its wait.
        if (c.connected)
        {
            ASSERT_EQ(clients.front()->SendRequest("again", false), IPCErrorCode::Success);
            std::string reply;
            EXPECT_EQ(clients.front()->WaitForReply(reply), IPCErrorCode::Success);
            EXPECT_EQ(reply, "echo:again");
        }
        else
            EXPECT_EQ(clients.front()->SendMessage("lost", false), IPCErrorCode::Rejected);
    }
}

namespace
{
/// How often the thread has been switched out so far (slept or was put aside).
long ThreadSwitches(int thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    long switches = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            switches += std::stol(line.substr(line.find(':') + 1));
    return switches;
}
} // namespace

// A client without a notification handler writes its requests and messages and reads the replies
// on its caller's thread: its worker, which has nothing to read for it, sleeps through them (the
// hand-over to it and back cost each request two wakes more). A client with a handler still hands
// over, so that its notifications keep their one reader.
TEST_F(SocketClientTest, AClientWithoutHandlerExchangesOnItsCallersThreadWhileItsWorkerSleeps)
{
    auto server = EchoServer();
    for (const bool handler : {false, true})
    {
        SCOPED_TRACE(handler ? "with a notification handler" : "without a notification handler");
        const std::vector<int> before = IpcTest::ProcessThreads();
        SocketClient client("tool", mEndpoint, handler ? NotificationHandler([](const std::string&) {}) : NotificationHandler(),
                            2000, true);
        std::vector<int> workers;
        const std::vector<int> after = IpcTest::ProcessThreads();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(workers));
        ASSERT_EQ(workers.size(), 1u);
        std::string reply;
        ASSERT_EQ(client.SendRequest("first", false), IPCErrorCode::Success);
        ASSERT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
        // Counted from the worker's idle wait on (a bounded look: the worker may still be on its
        // way there from the connection's opening).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (PollBound(workers.front()) != std::optional<long long>(-1) && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_EQ(PollBound(workers.front()), std::optional<long long>(-1)) << "the worker came to no idle wait within 10 s";
        const long switchesBefore = ThreadSwitches(workers.front());
        constexpr int kRequests = 40;
        for (int i = 0; i < kRequests; ++i)
        {
            ASSERT_EQ(client.SendRequest("get " + std::to_string(i), false), IPCErrorCode::Success);
            ASSERT_EQ(client.WaitForReply(reply), IPCErrorCode::Success);
            EXPECT_EQ(reply, "echo:get " + std::to_string(i));
        }
        EXPECT_EQ(client.SendMessage("note", false), IPCErrorCode::Success);
        EXPECT_EQ(client.WaitForReply(reply), IPCErrorCode::NoPendingRequest);
        const long switched = ThreadSwitches(workers.front()) - switchesBefore;
        if (handler)
            EXPECT_GE(switched, kRequests) << "the worker of a client with a handler serves its requests";
        else
            EXPECT_LT(switched, 4) << "the worker woke " << switched << " times in " << kRequests << " requests";
    }
}
