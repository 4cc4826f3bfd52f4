// The watch of an endpoint's server: it tells when the server stops or its process ends, and
// only then; a stopped watch tells nothing.

#include "messaging/IPCServer.h"
#include "messaging/SocketEndWatch.h"

#include "IpcTestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Korvane::IPC;
using IpcTest::Eventually;

namespace
{
/// A server of the endpoint, in this process or in a child that the test kills.
IPCServer::MessageHandler Ignore()
{
    return [](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) {};
}
} // namespace

// The server stops here, or its process is killed: the watch tells once, and watches no more.
TEST(SocketEndWatchTest, TheServersStopOrItsProcessEndIsToldOnce)
{
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "killed" : "stopped");
        const std::string endpoint = IpcTest::UniqueEndpoint("end-watch");
        std::unique_ptr<IPCServer> server;
        pid_t child = -1;
        if (killed)
        {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                ::close(ready[0]);
                IPCServer own(endpoint, TransportKind::Socket);
                own.RunServer(Ignore());
                const char ok = QnxTest::WaitUntil([&] { return own.IsListening(); }) ? 1 : 0;
                (void)!::write(ready[1], &ok, 1);
                for (;;)
                    ::pause();
            }
            ::close(ready[1]);
            char ok = 0;
            ASSERT_EQ(::read(ready[0], &ok, 1), 1);
            ::close(ready[0]);
            if (ok != 1)
            {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                FAIL() << "the other program's endpoint did not listen within its bound";
            }
        }
        else
        {
            server = std::make_unique<IPCServer>(endpoint, TransportKind::Socket);
            server->RunServer(Ignore());
            ASSERT_TRUE(Eventually([&] { return server->IsListening(); }));
        }
        std::atomic<int> ended {0};
        SocketEndWatch watch;
        ASSERT_EQ(watch.Watch(endpoint, [&] { ++ended; }), SocketEndWatch::Start::Watching);
        EXPECT_TRUE(watch.IsWatching());
        EXPECT_EQ(ended.load(), 0);
        if (killed)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        else
            server->StopServer();
        EXPECT_TRUE(Eventually([&] { return ended.load() == 1; }));
        EXPECT_FALSE(watch.IsWatching());
        // Nothing serves it now.
        EXPECT_EQ(watch.Watch(endpoint, [&] { ++ended; }), SocketEndWatch::Start::NoServer);
        EXPECT_EQ(ended.load(), 1);
    }
}

// A watch stopped (or gone) while its server lives tells nothing, then or when the server stops.
TEST(SocketEndWatchTest, AStoppedWatchTellsNothing)
{
    const std::string endpoint = IpcTest::UniqueEndpoint("end-watch");
    IPCServer server(endpoint, TransportKind::Socket);
    server.RunServer(Ignore());
    ASSERT_TRUE(Eventually([&] { return server.IsListening(); }));
    std::atomic<int> ended {0};
    {
        SocketEndWatch watch;
        ASSERT_EQ(watch.Watch(endpoint, [&] { ++ended; }), SocketEndWatch::Start::Watching);
        watch.Stop();
        EXPECT_FALSE(watch.IsWatching());
        ASSERT_EQ(watch.Watch(endpoint, [&] { ++ended; }), SocketEndWatch::Start::Watching);
    }
    server.StopServer();
    EXPECT_EQ(ended.load(), 0);
}
