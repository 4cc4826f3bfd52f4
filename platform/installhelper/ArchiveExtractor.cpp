#include "ArchiveExtractor.h"

#include <Poco/Exception.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korvane::Platform
{
namespace
{
std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

/// Splits a safe entry name into its components, "." and empty ones dropped.
std::vector<std::string> EntryComponents(const std::string& name)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : name)
    {
        if (c == '/')
        {
            if (!current.empty() && current != ".")
                parts.push_back(current);
            current.clear();
        }
        else
            current.push_back(c);
    }
    if (!current.empty() && current != ".")
        parts.push_back(current);
    return parts;
}

/// Writes below one folder without following any symbolic link.
class FolderWriter
{
public:
    explicit FolderWriter(const std::string& folder)
        : mRoot(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderWriter()
    {
        if (mRoot >= 0)
            ::close(mRoot);
    }
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    bool IsOpen() const { return mRoot >= 0; }

    /// Opens (creating when missing) the folder made of the first `count` components; -1 and
    /// `error` on failure. The caller closes the descriptor.
    int OpenFolder(const std::vector<std::string>& parts, std::size_t count, std::string& error) const
    {
        int current = ::dup(mRoot);
        for (std::size_t i = 0; i < count && current >= 0; ++i)
        {
            if (::mkdirat(current, parts[i].c_str(), 0755) != 0 && errno != EEXIST)
            {
                error = ErrnoText("cannot create folder " + parts[i]);
                ::close(current);
                return -1;
            }
            const int next = ::openat(current, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                error = ErrnoText("cannot enter folder " + parts[i]);
            ::close(current);
            current = next;
        }
        return current;
    }

    /// One file being written: a temporary name in its folder, renamed over the final name.
    class File
    {
    public:
        File() = default;
        ~File() { Abort(); }
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        bool Open(const FolderWriter& writer, const std::string& name, unsigned mode, std::string& error)
        {
            const std::vector<std::string> parts = EntryComponents(name);
            if (parts.empty())
            {
                error = "empty file name";
                return false;
            }
            mFolder = writer.OpenFolder(parts, parts.size() - 1, error);
            if (mFolder < 0)
                return false;
            mName = parts.back();
            for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt)
            {
                mTemporary = "." + mName + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
                mFd = ::openat(mFolder, mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               static_cast<mode_t>(mode));
                if (mFd < 0 && errno != EEXIST)
                    break;
            }
            if (mFd < 0)
            {
                error = ErrnoText("cannot create " + name);
                return false;
            }
            return true;
        }

        bool Write(const char* data, std::size_t length, std::string& error)
        {
            while (length > 0)
            {
                const ssize_t written = ::write(mFd, data, length);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                {
                    error = ErrnoText("cannot write " + mName);
                    return false;
                }
                data += written;
                length -= static_cast<std::size_t>(written);
            }
            return true;
        }

        bool Commit(std::string& error)
        {
            struct stat existing {};
            if (::fstatat(mFolder, mName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
            {
                error = "a folder stands where the file " + mName + " goes";
                return false;
            }
            if (::close(mFd) != 0)
            {
                mFd = -1;
                error = ErrnoText("cannot write " + mName);
                return false;
            }
            mFd = -1;
            if (::renameat(mFolder, mTemporary.c_str(), mFolder, mName.c_str()) != 0)
            {
                error = ErrnoText("cannot place " + mName);
                return false;
            }
            mTemporary.clear();
            return true;
        }

        void Abort()
        {
            if (mFd >= 0)
                ::close(mFd);
            mFd = -1;
            if (mFolder >= 0)
            {
                if (!mTemporary.empty())
                    ::unlinkat(mFolder, mTemporary.c_str(), 0);
                ::close(mFolder);
            }
            mFolder = -1;
            mTemporary.clear();
        }

    private:
        int mFolder = -1;
        int mFd = -1;
        std::string mName;
        std::string mTemporary;
    };

    bool MakeFolder(const std::string& name, std::string& error) const
    {
        const std::vector<std::string> parts = EntryComponents(name);
        const int fd = OpenFolder(parts, parts.size(), error);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

private:
    int mRoot = -1;
};

/// Unpacked file modes: the owner may always read and write; execute bits are kept.
unsigned FileMode(unsigned archived)
{
    return (archived & 0755u) | 0600u;
}

/// The running totals and bounds of one extraction.
struct Budget
{
    const ArchiveLimits& limits;
    uint64_t entries = 0;
    uint64_t total = 0;

    bool TakeEntry(std::string& error)
    {
        if (++entries > limits.maxEntries)
        {
            error = "the archive holds more than " + std::to_string(limits.maxEntries) + " entries";
            return false;
        }
        return true;
    }
    bool TakeBytes(uint64_t bytes, const std::string& name, std::string& error)
    {
        if (bytes > limits.maxEntrySize || total + bytes > limits.maxTotalSize)
        {
            error = "the archive unpacks to more than its limit (entry " + name + ")";
            return false;
        }
        total += bytes;
        return true;
    }
};

// ---- ZIP ----------------------------------------------------------------------------------------

bool ExtractZip(int fd, const FolderWriter& writer, Budget& budget, std::string& error)
{
    // The same open file, read through the descriptor's own link: no path is looked up again.
    std::ifstream stream("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    if (!stream)
    {
        error = "cannot read the archive";
        return false;
    }
    try
    {
        Poco::Zip::ZipArchive archive(stream);
        for (auto it = archive.headerBegin(); it != archive.headerEnd(); ++it)
        {
            const Poco::Zip::ZipLocalFileHeader& header = it->second;
            const std::string& name = header.getFileName();
            if (!budget.TakeEntry(error))
                return false;
            if (!IsSafeArchiveEntryName(name))
            {
                error = "unsafe entry name in archive: " + name;
                return false;
            }
            if (header.isEncrypted())
            {
                error = "encrypted entry in archive: " + name;
                return false;
            }
            // POCO does not tell the entries' Unix modes: files are unpacked 0644 and never as links.
            const unsigned mode = 0644;
            if (header.isDirectory() || name.back() == '/')
            {
                if (!writer.MakeFolder(name, error))
                    return false;
                continue;
            }
            const uint64_t declared = header.getUncompressedSize();
            if (!budget.TakeBytes(declared, name, error))
                return false;
            FolderWriter::File file;
            if (!file.Open(writer, name, FileMode(mode), error))
                return false;
            stream.clear();
            Poco::Zip::ZipInputStream input(stream, header, true);
            std::array<char, 65536> block {};
            uint64_t copied = 0;
            while (input)
            {
                input.read(block.data(), static_cast<std::streamsize>(block.size()));
                const std::streamsize got = input.gcount();
                if (got <= 0)
                    break;
                copied += static_cast<uint64_t>(got);
                if (copied > declared)
                {
                    error = "entry " + name + " holds more data than recorded";
                    return false;
                }
                if (!file.Write(block.data(), static_cast<std::size_t>(got), error))
                    return false;
            }
            if (copied != declared || !input.crcValid())
            {
                error = "entry " + name + " is damaged (size or CRC)";
                return false;
            }
            if (!file.Commit(error))
                return false;
        }
    }
    catch (const Poco::Exception& exception)
    {
        error = "unreadable ZIP archive: " + exception.displayText();
        return false;
    }
    catch (const std::exception& exception)
    {
        error = std::string("unreadable ZIP archive: ") + exception.what();
        return false;
    }
    return true;
}

// ---- tar.gz -------------------------------------------------------------------------------------

constexpr std::size_t kTarBlock = 512;

/// Reads exactly `length` bytes from the decompressor; false at a short read.
bool ReadExactly(gzFile input, char* data, std::size_t length)
{
    while (length > 0)
    {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(length, 1u << 20));
        const int got = gzread(input, data, chunk);
        if (got <= 0)
            return false;
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

/// A numeric header field: octal text, or base-256 when its first byte has the high bit set.
bool TarNumber(const char* field, std::size_t length, uint64_t& value)
{
    value = 0;
    const auto first = static_cast<unsigned char>(field[0]);
    if (first & 0x80)
    {
        if (first != 0x80)
            return false; // negative numbers have no meaning here
        for (std::size_t i = 1; i < length; ++i)
        {
            if (value >> 56)
                return false;
            value = (value << 8) | static_cast<unsigned char>(field[i]);
        }
        return true;
    }
    std::size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i)
    {
        if (value >> 60)
            return false;
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
        digits = true;
    }
    return digits || i == length || field[i] == '\0' || field[i] == ' ';
}

std::string TarText(const char* field, std::size_t length)
{
    return std::string(field, strnlen(field, length));
}

bool TarChecksumMatches(const char* block)
{
    uint64_t recorded = 0;
    if (!TarNumber(block + 148, 8, recorded))
        return false;
    uint64_t sum = 0;
    for (std::size_t i = 0; i < kTarBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    return sum == recorded;
}

/// The "path" record of a pax extended header, or empty.
std::string PaxPath(const std::string& records)
{
    std::size_t at = 0;
    while (at < records.size())
    {
        const std::size_t space = records.find(' ', at);
        if (space == std::string::npos)
            break;
        const std::size_t length = static_cast<std::size_t>(std::strtoull(records.c_str() + at, nullptr, 10));
        if (length == 0 || at + length > records.size())
            break;
        const std::string record = records.substr(space + 1, at + length - space - 2);
        if (record.compare(0, 5, "path=") == 0)
            return record.substr(5);
        at += length;
    }
    return std::string();
}

/// Skips `size` bytes of entry data and the padding that completes its last block.
bool SkipData(gzFile input, uint64_t size)
{
    std::array<char, kTarBlock> block {};
    for (uint64_t left = (size + kTarBlock - 1) / kTarBlock; left > 0; --left)
        if (!ReadExactly(input, block.data(), block.size()))
            return false;
    return true;
}

/// Skips the padding after `size` bytes of entry data that were read.
bool SkipPadding(gzFile input, uint64_t size)
{
    std::array<char, kTarBlock> block {};
    const std::size_t padding = static_cast<std::size_t>((kTarBlock - size % kTarBlock) % kTarBlock);
    return padding == 0 || ReadExactly(input, block.data(), padding);
}

bool ExtractTarGz(int fd, const FolderWriter& writer, Budget& budget, std::string& error)
{
    const int own = ::dup(fd);
    if (own < 0 || ::lseek(own, 0, SEEK_SET) != 0)
    {
        if (own >= 0)
            ::close(own);
        error = "cannot read the archive";
        return false;
    }
    std::unique_ptr<gzFile_s, int (*)(gzFile)> input(gzdopen(own, "rb"), gzclose);
    if (!input)
    {
        ::close(own);
        error = "cannot read the archive";
        return false;
    }
    gzbuffer(input.get(), 256 * 1024);
    std::array<char, kTarBlock> header {};
    std::string longName;
    int zeroBlocks = 0;
    std::vector<char> data(1 << 20);
    for (;;)
    {
        if (!ReadExactly(input.get(), header.data(), header.size()))
        {
            error = "the archive ends before its end marker";
            return false;
        }
        if (std::all_of(header.begin(), header.end(), [](char c) { return c == 0; }))
        {
            if (++zeroBlocks == 2)
                return true;
            continue;
        }
        zeroBlocks = 0;
        if (!TarChecksumMatches(header.data()))
        {
            error = "damaged tar header";
            return false;
        }
        uint64_t size = 0;
        uint64_t mode = 0;
        if (!TarNumber(header.data() + 124, 12, size) || !TarNumber(header.data() + 100, 8, mode))
        {
            error = "damaged tar header";
            return false;
        }
        const char type = header[156];
        if (type == 'x' || type == 'L' || type == 'g' || type == 'K')
        {
            if (size > (1u << 20))
            {
                error = "oversized extended tar header";
                return false;
            }
            std::string records(static_cast<std::size_t>(size), '\0');
            if (!ReadExactly(input.get(), records.data(), records.size()) || !SkipPadding(input.get(), size))
            {
                error = "the archive ends inside an extended header";
                return false;
            }
            if (type == 'x')
                longName = PaxPath(records);
            else if (type == 'L')
                longName = TarText(records.data(), records.size());
            continue;
        }
        std::string name = longName;
        longName.clear();
        if (name.empty())
        {
            name = TarText(header.data(), 100);
            const bool ustar = std::memcmp(header.data() + 257, "ustar", 5) == 0;
            const std::string prefix = ustar ? TarText(header.data() + 345, 155) : std::string();
            if (!prefix.empty())
                name = prefix + "/" + name;
        }
        if (!budget.TakeEntry(error))
            return false;
        if (!IsSafeArchiveEntryName(name))
        {
            error = "unsafe entry name in archive: " + name;
            return false;
        }
        if (type == '5')
        {
            if (!writer.MakeFolder(name, error) || !SkipData(input.get(), size))
                return false;
            continue;
        }
        if (type != '0' && type != '\0' && type != '7')
        {
            error = "link or special file in archive: " + name;
            return false;
        }
        if (!budget.TakeBytes(size, name, error))
            return false;
        FolderWriter::File file;
        if (!file.Open(writer, name, FileMode(static_cast<unsigned>(mode)), error))
            return false;
        for (uint64_t left = size; left > 0;)
        {
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(left, data.size()));
            if (!ReadExactly(input.get(), data.data(), chunk))
            {
                error = "the archive ends inside " + name;
                return false;
            }
            if (!file.Write(data.data(), chunk, error))
                return false;
            left -= chunk;
        }
        if (!SkipPadding(input.get(), size) || !file.Commit(error))
        {
            if (error.empty())
                error = "the archive ends inside " + name;
            return false;
        }
    }
}
} // namespace

ArchiveKind DetectArchiveKind(int fd)
{
    unsigned char magic[4] = {};
    if (::pread(fd, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic))
        return ArchiveKind::Unknown;
    if (magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4)
        return ArchiveKind::Zip;
    if (magic[0] == 0x1f && magic[1] == 0x8b)
        return ArchiveKind::TarGz;
    return ArchiveKind::Unknown;
}

bool IsSafeArchiveEntryName(const std::string& name)
{
    if (name.empty() || name.size() > 4095 || name[0] == '/')
        return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    const std::vector<std::string> parts = EntryComponents(name);
    return !parts.empty() && std::find(parts.begin(), parts.end(), "..") == parts.end();
}

bool ExtractArchive(int fd, ArchiveKind kind, const std::string& folder, const ArchiveLimits& limits,
                    std::string& error)
{
    FolderWriter writer(folder);
    if (!writer.IsOpen())
    {
        error = ErrnoText("cannot open folder " + folder);
        return false;
    }
    Budget budget {limits};
    switch (kind)
    {
    case ArchiveKind::Zip:
        return ExtractZip(fd, writer, budget, error);
    case ArchiveKind::TarGz:
        return ExtractTarGz(fd, writer, budget, error);
    case ArchiveKind::Unknown:
        break;
    }
    error = "not a ZIP or tar.gz archive";
    return false;
}

} // namespace Korvane::Platform
