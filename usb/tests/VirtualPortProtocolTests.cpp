// The device descriptions of the virtual port folder, as the MIDI backend and the USB watcher's
// thread list them every tenth of a second.
#include "DeviceLinkTestSupport.h"

#include <midi/VirtualPortProtocol.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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

private:
    int mFd;
    bool mBound = false;
};

TEST(VirtualPortFolderTest, ADescriptionThatDoesNotReadIsLeftOutAndTheOthersAreListed)
{
    DeviceLinkTest::TempDir dir;
    const std::string folder = dir.Path() + "/ports";
    std::string error;
    ASSERT_TRUE(VirtualMidi::EnsurePrivateFolder(folder, error)) << error;
    ListeningSocket socket(folder + "/good.sock");
    ASSERT_TRUE(socket.Bound());
    VirtualMidi::DeviceInfo good;
    good.id = "good";
    good.inputName = "Good In";
    good.outputName = "Good Out";
    good.socketPath = folder + "/good.sock";
    ASSERT_TRUE(VirtualMidi::WriteDeviceInfo(folder, good));
    // Sorted before the good one; every read of it fails (EIO), as a read on a descriptor that
    // another thread closed meanwhile does (EBADF).
    ASSERT_EQ(::symlink("/proc/self/mem", (folder + "/bad.json").c_str()), 0);

    std::vector<VirtualMidi::DeviceInfo> devices;
    ASSERT_NO_THROW(devices = VirtualMidi::ListDevices(folder));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "good");
    EXPECT_EQ(devices[0].inputName, "Good In");
    EXPECT_EQ(devices[0].socketPath, folder + "/good.sock");
}
} // namespace
