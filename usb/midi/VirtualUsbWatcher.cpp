#include "midi/VirtualUsbWatcher.h"

#include "midi/UsbMidiDeviceManager.h"
#include "midi/VirtualPortProtocol.h"

#include <chrono>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace Korvane::VirtualMidi
{
VirtualUsbWatcher::VirtualUsbWatcher(std::string folder, Report report, std::string threadName)
    : mFolder(std::move(folder)), mReport(std::move(report)), mThreadName(std::move(threadName))
{
    mThread = std::thread([this] { Run(); });
}

VirtualUsbWatcher::~VirtualUsbWatcher()
{
    mStopping = true;
    if (mThread.joinable())
        mThread.join();
}

std::string VirtualUsbWatcher::Folder() const { return mFolder.empty() ? DefaultFolder() : mFolder; }

void VirtualUsbWatcher::Run()
{
    SetCurrentThreadName(mThreadName.c_str(), mThreadName.size());
    struct Watch
    {
        int fd;
        FrameReader reader;
    };
    std::map<std::string, Watch> watches;
    auto lastScan = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (!mStopping)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastScan >= std::chrono::milliseconds(100))
        {
            lastScan = now;
            for (const auto& device : ListDevices(Folder()))
            {
                if (watches.count(device.id) != 0)
                    continue;
                const int fd = Connect(device.socketPath, kRoleUsb);
                if (fd >= 0)
                    watches.emplace(device.id, Watch {fd, {}});
            }
        }
        std::vector<pollfd> fds;
        std::vector<std::string> keys;
        for (auto& [key, watch] : watches)
        {
            fds.push_back({watch.fd, POLLIN, 0});
            keys.push_back(key);
        }
        if (fds.empty())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i)
        {
            if (fds[i].revents == 0)
                continue;
            auto& watch = watches[keys[i]];
            const bool alive = ReadInto(watch.fd, watch.reader);
            uint8_t type = 0;
            std::vector<uint8_t> payload;
            while (watch.reader.Next(type, payload))
                if ((type == kArrived || type == kRemoved) && payload.size() >= 4)
                    mReport(keys[i], uint16_t(payload[0] | (payload[1] << 8)), uint16_t(payload[2] | (payload[3] << 8)),
                            type == kArrived);
            if (!alive)
            {
                mReport(keys[i], 0, 0, false);
                ::close(watch.fd);
                watches.erase(keys[i]);
            }
        }
    }
    for (auto& [key, watch] : watches)
        ::close(watch.fd);
}
} // namespace Korvane::VirtualMidi
