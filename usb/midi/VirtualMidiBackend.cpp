#include "midi/VirtualMidiBackend.h"

#include "midi/VirtualPortProtocol.h"

#include <CLog.h>
#include <ModuleExitSteps.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace Korvane
{
namespace
{
/// The reading threads of ports stopped from their own callback. Each ends by itself once its
/// callback returns; they are joined here, at the next hand-over or at the latest at the module's
/// exit (ModuleExitSteps), before its code goes: no thread outlives the module. Not when the
/// static object goes: that runs under the system loader's lock, which an ending thread may wait
/// for itself (its thread-local objects).
class EndingThreads
{
public:
    static EndingThreads& Get()
    {
        static EndingThreads threads;
        return threads;
    }
    ~EndingThreads()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (std::thread& t : mThreads)
        {
            if (!t.joinable())
                continue;
            KLOG("midi", kLogError, "A virtual port's reading thread is still there as the library goes: nobody joined it");
            t.detach();
        }
    }

    /// Called on `thread` itself: the earlier ones are joined, this one waits for the next call.
    void HandOver(std::thread thread)
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ended.swap(mThreads);
            mThreads.push_back(std::move(thread));
        }
        for (std::thread& t : ended)
            if (t.joinable())
                t.join();
    }
    /// Joins every thread handed over but the caller's own; answers how many it joined.
    std::size_t JoinAll()
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ended.swap(mThreads);
        }
        std::size_t joined = 0;
        for (std::thread& t : ended)
        {
            if (t.get_id() == std::this_thread::get_id())
            {
                // Asked from a callback of its own: it stays for the next call.
                std::lock_guard<std::mutex> lock(mMutex);
                mThreads.push_back(std::move(t));
                continue;
            }
            if (t.joinable())
                t.join();
            ++joined;
        }
        return joined;
    }

private:
    EndingThreads()
    {
        ModuleExitSteps::Add([] {
            EndingThreads::Get().JoinAll();
            return true;
        });
    }
    std::mutex mMutex;
    std::vector<std::thread> mThreads;
};

class VirtualInputPort : public MidiInputPort
{
public:
    VirtualInputPort(std::string name, int fd, MidiPortCallback* callback)
        : mName(std::move(name)), mLine(std::make_shared<Line>(fd)), mCallback(callback)
    {
    }
    ~VirtualInputPort() override { Stop(); }
    std::string GetName() const override { return mName; }
    void Start() override
    {
        if (mThread.joinable())
            return;
        mLine->stopping = false;
        mThread = std::thread([this, line = mLine] { Run(*line); });
    }
    void Stop() override
    {
        if (!mThread.joinable())
            return;
        mLine->stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(mLine->wake, &one, sizeof(one));
        if (mThread.get_id() == std::this_thread::get_id())
        {
            // Stopped (or deleted) from its own callback: the thread ends by itself once the
            // callback returns, reading only the line it holds; it is joined later.
            EndingThreads::Get().HandOver(std::move(mThread));
            return;
        }
        mThread.join();
        uint64_t drained = 0;
        [[maybe_unused]] auto m = ::read(mLine->wake, &drained, sizeof(drained));
    }

private:
    /// The socket, the wake-up and the stop flag: shared with the reading thread, which may
    /// outlive the port when the port is deleted from its own callback; the last owner closes.
    struct Line
    {
        explicit Line(int socket) : fd(socket), wake(::eventfd(0, EFD_CLOEXEC)) {}
        ~Line()
        {
            ::close(fd);
            if (wake >= 0)
                ::close(wake);
        }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        const int fd;
        const int wake;
        std::atomic<bool> stopping {false};
    };

    /// The reading thread; `this` is touched only while `line.stopping` is false.
    void Run(Line& line)
    {
        VirtualMidi::FrameReader reader;
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        while (!line.stopping)
        {
            pollfd fds[2] = {{line.fd, POLLIN, 0}, {line.wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (line.stopping || (fds[1].revents & POLLIN))
                break;
            if (!VirtualMidi::ReadInto(line.fd, reader))
                break;  // the device went away
            while (!line.stopping && reader.Next(type, payload))
                if (type == VirtualMidi::kMidi && !payload.empty() && mCallback != nullptr)
                    mCallback->handleIncomingMidiMessage(this, MakeMidiMessage(payload.data(), payload.size()));
        }
    }

    std::string mName;
    std::shared_ptr<Line> mLine;
    MidiPortCallback* mCallback;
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

std::size_t VirtualMidiBackend::JoinEndedPortThreads() { return EndingThreads::Get().JoinAll(); }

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
