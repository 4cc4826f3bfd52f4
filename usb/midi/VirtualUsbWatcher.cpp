#include "midi/VirtualUsbWatcher.h"

#include "midi/UsbMidiDeviceManager.h"
#include "midi/VirtualPortProtocol.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace Korvane::VirtualMidi
{
VirtualUsbWatcher::VirtualUsbWatcher(std::string folder, Report report, std::string threadName)
    : mFolder(std::move(folder))
    , mReport(std::move(report))
    , mThreadName(std::move(threadName))
    , mWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    mThread = std::thread([this] { Run(); });
}

VirtualUsbWatcher::~VirtualUsbWatcher()
{
    mStopping = true;
    // The thread waits for its connections and its next listing: the stop ends that wait.
    if (mWakeFd >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWakeFd, &one, sizeof(one));
    }
    if (mThread.joinable())
        mThread.join();
    if (mWakeFd >= 0)
        ::close(mWakeFd);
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
    auto lastScan = std::chrono::steady_clock::now() - kListingPeriod;
    while (!mStopping)
    {
        mPasses.fetch_add(1, std::memory_order_relaxed);
        auto now = std::chrono::steady_clock::now();
        if (now - lastScan >= kListingPeriod)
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
            mListings.fetch_add(1, std::memory_order_relaxed);
            now = std::chrono::steady_clock::now();
        }
        // The connections, the stop and the next listing are all this thread waits for: it
        // sleeps through the listing period unless one of them comes.
        std::vector<pollfd> fds;
        std::vector<std::string> keys;
        for (auto& [key, watch] : watches)
        {
            fds.push_back({watch.fd, POLLIN, 0});
            keys.push_back(key);
        }
        if (mWakeFd >= 0)
            fds.push_back({mWakeFd, POLLIN, 0});
        const auto untilListing =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastScan + kListingPeriod - now).count();
        const int timeoutMs = static_cast<int>(std::max<long long>(1, untilListing + 1));
        if (fds.empty())
        {
            // No stop descriptor (the system refused one): the stop is seen within the period.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            continue;
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
            continue;
        for (size_t i = 0; i < keys.size(); ++i)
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
