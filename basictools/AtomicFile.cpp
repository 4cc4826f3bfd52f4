#include "AtomicFile.h"

#include "CLog.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane
{
namespace
{
std::string ResolveSymbolicLink(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty())
    {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
bool SyncFolderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = ::fsync(fd);
    // Some file systems do not flush folders: nothing more can be done there.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP))
        result = 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return result == 0;
}
} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data)
{
    if (path.empty())
        return false;
    const std::string target = ResolveSymbolicLink(path);

    static std::atomic<unsigned> counter {0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        KLOG("file", Korvane::kLogError, "Cannot create a temporary file for ", path, ": ", std::strerror(errno));
        return false;
    }

    struct stat existing {};
    bool ok = true;
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        KLOG("file", Korvane::kLogError, "Error writing ", path, ": ", std::strerror(error));
        return false;
    }
    // The rename is an entry of the folder: until the folder is on the disk, a crash can bring the
    // old file back, or leave none.
    if (!SyncFolderOf(target))
    {
        KLOG("file", Korvane::kLogError, "Error writing ", path, ": its folder could not be flushed to the disk: ",
             std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Korvane
