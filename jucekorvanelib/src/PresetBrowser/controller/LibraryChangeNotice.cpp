#include "PresetBrowser/controller/LibraryChangeNotice.h"

#include "CLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace Korvane::JuceKorvaneLib
{

LibraryChangeNotice::LibraryChangeNotice(const std::string& databasePath, std::function<void()> changed)
    : mName(std::filesystem::path(databasePath).filename().string()), mChanged(std::move(changed))
{
    const std::string folder = std::filesystem::path(databasePath).parent_path().string();
    if (mName.empty() || folder.empty())
        return;
    mNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    mStop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mNotify < 0 || mStop < 0
        || ::inotify_add_watch(mNotify, folder.c_str(),
                               IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR) < 0)
    {
        KLOG("database", kLogWarning, "The library folder ", folder, " cannot be watched (", std::strerror(errno),
             "): other programs' changes are seen at the next look");
        if (mNotify >= 0)
            ::close(mNotify);
        if (mStop >= 0)
            ::close(mStop);
        mNotify = mStop = -1;
        return;
    }
    mThread = std::thread([this] { Watch(); });
}

LibraryChangeNotice::~LibraryChangeNotice()
{
    if (mThread.joinable())
    {
        const uint64_t one = 1;
        (void)!::write(mStop, &one, sizeof(one));
        mThread.join();
    }
    if (mNotify >= 0)
        ::close(mNotify);
    if (mStop >= 0)
        ::close(mStop);
    // What the thread asked for before it ended is not run.
    cancelPendingUpdate();
}

bool LibraryChangeNotice::IsDatabaseFile(const std::string& name) const
{
    return name == mName || name == mName + "-wal" || name == mName + "-journal";
}

void LibraryChangeNotice::Watch()
{
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        pollfd fds[2] = {{mNotify, POLLIN, 0}, {mStop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            KLOG("database", kLogWarning, "The library folder's watch ended (", std::strerror(errno),
                 "): other programs' changes are seen at the next look");
            return;
        }
        if (fds[1].revents != 0)
            return;
        bool told = false;
        for (;;)
        {
            const ssize_t length = ::read(mNotify, buffer, sizeof(buffer));
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len > 0 && IsDatabaseFile(event->name))
                    told = true;
            }
        }
        if (told)
            triggerAsyncUpdate();
    }
}

void LibraryChangeNotice::handleAsyncUpdate()
{
    if (mChanged)
        mChanged();
}

} // namespace Korvane::JuceKorvaneLib
