#include "PresetBrowser/LibraryDatabaseFile.h"

#include "Preset/InstrumentTable.h"
#include "Preset/UserNotices.h"
#include "PresetBrowser/FilterControllers.h"
#include "PresetBrowser/PresetDatabase.h"

#include <CLog.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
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
} // namespace

LibraryDatabaseFile::LibraryDatabaseFile(std::string path, std::vector<std::string> instrumentNames)
    : mPath(std::move(path)), mInstrumentNames(std::move(instrumentNames))
{
    std::error_code error;
    mExisted = !mPath.empty() && std::filesystem::exists(mPath, error);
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

bool LibraryDatabaseFile::Create() const
{
    if (mPath.empty())
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    try
    {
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
        UserNotices::Get().Post("library-unavailable:" + mPath, kNoticeTitle, DescribeUnavailable());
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
    UserNotices::Get().Post("library-unavailable:" + mUnavailableFolder, kNoticeTitle,
                            DescribeUnavailable());
}
} // namespace Korvane::JuceKorvaneLib
