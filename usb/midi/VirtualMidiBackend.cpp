#include "midi/VirtualMidiBackend.h"

#include "midi/VirtualPortProtocol.h"

#include <CLog.h>

#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace Korvane
{
namespace
{
class VirtualInputPort : public MidiInputPort
{
public:
    VirtualInputPort(std::string name, int fd, MidiPortCallback* callback)
        : mName(std::move(name)), mFd(fd), mWake(::eventfd(0, EFD_CLOEXEC)), mCallback(callback)
    {
    }
    ~VirtualInputPort() override
    {
        Stop();
        ::close(mFd);
        ::close(mWake);
    }
    std::string GetName() const override { return mName; }
    void Start() override
    {
        if (mThread.joinable())
            return;
        mStopping = false;
        mThread = std::thread([this] { Run(); });
    }
    void Stop() override
    {
        if (!mThread.joinable())
            return;
        mStopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(mWake, &one, sizeof(one));
        if (mThread.get_id() == std::this_thread::get_id())
        {
            mThread.detach();
            return;
        }
        mThread.join();
        uint64_t drained = 0;
        [[maybe_unused]] auto m = ::read(mWake, &drained, sizeof(drained));
    }

private:
    void Run()
    {
        VirtualMidi::FrameReader reader;
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        while (!mStopping)
        {
            pollfd fds[2] = {{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (mStopping || (fds[1].revents & POLLIN))
                break;
            if (!VirtualMidi::ReadInto(mFd, reader))
                break;  // the device went away
            while (!mStopping && reader.Next(type, payload))
                if (type == VirtualMidi::kMidi && !payload.empty() && mCallback != nullptr)
                    mCallback->handleIncomingMidiMessage(this, MakeMidiMessage(payload.data(), payload.size()));
        }
    }

    std::string mName;
    int mFd;
    int mWake;
    MidiPortCallback* mCallback;
    std::atomic<bool> mStopping {false};
    std::thread mThread;
};

class VirtualOutputPort : public MidiOutputPort
{
public:
    VirtualOutputPort(std::string name, int fd) : mName(std::move(name)), mFd(fd) {}
    ~VirtualOutputPort() override { ::close(mFd); }
    std::string GetName() const override { return mName; }

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        return VirtualMidi::WriteFrame(mFd, VirtualMidi::kMidi, message.getRawData(),
                                       static_cast<size_t>(message.getRawDataSize()));
    }

private:
    std::string mName;
    int mFd;
};
} // namespace

VirtualMidiBackend::VirtualMidiBackend(std::string folder) : mFolder(std::move(folder)) {}

std::string VirtualMidiBackend::Folder() const { return mFolder.empty() ? VirtualMidi::DefaultFolder() : mFolder; }

std::vector<MidiPortInfo> VirtualMidiBackend::ListInputs()
{
    std::vector<MidiPortInfo> ports;
    for (const auto& device : VirtualMidi::ListDevices(Folder()))
        if (!device.inputName.empty())
            ports.push_back({device.inputName, device.socketPath, -1, device.vendorId, device.productId});
    return ports;
}

std::vector<MidiPortInfo> VirtualMidiBackend::ListOutputs()
{
    std::vector<MidiPortInfo> ports;
    for (const auto& device : VirtualMidi::ListDevices(Folder()))
        if (!device.outputName.empty())
            ports.push_back({device.outputName, device.socketPath, -1, device.vendorId, device.productId});
    return ports;
}

std::unique_ptr<MidiInputPort> VirtualMidiBackend::OpenInput(const MidiPortInfo& info, MidiPortCallback* callback)
{
    const int fd = VirtualMidi::Connect(info.identifier, VirtualMidi::kRoleInput);
    if (fd < 0)
        return nullptr;
    return std::make_unique<VirtualInputPort>(info.name, fd, callback);
}

std::unique_ptr<MidiOutputPort> VirtualMidiBackend::OpenOutput(const MidiPortInfo& info)
{
    const int fd = VirtualMidi::Connect(info.identifier, VirtualMidi::kRoleOutput);
    if (fd < 0)
        return nullptr;
    return std::make_unique<VirtualOutputPort>(info.name, fd);
}
} // namespace Korvane
