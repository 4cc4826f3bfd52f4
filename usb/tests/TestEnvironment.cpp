// One private folder of virtual ports for the whole test program, set before any device-link
// object reads it.
#include "DeviceLinkTestSupport.h"

namespace
{
class VirtualPortFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mDir = std::make_unique<DeviceLinkTest::TempDir>();
        ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", (mDir->Path() + "/ports").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", mDir->Path().c_str(), 1);
        std::string error;
        Korvane::VirtualMidi::EnsurePrivateFolder(mDir->Path() + "/ports", error);
    }
    void TearDown() override { mDir.reset(); }

private:
    std::unique_ptr<DeviceLinkTest::TempDir> mDir;
};

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new VirtualPortFolder);
} // namespace
