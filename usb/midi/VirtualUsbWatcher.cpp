#include "midi/VirtualUsbWatcher.h"

#include "midi/NearestFolderWatch.h"
#include "midi/UsbMidiDeviceManager.h"
#include "midi/VirtualPortProtocol.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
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

namespace
{
/// Reads what is waiting on a non-blocking descriptor (inotify's events, an eventfd's count).
void Drain(int fd)
{
    alignas(inotify_event) char buffer[4096];
    while (::read(fd, buffer, sizeof(buffer)) > 0)
    {
    }
}
} // namespace

void VirtualUsbWatcher::Run()
{
    SetCurrentThreadName(mThreadName.c_str(), mThreadName.size());
    struct Watch
    {
        int fd;
        FrameReader reader;
    };
    std::map<std::string, Watch> watches;
    // The folder is listed when something changes in it (inotify), when the process's folder
    // changes (SetProcessFolder adds to the wake descriptor) and, only while the folder cannot be
    // watched or a listed device refused the connection, every listing period.
    const int notifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int folderWatch = -1;
    if (mWakeFd >= 0)
        AddFolderWake(mWakeFd);
    bool listingDue = true;
    bool periodic = true;
    auto lastScan = std::chrono::steady_clock::now() - kListingPeriod;
    while (!mStopping)
    {
        mPasses.fetch_add(1, std::memory_order_relaxed);
        auto now = std::chrono::steady_clock::now();
        if (listingDue || (periodic && now - lastScan >= kListingPeriod))
        {
            listingDue = false;
            lastScan = now;
            const std::string folder = Folder();
            // Watched before it is listed: what arrives after the listing has its event.
            const bool watched = notifyFd >= 0 && WatchNearestFolder(notifyFd, folder, folderWatch);
            bool refused = false;
            for (const auto& device : ListDevices(folder))
            {
                if (watches.count(device.id) != 0)
                    continue;
                const int fd = Connect(device.socketPath, kRoleUsb);
                if (fd >= 0)
                {
                    watches.emplace(device.id, Watch {fd, {}});
                    // A device without a USB identity (a controller keyboard) announces nothing:
                    // its connection is its arrival, reported with ids 0.
                    if (device.vendorId < 0 || device.productId < 0)
                        mReport(device.id, 0, 0, true);
                }
                else
                    refused = true;
            }
            periodic = !watched || refused;
            mListings.fetch_add(1, std::memory_order_relaxed);
            now = std::chrono::steady_clock::now();
        }
        // The connections, the stop, the folder's changes and (when periodic) the next listing
        // are all this thread waits for.
        std::vector<pollfd> fds;
        std::vector<std::string> keys;
        for (auto& [key, watch] : watches)
        {
            fds.push_back({watch.fd, POLLIN, 0});
            keys.push_back(key);
        }
        const size_t wakeIndex = fds.size();
        if (mWakeFd >= 0)
            fds.push_back({mWakeFd, POLLIN, 0});
        const size_t notifyIndex = fds.size();
        if (notifyFd >= 0)
            fds.push_back({notifyFd, POLLIN, 0});
        const auto untilListing =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastScan + kListingPeriod - now).count();
        // Without a stop descriptor the stop is only seen at the next pass: the period bounds it.
        const int timeoutMs =
            periodic || mWakeFd < 0 ? static_cast<int>(std::max<long long>(1, untilListing + 1)) : -1;
        if (fds.empty())
        {
            // No descriptor at all (the system refused them): the stop is seen within the period.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            continue;
        }
        mWaitingForChange.store(timeoutMs < 0, std::memory_order_release);
        const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        mWaitingForChange.store(false, std::memory_order_release);
        if (ready <= 0)
            continue;
        if (mWakeFd >= 0 && fds[wakeIndex].revents != 0)
        {
            Drain(mWakeFd);
            listingDue = true;
        }
        if (notifyFd >= 0 && fds[notifyIndex].revents != 0)
        {
            Drain(notifyFd);
            listingDue = true;
        }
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
                // The device may be back already: its description is looked at again.
                listingDue = true;
            }
        }
    }
    if (mWakeFd >= 0)
        RemoveFolderWake(mWakeFd);
    if (notifyFd >= 0)
        ::close(notifyFd);
    for (auto& [key, watch] : watches)
        ::close(watch.fd);
}
} // namespace Korvane::VirtualMidi
