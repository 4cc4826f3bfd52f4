// PresetBrowserController: the population pass that brings the preset database in line with the
// library folders and the resource files, and the scan of one instrument folder. Runs on the
// start-up task's thread with its own connection; touches no state of the message thread (its
// results travel in a PopulationResult).

#include "PresetBrowser/database/LibraryScan.h"

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Json/PlaylistFile.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/records/PresetData.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "Preset/manager/UserNotices.h"
#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <xml/xml_tools.h>

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;

/// Folders of the library that are no instrument's presets.
constexpr const char* kNotInstrumentFolders[] = {"FactoryEdit", "tmp", "Shared"};
constexpr const char* kPlaylistsFolder = "Playlists";
/// Records written between two commits of a scan.
constexpr int kRecordsPerCommit = 33;

bool EqualsIgnoringCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

/// The name `up` levels above the last of a path's names (0: the file's own name, 1: its
/// folder's), as fs::path's parent_path and filename give it (a run of separators is one, the
/// root has no name), without splitting the whole path into parts.
std::string_view NameAbove(std::string_view path, int up)
{
    std::size_t end = path.size();
    for (int level = 0;; ++level)
    {
        const std::size_t slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (level == up)
            return path.substr(begin, end - begin);
        if (slash == std::string_view::npos)
            return {};
        end = slash;
        while (end > 0 && path[end - 1] == '/')
            --end;
    }
}

/// The folders directly in `folder` (links followed), in the file system's order.
std::vector<fs::path> SubFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        if (it->is_directory(typeError))
            folders.push_back(it->path());
    }
    return folders;
}

void AdvanceUpdateCounter(PresetDatabase& database)
{
    database.RunInTransaction([&] {
        std::string value;
        int64_t time = 0;
        database.GetStatus("UpdateCounter", value, time);
        database.SetStatus("UpdateCounter", std::to_string(std::strtoll(value.c_str(), nullptr, 10) + 1));
    });
}

/// The featured presets listed by an instrument's "presets.featured.xml": (path, ignore if
/// missing) in file order. Throws for a malformed file (before anything was changed).
std::vector<std::pair<std::string, bool>> ReadFeaturedList(const std::string& file, const std::string& library)
{
    std::vector<std::pair<std::string, bool>> entries;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
    if (root == nullptr)
        return entries;
    for (const XmlTools::Node* item = root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
    {
        const XmlTools::Attribute* ignore = item->first_attribute("ignore-not-existing");
        entries.emplace_back(library + XmlTools::GetRequiredStringAttribute(item, "path"),
                             ignore != nullptr && XmlTools::ParseBool(ignore->value(), "item", "ignore-not-existing"));
    }
    return entries;
}

struct DescriptionItem
{
    std::string mTable;
    std::string mName;
    std::string mDescription;
};

std::vector<DescriptionItem> ReadDescriptions(const std::string& file)
{
    std::vector<DescriptionItem> items;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
    if (root == nullptr)
        return items;
    for (const XmlTools::Node* item = root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        items.push_back({XmlTools::GetRequiredStringAttribute(item, "table_display_name"),
                         XmlTools::GetRequiredStringAttribute(item, "name"),
                         XmlTools::GetRequiredStringAttribute(item, "description")});
    return items;
}
} // namespace

/// One file of a scan to write: its identity, its path, its key (0 for a new file), its time.
struct ScannedPresetFile
{
    /// Made and released on the reading thread (a playlist's while its folder is walked).
    std::unique_ptr<PresetDataId> mId;
    std::string mPath;
    int64_t mKey = 0;
    int64_t mLastWrite = -1; ///< -1 until asked
    bool mInPlaylist = false;
    bool mNew = false; ///< listed by no row yet
    /// Its folder's listing gave it as a regular file: it is opened without asking its status first.
    bool mListedRegular = false;
    /// The pack folder it was listed in (its index in the scan's list of folders), where it is
    /// opened by its name (at `mNameAt` in `mPath`); -1: opened by its path (a playlist's).
    int32_t mFolder = -1;
    uint32_t mNameAt = 0;
    /// Its identity was read (a playlist's file is read while its folder is walked, the others
    /// on the scan's reading thread); false for a file that turned out to be no preset.
    bool mRead = false;
};

/// What one scan collects: the stored save times (the entries of changed files that cannot be
/// read are removed), the changed and the new files in visit order, and whether the files
/// visited now lie in a playlist.
struct PresetScanContext
{
    PresetFileTimes& mFileTimes;
    std::vector<ScannedPresetFile> mChanged;
    bool mInPlaylist = false;
    std::vector<ScannedPresetFile> mAdded;
    /// The pack folders listed, each as its path; the files visited now are in the last one
    /// (`mInFolder`), or in none (-1).
    std::vector<std::string> mFolders;
    int32_t mInFolder = -1;
};

namespace
{
/// Takes the file's save time; false when it is no regular file (links followed).
bool ReadFileTime(ScannedPresetFile& file)
{
    struct stat status {};
    if (::stat(file.mPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    file.mLastWrite = static_cast<int64_t>(status.st_mtime);
    return true;
}

static_assert(ScanFileAccess {}.mFolder == AT_FDCWD);

/// The pack folder of the files one thread of a scan opens, held open: each file is opened by its
/// name from the folder's descriptor, so that the folder's own path is looked up once for its
/// files rather than once per file (a scan's files come folder by folder; one descriptor at a
/// time). A folder that does not open (gone, renamed) leaves its files to their paths, which then
/// fail as they would have. A folder renamed once its descriptor is open still gives its files
/// under the paths they were listed with, as a file read just before a rename is listed under
/// the path it had; the next pass removes the rows of paths that are gone. A file that lies in
/// no listed folder is opened by its path.
class ScanFolderDescriptor
{
public:
    explicit ScanFolderDescriptor(const std::vector<std::string>& folders) : mFolders(folders) {}
    ~ScanFolderDescriptor() { Close(); }
    ScanFolderDescriptor(const ScanFolderDescriptor&) = delete;
    ScanFolderDescriptor& operator=(const ScanFolderDescriptor&) = delete;

    /// Where `file` is opened: a folder's descriptor and its name there, or AT_FDCWD and its path.
    std::pair<int, const char*> Locate(const ScannedPresetFile& file)
    {
        if (file.mFolder < 0 || static_cast<std::size_t>(file.mFolder) >= mFolders.size())
            return {AT_FDCWD, file.mPath.c_str()};
        if (file.mFolder != mIndex)
        {
            Close();
            mIndex = file.mFolder;
            mFd = ::open(mFolders[static_cast<std::size_t>(mIndex)].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (mFd < 0)
            return {AT_FDCWD, file.mPath.c_str()};
        return {mFd, file.mPath.c_str() + file.mNameAt};
    }

private:
    void Close()
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = -1;
    }

    const std::vector<std::string>& mFolders;
    int32_t mIndex = -1;
    int mFd = -1;
};

/// Opens a regular file as the scan reads it (never waiting on a pipe or a device) and asks the
/// disk for its whole contents without waiting for them, unless `probe` is set and its first
/// bytes are in memory already (or the system cannot tell). Answers whether it asked: files not
/// in memory (a library not read since the machine started) then arrive many at a time instead
/// of one after the other, and files in memory cost one look. A file that its folder's listing
/// gave as regular (`listedRegular`) is asked for without a status query: to its end, whatever
/// its size. `name` is opened from the folder `folder` (AT_FDCWD: `name` is its path).
bool AskDiskForFile(int folder, const char* name, bool probe, bool listedRegular)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ask = listedRegular || (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0);
    if (ask && probe)
    {
        // An empty file reads no byte and is not asked for.
        char byte = 0;
        iovec first {&byte, 1};
        ask = ::preadv2(fd, &first, 1, 0, RWF_NOWAIT) < 0 && errno == EAGAIN;
    }
    if (ask)
        ::posix_fadvise(fd, 0, listedRegular ? 0 : status.st_size, POSIX_FADV_WILLNEED);
    ::close(fd);
    return ask;
}

/// The files of a scan read on a thread of their own, in their order, while the scan's thread
/// writes the rows of those read before: the thread reading the next files while SQLite writes
/// the last ones. Each run of `kGroup` files comes with the names its presets use, for the
/// writer to add to the lookup tables before it writes the first of them. The identities of the
/// files written are taken back and read into again (their memory reused, still warm), the
/// reading holding at most `kHeld` files' identities ahead of the writer: a first scan's reading
/// thread otherwise took fresh memory from the system for every file it read ahead and gave
/// it all back at the end, a fifth of its processor time. Once every file is read, the thread
/// releases the identities still held, off the writer's way. A second
/// thread looks whether each group's first file is in memory and, when it is not, asks the disk
/// for the group's files, at most `kAhead` files ahead of the reading. The reading
/// ends early when a stop is requested; the destructor ends it and waits for both threads.
class ScanReader
{
public:
    /// Files per vocabulary group.
    static constexpr std::size_t kGroup = 33;
    /// Files asked for ahead of the reading: enough for the disk to take a library's files many
    /// thousands at a time (a first scan from the disk then waits on it far less than with a few
    /// hundred in flight); a preset file takes a page or two, so some 16 MiB are read ahead at most.
    static constexpr std::size_t kAhead = 4096;
    /// Identities the reading holds ahead of the last commit (8 groups' worth; a file that does not
    /// read holds none): the writer gives back those of each commit, so the reading rarely waits,
    /// and when it does the writer has at least seven whole groups of read files to write.
    static constexpr std::size_t kHeld = 8 * kGroup;
    /// How long the reading waits for the writer to give identities back before it makes new
    /// ones for the rest of the scan (a writer waiting on a busy database, say).
    static constexpr std::chrono::seconds kHeldWait {1};
    /// Reads one file's identity into the file, its names into the vocabulary, through the
    /// reading thread's access (its folder's descriptor and name there, the thread's parser);
    /// false for no preset.
    using ReadFile = std::function<bool(ScannedPresetFile&, ScanVocabulary&, ScanFileAccess&)>;

    /// `folders`: the pack folders the files' `mFolder` index.
    ScanReader(std::vector<ScannedPresetFile>& files, const std::vector<std::string>& folders, ReadFile read,
               const std::atomic<bool>& stop)
        : mFiles(files), mFolders(folders), mReadFile(std::move(read)), mStop(stop),
          mGroups((files.size() + kGroup - 1) / kGroup), mThread([this] { Run(); }), mAsker([this] { AskAhead(); })
    {
    }

    ~ScanReader()
    {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mWriterDone = true;
        }
        mChanged.notify_all();
        mAsker.join();
        mThread.join();
    }

    ScanReader(const ScanReader&) = delete;
    ScanReader& operator=(const ScanReader&) = delete;

    /// Waits until the files before `end` were read, or the reading ended; answers how many of
    /// the files are read. Rethrows a failure of the reading thread.
    std::size_t WaitForRead(std::size_t end)
    {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [&] { return mRead >= end || mReadingEnded; });
        if (mFailure)
            std::rethrow_exception(mFailure);
        return mRead;
    }

    /// The names of the presets of group `group` (its files all read, or the reading ended).
    ScanVocabulary TakeGroupVocabulary(std::size_t group)
    {
        WaitForRead(std::min(mFiles.size(), (group + 1) * kGroup));
        std::lock_guard<std::mutex> lock(mLock);
        return std::move(mGroups[group]);
    }

    /// The files before `end` are written: the reading thread may release their identities.
    void Written(std::size_t end)
    {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mWritten = end;
        }
        mChanged.notify_all();
    }

private:
    /// The asking thread: a group whose last file is in memory is passed over; the files of
    /// the others are asked for, at most `kAhead` files ahead of the reading, until it ends.
    /// The last file tells, not the first: the reading starts with the first file of a group as
    /// soon as it may (at once for the first group), and a first file it has just read would have
    /// passed the whole group over, its other files then each read from the disk in turn.
    void AskAhead()
    {
        std::size_t next = 0;
        bool onDisk = false;  // the current group's last file was not in memory
        std::size_t last = 0; // the current group's last file (asked for with the probe)
        ScanFolderDescriptor folder(mFolders);
        const auto ask = [&](std::size_t i, bool probe) {
            const auto [at, name] = folder.Locate(mFiles[i]);
            return AskDiskForFile(at, name, probe, mFiles[i].mListedRegular);
        };
        while (next < mFiles.size() && !mStop)
        {
            std::size_t limit = 0;
            {
                std::unique_lock<std::mutex> lock(mLock);
                mChanged.wait(lock, [&] { return next < mRead + kAhead || mReadingEnded || mWriterDone; });
                if (mReadingEnded || mWriterDone)
                    return;
                limit = std::min(mFiles.size(), mRead + kAhead);
            }
            for (; next < limit && !mStop; ++next)
            {
                if (next % kGroup == 0)
                {
                    last = std::min(next + kGroup, mFiles.size()) - 1;
                    onDisk = ask(last, true);
                    if (!onDisk)
                        next = last; // the group is in memory
                    else if (next != last)
                        ask(next, false);
                }
                else if (onDisk && next != last)
                    ask(next, false);
            }
        }
    }

    /// Moves the identities of the files written since `released` into `spare` (`held`: how many
    /// the files from `released` on hold), first waiting (within kHeldWait) for the writer to
    /// write some when the reading, about to read file `next`, holds kHeld and is `limited`.
    /// Answers whether the reading stays limited: not once the writer kept it waiting that long
    /// (its files then get new identities).
    bool TakeBackWritten(std::size_t next, std::size_t& released, std::size_t& held,
                         std::vector<std::unique_ptr<PresetDataId>>& spare, bool limited)
    {
        std::size_t end = 0;
        {
            std::unique_lock<std::mutex> lock(mLock);
            if (limited && held >= kHeld &&
                !mChanged.wait_for(lock, kHeldWait, [&] { return mWritten > released || mWriterDone; }))
            {
                KLOG("preset", kLogWarning, "[ScanReader] The writer wrote none of the ", kHeld,
                     " presets read ahead within ", kHeldWait.count(), " s: the reading goes on with new records");
                limited = false;
            }
            end = std::min(mWritten, next);
        }
        for (; released < end; ++released)
            if (mFiles[released].mId != nullptr)
            {
                spare.push_back(std::move(mFiles[released].mId));
                --held;
            }
        return limited;
    }

    void Run()
    {
        try
        {
            ScanVocabulary vocabulary;
            // One parser and one folder descriptor for all the files of the scan.
            PresetTextReader parser;
            ScanFolderDescriptor folder(mFolders);
            ScanFileAccess access;
            access.mReader = &parser;
            std::size_t released = 0; // the files before it gave their identities back
            std::size_t held = 0;     // identities held by the files from `released` on
            std::vector<std::unique_ptr<PresetDataId>> spare;
            bool holdLimited = true;
            std::size_t i = 0;
            for (; i < mFiles.size() && !mStop && !mWriterDone; ++i)
            {
                ScannedPresetFile& file = mFiles[i];
                if (file.mRead)
                    vocabulary.Add(*file.mId);
                else
                {
                    if (spare.empty())
                        holdLimited = TakeBackWritten(i, released, held, spare, holdLimited);
                    if (spare.empty())
                        file.mId = std::make_unique<PresetDataId>();
                    else
                    {
                        // Read into as a new one: a read that succeeds assigns every member,
                        // and a file that does not read gives its identity back at once.
                        file.mId = std::move(spare.back());
                        spare.pop_back();
                    }
                    std::tie(access.mFolder, access.mName) = folder.Locate(file);
                    file.mRead = mReadFile(file, vocabulary, access);
                    if (!file.mRead)
                        spare.push_back(std::move(file.mId));
                }
                if (file.mId != nullptr)
                    ++held;
                const bool groupEnds = (i + 1) % kGroup == 0 || i + 1 == mFiles.size();
                std::lock_guard<std::mutex> lock(mLock);
                if (groupEnds)
                    mGroups[i / kGroup] = std::exchange(vocabulary, ScanVocabulary());
                mRead = i + 1;
                if (groupEnds)
                    mChanged.notify_all();
            }
            std::unique_lock<std::mutex> lock(mLock);
            if (i < mFiles.size() && i % kGroup != 0)
                mGroups[i / kGroup] = std::move(vocabulary); // the group the reading ended in
            mReadingEnded = true;
            mChanged.notify_all();
            spare.clear();
            // The identities written are released here, beside the writer.
            for (;;)
            {
                mChanged.wait(lock, [&] { return mWritten > released || mWriterDone; });
                const std::size_t end = mWriterDone ? mRead : mWritten;
                lock.unlock();
                for (; released < end; ++released)
                    mFiles[released].mId.reset();
                lock.lock();
                if (mWriterDone)
                    return;
            }
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(mLock);
            mFailure = std::current_exception();
            mReadingEnded = true;
            mChanged.notify_all();
        }
    }

    std::vector<ScannedPresetFile>& mFiles;
    const std::vector<std::string>& mFolders;
    ReadFile mReadFile;
    const std::atomic<bool>& mStop;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<ScanVocabulary> mGroups;
    std::size_t mRead = 0;
    std::size_t mWritten = 0;
    bool mReadingEnded = false;
    std::atomic<bool> mWriterDone {false}; ///< set under the lock; read without it by the reading loop
    std::exception_ptr mFailure;
    std::thread mThread; ///< started once the members above are made
    std::thread mAsker;  ///< asks ahead of mThread; reads only the files' paths and the counters
};
} // namespace

std::string PresetBrowserController::GetOwnInstrumentFolderName() const
{
    return GetInstrumentName(static_cast<uint32_t>(mInstrumentId), true);
}

bool PresetBrowserController::ReadPresetIdForScan(ScanVocabulary& vocabulary, const std::string& path,
                                                  PresetDataId& id, const std::string& fileName, bool newFile,
                                                  bool inPlaylist, const ScanFileAccess* access)
{
    // The whole preset must read, not only its identity at the beginning, or the list would show
    // a preset (under the name its first bytes hold) that does not load. One read of the file
    // gives both; what is gone or is not a file (a named pipe is never waited on) is no preset.
    const FileContents contents =
        access != nullptr && access->mListedLastWrite != nullptr
            ? ReadListedFileContentsAt(access->mFolder, access->mName != nullptr ? access->mName : path.c_str(), path,
                                       *access->mListedLastWrite)
            : ReadFileContents(path);
    if (contents.status == FileContents::Status::CannotOpen || contents.status == FileContents::Status::NotAFile)
    {
        if (contents.status == FileContents::Status::NotAFile)
            KLOG("preset", kLogWarning, "Not scanned: ", contents.error);
        return false;
    }
    try
    {
        if (!contents.Ok())
            throw std::runtime_error(contents.error);
        PresetData whole;
        if (access != nullptr && access->mReader != nullptr)
            access->mReader->ReadIntoNew(whole, contents.bytes); // `whole` is dropped on a throw
        else
            ReadPresetDataFromString(whole, contents.bytes);
        id = std::move(whole.mId);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogWarning, "Cannot read the preset ", path, " : ", e.what());
        UserNotices::Get().PostUnreadablePresetFile(path, true);
        return false;
    }
    if (id.mType.empty() || id.mSubtype.empty())
        id.FillTypeAndSubtypeV2();
    if (!inPlaylist)
    {
        // The file's name and folders say what the preset is and where it belongs
        // (<instrument>/<group>/<pack>/<name>), as a load of it reads it: the record is
        // corrected in memory only; the file is never rewritten by a scan.
        id.mName = NameAbove(path, 0);
        id.mPackName = NameAbove(path, 1);
        id.mIsFactory = NameAbove(path, 2) == "Factory";
        if (id.mInstrumentId == 0)
            id.mInstrumentId = static_cast<int32_t>(GetInstrumentIdByName(std::string(NameAbove(path, 3))));
    }
    if (newFile && id.mSoundDesigner.empty())
        id.mSoundDesigner = fileName;
    vocabulary.Add(id);
    return true;
}

bool LibraryScan::ScanPresetFile(PresetScanContext& context, std::string path, bool listedRegular)
{
    PresetBrowserController& b = mBrowser;
    const std::string name(NameAbove(path, 0));
    if (name.size() >= 2 && name.front() == '.')
        return false;
    ScannedPresetFile file;
    file.mFolder = context.mInFolder;
    file.mNameAt = static_cast<uint32_t>(path.size() - name.size());
    file.mPath = std::move(path);
    file.mInPlaylist = context.mInPlaylist;
    file.mListedRegular = listedRegular;
    const auto known = context.mFileTimes.find(file.mPath);
    file.mNew = known == context.mFileTimes.end();
    if (file.mNew && !file.mInPlaylist)
    {
        // A file that the listing gives as regular is dated where it is read. Anything else (a
        // link, an entry whose kind the listing cannot tell) has its status asked now: what is
        // no regular file (a link to nothing, a named pipe) is never queued, so that a library
        // holding one is not found changed at every scan.
        if (!listedRegular && !ReadFileTime(file))
            return false;
        context.mAdded.push_back(std::move(file));
        return true;
    }
    if (!ReadFileTime(file))
        return false;
    if (!file.mNew)
    {
        const std::string& stored = known->second.first;
        char* end = nullptr;
        const unsigned long long storedTime = std::strtoull(stored.c_str(), &end, 10);
        if (stored.empty() || end == nullptr || *end != '\0')
            return false;
        if (static_cast<int64_t>(storedTime) == file.mLastWrite)
            return true;
        file.mKey = std::strtoll(known->second.second.c_str(), nullptr, 10);
    }
    if (context.mInPlaylist)
    {
        // A playlist takes the first preset of each item folder: whether this file is one is
        // known now.
        ScanVocabulary names;
        file.mId = std::make_unique<PresetDataId>();
        file.mRead = b.ReadPresetIdForScan(names, file.mPath, *file.mId, name, file.mNew, true);
        if (!file.mRead)
        {
            if (!file.mNew)
                context.mFileTimes.erase(known);
            return false;
        }
    }
    (file.mNew ? context.mAdded : context.mChanged).push_back(std::move(file));
    return true;
}

bool LibraryScan::ScanFolder(const std::string& root, PresetFileTimes& fileTimes,
                                                  const std::string& packFilter, bool hideAll)
{
    PresetBrowserController& b = mBrowser;
    std::error_code error;
    if (!fs::is_directory(root, error))
    {
        KLOG("preset", kLogError, "[DIR NOT FOUND] Cannot process presets \"", root, "\"");
        return false;
    }
    if (mPass.StopRequested())
        return false;

    PresetScanContext context {fileTimes, {}, false, {}, {}, -1};
    const std::string instrument = fs::path(root).filename().string();
    std::vector<std::unique_ptr<PlaylistFile>> playlists;

    const auto scanFolderFiles = [&](const fs::path& folder) {
        // Read as the directory iterator reads it (the same entries in the same order), each
        // entry's path made once as text: a path object per file split every path into its parts.
        DIR* const listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            return;
        context.mInFolder = static_cast<int32_t>(context.mFolders.size());
        context.mFolders.push_back(folder.string());
        std::string path = folder.string() + '/';
        const std::size_t base = path.size();
        while (const dirent* entry = ::readdir(listing))
        {
            if (mPass.StopRequested())
                break;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            path.resize(base);
            path += name;
            ScanPresetFile(context, path, entry->d_type == DT_REG);
        }
        ::closedir(listing);
        context.mInFolder = -1;
    };

    for (const fs::path& group : SubFolders(root))
    {
        if (mPass.StopRequested())
            break;
        context.mInPlaylist = group.filename() == kPlaylistsFolder;
        if (context.mInPlaylist)
        {
            // <Playlists>/<playlist>/<song>/<item>/<preset file>: each playlist takes the presets
            // lying in its item folders (the first preset of each). Stray files are left alone.
            for (const fs::path& folder : SubFolders(group))
            {
                std::unique_ptr<PlaylistFile> playlist = OpenScannedPlaylist(folder.filename().string(), instrument);
                for (const fs::path& song : SubFolders(folder))
                {
                    std::vector<std::pair<std::string, std::string>> presets;
                    for (const fs::path& item : SubFolders(song))
                    {
                        std::error_code listError;
                        for (fs::directory_iterator it(item, listError), end; !listError && it != end;
                             it.increment(listError))
                            if (!mPass.StopRequested() && ScanPresetFile(context, it->path().string()))
                            {
                                presets.emplace_back(item.filename().string(), it->path().string());
                                break;
                            }
                    }
                    if (playlist != nullptr)
                        playlist->AddSongPresetsFromDisk(song.filename().string(), presets);
                }
                if (playlist != nullptr)
                    playlists.push_back(std::move(playlist));
            }
            continue;
        }
        for (const fs::path& pack : SubFolders(group))
            if (packFilter.empty() || EqualsIgnoringCase(pack.filename().string(), packFilter))
                scanFolderFiles(pack);
    }

    // The changed files are written first, then the new ones, each in visit order.
    std::vector<ScannedPresetFile> files = std::move(context.mChanged);
    const std::size_t changedCount = files.size();
    files.insert(files.end(), std::make_move_iterator(context.mAdded.begin()),
                 std::make_move_iterator(context.mAdded.end()));
    context.mAdded.clear();
    if (files.empty())
        return false;

    PresetDatabase& database = b.GetDatabase();
    ScanReader reader(
        files, context.mFolders,
        [&b](ScannedPresetFile& file, ScanVocabulary& names, ScanFileAccess& access) {
            const std::string name(file.mPath, file.mNameAt);
            // A file listed as regular takes its time from the file it opens (new or changed):
            // no status query by path before (any other entry had its status asked while its
            // folder was walked).
            access.mListedLastWrite = file.mListedRegular ? &file.mLastWrite : nullptr;
            if (!file.mListedRegular && file.mLastWrite < 0 && !ReadFileTime(file))
                return false;
            return b.ReadPresetIdForScan(names, file.mPath, *file.mId, name, file.mNew, file.mInPlaylist, &access);
        },
        mPass.StopFlag());

    // The lookup rows of a group's names are written (in the transaction of its first preset)
    // just before its first preset: every row written refers to keys that exist.
    ScanVocabulary written;
    LookupKeys keys;
    database.LoadLookupKeys(keys);
    ScopedTransaction presets(database);
    // Each transaction starts with no link above the last row: a new row's links are written
    // without looking for old ones.
    database.ClearLinksAboveLastPreset();
    int counter = 0;
    std::size_t read = 0;
    std::size_t end = 0;
    for (; end < files.size() && !mPass.StopRequested(); ++end)
    {
        if (end % ScanReader::kGroup == 0)
        {
            const ScanVocabulary missing = reader.TakeGroupVocabulary(end / ScanReader::kGroup).Without(written);
            if (!missing.HoldsNoName())
            {
                // Only the new names' keys are read: the tables are read whole once, above.
                database.InsertVocabulary(missing);
                database.AddLookupKeys(missing, keys);
                written.Merge(missing);
            }
        }
        if (end >= read)
        {
            read = reader.WaitForRead(end + 1);
            if (end >= read)
                break; // the reading stopped
        }
        const ScannedPresetFile& record = files[end];
        if (!record.mRead)
        {
            // A changed file that no longer reads loses its time entry (it is read again).
            if (!record.mNew)
                fileTimes.erase(record.mPath);
            continue;
        }
        if (end < changedCount)
            b.updatePresetFromFile(*record.mId, record.mKey, record.mPath, keys, record.mLastWrite,
                                 record.mInPlaylist || hideAll);
        else
            b.addPresetFromFile(*record.mId, record.mPath, keys, record.mLastWrite, false, record.mInPlaylist || hideAll);
        if (counter == kRecordsPerCommit - 1)
        {
            counter = 0;
            if (presets.Began())
            {
                database.CommitAndBegin();
                database.ClearLinksAboveLastPreset();
            }
            reader.Written(end + 1);
        }
        else
            ++counter;
    }
    if (!presets.Commit())
        throw DatabaseError(5, "The scanned presets could not be written");
    // The presets of the playlists have their rows now: the playlists' entries are linked to
    // them (the playlist files stay as they are).
    for (const std::unique_ptr<PlaylistFile>& playlist : playlists)
        playlist->UpdateDatabase();
    return true;
}

std::unique_ptr<PlaylistFile> LibraryScan::OpenScannedPlaylist(const std::string& name,
                                                                         const std::string& instrument)
{
    PresetBrowserController& b = mBrowser;
    try
    {
        auto playlist = std::make_unique<PlaylistFile>(name, instrument, &b, true, false);
        playlist->BindToFolder(instrument);
        return playlist;
    }
    catch (const std::exception& e)
    {
        KLOG("playlists", kLogError, "[PresetBrowserController::processPresetsFiles] The playlist folder ", name,
             " is not registered: ", e.what());
        return nullptr;
    }
}

int64_t PresetBrowserController::addPresetFromFile(const PresetDataId& id, const std::string& path,
                                                   const LookupKeys& keys, int64_t lastWrite, bool flag, bool hidden)
{
    (void)flag;
    return GetDatabase().InsertPresetRow(id, path, keys, lastWrite, hidden);
}

void PresetBrowserController::updatePresetFromFile(const PresetDataId& id, int64_t key, const std::string& path,
                                                   const LookupKeys& keys, int64_t lastWrite, bool hidden)
{
    try
    {
        GetDatabase().UpdatePresetRow(key, id, path, keys, lastWrite, hidden);
    }
    catch (const DatabaseError& e)
    {
        // A busy database fails the whole batch (it is retried); any other failure skips the file.
        if (e.IsBusy())
            throw;
        KLOG("database", kLogError, "Error on updatePresetFromFile ", PresetData::ToDebugString(id));
    }
}

void LibraryScan::CheckVariationsOnDB(int32_t& variationKey, bool& active)
{
    variationKey = 1;
    active = false;
    std::vector<std::string> names;
    if (!InstrumentVariations::Get().Find(static_cast<uint32_t>(mBrowser.GetInstrumentId()), names) || names.empty())
        return;
    variationKey = static_cast<int32_t>(mBrowser.GetDatabase().GetVariationKey(0, mBrowser.GetInstrumentId()));
    active = variationKey > 1;
}

PopulationResult LibraryScan::Populate()
{
    PresetBrowserController& b = mBrowser;
    PopulationResult result;
    PresetDatabase& database = b.GetDatabase();
    // Whatever happens below, other instances must learn that the pass ended, and whether it got
    // through (told before the end, which the waiting instances look for).
    struct EndOfPass
    {
        PresetDatabase& database;
        bool finished = false;
        ~EndOfPass()
        {
            if (database.SetStatus(PresetBrowserController::kUnfinishedPassStatus, finished ? "0" : "1") != 0
                || database.SetStatus("DBUpdate", "0") != 0)
                KLOG("database", kLogError, "Cannot mark the end of the library update");
            // The counter only grows: set back, it would hide from the other instances a change
            // told during the pass (another instance's delete) that they had not read yet.
            try
            {
                AdvanceUpdateCounter(database);
            }
            catch (const std::exception& e)
            {
                KLOG("database", kLogError, "Cannot tell the end of the library update: ", e.what());
            }
            database.Checkpoint(0);
        }
    } end {database};

    if (mPass.StopRequested())
    {
        result.mStopped = true;
        return result;
    }
    if (b.mImportLegacyPlaylists)
    {
        try
        {
            if (!b.mImportLegacyPlaylists())
                KLOG("init", kLogError, "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
            else
                result.mPlaylistsChanged = true;
        }
        catch (const std::exception& e)
        {
            KLOG("init", kLogError, "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists: ",
                 e.what());
        }
    }
    database.RemoveRowsOfMissingFiles();
    const std::string library = b.GetLibraryFolder();
    if (library.empty())
        return result;
    CheckVariationsOnDB(result.mVariationKey, result.mVariationFilterActive);
    PresetFileTimes fileTimes = database.GetPresetFileTimes(102);

    const std::string ownName = b.GetOwnInstrumentFolderName();
    std::error_code error;
    const auto scanInstrument = [&](const fs::path& folder) {
        const fs::path canonical = fs::canonical(folder, error);
        if (!error && ScanFolder(canonical.string(), fileTimes, "", false))
        {
            AdvanceUpdateCounter(database);
            result.mLibraryChanged = true;
        }
    };
    if (!ownName.empty() && fs::is_directory(fs::path(library) / ownName, error))
    {
        scanInstrument(fs::path(library) / ownName);
        b.FixVariationKeys(b.GetInstrumentId());
    }
    for (fs::directory_iterator it(library, error), endIt; !error && it != endIt && !mPass.StopRequested();
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name == ownName || std::find(std::begin(kNotInstrumentFolders), std::end(kNotInstrumentFolders), name) !=
                                   std::end(kNotInstrumentFolders))
            continue;
        std::error_code typeError;
        if (it->is_directory(typeError))
            scanInstrument(it->path());
    }
    if (mPass.StopRequested())
    {
        result.mStopped = true;
        return result;
    }

    const auto step = [&](const char* name, const std::function<void()>& work) {
        // A pass asked to stop (the browser closes) ends at the next step.
        if (mPass.StopRequested())
        {
            result.mStopped = true;
            return;
        }
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            KLOG("database", kLogError, "[PresetBrowserController::populateDatabase] ", name, " failed: ", e.what());
        }
    };
    step("presets of renamed instruments", [&] { b.MarkRenamedInstrumentPresets(b.mInstrumentRenames); });
    step("types of old presets", [&] {
        std::vector<std::string> rows;
        database.execute("SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi "
                         "WHERE (pi.type_v2 = 0 OR pi.subtype_v2 = 0)",
                         CollectColumnTexts, &rows);
        ScanVocabulary vocabulary;
        std::vector<std::pair<int64_t, std::pair<std::string, PresetDataId>>> presets;
        std::vector<bool> hidden;
        for (std::size_t i = 0; i + 2 < rows.size() && !mPass.StopRequested(); i += 3)
        {
            PresetDataId id;
            const fs::path path(rows[i + 1]);
            hidden.push_back(rows[i + 2] == "1");
            const bool inPlaylist = path.string().find(std::string("/") + kPlaylistsFolder + "/") != std::string::npos;
            if (b.ReadPresetIdForScan(vocabulary, path.string(), id, path.filename().string(), false, inPlaylist))
                presets.push_back({std::strtoll(rows[i].c_str(), nullptr, 10), {path.string(), std::move(id)}});
            else
                hidden.pop_back();
        }
        if (presets.empty())
            return;
        database.RunInTransaction([&] {
            database.InsertVocabulary(vocabulary);
            LookupKeys keys;
            database.LoadLookupKeys(keys);
            for (std::size_t i = 0; i < presets.size(); ++i)
            {
                const auto& [key, entry] = presets[i];
                struct stat status {};
                if (::stat(entry.first.c_str(), &status) == 0)
                    database.UpdatePresetRow(key, entry.second, entry.first, keys,
                                             static_cast<int64_t>(status.st_mtime), hidden[i]);
            }
        });
    });
    step("featured presets", [&] {
        const fs::path canonicalLibrary = fs::canonical(library, error);
        const std::string file = (canonicalLibrary / ownName / "presets.featured.xml").string();
        if (error || !fs::exists(file, error))
            return;
        // Read the whole list first: a malformed file leaves the rows of the last start-up.
        const std::vector<std::pair<std::string, bool>> entries = ReadFeaturedList(file, canonicalLibrary.string());
        database.RunInTransaction([&] {
            database.execute("DELETE FROM Featured WHERE instrument_key = ?", {int64_t {b.GetInstrumentId()}});
            int64_t index = 1;
            for (const auto& [path, ignoreMissing] : entries)
            {
                if (const int64_t key = database.GetPresetKeyByFilePath(path); key != 0)
                    database.execute("INSERT OR IGNORE INTO Featured (instrument_key, preset_key, featured_idx) "
                                     "VALUES (?, ?, ?)",
                                     {int64_t {b.GetInstrumentId()}, key, index});
                else if (!ignoreMissing)
                    KLOG("database", kLogError, "Preset ", path, " from presets.featured.xml not found in db.");
                ++index;
            }
        });
    });
    step("descriptions", [&] {
        const std::string file = (fs::path(b.GetResourcesFolder()) / "descriptions.xml").string();
        if (b.GetResourcesFolder().empty() || !fs::exists(file, error))
            return;
        const std::vector<DescriptionItem> items = ReadDescriptions(file);
        database.RunInTransaction([&] {
            for (const DescriptionItem& item : items)
                database.execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES (?, ?, ?) "
                                 "ON CONFLICT (table_display_name, name) DO UPDATE SET description = excluded.description",
                                 {item.mTable, item.mName, item.mDescription});
        });
    });
    step("tags", [&] {
        const fs::path folder = fs::path(library) / "Shared" / "Tags";
        std::vector<std::string> names;
        for (fs::directory_iterator it(folder, error), endIt; !error && it != endIt; it.increment(error))
        {
            if (mPass.StopRequested())
            {
                // Rows of tags not read yet are not removed.
                result.mStopped = true;
                return;
            }
            if (it->path().extension() != ".json")
                continue;
            try
            {
                const FileContents contents = ReadFileContents(it->path().string());
                if (!contents.Ok())
                    throw std::runtime_error(contents.error);
                const nlohmann::json tag = nlohmann::json::parse(contents.bytes);
                const std::string name = tag.value("name", it->path().stem().string());
                const std::string displayName = tag.value("display_name", name);
                const std::string color = tag.value("color", std::string("FFFFFF"));
                if (database.GetTagKey(name) == 0)
                    database.AddTag(name, displayName, color);
                else
                    database.UpdateTag(name, displayName, color, tag.value("idx", 0));
                database.SetTagShowInMenu(name, tag.value("show_in_menu", true));
                names.push_back(name);
            }
            catch (const std::exception& e)
            {
                KLOG("database", kLogError, "[INVALID JSON] The json file is not valid ", it->path().string(), " : ",
                     e.what());
            }
        }
        database.DeleteTagsOtherThan(names);
        database.execute("UPDATE OR IGNORE Types_V2 SET name = 'Lead' WHERE name = 'Synth Lead'");
    });
    if (b.GetLibraryFile().WasSetAside())
        step("tags and playlists of the new database", [&] {
            // The files are the truth: a database built anew lists what they hold, the presets
            // of each tag and every playlist with its songs and entries.
            for (const JsonData::Tag& tag : TagFile::DefaultTags())
                if (!TagFile(tag.name, &b).SyncDatabase())
                    KLOG("database", kLogError, "The presets of the tag ", tag.name, " could not be listed");
            for (const fs::path& instrument : SubFolders(library))
                for (const fs::path& playlist : SubFolders(instrument / kPlaylistsFolder))
                {
                    const std::string name = playlist.filename().string();
                    if (!fs::is_regular_file(playlist / (name + ".json"), error))
                        continue;
                    PlaylistFile file(name, instrument.filename().string(), &b, true, true);
                    if (!file.SyncDatabase())
                        KLOG("database", kLogError, "The playlist ", name, " could not be listed");
                    result.mPlaylistsChanged = true;
                }
        });
    result.mStopped = mPass.StopRequested();
    end.finished = !result.mStopped;
    return result;
}

bool PresetBrowserController::processPresetsFiles(const std::string& root, PresetFileTimes& fileTimes,
                                                  const std::string& packFilter, bool hideAll)
{
    return mScan->ScanFolder(root, fileTimes, packFilter, hideAll);
}

PopulationResult PresetBrowserController::populateDatabase()
{
    return mScan->Populate();
}

void PresetBrowserController::RequestStop()
{
    mScan->Pass().RequestStop();
}
} // namespace Korvane::JuceKorvaneLib
