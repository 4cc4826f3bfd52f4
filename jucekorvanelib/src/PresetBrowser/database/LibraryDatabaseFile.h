#pragma once
// The preset database file of one browser: where it lies, whether it can be used, and what the
// user is told about it.

#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class DatabaseError;
class PresetDatabase;

/// The database file of a browser and its state at start-up.
///
/// Invariant: the file is ready only once a check or a creation got through, and a refused file
/// (neither usable nor set aside) is never opened this run; the file at the path is either a whole
/// database or absent (a new one is built under a temporary name and moved into place, never over
/// a file that holds something), so a start that could not fill a new library leaves nothing a
/// later start takes for a library made; the failure names why the library
/// cannot be used now and is empty after a check or creation that got through; the notice of a
/// file set aside is posted once to the process's notices and taken once by the first editor.
/// Message thread.
class LibraryDatabaseFile
{
public:
    static constexpr const char* kNoticeTitle = "Preset Library";
    static constexpr const char* kNoLibraryMessage =
        "The preset library could not be opened, so presets cannot be saved now.";

    LibraryDatabaseFile() = default;
    /// The file at `path` (empty: none) listing `instrumentNames`; whether it holds a database now
    /// is noted (an empty file, as a full disk leaves it, holds none).
    LibraryDatabaseFile(std::string path, std::vector<std::string> instrumentNames);

    const std::string& Path() const { return mPath; }
    const std::vector<std::string>& InstrumentNames() const { return mInstrumentNames; }
    bool Existed() const { return mExisted; }
    void SetExisted(bool existed) { mExisted = existed; }
    bool IsReady() const { return mReady; }
    bool IsRefused() const { return mRefused; }
    bool WasSetAside() const { return mSetAside; }
    const std::string& Notice() const { return mNotice; }
    std::string TakeNotice() { return std::exchange(mNotice, std::string()); }
    const std::string& Failure() const { return mFailure; }

    /// Checks the existing file through `database` (PresetDatabase::CheckSchema): an older or
    /// incomplete one is completed and ready; one written by a newer release or damaged is set
    /// aside (renamed, nothing deleted), logged once and told in the notice; one that can be
    /// neither used nor set aside is refused; one that cannot be opened now is logged.
    void CheckExisting(PresetDatabase& database);
    /// Creates the file with its missing folders when it holds no database (built aside and moved
    /// into place whole), creates the missing tables and lists the instruments. True when ready;
    /// no path, a library left unfilled or a failure (logged): false.
    bool Create() const;
    /// Creates the file (Create); when that fails the user is told at once why and where.
    void MakeReady();
    /// The new library's files could not all be written (`reason`): no database is made this run,
    /// so the next start fills the library again; the user is told at once why and where.
    void SetUnfilled(std::string reason);
    /// Creates the missing tables and lists the instruments.
    void Prepare(PresetDatabase& database) const;
    /// kNoLibraryMessage, the reason and the library's folder.
    std::string DescribeUnavailable() const;
    /// No path because the folder could not be made: keeps the folder and the reason and tells
    /// the user once.
    void SetUnavailable(std::string folder, std::string reason);

private:
    /// Why the file cannot be used after `error`: the system's reason why its folder takes no
    /// file (read only, full, not allowed), else the database's own message.
    std::string ReasonOf(const DatabaseError& error) const;
    /// Builds a new database beside the path and moves it into place unless another instance's
    /// got there first (then that one is used); a failure (DatabaseError) leaves no file behind.
    void BuildInPlace() const;
    /// The user is told why the library cannot be used and where (once per path).
    void TellUnavailable() const;

    std::string mPath;
    std::vector<std::string> mInstrumentNames;
    bool mExisted = false;
    bool mReady = false;
    /// The file found was set aside: the library exists, only its database is new.
    bool mSetAside = false;
    /// The file can neither be used nor set aside: no database this run.
    bool mRefused = false;
    /// The new library's first fill did not get through: no database this run.
    bool mUnfilled = false;
    std::string mNotice;
    mutable std::string mFailure;
    std::string mUnavailableFolder;
};
} // namespace Korvane::JuceKorvaneLib
