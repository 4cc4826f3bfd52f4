#pragma once
// Reading a whole file into memory. Plain reads, no stream: a read that fails (a disk error, a
// descriptor gone under the reader) is an answer with its reason, never an exception.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace Korvane
{

/// What ReadFileContents found.
struct FileContents
{
    enum class Status
    {
        Read,       ///< `bytes` holds the whole file
        CannotOpen, ///< missing, or not readable by this user
        NotAFile,   ///< a folder, a named pipe, a device, a socket...
        TooLarge,   ///< larger than the reader's limit (said by its size, or found while reading)
        ReadFailed  ///< opened, but a read failed before its end
    };

    Status status = Status::CannotOpen;
    /// The whole file when read, else empty (never a part of it).
    std::string bytes;
    /// When not read: one sentence naming the path and the cause.
    std::string error;

    bool Ok() const { return status == Status::Read; }
};

/// No limit on the size of a file read.
constexpr std::size_t kAnyFileSize = std::numeric_limits<std::size_t>::max();

/// Reads the whole file at `path` (a file that grows while it is read is read to its end) when it
/// holds at most `maxBytes` bytes. Only a regular file is read: anything else (a named pipe, a
/// device) is refused before it is opened for reading and opening never waits for a peer, so the
/// call never blocks beyond the disk's reads. A file whose size is beyond `maxBytes` is refused
/// before a byte is read; one that grows beyond it while it is read is refused as soon as it does.
/// Throws nothing but std::bad_alloc; logs nothing (the caller says what the file was for). Any
/// thread.
FileContents ReadFileContents(const std::string& path, std::size_t maxBytes = kAnyFileSize);

/// Reads the whole file at `path` as ReadFileContents does, for a path that its folder's listing
/// gave as a regular file: it is opened at once (never waiting for a peer, whatever is at the path
/// by then) and checked on its descriptor, so that it costs one open, one status query, its reads
/// and a close. A read that ends exactly at the size the status gave is taken for the end (a
/// regular file's read returns less than asked only at its end). `lastWrite` receives the opened
/// file's time of last write (seconds since the epoch) when it is a regular file. Any thread.
FileContents ReadListedFileContents(const std::string& path, int64_t& lastWrite,
                                    std::size_t maxBytes = kAnyFileSize);

/// ReadListedFileContents for the file `name` of the folder open at descriptor `folder` (its
/// path then looked up from that folder, not from the root: a scan opens its folder once for all
/// its files); with AT_FDCWD, `name` is a path as ReadListedFileContents takes it. `path` names the
/// file in the error texts. Any thread.
FileContents ReadListedFileContentsAt(int folder, const char* name, const std::string& path, int64_t& lastWrite,
                                      std::size_t maxBytes = kAnyFileSize);

} // namespace Korvane
