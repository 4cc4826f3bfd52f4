#include "FileContents.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane
{
namespace
{
FileContents Refused(FileContents::Status status, std::string error)
{
    FileContents contents;
    contents.status = status;
    contents.error = std::move(error);
    return contents;
}

FileContents TooLarge(const std::string& path, std::size_t maxBytes)
{
    return Refused(FileContents::Status::TooLarge,
                   path + " is too large (more than " + std::to_string(maxBytes) + " bytes)");
}

FileContents NotAFile(const std::string& path, mode_t mode)
{
    const char* kind = S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket"
                                                    : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not regular";
    return Refused(FileContents::Status::NotAFile, path + " is not a file (" + kind + ")");
}

/// Owns one descriptor.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

FileContents ReadFileContents(const std::string& path, std::size_t maxBytes)
{
    // A named pipe opened for reading waits for a writer, a device may act on being opened: the
    // kind of file is checked first, and the open cannot wait whatever is at the path by then.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Refused(FileContents::Status::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return NotAFile(path, info.st_mode);
    const Descriptor file {::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        return Refused(FileContents::Status::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno));
    if (::fstat(file.fd, &info) != 0)
        return Refused(FileContents::Status::ReadFailed, "Error reading " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return NotAFile(path, info.st_mode);
    // A regular file: its reads wait for the disk as any read does (and never answer "try again").
    if (const int flags = ::fcntl(file.fd, F_GETFL); flags != -1)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    const std::size_t size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (size > maxBytes)
        return TooLarge(path, maxBytes);

    std::string bytes;
    // The size is a hint: the loop reads until the end, wherever it is by then, and one byte more
    // than the limit at most.
    const std::size_t cap = maxBytes == kAnyFileSize ? maxBytes : maxBytes + 1;
    bytes.resize(std::min(size + 1, cap));
    std::size_t have = 0;
    for (;;)
    {
        if (have == bytes.size())
        {
            if (have > maxBytes)
                return TooLarge(path, maxBytes);
            bytes.resize(std::min(bytes.size() * 2, cap));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (n > 0)
        {
            have += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        return Refused(FileContents::Status::ReadFailed, "Error reading " + path + ": " + std::strerror(errno));
    }
    if (have > maxBytes)
        return TooLarge(path, maxBytes);
    bytes.resize(have);
    FileContents contents;
    contents.status = FileContents::Status::Read;
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace Korvane
