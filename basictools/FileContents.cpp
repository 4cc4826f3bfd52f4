#include "FileContents.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane
{

FileContents ReadFileContents(const std::string& path)
{
    FileContents contents;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        contents.error = "Cannot open " + path + ": " + std::strerror(errno);
        return contents;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        contents.status = FileContents::Status::NotAFile;
        contents.error = path + " is not a file";
        return contents;
    }
    std::string bytes;
    // The size is a hint: the loop reads until the end, wherever it is by then.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;)
    {
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n > 0)
        {
            have += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd);
        contents.status = FileContents::Status::ReadFailed;
        contents.error = "Error reading " + path + ": " + std::strerror(error);
        return contents;
    }
    ::close(fd);
    bytes.resize(have);
    contents.status = FileContents::Status::Read;
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace Korvane
