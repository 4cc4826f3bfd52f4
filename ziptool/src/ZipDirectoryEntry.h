#pragma once
// One central-directory record of a ZIP archive.

#include <cstdint>
#include <string>

namespace Korvane
{

/// The central-directory fields of one file of a ZipFile, in the order the format stores them.
struct ZipDirectoryEntry
{
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t compressionMethod = 0; ///< 0: stored, 8: deflated
    uint16_t modificationTime = 0;  ///< DOS time: hour * 2048 + minute * 32 + second / 2
    uint16_t modificationDate = 0;  ///< DOS date: (year - 1980) * 512 + month * 32 + day
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    std::string fileName;
    std::string extraField;
    std::string comment;

    bool operator==(const ZipDirectoryEntry& other) const;
    bool operator!=(const ZipDirectoryEntry& other) const { return !(*this == other); }
};

} // namespace Korvane
