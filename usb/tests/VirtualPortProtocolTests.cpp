// The device descriptions of the virtual port folder, as the MIDI backend and the USB watcher's
// thread list them.
#include "DeviceLinkTestSupport.h"

#include <midi/NearestFolderWatch.h>
#include <midi/VirtualMidiBackend.h>
#include <midi/VirtualPortProtocol.h>
#include <midi/VirtualUsbWatcher.h>

#include <fcntl.h>
#include <poll.h>

#include <sys/inotify.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

using namespace Korvane;

namespace
{
/// A listening socket at `path`, closed with the object.
class ListeningSocket
{
public:
    explicit ListeningSocket(const std::string& path) : mFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        mBound = mFd >= 0 && ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
                 && ::listen(mFd, 1) == 0;
    }
    ~ListeningSocket() { ::close(mFd); }
    bool Bound() const { return mBound; }
    /// The next connection, or -1 after `ms`.
    int Accept(int ms) const
    {
        pollfd wait {mFd, POLLIN, 0};
        return ::poll(&wait, 1, ms) == 1 ? ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    }

private:
    int mFd;
    bool mBound = false;
};

/// A private port folder with one device socket listening in it.
class VirtualPortFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(VirtualMidi::EnsurePrivateFolder(folder, error)) << error;
        socket = std::make_unique<ListeningSocket>(socketPath);
        ASSERT_TRUE(socket->Bound());
    }
    /// A device listening at the fixture's socket.
    VirtualMidi::DeviceInfo Device(const std::string& id) const
    {
        VirtualMidi::DeviceInfo device;
        device.id = id;
        device.inputName = id + " In";
        device.outputName = id + " Out";
        device.socketPath = socketPath;
        return device;
    }
    /// Whether `done` came true within 10 s.
    template <typename Done>
    static bool WaitFor(Done done)
    {
        return DeviceLinkTest::WaitUntil(done, 10000);
    }
    DeviceLinkTest::TempDir dir;
    const std::string folder = dir.Path() + "/ports";
    const std::string socketPath = folder + "/synth.sock";
    std::unique_ptr<ListeningSocket> socket;
};

TEST_F(VirtualPortFolderTest, ADescriptionThatDoesNotReadIsLeftOutAndTheOthersAreListed)
{
    VirtualMidi::DeviceInfo good;
    good.id = "good";
    good.inputName = "Good In";
    good.outputName = "Good Out";
    good.socketPath = socketPath;
    ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, good));
    // Sorted before the good one; every read of it fails (EIO), as a read on a descriptor that
    // another thread closed meanwhile does (EBADF).
    ASSERT_EQ(::symlink("/proc/self/mem", (folder + "/bad.json").c_str()), 0);

    std::vector<VirtualMidi::DeviceInfo> devices;
    ASSERT_NO_THROW(devices = VirtualMidi::ListDevices(folder));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "good");
    EXPECT_EQ(devices[0].inputName, "Good In");
    EXPECT_EQ(devices[0].socketPath, socketPath);
}

TEST_F(VirtualPortFolderTest, ADescriptionWhoseSocketNobodyListensOnAnyMoreIsNoDevice)
{
    // A killed simulator leaves its description and its socket file; the one started after it
    // names the same ports. The dead one sorts first.
    const std::string deadSocket = folder + "/dead.sock";
    std::make_unique<ListeningSocket>(deadSocket).reset();
    ASSERT_EQ(::access(deadSocket.c_str(), F_OK), 0);
    VirtualMidi::DeviceInfo dead = Device("a-dead");
    dead.inputName = dead.outputName = "Synth";
    dead.socketPath = deadSocket;
    VirtualMidi::DeviceInfo live = Device("b-live");
    live.inputName = live.outputName = "Synth";
    ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, dead));
    ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, live));

    const auto devices = VirtualMidi::ListDevices(folder);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "b-live");
    VirtualMidiBackend backend(folder);
    const auto outputs = backend.ListOutputs();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_NE(backend.OpenOutput(outputs[0]), nullptr);
    // The listing connected to nobody: the live device's backlog holds only the port's connection.
    const int port = socket->Accept(2000);
    EXPECT_GE(port, 0);
    EXPECT_LT(socket->Accept(0), 0);
    if (port >= 0)
        ::close(port);
}

/// Deletes the port that calls it, from the port's own reading thread.
struct DeletingCallback : MidiPortCallback
{
    void handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage&) override
    {
        port.reset();
        ++calls;
    }
    std::unique_ptr<MidiInputPort> port;
    std::atomic<int> calls {0};
};

TEST_F(VirtualPortFolderTest, AnInputPortDeletedFromItsOwnCallbackEndsItsThreadAndClosesItsSocket)
{
    DeletingCallback callback;
    VirtualMidiBackend backend(folder);
    callback.port = backend.OpenInput({"Synth In", socketPath}, &callback);
    ASSERT_NE(callback.port, nullptr);
    const int peer = socket->Accept(2000);
    ASSERT_GE(peer, 0);
    callback.port->Start();
    // Two messages in one read (one send: with two, the port could read the first and close
    // before the second was written): the second must not reach the deleted port.
    const uint8_t frame[] = {VirtualMidi::kMidi, 3, 0, 0, 0, 0x90, 60, 100};
    uint8_t twice[2 * sizeof(frame)];
    std::memcpy(twice, frame, sizeof(frame));
    std::memcpy(twice + sizeof(frame), frame, sizeof(frame));
    ASSERT_EQ(::send(peer, twice, sizeof(twice), MSG_NOSIGNAL), static_cast<ssize_t>(sizeof(twice)));

    // The port's socket closes once its thread has ended: the peer reads to the end.
    bool closed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t byte = 0;
    while (!closed && std::chrono::steady_clock::now() < until)
    {
        pollfd wait {peer, POLLIN, 0};
        if (::poll(&wait, 1, 50) == 1)
            closed = ::read(peer, &byte, 1) <= 0;
    }
    ::close(peer);
    EXPECT_TRUE(closed);
    EXPECT_EQ(callback.calls.load(), 1);
    EXPECT_EQ(callback.port, nullptr);
    // The thread was not left to itself: it is joined here (and would be when the module goes).
    EXPECT_EQ(VirtualMidiBackend::JoinEndedPortThreads(), 1u);
    EXPECT_EQ(VirtualMidiBackend::JoinEndedPortThreads(), 0u);
}
} // namespace

TEST_F(VirtualPortFolderTest, TheUsbWatcherListsTheFolderOnlyWhenItChanges)
{
    // Without a device, and with one whose connection stays silent: after its first listing the
    // thread has nothing to do until the folder changes, and waits with no period (a listing
    // every 100 ms would never wait so).
    for (const bool withDevice : {false, true})
    {
        SCOPED_TRACE(withDevice ? "a silent device" : "no device");
        if (withDevice)
        {
            // With USB ids: a device without them is reported as it connects.
            VirtualMidi::DeviceInfo silent = Device("silent");
            silent.vendorId = 0x1C75;
            silent.productId = 0x0406;
            ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, silent));
        }
        std::atomic<int> reports {0};
        int peer = -1;
        {
            VirtualMidi::VirtualUsbWatcher watcher(
                folder, [&](const std::string&, uint16_t, uint16_t, bool) { ++reports; }, "WatcherTest");
            if (withDevice)
            {
                peer = socket->Accept(5000);
                ASSERT_GE(peer, 0) << "the watcher never connected to the device";
            }
            ASSERT_TRUE(WaitFor([&] { return watcher.ListingCount() >= 1; }));
            EXPECT_TRUE(WaitFor([&] { return watcher.IsWaitingForAChange(); })) << "the thread never waited for a change alone";
            EXPECT_EQ(watcher.ListingCount(), 1u);
            EXPECT_LE(watcher.PassCount(), 2u);
        }
        if (peer >= 0)
            ::close(peer);
        EXPECT_EQ(reports.load(), 0);
    }
}

TEST_F(VirtualPortFolderTest, TheUsbWatcherFindsADeviceThatArrivesLaterAndFollowsTheProcessFolder)
{
    // The device's description comes after the first listing; then the process's folder moves to
    // one that does not exist yet, where the next device appears.
    const std::string moved = dir.Path() + "/later/ports";
    const std::string movedSocketPath = moved + "/moved.sock";
    VirtualMidi::SetProcessFolder(folder);
    {
        VirtualMidi::VirtualUsbWatcher watcher("", [](const std::string&, uint16_t, uint16_t, bool) {}, "WatcherTest");
        ASSERT_TRUE(WaitFor([&] { return watcher.ListingCount() >= 1; }));
        ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, Device("late")));
        const int peer = socket->Accept(5000);
        EXPECT_GE(peer, 0) << "the watcher never connected to the device that came later";
        if (peer >= 0)
            ::close(peer);

        VirtualMidi::SetProcessFolder(moved);
        ASSERT_TRUE(WaitFor([&] { return watcher.Folder() == moved && watcher.ListingCount() >= 2; }));
        std::string error;
        ASSERT_EQ(::mkdir((dir.Path() + "/later").c_str(), 0700), 0);
        ASSERT_TRUE(VirtualMidi::EnsurePrivateFolder(moved, error)) << error;
        ListeningSocket movedSocket(movedSocketPath);
        ASSERT_TRUE(movedSocket.Bound());
        VirtualMidi::DeviceInfo device = Device("moved");
        device.socketPath = movedSocketPath;
        ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(moved, device));
        const int movedPeer = movedSocket.Accept(5000);
        EXPECT_GE(movedPeer, 0) << "the watcher never connected to the device in the new folder";
        if (movedPeer >= 0)
            ::close(movedPeer);
    }
    VirtualMidi::SetProcessFolder("");
}

TEST(NearestFolderWatchTest, AFolderThatAppearsBetweenTheWatchesOfItsLevelsIsWatchedItself)
{
    // The folder's levels are made by another thread while the walk goes up from the folder: a
    // level that appears after its own watch failed and before the one above it holds gives no
    // event above. Each case makes the folders listed, right after the failed watch of the given
    // path; then a file written in the folder must have its event.
    struct Case
    {
        const char* name;
        bool upperFirst;               // "later" made before the walk
        const char* missAt;            // the path (below the base) whose failed watch makes them
        std::vector<const char*> made; // the folders made then, in order
    };
    const Case cases[] = {
        {"the folder itself", true, "later/ports", {"later/ports"}},
        {"both levels at the first miss", false, "later/ports", {"later", "later/ports"}},
        {"both levels at the second miss", false, "later", {"later", "later/ports"}},
        {"nothing meanwhile", false, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceLinkTest::TempDir dir;
        const std::string base = dir.Path();
        const std::string folder = base + "/later/ports";
        if (c.upperFirst)
        {
            ASSERT_EQ(::mkdir((base + "/later").c_str(), 0700), 0);
        }
        const int notifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(notifyFd, 0);
        bool madeThem = false;
        const auto add = [&](const std::string& path, uint32_t events) {
            const int added = ::inotify_add_watch(notifyFd, path.c_str(), events);
            const int error = errno;
            if (added < 0 && !madeThem && path == base + "/" + c.missAt)
            {
                madeThem = true;
                for (const char* made : c.made)
                    EXPECT_EQ(::mkdir((base + "/" + made).c_str(), 0700), 0) << made;
            }
            errno = error;
            return added;
        };
        int watch = -1;
        ASSERT_TRUE(VirtualMidi::WatchNearestFolder(notifyFd, folder, watch, add));
        // What the walk's own steps gave is read; the folder's own change must come after.
        alignas(inotify_event) char buffer[4096];
        while (::read(notifyFd, buffer, sizeof(buffer)) > 0)
        {
        }
        if (c.made.empty())
        {
            // Still missing: its levels' arrival is what tells it.
            ASSERT_EQ(::mkdir((base + "/later").c_str(), 0700), 0);
        }
        else
        {
            const int file = ::open((folder + "/device.json").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ::close(file);
        }
        pollfd wait {notifyFd, POLLIN, 0};
        EXPECT_EQ(::poll(&wait, 1, 0), 1) << "no event for a change in the folder";
        ::close(notifyFd);
    }
}

TEST_F(VirtualPortFolderTest, TheUsbWatcherConnectsAgainToADeviceWhoseConnectionClosed)
{
    // A device that restarts behind the description it left in the folder: nothing appears in
    // the folder, but the closed connection has the folder looked at again.
    ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, Device("restarting")));
    std::atomic<int> gone {0};
    VirtualMidi::VirtualUsbWatcher watcher(
        folder, [&](const std::string&, uint16_t, uint16_t, bool arrived) { gone += arrived ? 0 : 1; }, "WatcherTest");
    const int first = socket->Accept(5000);
    ASSERT_GE(first, 0) << "the watcher never connected to the device";
    // Its greeting read first: the connection was made whole before it closes.
    uint8_t hello[6] = {};
    size_t got = 0;
    while (got < sizeof(hello))
    {
        pollfd wait {first, POLLIN, 0};
        const ssize_t n = ::poll(&wait, 1, 5000) == 1 ? ::read(first, hello + got, sizeof(hello) - got) : -1;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ASSERT_EQ(got, sizeof(hello)) << "the watcher's connection sent no greeting";
    ::close(first);
    const int again = socket->Accept(5000);
    EXPECT_GE(again, 0) << "the watcher did not connect again once the connection closed";
    if (again >= 0)
        ::close(again);
    EXPECT_GE(gone.load(), 1);
}

TEST_F(VirtualPortFolderTest, AWatcherThatAStaticOwnsEndsAfterTheProcessFoldersStatics)
{
    // The shared USB manager is a static: its watcher ends during the static destruction of the
    // module (the process's end, or a host unloading the plug-in), after whatever the watcher's
    // thread first made when it started, the process folder's wakes among them, which static
    // destruction ends first. The watcher's last act, taking its wake back, must still find them.
    // In a new process (the test program again), whose statics are all made by this statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Made before the watcher's thread starts, so ended after what that thread makes.
            static std::unique_ptr<VirtualMidi::VirtualUsbWatcher> kept;
            kept = std::make_unique<VirtualMidi::VirtualUsbWatcher>(
                folder, [](const std::string&, uint16_t, uint16_t, bool) {}, "WatcherTest");
            const bool listed = WaitFor([&] { return kept->ListingCount() >= 1; });
            std::exit(listed ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(VirtualPortFolderTest, AProcessFolderReplacesTheEnvironmentsWhileTheDeviceThreadsListIt)
{
    // A test's bus of its own is set while the watcher's thread lists the folder: the process's
    // folder, never the environment, which that thread reads meanwhile.
    const std::string fromEnvironment = VirtualMidi::DefaultFolder();
    std::atomic<bool> stop {false};
    std::atomic<int> listings {0};
    std::thread lister([&] {
        while (!stop)
        {
            (void)VirtualMidi::ListDevices(VirtualMidi::DefaultFolder());
            ++listings;
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        VirtualMidi::SetProcessFolder(dir.Path() + "/bus" + std::to_string(i % 2));
        EXPECT_EQ(VirtualMidi::DefaultFolder(), dir.Path() + "/bus" + std::to_string(i % 2));
    }
    while (listings.load() == 0)
        std::this_thread::yield();
    stop = true;
    lister.join();
    VirtualMidi::SetProcessFolder("");
    EXPECT_EQ(VirtualMidi::GetProcessFolder(), "");
    EXPECT_EQ(VirtualMidi::DefaultFolder(), fromEnvironment);
}
