#pragma once
// An inotify watch on a folder that may not exist yet: while it does not, on the nearest folder
// above it, whose events tell the next step of its creation.

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::VirtualMidi
{
/// Adds a watch as `inotify_add_watch` does (the watch, or -1 with errno set).
using AddFolderWatch = std::function<int(const std::string& path, uint32_t events)>;

/// Watches `folder` on `notifyFd`, or the nearest folder above it that exists; `watch` is the
/// watch kept so far (replaced, or -1). A folder on the way that appears while the one above it
/// is being watched is found (looked for once that watch is in place), so no step of the folder's
/// creation goes by without an event or a deeper watch. False when no folder on the way could be
/// watched, or the way kept changing under the walk: the caller then lists by a period. `add`
/// empty: `inotify_add_watch` on `notifyFd`.
bool WatchNearestFolder(int notifyFd, const std::string& folder, int& watch, const AddFolderWatch& add = {});
} // namespace Korvane::VirtualMidi
