#pragma once
// Unpacking of installer archives (ZIP and gzip-compressed tar) into a folder, without ever leaving
// it: the per-user installer and the update manager's ZIP installers use it.

#include <cstdint>
#include <string>

namespace Korvane::Platform
{

/// Bounds of one extraction; an archive that needs more is refused.
struct ArchiveLimits
{
    uint64_t maxEntries = 100000;
    uint64_t maxEntrySize = uint64_t(2) << 30;  ///< bytes of one unpacked file
    uint64_t maxTotalSize = uint64_t(8) << 30;  ///< bytes of all unpacked files together
};

enum class ArchiveKind
{
    Unknown,
    Zip,
    TarGz
};

/// The kind of the archive open on `fd`, read from its first bytes (the file position is kept).
ArchiveKind DetectArchiveKind(int fd);

/// True when `name` may become a path below a folder: not empty, relative, without NUL, backslash
/// or ".." component, at most 4095 bytes.
bool IsSafeArchiveEntryName(const std::string& name);

/// Unpacks every entry of the archive open on `fd` below `folder` (an existing folder), keeping the
/// archive's folder structure. No symbolic link is followed or created: folders are entered one
/// component at a time without following links, and each file is written to a new temporary file
/// that is renamed over its name. The whole archive is refused when an entry name is unsafe, an
/// entry is a link, a device or encrypted, a file's data does not match its recorded size or CRC,
/// or a limit is passed; what was unpacked before the faulty entry stays (callers unpack into a
/// staging folder). Answers false with `error` set on failure. Any thread; never throws.
bool ExtractArchive(int fd, ArchiveKind kind, const std::string& folder, const ArchiveLimits& limits,
                    std::string& error);

} // namespace Korvane::Platform
