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

/// Reads the rest of an open regular file of `size` bytes (as its status gave them) into a text:
/// to its end, wherever it is by then, and one byte more than the limit at most. With
/// `endAtSize`, a read that stops short exactly at `size` is the end (no further read asks).
FileContents ReadOpenedFile(int fd, const std::string& path, std::size_t size, std::size_t maxBytes, bool endAtSize)
{
    if (size > maxBytes)
        return TooLarge(path, maxBytes);
    std::string bytes;
    const std::size_t cap = maxBytes == kAnyFileSize ? maxBytes : maxBytes + 1;
    bytes.resize(std::min(size + 1, cap));
    std::size_t have = 0;
    bool blocking = false;
    for (;;)
    {
        if (have == bytes.size())
        {
            if (have > maxBytes)
                return TooLarge(path, maxBytes);
            bytes.resize(std::min(bytes.size() * 2, cap));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n > 0)
        {
            have += static_cast<std::size_t>(n);
            if (endAtSize && have == size && have < bytes.size())
                break;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && !blocking)
        {
            // Opened without waiting: a file system that applies that to a regular file's reads
            // is asked to wait for the disk as any read does.
            blocking = true;
            if (const int flags = ::fcntl(fd, F_GETFL); flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
        }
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
    // The size is a hint: the reading goes on to the end, wherever it is by then.
    return ReadOpenedFile(file.fd, path, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), maxBytes, false);
}

FileContents ReadListedFileContents(const std::string& path, int64_t& lastWrite, std::size_t maxBytes)
{
    return ReadListedFileContentsAt(AT_FDCWD, path.c_str(), path, lastWrite, maxBytes);
}

FileContents ReadListedFileContentsAt(int folder, const char* name, const std::string& path, int64_t& lastWrite,
                                      std::size_t maxBytes)
{
    // The listing said "regular file": no status query before the open, which cannot wait
    // whatever is at the path by then; the descriptor's status says what was opened.
    const Descriptor file {::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        return Refused(FileContents::Status::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return Refused(FileContents::Status::ReadFailed, "Error reading " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return NotAFile(path, info.st_mode);
    lastWrite = static_cast<int64_t>(info.st_mtime);
    return ReadOpenedFile(file.fd, path, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), maxBytes, true);
}

} // namespace Korvane
