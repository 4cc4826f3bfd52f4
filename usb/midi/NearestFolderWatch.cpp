#include "midi/NearestFolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace Korvane::VirtualMidi
{
namespace
{
/// What makes a watched folder's listing due: an entry that appears in it (a device's description
/// is renamed into place), its mode or owner, and the folder itself going. On the nearest folder
/// above one that does not exist yet, the same events tell its creation.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

/// The walk starts again from `folder` at most this often when folders on the way keep
/// appearing under it; a folder's creation takes one new start per missing level.
constexpr int kMostWalks = 32;

/// `path`'s parent ("/" for a top-level entry), or empty for "/" itself.
std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// The entry of `folder` one level below `above` (which is one of its parents).
std::string StepBelow(const std::string& folder, const std::string& above)
{
    const size_t from = above == "/" ? 1 : above.size() + 1;
    const size_t slash = folder.find('/', from);
    return slash == std::string::npos ? folder : folder.substr(0, slash);
}
} // namespace

bool WatchNearestFolder(int notifyFd, const std::string& folder, int& watch, const AddFolderWatch& add)
{
    const std::string target = folder.empty() ? std::string("/") : folder;
    const auto addWatch = [&](const std::string& path) {
        return add ? add(path, kFolderEvents) : ::inotify_add_watch(notifyFd, path.c_str(), kFolderEvents);
    };
    for (int walk = 0; walk < kMostWalks; ++walk)
    {
        std::string path = target;
        int added = -1;
        for (;;)
        {
            added = addWatch(path);
            if (added >= 0)
                break;
            const std::string parent = Parent(path);
            if ((errno != ENOENT && errno != ENOTDIR) || parent.empty())
                break;
            path = parent;
        }
        if (added < 0)
            break;
        if (watch >= 0 && watch != added)
            ::inotify_rm_watch(notifyFd, watch);
        watch = added;
        if (path == target)
            return true;
        // The level below may have appeared after its own watch failed and before this one was
        // in place: its creation then gave no event here. Looked at now that the watch holds, a
        // level still missing will tell its arrival; one that is there has the walk start again.
        struct stat below {};
        if (::stat(StepBelow(target, path).c_str(), &below) != 0 || !S_ISDIR(below.st_mode))
            return true;
    }
    if (watch >= 0)
        ::inotify_rm_watch(notifyFd, watch);
    watch = -1;
    return false;
}
} // namespace Korvane::VirtualMidi
