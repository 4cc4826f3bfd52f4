#include "ZipFile.h"

#include "AtomicFile.h"
#include "CException.h"
#include "CLog.h"

#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <streambuf>

#include <sys/stat.h>

namespace Korvane
{
namespace
{
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();
constexpr std::size_t kMaxEntries = std::numeric_limits<uint16_t>::max();
constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kMadeByUnix = 0x031E; // Unix, format version 3.0

constexpr const char* kCategory = "common";
/// The most all deflated entries of one archive may unpack to.
constexpr uint64_t kMaxInflated = uint64_t(1) << 30;

uint32_t Crc32(const std::string& content)
{
    uLong crc = crc32_z(0L, Z_NULL, 0);
    return static_cast<uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(content.data()), content.size()));
}

/// Raw deflate (no zlib header) at the maximum level.
bool Deflate(const std::string& content, std::string& out)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

/// Inflates raw deflate data that must give exactly `size` bytes; false for anything else.
bool Inflate(const std::string& data, std::size_t size, std::string& out)
{
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    out.assign(size, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    char spare = 0;
    stream.next_out = size != 0 ? reinterpret_cast<Bytef*>(&out[0]) : reinterpret_cast<Bytef*>(&spare);
    stream.avail_out = size != 0 ? static_cast<uInt>(size) : 1u;
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return complete;
}

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

/// Positioned reads from an input stream whose length is known, so that nothing is read or
/// allocated beyond its end.
class BoundedReader
{
public:
    explicit BoundedReader(std::istream& stream)
        : mStream(stream)
    {
        mStream.clear();
        mStream.seekg(0, std::ios::end);
        const std::streamoff end = mStream.tellg();
        if (end < 0)
            KORVANE_THROW("the zip stream cannot be measured");
        mLength = static_cast<uint64_t>(end);
    }

    uint64_t Length() const { return mLength; }

    bool Fits(uint64_t position, uint64_t count) const
    {
        return position <= mLength && count <= mLength - position;
    }

    /// Reads `count` bytes at `position`; false when they are not all there.
    bool Read(uint64_t position, void* destination, uint64_t count)
    {
        if (!Fits(position, count))
            return false;
        mStream.clear();
        mStream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
        if (count == 0)
            return static_cast<bool>(mStream);
        mStream.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(mStream.gcount()) == count;
    }

    /// The 32-bit signature at `position`, or 0 when the stream ends before it.
    uint32_t Signature(uint64_t position)
    {
        unsigned char bytes[4] = {0, 0, 0, 0};
        if (!Read(position, bytes, 4))
            return 0;
        return Get32(bytes);
    }

    bool ReadString(uint64_t position, std::string& out, uint64_t count)
    {
        if (!Fits(position, count))
            return false;
        out.assign(static_cast<std::size_t>(count), '\0');
        return Read(position, &out[0], count);
    }

private:
    std::istream& mStream;
    uint64_t mLength = 0;
};

[[noreturn]] void ThrowTruncated(const std::string& what, uint64_t position)
{
    KORVANE_THROW("incorrect file format, " + what + " at " + std::to_string(position)
                  + " runs past the end of the zip file");
}

void CurrentDosTime(uint16_t& time, uint16_t& date)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    date = static_cast<uint16_t>((local.tm_year + 1900 - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

/// An output stream buffer that appends to a string (which the caller may reserve) and
/// supports the one seek WriteToStream makes: to the start of an empty string.
class StringAppendBuffer : public std::streambuf
{
public:
    explicit StringAppendBuffer(std::string& out)
        : mOut(out)
    {
    }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        mOut.append(data, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            mOut.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode) override
    {
        if (offset == 0 && (direction == std::ios::cur || mOut.empty()))
            return pos_type(static_cast<off_type>(mOut.size()));
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type position, std::ios::openmode mode) override
    {
        return seekoff(off_type(position), std::ios::beg, mode);
    }

private:
    std::string& mOut;
};

/// Creates `folder` and its missing parents; true when it exists as a folder afterwards.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string LocalHeaderMismatch(const ZipDirectoryEntry& local, const ZipDirectoryEntry& entry)
{
    std::ostringstream text;
    text << "incorrect local header always " << local.crc32 << "[" << entry.crc32 << "]\n"
         << std::string(284, ' ') << "crc32, compressedsize, uncompressed, compressmethod, filename \n"
         << local.crc32 << "[" << entry.crc32 << "]\n"
         << local.compressedSize << "[" << entry.compressedSize << "]\n"
         << local.uncompressedSize << "[" << entry.uncompressedSize << "]\n"
         << local.compressionMethod << "[" << entry.compressionMethod << "]\n"
         << local.fileName << "[" << entry.fileName << "]\n";
    return text.str();
}
} // namespace

bool ZipFile::AddFile(const std::string& name, std::istream& stream)
{
    if (mData.count(name) != 0)
    {
        KLOG(kCategory, kLogWarning, "This file " + name + " is already in the ZipFile");
        return false;
    }
    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < 0)
    {
        KLOG(kCategory, kLogWarning, "ZipFile: the content of ", name, " cannot be measured");
        return false;
    }
    if (static_cast<uint64_t>(end) > kMaxOffset)
    {
        KLOG(kCategory, kLogWarning, "ZipFile: ", name, " is too large for a zip file (", end, " bytes)");
        return false;
    }
    std::string content(static_cast<std::size_t>(end), '\0');
    stream.seekg(0, std::ios::beg);
    if (!content.empty())
        stream.read(&content[0], static_cast<std::streamsize>(content.size()));
    if (!stream || static_cast<uint64_t>(stream.gcount()) != content.size())
    {
        KLOG(kCategory, kLogWarning, "ZipFile: the content of ", name, " cannot be read");
        return false;
    }
    return AddFileContent(name, std::move(content));
}

bool ZipFile::AddFileContent(const std::string& name, std::string content) { return AddFileContent(name, std::move(content), false); }

bool ZipFile::AddFileContent(const std::string& name, std::string content, bool deflate)
{
    if (mData.count(name) != 0)
    {
        KLOG(kCategory, kLogWarning, "This file " + name + " is already in the ZipFile");
        return false;
    }
    // The next local header follows the last entry's header and data.
    uint64_t offset = 0;
    if (!mDirectory.empty())
    {
        const ZipDirectoryEntry& last = mDirectory.back();
        auto found = mData.find(last.fileName);
        if (found == mData.end())
        {
            KLOG(kCategory, kLogWarning,
                 "This file " + last.fileName + " is in the directories entry but not in the data map");
            return false;
        }
        offset = uint64_t(last.localHeaderOffset) + kLocalHeaderSize + last.fileName.size() + last.compressedSize;
    }
    std::string compressed;
    if (deflate && !Deflate(content, compressed))
    {
        KLOG(kCategory, kLogWarning, "ZipFile: ", name, " cannot be compressed");
        return false;
    }
    const uint64_t stored = deflate ? compressed.size() : content.size();
    if (mDirectory.size() >= kMaxEntries || name.size() > std::numeric_limits<uint16_t>::max()
        || content.size() > kMaxOffset || offset + kLocalHeaderSize + name.size() + stored > kMaxOffset)
    {
        KLOG(kCategory, kLogWarning, "ZipFile: ", name, " does not fit in a zip file without ZIP64");
        return false;
    }

    ZipDirectoryEntry entry;
    // Names beyond ASCII are UTF-8: the language-encoding flag says so, and a Unix origin with
    // ordinary permissions keeps tools from reading them in the DOS code page. ASCII names keep
    // the plain DOS entry.
    for (const char c : name)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            entry.flags = kUtf8NameFlag;
            entry.versionMadeBy = kMadeByUnix;
            entry.externalAttributes = (name.back() == '/' ? 040755u : 0100644u) << 16;
            break;
        }
    }
    CurrentDosTime(entry.modificationTime, entry.modificationDate);
    entry.crc32 = Crc32(content);
    entry.compressedSize = static_cast<uint32_t>(stored);
    entry.uncompressedSize = static_cast<uint32_t>(content.size());
    if (deflate)
    {
        entry.compressionMethod = 8;
        entry.versionNeeded = 20;
        mCompressed.emplace(name, std::move(compressed));
    }
    entry.localHeaderOffset = static_cast<uint32_t>(offset);
    entry.fileName = name;
    mData.emplace(name, std::move(content));
    mDirectory.push_back(std::move(entry));
    return true;
}

std::ostream& ZipFile::WriteToStream(std::ostream& stream, const ZipFile& archive)
{
    stream.seekp(0, std::ios::beg);

    // Offsets are those of this stream: an archive that was read may have had local extra
    // fields, which are not written again.
    std::vector<uint32_t> offsets;
    offsets.reserve(archive.mDirectory.size());
    uint64_t position = 0;
    std::string header;
    for (const ZipDirectoryEntry& entry : archive.mDirectory)
    {
        auto found = archive.mData.find(entry.fileName);
        if (found == archive.mData.end())
        {
            KLOG(kCategory, kLogError, "ZipFile is corrupted, a directory entry does not exist in datas");
            KORVANE_THROW("ZipFile is corrupted, a directory entry does not exist in datas");
        }
        offsets.push_back(static_cast<uint32_t>(position));
        header.clear();
        Put32(header, kLocalHeaderSignature);
        Put16(header, entry.versionNeeded);
        Put16(header, entry.flags);
        Put16(header, entry.compressionMethod);
        Put16(header, entry.modificationTime);
        Put16(header, entry.modificationDate);
        Put32(header, entry.crc32);
        Put32(header, entry.compressedSize);
        Put32(header, entry.uncompressedSize);
        Put16(header, static_cast<uint16_t>(entry.fileName.size()));
        Put16(header, 0);
        header += entry.fileName;
        const std::string* data = &found->second;
        if (entry.compressionMethod == 8)
        {
            const auto packed = archive.mCompressed.find(entry.fileName);
            if (packed == archive.mCompressed.end())
                KORVANE_THROW("ZipFile is corrupted, a deflated entry has no compressed data");
            data = &packed->second;
        }
        stream.write(header.data(), static_cast<std::streamsize>(header.size()));
        stream.write(data->data(), static_cast<std::streamsize>(data->size()));
        position += header.size() + data->size();
    }

    const uint64_t centralStart = position;
    std::string central;
    for (std::size_t i = 0; i < archive.mDirectory.size(); ++i)
    {
        const ZipDirectoryEntry& entry = archive.mDirectory[i];
        Put32(central, kCentralHeaderSignature);
        Put16(central, entry.versionMadeBy);
        Put16(central, entry.versionNeeded);
        Put16(central, entry.flags);
        Put16(central, entry.compressionMethod);
        Put16(central, entry.modificationTime);
        Put16(central, entry.modificationDate);
        Put32(central, entry.crc32);
        Put32(central, entry.compressedSize);
        Put32(central, entry.uncompressedSize);
        Put16(central, static_cast<uint16_t>(entry.fileName.size()));
        Put16(central, static_cast<uint16_t>(entry.extraField.size()));
        Put16(central, static_cast<uint16_t>(entry.comment.size()));
        Put16(central, entry.diskNumberStart);
        Put16(central, entry.internalAttributes);
        Put32(central, entry.externalAttributes);
        Put32(central, offsets[i]);
        central += entry.fileName;
        central += entry.extraField;
        central += entry.comment;
    }
    stream.write(central.data(), static_cast<std::streamsize>(central.size()));

    std::string end;
    Put32(end, kEndRecordSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint16_t>(archive.mDirectory.size()));
    Put16(end, static_cast<uint16_t>(archive.mDirectory.size()));
    Put32(end, static_cast<uint32_t>(central.size()));
    Put32(end, static_cast<uint32_t>(centralStart));
    Put16(end, 0);
    stream.write(end.data(), static_cast<std::streamsize>(end.size()));
    if (!stream)
        KLOG(kCategory, kLogError, "ZipFile: writing the zip stream failed");
    return stream;
}

ZipFile& ZipFile::ReadFromStream(ZipFile& archive, std::istream& stream)
{
    archive.Clear();
    BoundedReader in(stream);

    uint64_t position = 0;
    uint32_t signature = in.Signature(position);
    if (signature != kLocalHeaderSignature)
    {
        KLOG(kCategory, kLogWarning, "there is no data in this zip, or it is corrupted");
        return archive;
    }

    // Walk the local headers to where the central directory starts.
    unsigned char fixed[kCentralHeaderSize];
    while (signature == kLocalHeaderSignature)
    {
        if (!in.Read(position, fixed, kLocalHeaderSize))
            ThrowTruncated("the local header", position);
        const uint64_t next = position + kLocalHeaderSize + Get16(fixed + 26) + Get16(fixed + 28) + Get32(fixed + 18);
        if (next > in.Length())
            ThrowTruncated("the local header", position);
        position = next;
        signature = in.Signature(position);
    }
    const uint64_t centralStart = position;

    while (signature == kCentralHeaderSignature)
    {
        if (!in.Read(position, fixed, kCentralHeaderSize))
            ThrowTruncated("the central directory record", position);
        const uint64_t next =
            position + kCentralHeaderSize + Get16(fixed + 28) + Get16(fixed + 30) + Get16(fixed + 32);
        if (next > in.Length())
            ThrowTruncated("the central directory record", position);
        position = next;
        signature = in.Signature(position);
    }

    if (signature != kEndRecordSignature)
        KORVANE_THROW("incorrect file format, signature of end dir central in zip file is "
                      + std::to_string(signature));
    unsigned char end[kEndRecordSize];
    if (!in.Read(position, end, kEndRecordSize))
        ThrowTruncated("the end of central directory record", position);
    const uint16_t diskNumber = Get16(end + 4);
    const uint16_t centralDisk = Get16(end + 6);
    if (diskNumber != 0 || centralDisk != 0)
        KORVANE_THROW("We dont support more than one disk, this disk id is " + std::to_string(diskNumber)
                      + "the central dir records start on disk " + std::to_string(centralDisk));
    const uint16_t entriesOnDisk = Get16(end + 8);
    const uint16_t entryCount = Get16(end + 10);
    if (entriesOnDisk != entryCount)
        KORVANE_THROW("We dont support more than one disk, this disk id is ");
    const uint32_t centralOffset = Get32(end + 16);
    if (centralOffset != centralStart)
        KLOG(kCategory, kLogError,
             "the position of the central directory computed by parsing the file and the one using the end "
             "central dir are different");

    // The records are read where the local headers end, never beyond the end record.
    if (uint64_t(entryCount) * kCentralHeaderSize > position - centralStart)
        KORVANE_THROW("incorrect file format, the end record announces " + std::to_string(entryCount)
                      + " entries but the central directory is too small for them");
    position = centralStart;
    std::vector<ZipDirectoryEntry> directory;
    directory.reserve(entryCount);
    for (uint16_t i = 0; i < entryCount; ++i)
    {
        if (!in.Read(position, fixed, kCentralHeaderSize))
            ThrowTruncated("the central directory record", position);
        signature = Get32(fixed);
        if (signature != kCentralHeaderSignature)
            KORVANE_THROW("incorrect file format, signature of dir central in zip file is "
                          + std::to_string(signature));
        ZipDirectoryEntry entry;
        entry.versionMadeBy = Get16(fixed + 4);
        entry.versionNeeded = Get16(fixed + 6);
        entry.flags = Get16(fixed + 8);
        entry.compressionMethod = Get16(fixed + 10);
        entry.modificationTime = Get16(fixed + 12);
        entry.modificationDate = Get16(fixed + 14);
        entry.crc32 = Get32(fixed + 16);
        entry.compressedSize = Get32(fixed + 20);
        entry.uncompressedSize = Get32(fixed + 24);
        const uint16_t nameLength = Get16(fixed + 28);
        const uint16_t extraLength = Get16(fixed + 30);
        const uint16_t commentLength = Get16(fixed + 32);
        entry.diskNumberStart = Get16(fixed + 34);
        entry.internalAttributes = Get16(fixed + 36);
        entry.externalAttributes = Get32(fixed + 38);
        entry.localHeaderOffset = Get32(fixed + 42);
        position += kCentralHeaderSize;
        if (!in.ReadString(position, entry.fileName, nameLength)
            || !in.ReadString(position + nameLength, entry.extraField, extraLength)
            || !in.ReadString(position + nameLength + extraLength, entry.comment, commentLength))
            ThrowTruncated("the central directory record", position - kCentralHeaderSize);
        position += uint64_t(nameLength) + extraLength + commentLength;
        directory.push_back(std::move(entry));
    }

    // Each entry joins the archive once its content is read and checked, so that an error
    // leaves a consistent archive of the entries before it. Entries may not share bytes: what
    // they read together fits before the central directory, so a small file cannot make the
    // reader hold its data many times over.
    uint64_t claimed = 0;
    uint64_t inflated = 0;
    for (ZipDirectoryEntry& entry : directory)
    {
        const uint64_t offset = entry.localHeaderOffset;
        // Local headers and their data lie before the central directory.
        if (offset + kLocalHeaderSize > centralStart || !in.Read(offset, fixed, kLocalHeaderSize))
            KORVANE_THROW("incorrect file format, signature of local header in zip file is 0");
        signature = Get32(fixed);
        if (signature != kLocalHeaderSignature)
            KORVANE_THROW("incorrect file format, signature of local header in zip file is "
                          + std::to_string(signature));
        ZipDirectoryEntry local;
        local.versionNeeded = Get16(fixed + 4);
        local.flags = Get16(fixed + 6);
        local.compressionMethod = Get16(fixed + 8);
        local.modificationTime = Get16(fixed + 10);
        local.modificationDate = Get16(fixed + 12);
        local.crc32 = Get32(fixed + 14);
        local.compressedSize = Get32(fixed + 18);
        local.uncompressedSize = Get32(fixed + 22);
        const uint16_t nameLength = Get16(fixed + 26);
        const uint16_t extraLength = Get16(fixed + 28);
        const uint64_t dataStart = offset + kLocalHeaderSize + nameLength + extraLength;
        if (dataStart > centralStart || !in.ReadString(offset + kLocalHeaderSize, local.fileName, nameLength))
            ThrowTruncated("the local header of " + entry.fileName, offset);
        if (local.crc32 != entry.crc32 || local.compressedSize != entry.compressedSize
            || local.uncompressedSize != entry.uncompressedSize
            || local.compressionMethod != entry.compressionMethod || local.fileName != entry.fileName)
            KORVANE_THROW(LocalHeaderMismatch(local, entry));

        if (entry.compressionMethod != 0 && entry.compressionMethod != 8)
            KORVANE_THROW("unsupported compression method " + std::to_string(entry.compressionMethod) + " for "
                          + entry.fileName + ", only stored and deflated entries can be read");
        if (entry.compressionMethod == 0 && entry.compressedSize != entry.uncompressedSize)
            KORVANE_THROW("incorrect file format, the stored entry " + entry.fileName + " has "
                          + std::to_string(entry.compressedSize) + " bytes for "
                          + std::to_string(entry.uncompressedSize) + " bytes of content");
        if (dataStart + entry.compressedSize > centralStart)
            ThrowTruncated("the data of " + entry.fileName, dataStart);
        claimed += dataStart + entry.compressedSize - offset;
        if (claimed > centralStart)
            KORVANE_THROW("incorrect file format, the entry " + entry.fileName
                          + " overlaps the data of other entries");

        std::string content;
        if (!in.ReadString(dataStart, content, entry.compressedSize))
            ThrowTruncated("the data of " + entry.fileName, dataStart);
        std::string packed;
        if (entry.compressionMethod == 8)
        {
            // What a deflated entry may unpack to is bounded, so a small file cannot claim memory.
            inflated += entry.uncompressedSize;
            if (inflated > kMaxInflated)
                KORVANE_THROW("the zip file unpacks to more than " + std::to_string(kMaxInflated) + " bytes");
            packed = std::move(content);
            if (!Inflate(packed, entry.uncompressedSize, content))
                KORVANE_THROW("incorrect deflated data for " + entry.fileName);
        }
        const uint32_t crc = Crc32(content);
        if (crc != entry.crc32)
            KORVANE_THROW("incorrect CRC-32 for " + entry.fileName + ": the archive says " + std::to_string(entry.crc32)
                          + ", the content gives " + std::to_string(crc));
        // A name keeps its first entry: a later one of the same name is checked like any other
        // and then left out, so that the archive holds one entry per name with its own content.
        if (!archive.mData.emplace(entry.fileName, std::move(content)).second)
        {
            KLOG(kCategory, kLogWarning, "ZipFile: the entry ", entry.fileName,
                 " is in the zip file more than once; only the first is kept");
            continue;
        }
        if (entry.compressionMethod == 8)
            archive.mCompressed.emplace(entry.fileName, std::move(packed));
        archive.mDirectory.push_back(std::move(entry));
    }
    return archive;
}

bool ZipFile::WriteToFile(const std::string& path) const
{
    // The archive is built in one block of its final size, then written through the shared
    // atomic writer.
    std::size_t size = kEndRecordSize;
    for (const ZipDirectoryEntry& entry : mDirectory)
    {
        const std::string* content = FindFile(entry.fileName);
        size += kLocalHeaderSize + kCentralHeaderSize + 2 * entry.fileName.size() + entry.extraField.size()
                + entry.comment.size() + (content != nullptr ? content->size() : 0);
    }
    std::string data;
    data.reserve(size);
    StringAppendBuffer buffer(data);
    std::ostream out(&buffer);
    if (!WriteToStream(out, *this))
        return false;
    return WriteFileAtomically(path, data);
}

ZipFile& ZipFile::ReadFromFile(ZipFile& archive, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        KORVANE_THROW("cannot open the zip file " + path);
    return ReadFromStream(archive, in);
}

bool ZipFile::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (name.compare(start, slash - start, "..") == 0)
            return false;
        start = slash + 1;
    }
    return true;
}

bool ZipFile::ExtractTo(const std::string& folder) const
{
    for (const ZipDirectoryEntry& entry : mDirectory)
    {
        if (!IsSafeEntryName(entry.fileName))
        {
            KLOG(kCategory, kLogError, "ZipFile: refusing to extract the entry \"", entry.fileName,
                 "\" outside of ", folder);
            return false;
        }
    }
    const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (!MakeFolders(root))
    {
        KLOG(kCategory, kLogError, "ZipFile: cannot create the folder ", root);
        return false;
    }
    for (const ZipDirectoryEntry& entry : mDirectory)
    {
        const std::string path = root + entry.fileName;
        if (entry.fileName.back() == '/')
        {
            if (!MakeFolders(path))
            {
                KLOG(kCategory, kLogError, "ZipFile: cannot create the folder ", path);
                return false;
            }
            continue;
        }
        const std::string* content = FindFile(entry.fileName);
        const std::size_t slash = path.find_last_of('/');
        if (content == nullptr || !MakeFolders(path.substr(0, slash)))
        {
            KLOG(kCategory, kLogError, "ZipFile: cannot extract ", entry.fileName);
            return false;
        }
        const bool written = WriteFileAtomically(path, *content);
        if (!written)
            return false;
    }
    return true;
}

const std::string* ZipFile::FindFile(const std::string& name) const
{
    auto found = mData.find(name);
    return found == mData.end() ? nullptr : &found->second;
}

void ZipFile::Clear()
{
    mData.clear();
    mCompressed.clear();
    mDirectory.clear();
}

} // namespace Korvane
