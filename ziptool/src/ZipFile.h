#pragma once
// The system's own small ZIP archive: an in-memory set of named files, stored uncompressed or
// deflated.

#include "ZipDirectoryEntry.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace Korvane
{

/// An in-memory set of named files that is written to and read from a stream as a ZIP archive
/// (PKWARE APPNOTE: local headers with their data, a central directory and an end record, single
/// disk, no data descriptors, no ZIP64). Files are stored uncompressed unless added deflated;
/// reading accepts stored and deflated entries (the total a deflated archive unpacks to is
/// bounded) and refuses any other method and any entry whose CRC-32 does not match its content.
/// Every name has one directory entry whose sizes and CRC-32 are those of its content, so
/// that whatever is written reads back. A ZipFile has no lock: one thread at a time.
class ZipFile
{
public:
    /// Reads the whole stream as the content of a new file `name` and adds it.
    /// False (and a log line on "common") when the name is already there, the stream cannot be
    /// measured or read, or the archive would outgrow the 32-bit ZIP format.
    bool AddFile(const std::string& name, std::istream& stream);

    /// Adds a file from bytes in memory; same rules as AddFile.
    bool AddFileContent(const std::string& name, std::string content);
    /// The same, deflated at the maximum level when `deflate` is set.
    bool AddFileContent(const std::string& name, std::string content, bool deflate);

    /// Writes `archive` as a ZIP from the start of `stream` and answers the stream; the caller
    /// checks the stream's state. Throws CException when the archive object is inconsistent.
    static std::ostream& WriteToStream(std::ostream& stream, const ZipFile& archive);

    /// Fills `archive` (emptied first) from a ZIP read from the start of `stream`. Of entries
    /// that share a name only the first is kept (logged), with its own content.
    /// A stream that does not start with a local header is only logged and leaves the archive
    /// empty. Structural errors, truncation, sizes or offsets outside the stream, entries that
    /// are not stored or whose CRC-32 differs throw CException; the entries read before the
    /// faulty one stay in the archive. Nothing is allocated from a size the stream cannot hold.
    static ZipFile& ReadFromStream(ZipFile& archive, std::istream& stream);

    /// Writes the archive to `path` through a temporary file in the same folder that is renamed
    /// into place once complete. False (logged) when anything fails; `path` is then untouched.
    bool WriteToFile(const std::string& path) const;

    /// Reads the ZIP file at `path` into `archive`; throws CException when it cannot be opened
    /// and for every error of ReadFromStream.
    static ZipFile& ReadFromFile(ZipFile& archive, const std::string& path);

    /// Writes every entry as a file below `folder` (created when missing); names ending with "/"
    /// become folders. Refuses the whole archive, writing nothing, when any name is unsafe
    /// (see IsSafeEntryName). Each file is written to a temporary file and renamed into place.
    /// False (logged) on any failure.
    bool ExtractTo(const std::string& folder) const;

    /// True when `name` may become a path below a folder: not empty, not absolute, no NUL
    /// byte and no ".." component.
    static bool IsSafeEntryName(const std::string& name);

    /// File name to content.
    const std::map<std::string, std::string>& GetData() const { return mData; }
    /// One entry per file, in the order the files were added or read.
    const std::vector<ZipDirectoryEntry>& GetDirectory() const { return mDirectory; }
    /// The content of a file, or null when the archive has no file of that name.
    const std::string* FindFile(const std::string& name) const;

    bool IsEmpty() const { return mDirectory.empty(); }
    void Clear();

private:
    std::map<std::string, std::string> mData;
    /// The deflated bytes of the entries written or read deflated.
    std::map<std::string, std::string> mCompressed;
    std::vector<ZipDirectoryEntry> mDirectory;
};

} // namespace Korvane
