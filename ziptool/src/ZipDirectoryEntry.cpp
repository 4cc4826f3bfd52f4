#include "ZipDirectoryEntry.h"

#include <tuple>

namespace Korvane
{

bool ZipDirectoryEntry::operator==(const ZipDirectoryEntry& o) const
{
    auto fields = [](const ZipDirectoryEntry& e) {
        return std::tie(e.versionMadeBy, e.versionNeeded, e.flags, e.compressionMethod, e.modificationTime,
                        e.modificationDate, e.crc32, e.compressedSize, e.uncompressedSize, e.diskNumberStart,
                        e.internalAttributes, e.externalAttributes, e.localHeaderOffset, e.fileName, e.extraField,
                        e.comment);
    };
    return fields(*this) == fields(o);
}

} // namespace Korvane
