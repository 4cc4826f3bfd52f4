#include "PresetBrowser/database/LibraryDatabaseFile.h"

#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Why a file cannot be written into `folder`, in the system's words ("Read-only file system",
/// "No space left on device", "Permission denied"); empty when a page could be written there.
/// SQLite reports such failures by its own codes only ("disk I/O error", "unable to open
/// database file"), so the folder is tried directly: a temporary file, written, synced and
/// removed.
std::string FolderWriteFailure(const std::filesystem::path& folder)
{
    const std::string pattern = (folder / ".write-check-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::system_category().message(errno);
    std::string failure;
    const std::vector<char> page(4096, 0);
    errno = 0;
    const ssize_t written = ::write(fd, page.data(), page.size());
    if (written != static_cast<ssize_t>(page.size()) || ::fsync(fd) != 0)
        // A short write of a full disk sets no errno.
        failure = std::system_category().message(errno != 0 ? errno : ENOSPC);
    ::close(fd);
    ::unlink(name.data());
    return failure;
}

/// Whether `path` holds no database: absent, or an empty file whose write-ahead log (if any) is
/// empty too, as a disk that refused the first page leaves it. Anything else (a page, a log with
/// pages, not a plain file) may be the user's.
bool HoldsNoDatabase(const std::string& path)
{
    namespace fs = std::filesystem;
    for (const std::string& file : {path, path + "-wal"})
    {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(file, error);
        if (status.type() == fs::file_type::not_found)
            continue;
        if (error || status.type() != fs::file_type::regular || fs::file_size(file, error) != 0 || error)
            return false;
    }
    return true;
}

/// Removes a database file that never held the user's data, with its companions.
void RemoveDatabaseFiles(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

/// Moves `from` to `to` unless `to` exists: 0, EEXIST when it does, or the system's error.
int MoveUnlessTaken(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without such a rename: a hard link is refused the same way.
    if (::link(from.c_str(), to.c_str()) == 0)
    {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Neither (some network file systems): moved when the name is free.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error)))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

/// Writes the folder's entries to the disk, so that a file moved into it stays after a crash.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

DatabaseError SystemError(const std::string& what, int code)
{
    return DatabaseError(SQLITE_IOERR, what + " : " + std::system_category().message(code));
}
} // namespace

LibraryDatabaseFile::LibraryDatabaseFile(std::string path, std::vector<std::string> instrumentNames)
    : mPath(std::move(path)), mInstrumentNames(std::move(instrumentNames))
{
    mExisted = !mPath.empty() && !HoldsNoDatabase(mPath);
}

void LibraryDatabaseFile::CheckExisting(PresetDatabase& database)
{
    std::string detail;
    const PresetDatabase::SchemaState state = database.CheckSchema(detail);
    switch (state)
    {
    case PresetDatabase::SchemaState::Migrated:
        KLOG("database", kLogNotice, "The preset database ", mPath, " was brought up to date: ", detail);
        break;
    case PresetDatabase::SchemaState::Newer:
    case PresetDatabase::SchemaState::Damaged:
    {
        const bool newer = state == PresetDatabase::SchemaState::Newer;
        const std::string aside = database.SetAside(newer ? "newer" : "damaged");
        if (aside.empty())
        {
            // Neither used nor replaced: the browser goes without a database rather than read and
            // write a file it cannot trust, or lose the user's file.
            KLOG("database", kLogError, "The preset database ", mPath, " cannot be used (", detail, ")");
            mRefused = true;
            mFailure = detail;
            return;
        }
        // The library's files are what the database lists: the next start-up pass rebuilds it
        // from them (tags and playlists from their own files).
        mExisted = false;
        mSetAside = true;
        const std::filesystem::path keptPath(aside);
        const std::string kept = keptPath.filename().string();
        KLOG("database", kLogWarning, "The preset database ", mPath, newer ? " was written by a newer version"
             : " is damaged", " (", detail, "): it is kept as ", aside, " and a new one is built from the library");
        mNotice = std::string(newer ? "The preset database was written by a newer version of the plug-in"
                                    : "The preset database is damaged") +
                  ". It was kept as \"" + kept + "\" in \"" + keptPath.parent_path().string()
                  + "\" and a new one is being built from your preset files. What only the old database "
                    "held is not in the new one: the presets you liked are no longer liked, and the tags you "
                    "gave presets are gone.";
        // Another instance's browser (the processor's) may be the one that found it: the editor
        // that opens tells it from the process's notices.
        UserNotices::Get().Post("database-set-aside:" + aside, kNoticeTitle, mNotice);
        return;
    }
    case PresetDatabase::SchemaState::Unavailable:
        // Not judged (busy, read-only...): used as it is when it opens.
        KLOG("database", kLogWarning, "The preset database ", mPath, " could not be checked: ", detail);
        break;
    case PresetDatabase::SchemaState::Current:
        break;
    }
    try
    {
        Prepare(database);
        mReady = true;
        mFailure.clear();
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "The preset database ", mPath, " cannot be used: ", e.what());
        mFailure = ReasonOf(e);
    }
}

std::string LibraryDatabaseFile::ReasonOf(const DatabaseError& error) const
{
    const std::string system = FolderWriteFailure(std::filesystem::path(mPath).parent_path());
    return system.empty() ? std::string(error.what()) : system;
}

void LibraryDatabaseFile::Prepare(PresetDatabase& database) const
{
    database.CreateTables();
    for (const std::string& name : mInstrumentNames)
        if (const uint32_t id = GetInstrumentIdByName(name); id != 0)
            database.InsertInstrument(id);
    database.InsertInstrument(static_cast<uint32_t>(kOwnBrowserInstrumentId));
}

void LibraryDatabaseFile::BuildInPlace() const
{
    const std::string folder = std::filesystem::path(mPath).parent_path().string();
    // A name of this process and call alone; created as SQLite creates its files (0644 less umask).
    static std::atomic<uint32_t> calls {0};
    const std::string built = mPath + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++calls);
    const int fd = ::open(built.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        throw SystemError("cannot create a file beside " + mPath, errno);
    ::close(fd);
    try
    {
        // Closed at the end of the scope: the last connection folds its log into the file.
        PresetDatabase database(built);
        Prepare(database);
    }
    catch (const DatabaseError&)
    {
        RemoveDatabaseFiles(built);
        throw;
    }
    std::error_code error;
    if (std::filesystem::exists(built + "-wal", error))
    {
        RemoveDatabaseFiles(built);
        throw DatabaseError(SQLITE_IOERR, "the new database " + built + " could not be written whole");
    }
    int moved = MoveUnlessTaken(built, mPath);
    // An empty file that a full disk left holds nothing: the whole database takes its place.
    if (moved == EEXIST && HoldsNoDatabase(mPath))
        moved = ::rename(built.c_str(), mPath.c_str()) == 0 ? 0 : errno;
    if (moved != 0)
    {
        RemoveDatabaseFiles(built);
        // Another instance's database got there first: it is the library's.
        if (moved == EEXIST)
            return;
        throw SystemError("cannot move the new database to " + mPath, moved);
    }
    SyncFolder(folder);
    KLOG("database", kLogInfo, "The preset database ", mPath, " was created");
}

bool LibraryDatabaseFile::Create() const
{
    if (mPath.empty() || mUnfilled)
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    try
    {
        // A new database is built whole before it lies at the path: a start that fails on the way
        // (a full disk) leaves no file that a later start takes for a library made.
        if (HoldsNoDatabase(mPath))
            BuildInPlace();
        PresetDatabase database(mPath);
        Prepare(database);
        mFailure.clear();
        return true;
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot create the preset database ", mPath, " : ", e.what());
        // A folder that could not be made, or the system's reason why nothing can be written
        // into it, says more than SQLite's "unable to open database file".
        mFailure = error ? error.message() : ReasonOf(e);
    }
    return false;
}

void LibraryDatabaseFile::MakeReady()
{
    mReady = Create();
    // Told at start, not first when a save fails: the user learns why and where at once.
    if (!mReady)
        TellUnavailable();
}

void LibraryDatabaseFile::SetUnfilled(std::string reason)
{
    mUnfilled = true;
    mReady = false;
    mFailure = std::move(reason);
    TellUnavailable();
}

void LibraryDatabaseFile::TellUnavailable() const
{
    UserNotices::Get().Post("library-unavailable:" + (mPath.empty() ? mUnavailableFolder : mPath), kNoticeTitle,
                            DescribeUnavailable());
}

std::string LibraryDatabaseFile::DescribeUnavailable() const
{
    std::string text = kNoLibraryMessage;
    const std::string folder = mPath.empty() ? mUnavailableFolder : std::filesystem::path(mPath).parent_path().string();
    if (folder.empty())
        return text;
    if (!mFailure.empty())
        text += " Reason: " + mFailure + ".";
    return text + " Folder: \"" + folder + "\".";
}

void LibraryDatabaseFile::SetUnavailable(std::string folder, std::string reason)
{
    mUnavailableFolder = std::move(folder);
    mFailure = std::move(reason);
    TellUnavailable();
}
} // namespace Korvane::JuceKorvaneLib
