#include "messaging/IPCServer.h"
#include "messaging/SocketFrame.h"
#include "messaging/SocketServer.h"
#include "testing/FramePeer.h"

#include "IpcTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Korvane::IPC;

namespace
{

std::string UniqueEndpoint()
{
    return IpcTest::UniqueEndpoint("test");
}

using IpcTest::Eventually;

using Peer = QnxTest::FramePeer;

struct Received
{
    std::string text;
    bool expectsReply = false;
    std::string source;
    int64_t id = 0;
    bool hasPeer = false;
    bool replied = false;
};

class SocketServerTest : public ::testing::Test
{
protected:
    void SetUp() override { mEndpoint = UniqueEndpoint(); }
    /// A handler that records every message and answers requests with "echo:" + text.
    MessageHandler Recorder()
    {
        return [this](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
            Received r {text, reply, session->GetSource(), session->GetId(), session->HasPeer(), false};
            r.replied = session->Reply("echo:" + text);
            std::lock_guard<std::mutex> lock(mLock);
            mSessions.push_back(session);
            mReceived.push_back(r);
        };
    }
    std::vector<Received> Seen()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mReceived;
    }
    std::string mEndpoint;
    std::mutex mLock;
    std::vector<Received> mReceived;
    std::vector<std::shared_ptr<IMessageServer::Session>> mSessions;
};

} // namespace

TEST(SocketFrameTest, AClientRequestIsTheLengthInHostOrderThenSourceReplyAndMessage)
{
    const std::string frame = SocketFrame::Frame(SocketFrame::ClientBody("tool", true, "help"));
    const std::string body = "source:tool\nreply:1\nmessage:help";
    uint32_t length = 0;
    std::memcpy(&length, frame.data(), 4);
    EXPECT_EQ(length, body.size());
    EXPECT_EQ(frame.substr(4), body);
    EXPECT_EQ(SocketFrame::ServerBody("ep", true, "x"), "source:ep\nnotif:x");
}

TEST(SocketFrameTest, HeadersThatAreNotFramesOfThisTransportAreRefused)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"source:tool\nreply:1\nmessage:hi", true},
        {"source:tool\nmessage:hi", true},
        {"source:tool\nnotif:hi", true},
        {"sourc\nmessage:hi", false},
        {"origin:tool\nmessage:hi", false},
        {"source:tool\nreply:2\nmessage:hi", false},
        {"source:tool\nreply:11\nmessage:hi", false},
        {"source:tool\nother:hi", false},
        {"", false},
    };
    for (const auto& [body, valid] : cases)
    {
        std::istringstream stream(body);
        SocketFrame::Header header;
        EXPECT_EQ(SocketFrame::ParseFrameHeader(stream, header), valid) << body;
        if (valid)
        {
            EXPECT_EQ(header.source, "tool");
            EXPECT_EQ(SocketFrame::ReadPayload(stream), "hi");
        }
    }
}

TEST(SocketFrameTest, LeadingNewlinesAndOneTrailingNewlineDoNotSurviveTheText)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\nabc\n", "abc"},
        {"a\n\nb", "a\n\nb"},
        {"a\n\n", "a\n"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
    {
        std::istringstream stream(SocketFrame::ServerBody("ep", false, text));
        SocketFrame::Header header;
        ASSERT_TRUE(SocketFrame::ParseFrameHeader(stream, header));
        EXPECT_EQ(SocketFrame::ReadPayload(stream), expected);
    }
}

TEST(SocketFrameTest, LongEndpointNamesAreCutAlikeOnBothEnds)
{
    const std::string path = SocketFrame::SocketPath(std::string(150, 'x'));
    sockaddr_un address {};
    EXPECT_EQ(SocketFrame::FillAddress(path, address), 104u);
    EXPECT_EQ(std::strlen(address.sun_path), 103u);
}

TEST_F(SocketServerTest, ARequestIsHandledAndAnsweredWithTheEndpointAsSource)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    Peer peer(mEndpoint);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(peer.Send("help", true));
    EXPECT_EQ(peer.Receive(), "source:" + mEndpoint + "\nmessage:echo:help");
    ASSERT_TRUE(peer.Send("quiet", false));
    ASSERT_TRUE(Eventually([&] { return Seen().size() == 2; }));
    const auto seen = Seen();
    EXPECT_TRUE(seen[0].expectsReply && seen[0].replied);
    EXPECT_FALSE(seen[1].expectsReply || seen[1].replied);
    EXPECT_EQ(seen[0].source, "tool");
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_TRUE(seen[0].hasPeer);
    EXPECT_EQ(server.GetSessionCount(), 1u);
}

TEST_F(SocketServerTest, TwoFramesInOneBurstAreBothHandledAndSessionsAreNumberedInOrder)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    {
        Peer first(mEndpoint);
        ASSERT_TRUE(first.SendRaw(SocketFrame::Frame(SocketFrame::ClientBody("a", true, "one"))
                      + SocketFrame::Frame(SocketFrame::ClientBody("a", true, "two"))));
        EXPECT_EQ(first.Receive(), "source:" + mEndpoint + "\nmessage:echo:one");
        EXPECT_EQ(first.Receive(), "source:" + mEndpoint + "\nmessage:echo:two");
    }
    ASSERT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; }));
    Peer second(mEndpoint);
    ASSERT_TRUE(second.Send("three", true));
    EXPECT_FALSE(second.Receive().empty());
    Eventually([&] { return Seen().size() >= 3; }); // the handler records after its reply has gone out
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].id, 1);
    EXPECT_EQ(seen[2].id, 2);
}

TEST_F(SocketServerTest, AConnectionWhoseDescriptorIsPastTheSelectLimitIsServedLikeAnyOther)
{
    // A process that holds many files (a host with many plug-ins) hands the server descriptors
    // past 1024, which a select()-based wait could not watch.
    IpcTest::ManyOpenFiles files(1100);
    if (!files.Reached(1100))
        GTEST_SKIP() << "the hard limit of open files is " << files.HardLimit();
    {
        IPCServer server(mEndpoint, TransportKind::Socket);
        server.RunServer(Recorder());
        ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
        Peer peer(mEndpoint);
        ASSERT_TRUE(peer.Connected());
        ASSERT_TRUE(peer.Send("far", true));
        EXPECT_EQ(peer.Receive(), "source:" + mEndpoint + "\nmessage:echo:far");
    }
    mSessions.clear();
}

TEST_F(SocketServerTest, BrokenZeroLengthAndOversizedFramesCloseOnlyTheirSession)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    const uint32_t huge = SocketFrame::kMaxBodyLength + 1;
    const std::vector<std::string> frames = {
        SocketFrame::Frame(""),
        SocketFrame::Frame("origin:x\nmessage:hi"),
        std::string(reinterpret_cast<const char*>(&huge), 4),
    };
    for (const std::string& frame : frames)
    {
        Peer peer(mEndpoint);
        ASSERT_TRUE(peer.SendRaw(frame));
        EXPECT_TRUE(peer.Closed());
    }
    Peer good(mEndpoint);
    ASSERT_TRUE(good.Send("still", true));
    EXPECT_EQ(good.Receive(), "source:" + mEndpoint + "\nmessage:echo:still");
    Eventually([&] { return !Seen().empty(); }); // the handler records after its reply has gone out
    EXPECT_EQ(Seen().size(), 1u);
}

TEST_F(SocketServerTest, InjectedMessagesReachTheHandlerThroughASessionWithoutPeer)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.InjectMessage("ignored", "before");
    server.RunServer(Recorder());
    server.InjectMessage("host", "hello");
    ASSERT_TRUE(Eventually([&] { return !Seen().empty(); }));
    const Received r = Seen().front();
    EXPECT_EQ(r.text, "hello");
    EXPECT_EQ(r.source, "host");
    EXPECT_EQ(r.id, -1);
    EXPECT_FALSE(r.hasPeer || r.expectsReply || r.replied);
}

TEST_F(SocketServerTest, NotificationsGoToTheirSessionAsNotif)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    Peer peer(mEndpoint);
    ASSERT_TRUE(peer.Send("hi", false));
    ASSERT_TRUE(Eventually([&] { return Seen().size() == 1; }));
    server.SendNotification(mSessions.front(), "news");
    EXPECT_EQ(peer.Receive(), "source:" + mEndpoint + "\nnotif:news");
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingNotifications(); }));
}

TEST_F(SocketServerTest, ASecondServerWaitsForTheEndpointAndTakesItOverWhenFree)
{
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    {
        // A stale socket file without a lock holder is replaced.
        FILE* stale = std::fopen(path.c_str(), "w");
        ASSERT_NE(stale, nullptr);
        std::fclose(stale);
    }
    auto first = std::make_unique<IPCServer>(mEndpoint, TransportKind::Socket);
    first->RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return first->IsListening(); }));
    IPCServer second(mEndpoint, TransportKind::Socket);
    second.RunServer(Recorder());
    EXPECT_TRUE(second.IsRunning());
    // It tries the held endpoint every pass (a few each 300 ms) and never claims it meanwhile:
    // callers connect as soon as it says it listens.
    bool claimed = false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
         !claimed && std::chrono::steady_clock::now() < end;)
        claimed = second.IsListening();
    EXPECT_FALSE(claimed);
    first.reset();
    EXPECT_TRUE(Eventually([&] { return second.IsListening(); }));
    Peer peer(mEndpoint);
    ASSERT_TRUE(peer.Send("x", true));
    EXPECT_FALSE(peer.Receive().empty());
    second.StopServer();
    EXPECT_FALSE(second.IsRunning());
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket file goes with its server";
}

// A server that has taken the endpoint's lock and does not listen yet holds it as its own: it
// never reads its own lock as another server's, and every other server reads it held.
TEST_F(SocketServerTest, ALockTakenBeforeListeningIsTheServersOwnAndAnothersForTheRest)
{
    // The second server stops between taking the lock and listening, until told to go on
    // (within a bound: the servers below stop before what the hook uses goes).
    std::promise<void> taken;
    std::promise<void> goOn;
    const std::shared_future<void> told = goOn.get_future().share();
    std::atomic<bool> armed {false};
    struct Unhook
    {
        ~Unhook() { SocketServer::SetLockTakenHook(nullptr); }
    } unhook;
    SocketServer::SetLockTakenHook([&, endpoint = mEndpoint](const std::string& name) {
        if (name != endpoint || !armed.exchange(false))
            return;
        taken.set_value();
        if (told.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            ADD_FAILURE() << "the server was not told to go on within 10 s";
    });

    auto first = std::make_unique<IPCServer>(mEndpoint, TransportKind::Socket);
    first->RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return first->IsListening(); }));
    IPCServer second(mEndpoint, TransportKind::Socket);
    second.RunServer(Recorder());
    IPCServer idle(mEndpoint, TransportKind::Socket);
    EXPECT_TRUE(second.IsHeldElsewhere());
    EXPECT_FALSE(first->IsHeldElsewhere());

    armed = true;
    first.reset();
    ASSERT_EQ(taken.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the second server did not take the free lock";
    EXPECT_FALSE(second.IsListening());
    EXPECT_FALSE(second.IsHeldElsewhere()) << "the server read its own lock as another's";
    EXPECT_TRUE(idle.IsHeldElsewhere());
    goOn.set_value();
    ASSERT_TRUE(Eventually([&] { return second.IsListening(); }));
    EXPECT_FALSE(second.IsHeldElsewhere());
    EXPECT_TRUE(idle.IsHeldElsewhere());
    second.StopServer();
    EXPECT_FALSE(idle.IsHeldElsewhere());
}

TEST_F(SocketServerTest, SocketAndLockFileGoWithTheServerAndAForeignLockIsTakenOver)
{
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    ASSERT_FALSE(path.empty());
    const std::string lock = path + ".lock";
    // A lock file nobody holds, left by another user (here: mode 0000, which nobody but root
    // may open, and owned by someone else when root can make it so).
    {
        const int file = ::open(lock.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0000);
        ASSERT_GE(file, 0);
        ::close(file);
        if (geteuid() == 0)
        {
            ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
        }
    }
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    struct stat info {};
    ASSERT_EQ(::stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Peer peer(mEndpoint);
    ASSERT_TRUE(peer.Send("x", true));
    EXPECT_FALSE(peer.Receive().empty());
    server.StopServer();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_NE(::access(lock.c_str(), F_OK), 0) << "the lock file goes with its server";
}

// A server whose process is killed leaves its socket and lock file: they are removed as left
// only while no server holds the lock; a living server's stay and it keeps serving.
TEST_F(SocketServerTest, FilesOfAKilledServerAreRemovedAndALiveServersAreKept)
{
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    ASSERT_FALSE(path.empty());
    const std::string lock = path + ".lock";
    EXPECT_FALSE(SocketServer::RemoveAbandoned(mEndpoint)) << "nothing was left";

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(ready[0]);
        IPCServer own(mEndpoint, TransportKind::Socket);
        own.RunServer([](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {});
        const char ok = Eventually([&] { return own.IsListening(); }) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    const bool read = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    // The other program lives: its files are its own.
    EXPECT_FALSE(SocketServer::RemoveAbandoned(mEndpoint));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(read && ok == 1) << "the other program's endpoint did not listen within its bound";
    ASSERT_EQ(::access(path.c_str(), F_OK), 0) << "a killed server leaves its socket";
    ASSERT_EQ(::access(lock.c_str(), F_OK), 0);
    EXPECT_TRUE(SocketServer::RemoveAbandoned(mEndpoint));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_NE(::access(lock.c_str(), F_OK), 0);

    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    EXPECT_FALSE(SocketServer::RemoveAbandoned(mEndpoint));
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
    EXPECT_EQ(::access(lock.c_str(), F_OK), 0);
    Peer peer(mEndpoint);
    ASSERT_TRUE(peer.Send("x", true));
    EXPECT_FALSE(peer.Receive().empty());
}

TEST(SocketFrameTest, EndpointsLiveInAFolderOfTheUserThatNobodyElseMayEnter)
{
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before != nullptr ? before : "";
    char folder[] = "/tmp/qnx-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string own = "/tmp/Korvane-" + std::to_string(geteuid());
    // A private runtime folder is used; one that others may enter, or a relative one, is not.
    const std::vector<std::pair<mode_t, std::string>> cases = {
        {0700, folder},
        {0755, own},
        {0711, own},
    };
    for (const auto& [mode, expected] : cases)
    {
        ASSERT_EQ(::chmod(folder, mode), 0);
        ::setenv("XDG_RUNTIME_DIR", folder, 1);
        EXPECT_EQ(SocketFrame::RuntimeFolder(), expected) << std::oct << mode;
        EXPECT_EQ(SocketFrame::SocketPath("ep"), expected + "/Korvane.ep");
    }
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(SocketFrame::RuntimeFolder(), own);
    struct stat info {};
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    if (saved.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ::rmdir(folder);
}

TEST_F(SocketServerTest, OnlyTheOwnerMayConnect)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    const std::string path = SocketFrame::SocketPath(mEndpoint);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    if (geteuid() != 0)
        GTEST_SKIP() << "a peer of another user needs root to be made";
    // Even where the socket's mode lets another user in (and a link in an open folder leads
    // there), the server refuses that peer.
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    char open[] = "/tmp/qnx-open-XXXXXX";
    ASSERT_NE(::mkdtemp(open), nullptr);
    ASSERT_EQ(::chmod(open, 0755), 0);
    const std::string link = std::string(open) + "/endpoint";
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        Peer peer(Peer::SocketAt {link});
        if (!peer.Connected())
            _exit(3);
        peer.Send("intruder", true); // may already fail: the server drops the connection at once
        _exit(peer.Receive().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Seen().empty());
    ::unlink(link.c_str());
    ::rmdir(open);
}

TEST(IPCServerTest, OnlyTheSocketTransportExistsHere)
{
    EXPECT_THROW(IPCServer("x", TransportKind::XPC), std::invalid_argument);
}

// The server closes a broken connection on its thread; this thread then takes the freed
// descriptor numbers for files of its own while the server keeps serving. The server must never
// name those numbers to its wait set (ThreadSanitizer reports the descriptor race otherwise).
TEST_F(SocketServerTest, AClosedConnectionsNumberTakenByAnotherFileIsNotTouchedByTheServer)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    for (int round = 0; round < 5; ++round)
    {
        {
            Peer broken(mEndpoint);
            ASSERT_TRUE(broken.SendRaw(SocketFrame::Frame("")));
            EXPECT_TRUE(broken.Closed());
        }
        std::vector<int> taken;
        for (int i = 0; i < 4; ++i)
        {
            int ends[2] = {-1, -1};
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            taken.insert(taken.end(), {ends[0], ends[1]});
        }
        // A round trip is two passes of the server's thread, each bringing its wait set up to date.
        Peer good(mEndpoint);
        ASSERT_TRUE(good.Send("pass", true));
        EXPECT_EQ(good.Receive(), "source:" + mEndpoint + "\nmessage:echo:pass");
        for (const int fd : taken)
            ::close(fd);
    }
}

// The server keeps, for each connection it watches, what it waits for, and brings that up to date
// only for the connections a pass touched. Many connections that went idle keep being served as
// they speak again; those that close among them (their numbers taken by new connections) are
// served no more, the new ones are; a notification reaches an idle one; the count follows.
TEST_F(SocketServerTest, ManyConnectionsThatGoIdleCloseAndComeBackAreEachServedAsThemselves)
{
    IPCServer server(mEndpoint, TransportKind::Socket);
    server.RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    const std::string answer = "source:" + mEndpoint + "\nmessage:echo:";
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 40; ++i)
    {
        peers.push_back(std::make_unique<Peer>(mEndpoint));
        ASSERT_TRUE(peers.back()->Send("first " + std::to_string(i), true));
        ASSERT_EQ(peers.back()->Receive(), answer + "first " + std::to_string(i));
    }
    ASSERT_TRUE(Eventually([&] { return server.GetSessionCount() == 40; }));
    // Every other one closes; as many new ones come, on the numbers just freed.
    for (std::size_t i = 0; i < peers.size(); i += 2)
        peers[i].reset();
    ASSERT_TRUE(Eventually([&] { return server.GetSessionCount() == 20; }));
    for (std::size_t i = 0; i < peers.size(); i += 2)
    {
        peers[i] = std::make_unique<Peer>(mEndpoint);
        ASSERT_TRUE(peers[i]->Send("new " + std::to_string(i), true));
        ASSERT_EQ(peers[i]->Receive(), answer + "new " + std::to_string(i));
    }
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 40; }));
    // The ones that stayed idle meanwhile, from the last to the first.
    for (std::size_t k = peers.size(); k > 0; --k)
    {
        const std::size_t i = k - 1;
        ASSERT_TRUE(peers[i]->Send("again " + std::to_string(i), true));
        EXPECT_EQ(peers[i]->Receive(), answer + "again " + std::to_string(i));
    }
    // A notification to the session of an idle connection, found by its last message.
    std::shared_ptr<IMessageServer::Session> target;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (std::size_t i = 0; i < mReceived.size(); ++i)
            if (mReceived[i].text == "again 7")
                target = mSessions[i];
    }
    ASSERT_NE(target, nullptr);
    server.SendNotification(target, "news");
    EXPECT_EQ(peers[7]->Receive(), "source:" + mEndpoint + "\nnotif:news");
    ASSERT_TRUE(peers[7]->Send("after", true));
    EXPECT_EQ(peers[7]->Receive(), answer + "after");
    target.reset();
    peers.clear();
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; }));
    server.StopServer();
    mSessions.clear();
}

namespace
{
/// The descriptor number under which this process holds the socket listening at `path`, or -1.
int ListeningDescriptor(const std::string& path)
{
    // The listening socket's inode (flags __SO_ACCEPTCON), then the descriptor naming it.
    std::ifstream table("/proc/self/net/unix");
    std::string inode;
    for (std::string line; inode.empty() && std::getline(table, line);)
    {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, node, named;
        if (fields >> number >> references >> protocol >> flags >> type >> state >> node >> named && named == path
            && flags == "00010000")
            inode = node;
    }
    if (inode.empty())
        return -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "socket:[" + inode + "]")
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}
} // namespace

// A server watches its listener from the first pass that has it, once, not again every pass: a
// listener opened anew (a server run again, one that took a held endpoint over), mostly under the
// number the one before had, is watched like the first and serves beside idle connections.
TEST_F(SocketServerTest, AListenerOpenedAnewIsWatchedWhateverNumberItComesBackUnder)
{
    for (const bool takeOver : {false, true})
    {
        SCOPED_TRACE(takeOver ? "taken over from another server" : "the same server run again");
        mEndpoint = UniqueEndpoint();
        const std::string path = SocketFrame::SocketPath(mEndpoint);
        auto holder = std::make_unique<SocketServer>(mEndpoint);
        holder->RunServer(Recorder());
        ASSERT_TRUE(Eventually([&] { return holder->IsListening(); }));
        int number = ListeningDescriptor(path);
        SocketServer server(mEndpoint);
        if (takeOver)
            server.RunServer(Recorder());
        int repeated = 0;
        for (int round = 0; round < 3; ++round)
        {
            // The listener goes (the holder's, then this server's own) and this server opens one.
            if (round == 0)
                holder.reset();
            else
                server.StopServer();
            if (round > 0 || !takeOver)
                server.RunServer(Recorder());
            ASSERT_TRUE(Eventually([&] { return server.IsListening(); })) << "round " << round;
            const int now = ListeningDescriptor(path);
            repeated += now == number ? 1 : 0;
            number = now;
            const std::string answer = "source:" + mEndpoint + "\nmessage:echo:";
            // Answered first: connections to a listener nobody watches would block once its
            // queue is full.
            Peer peer(mEndpoint);
            ASSERT_TRUE(peer.Send("round " + std::to_string(round), true));
            ASSERT_EQ(peer.Receive(), answer + "round " + std::to_string(round)) << "round " << round << ", listener " << now;
            std::vector<std::unique_ptr<Peer>> idle;
            for (int i = 0; i < 30; ++i)
                idle.push_back(std::make_unique<Peer>(mEndpoint));
            ASSERT_TRUE(idle.back()->Send("last", true));
            EXPECT_EQ(idle.back()->Receive(), answer + "last") << "round " << round;
            ASSERT_TRUE(peer.Send("again", true));
            EXPECT_EQ(peer.Receive(), answer + "again") << "round " << round;
        }
        // Whether a number came back is the kernel's choice: said, not required.
        std::cout << (takeOver ? "take-over" : "run again") << ": the listener came back under its number " << repeated
                  << " of 3 times\n";
        server.StopServer();
        std::lock_guard<std::mutex> lock(mLock);
        mReceived.clear();
        mSessions.clear();
    }
}

namespace
{
/// The bound of the epoll wait the thread is blocked in, as the kernel shows its system call (the
/// fourth argument, in ms; -1 for none); nothing while the thread is in no epoll wait.
std::optional<long long> EpollWaitBound(int thread)
{
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long long number = -1;
    std::string set, events, count, bound;
    if (!(call >> number >> set >> events >> count >> bound) || (number != SYS_epoll_wait && number != SYS_epoll_pwait))
        return std::nullopt;
    return static_cast<long long>(static_cast<int>(std::stoull(bound, nullptr, 16)));
}
} // namespace

// A server waiting for an endpoint another server holds pauses between its looks at the lock in a
// wait its stop ends (a poll of its wake), never in a sleep: a stop once waited out two pauses
// of 50 ms, and with it the message thread of a Connect (the hold's server stopped and started
// again), which then missed the user's next clicks.
TEST_F(SocketServerTest, AServerWaitingForAHeldEndpointPausesInAWaitItsStopEnds)
{
    auto first = std::make_unique<SocketServer>(mEndpoint);
    first->RunServer(Recorder());
    ASSERT_TRUE(Eventually([&] { return first->IsListening(); }));
    const std::vector<int> before = IpcTest::ProcessThreads();
    SocketServer second(mEndpoint);
    second.RunServer(Recorder());
    std::vector<int> added;
    const std::vector<int> after = IpcTest::ProcessThreads();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    // The first of its pauses that the kernel shows (a bounded look: other calls come between).
    std::optional<long> pause;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !pause && std::chrono::steady_clock::now() < end;)
    {
        std::ifstream call("/proc/self/task/" + std::to_string(added.front()) + "/syscall");
        long number = -1;
        if (call >> number && (number == SYS_poll || number == SYS_ppoll || number == SYS_nanosleep
                               || number == SYS_clock_nanosleep))
            pause = number;
        else
            std::this_thread::yield();
    }
    ASSERT_TRUE(pause.has_value()) << "the waiting server made no pause within 10 s";
    EXPECT_TRUE(*pause == SYS_poll || *pause == SYS_ppoll) << "the waiting server pauses in a sleep (system call "
                                                          << *pause << ") that its stop cannot end";
    EXPECT_FALSE(second.IsListening());
    second.StopServer();
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(first->IsListening());
}

// An idle server sleeps until something comes: no clock wakes its thread, with no connection or
// beside an idle one (the console's server lives in every instance of the plug-in, editor open or
// not); a request, a notification, an injected message and the stop each wake it at once.
TEST_F(SocketServerTest, AnIdleServerWaitsWithoutAClockAndIsStillServedAtOnce)
{
    for (const bool connected : {false, true})
    {
        SCOPED_TRACE(connected ? "beside an idle connection" : "with no connection");
        mEndpoint = UniqueEndpoint();
        const std::vector<int> before = IpcTest::ProcessThreads();
        auto server = std::make_unique<SocketServer>(mEndpoint);
        server->RunServer(Recorder());
        ASSERT_TRUE(Eventually([&] { return server->IsListening(); }));
        std::vector<int> added;
        const std::vector<int> after = IpcTest::ProcessThreads();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u);
        std::unique_ptr<Peer> peer;
        if (connected)
        {
            peer = std::make_unique<Peer>(mEndpoint);
            ASSERT_TRUE(peer->Send("hello", true));
            EXPECT_EQ(peer->Receive(), "source:" + mEndpoint + "\nmessage:echo:hello");
        }
        // The thread comes to its wait (a bounded look, so that a thread still on its way is waited
        // for) and waits there with no clock.
        std::optional<long long> bound;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((bound = EpollWaitBound(added.front())) != std::optional<long long>(-1)
               && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        EXPECT_EQ(bound, std::optional<long long>(-1))
            << (bound ? "the idle server waits with a bound (ms): " + std::to_string(*bound) : std::string("the server is in no wait"));
        server->InjectMessage("host", "injected");
        ASSERT_TRUE(Eventually([&] { return !Seen().empty() && Seen().back().text == "injected"; }));
        if (connected)
        {
            server->SendNotification(mSessions.front(), "news");
            EXPECT_EQ(peer->Receive(), "source:" + mEndpoint + "\nnotif:news");
            ASSERT_TRUE(peer->Send("again", true));
            EXPECT_EQ(peer->Receive(), "source:" + mEndpoint + "\nmessage:echo:again");
        }
        server->StopServer();
        server.reset();
        std::lock_guard<std::mutex> lock(mLock);
        mReceived.clear();
        mSessions.clear();
    }
}
