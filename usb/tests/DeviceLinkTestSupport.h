#pragma once
// Helpers of the device-link tests: a private temporary folder, the simulator process with its
// control connection, and short time limits.

#include <device/UsbTypes.h>
#include <midi/MidiDevices.h>
#include <midi/MidiPorts.h>
#include <midi/VirtualPortProtocol.h>
#include <sysex/SysexSettings.h>

#include <gtest/gtest.h>
#include <testing/ChildProcess.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace DeviceLinkTest
{
/// A folder under the test's temporary directory, removed with its content.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/qxdl-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        mPath = ::mkdtemp(buffer.data());
        ::chmod(mPath.c_str(), 0700);
    }
    ~TempDir() { std::system(("rm -rf '" + mPath + "'").c_str()); }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

/// Polls the condition every 10 ms until it holds or the time is up; answers whether it held.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// The virtual USB bus of one test: a private folder of virtual ports below `root` and short USB
/// time limits, both as they were again at the end.
class VirtualBusScope
{
public:
    explicit VirtualBusScope(const std::string& root)
    {
        // The process's folder, not the environment: the device threads list it meanwhile.
        mFolderBefore = Korvane::VirtualMidi::GetProcessFolder();
        Korvane::VirtualMidi::SetProcessFolder(root + "/ports");
        std::string error;
        Korvane::VirtualMidi::EnsurePrivateFolder(root + "/ports", error);
        mTimeouts = Korvane::USB::GetUsbTimeouts();
        auto shorter = mTimeouts;
        shorter.dfuArrivalMs = 3000;
        shorter.controlMs = 2000;
        Korvane::USB::SetUsbTimeouts(shorter);
    }
    ~VirtualBusScope()
    {
        Korvane::USB::SetUsbTimeouts(mTimeouts);
        Korvane::VirtualMidi::SetProcessFolder(mFolderBefore);
    }
    VirtualBusScope(const VirtualBusScope&) = delete;
    VirtualBusScope& operator=(const VirtualBusScope&) = delete;

private:
    std::string mFolderBefore;
    Korvane::USB::UsbTimeouts mTimeouts;
};

/// Short limits so that failing exchanges end quickly.
inline void UseShortTimeouts()
{
    Korvane::SysexSettings sysex;
    sysex.ackTimeoutMs = 1000;
    sysex.chunkTimeoutMs = 1000;
    sysex.maxResends = 3;
    sysex.replyTimeoutMs = 500;
    Korvane::SetSysexSettings(sysex);
    Korvane::DetectionSettings detection;
    detection.nameRounds = 2;
    detection.roundPauseMs = 20;
    detection.identityAttempts = 2;
    detection.identityWaitMs = 500;
    detection.retryPeriodMs = 100;
    detection.maxRetries = 2;
    Korvane::MidiDevices::SetDetectionSettings(detection);
}

/// One simulator process serving virtual ports in `folder`.
class SimulatorProcess
{
public:
    SimulatorProcess(const std::string& folder, const std::string& id, std::vector<std::string> extra)
        : mFolder(folder), mId(id), mChild(QNX_SIMULATOR_EXE, Arguments(folder, id, std::move(extra)))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline && !Ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SimulatorProcess()
    {
        if (mControl >= 0)
            ::close(mControl);
    }
    bool Ready()
    {
        for (const auto& d : Korvane::VirtualMidi::ListDevices(mFolder))
            if (d.id == mId)
                return true;
        return false;
    }
    /// Sends a control command and answers the reply text.
    std::string Command(const std::string& text)
    {
        namespace VM = Korvane::VirtualMidi;
        if (mControl < 0)
            mControl = VM::Connect(mFolder + "/" + mId + ".sock", VM::kRoleControl);
        if (mControl < 0 || !VM::WriteFrame(mControl, VM::kCommand, reinterpret_cast<const uint8_t*>(text.data()),
                                            text.size()))
            return "error: no control connection";
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        while (!mReader.Next(type, payload))
            if (!VM::ReadInto(mControl, mReader))
                return "error: connection closed";
        return std::string(payload.begin(), payload.end());
    }

private:
    static std::vector<std::string> Arguments(const std::string& folder, const std::string& id,
                                              std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"--folder", folder, "--id", id, "--log", folder + "/" + id + ".log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::string mFolder;
    std::string mId;
    QnxTest::ChildProcess mChild;
    int mControl = -1;
    Korvane::VirtualMidi::FrameReader mReader;
};

/// The synthesizer's registration.
inline Korvane::MidiDeviceEntry SynthesizerEntry()
{
    Korvane::MidiDeviceEntry entry;
    entry.name = "Quartonyx VST";
    entry.tag = 1;
    entry.vendorId = 0x1C75;
    entry.productIds = {0x0406, 0x0407};
    return entry;
}

/// A preset whose bytes use all 8 bits.
inline void FillPreset(uint32_t seed, std::vector<uint8_t>& metadata, std::vector<uint8_t>& data,
                       std::vector<uint8_t>& sequence)
{
    metadata.assign(64, 0);
    data.assign(4096, 0);
    sequence.assign(4096, 0);
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<uint8_t>(x);
    };
    for (auto& b : metadata)
        b = next();
    for (auto& b : data)
        b = next();
    for (auto& b : sequence)
        b = next();
}
} // namespace DeviceLinkTest
