#pragma once
// The sample banks on disk, under the samples root: the groups "Factory" and "User" (each
// optionally with one bank sub-folder), a bank being a folder of sample files; the bank
// description file "folder_explorer_path.xml" listing external folders; imports into user banks
// and removals of user banks and samples. Writes happen only inside root/User[/sub], files are
// copied through a temporary file that is then renamed, removals never go through links. Nothing
// here throws: failures are logged (category "sample", "internal" for the description file) and
// answered. Message thread.

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::SampleBankFiles
{
inline constexpr const char* kFactoryGroup = "Factory";
inline constexpr const char* kUserGroup = "User";
inline constexpr const char* kExplorerFile = "folder_explorer_path.xml";

/// A path for a log line: in double quotes, every double quote and ampersand inside preceded by
/// an ampersand.
std::string QuotePath(const std::string& path);
/// The letters A to Z made a to z; every other byte kept.
std::string LowerAscii(std::string text);
/// Whether a text can be one folder or file name: not empty, not "." or "..", no separator, no
/// control character.
bool IsPlainName(const std::string& name);
/// The folder named last in `folder`, trailing separators ignored ("/a/Drums/" gives "Drums");
/// empty for "/" or a path ending in "." or "..".
std::string LastName(const std::string& folder);

/// Whether `path` lies inside `folder`, compared component by component after lexical
/// normalisation; `below` receives the components under `folder`.
bool ComponentsBelow(const std::string& folder, const std::string& path, std::vector<std::string>& below);
/// The file name of `path` without its last extension ("." and ".." stay whole).
std::string StemOf(const std::string& path);

/// root/Factory[/sub] or root/User[/sub].
std::string GroupFolder(const std::string& root, bool factory, const std::string& subFolder);

/// The folders of `folder` (links followed) whose names are not in `ignore` (whole names), in
/// byte order. Empty for an unreadable folder (logged).
std::vector<std::string> ListBankFolders(const std::string& folder, const std::vector<std::string>& ignore);

struct BankRow
{
    std::string name;
    bool factory = false;
    bool isDefault = false;
};
/// The rows of the bank view: the factory banks, then the default user bank, then the other
/// user banks. The user group and the default user bank are created when missing (a failure is
/// logged and the banks found so far are kept).
std::vector<BankRow> ReadBanks(const std::string& root, const std::string& subFolder, const std::string& defaultBank,
                               const std::vector<std::string>& ignore);

/// The folders listed by the bank description file, in order; none for a missing or unreadable
/// file or one without "rootnode"; a malformed file is logged and gives the entries read before.
std::vector<std::string> ReadExplorerFolders(const std::string& root);
/// Appends a folder to the description file (created when missing) unless it is listed
/// already; the file is replaced atomically. True when the folder is listed afterwards.
bool AddExplorerFolder(const std::string& root, const std::string& folder);
/// Takes every entry naming `folder` out of the description file (replaced atomically).
bool RemoveExplorerFolder(const std::string& root, const std::string& folder);

/// The pieces of `text` between `separator`s, empty pieces kept (an empty text then gives one
/// empty piece) or dropped.
std::vector<std::string> SplitPieces(const std::string& text, char separator, bool keepEmpty);
/// Walks the ";"-joined paths of a multiple import: a folder goes to `onFolder`, a regular file
/// with a sample extension to `onFile` (with whether it is the last piece); empty, unreadable and
/// other entries are skipped.
void ForEachImportable(const std::string& paths, const std::vector<std::string>& extensions,
                       const std::function<void(const std::string&)>& onFolder,
                       const std::function<void(const std::string&, bool last)>& onFile);

/// `folder`/`stem` + `ext`, or with "(n)" before the extension (n = 1, 2...) when that is taken;
/// `ext` empty gives the counter at the end (folders).
std::string FreePath(const std::string& folder, const std::string& stem, const std::string& ext);
/// Whether the lower-case extension of `path` is one of `extensions` (lower case, with the dot).
bool HasSampleExtension(const std::string& path, const std::vector<std::string>& extensions);
/// Copies `source` (a regular file with a sample extension) into `destFolder` (created when
/// missing) under a free name, through a temporary file renamed into place. The copy's path, or
/// empty (logged).
std::string ImportFile(const std::string& source, const std::string& destFolder,
                       const std::vector<std::string>& extensions);
/// Copies the sample files of `source` (one level) into a new bank of root/User[/sub] named
/// after it (with a counter when taken). The new bank's name, or empty (logged): a source that
/// is no folder or has no usable name.
std::string ImportFolder(const std::string& source, const std::string& root, const std::string& subFolder,
                         const std::vector<std::string>& extensions);

/// Removes the user bank `name` of root/User[/sub]: a real folder and its content, or a link
/// itself (never its target). False (and `error`) for a name that is no plain name, a bank that
/// is not a folder, or a failure.
bool RemoveUserBank(const std::string& root, const std::string& subFolder, const std::string& name, std::string& error);
/// Removes the sample file `path` when it is a regular file inside a bank of root/User[/sub]
/// reached without links. False (and `error`) otherwise.
bool RemoveUserSample(const std::string& root, const std::string& subFolder, const std::string& path,
                      std::string& error);
} // namespace Korvane::JuceKorvaneLib::SampleBankFiles
