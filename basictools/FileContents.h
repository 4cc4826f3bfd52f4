#pragma once
// Reading a whole file into memory. Plain reads, no stream: a read that fails (a disk error, a
// descriptor gone under the reader) is an answer with its reason, never an exception.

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
        NotAFile,   ///< a folder, a device, a socket...
        ReadFailed  ///< opened, but a read failed before its end
    };

    Status status = Status::CannotOpen;
    /// The whole file when read, else empty (never a part of it).
    std::string bytes;
    /// When not read: one sentence naming the path and the cause.
    std::string error;

    bool Ok() const { return status == Status::Read; }
};

/// Reads the whole file at `path` (a file that grows while it is read is read to its end). Throws
/// nothing but std::bad_alloc; logs nothing (the caller says what the file was for). Any thread.
FileContents ReadFileContents(const std::string& path);

} // namespace Korvane
