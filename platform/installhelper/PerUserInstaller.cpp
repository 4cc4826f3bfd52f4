#include "PerUserInstaller.h"

#include "ArchiveExtractor.h"
#include "InstallHelperRequest.h"
#include "digest/FileDescriptorMd5.h"

#include "AtomicFile.h"
#include "PathFunctions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::Platform
{
namespace fs = std::filesystem;

const char* const kInstallHelperVersion = "1.0.0";

namespace
{
constexpr const char* kStagingPrefix = ".qnx-staging-";
constexpr const char* kOldPrefix = ".qnx-old-";
constexpr const char* kVersionFile = "Contents/Resources/version.json";

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsHexDigest(const std::string& text)
{
    return text.size() == 32 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        if (static_cast<unsigned char>(c) >= 0x20)
            quoted.push_back(c);
    }
    return quoted + "\"";
}

/// A fresh name beside `folder`/`name` that nothing uses yet.
std::string UnusedName(const fs::path& folder, const std::string& prefix, const std::string& name)
{
    for (int n = 0;; ++n)
    {
        const fs::path candidate = folder / (prefix + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT)
            return candidate.string();
    }
}

void RemoveQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

/// Gives a staged bundle folder the version file of the JSON version finder.
bool AddVersionFile(const fs::path& entry, const std::string& version, std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(entry, ec)) || !fs::is_directory(fs::symlink_status(entry / "Contents", ec)))
        return true;
    const fs::path file = entry / kVersionFile;
    if (fs::exists(fs::symlink_status(file, ec)))
        return true;
    fs::create_directories(file.parent_path(), ec);
    if (ec || !WriteFileAtomically(file.string(), "{\n    \"version\": " + JsonString(version) + "\n}\n"))
    {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

struct Swap
{
    fs::path installed;
    std::string old; // where the entry that stood there was moved, or empty
};

/// Puts back what a failed install moved.
void RollBack(const std::vector<Swap>& done, const fs::path& staging)
{
    for (auto it = done.rbegin(); it != done.rend(); ++it)
    {
        std::error_code ec;
        fs::rename(it->installed, staging / it->installed.filename(), ec);
        if (!it->old.empty())
            fs::rename(it->old, it->installed, ec);
    }
}
} // namespace

std::string InstallRecordFolder()
{
    return GetUserDataHome() + "/Korvane/Shared/Install";
}

std::string SoftwareCenterFolder()
{
    return GetUserDataHome() + "/Korvane/Korvane Software Center";
}

std::string DefaultInstallFolder(const std::string& home)
{
    std::string base = home;
    if (base.empty())
    {
        const char* value = std::getenv("HOME");
        base = value != nullptr ? value : "";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/.vst3";
}

bool InstallArchive(const InstallArchiveRequest& request, std::string& error)
{
    if (!IsPlainName(request.record))
    {
        error = "unusable install record name '" + request.record + "'";
        return false;
    }
    if (!IsHexDigest(request.checksum))
    {
        error = "no usable checksum for " + request.archive;
        return false;
    }
    const fs::path target = request.targetFolder.empty() ? DefaultInstallFolder(request.home) : request.targetFolder;
    if (!target.is_absolute())
    {
        error = "the install folder " + target.string() + " is not absolute";
        return false;
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec || !fs::is_directory(target, ec))
    {
        error = "cannot create the install folder " + target.string();
        return false;
    }

    const int fd = ::open(request.archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (fd >= 0)
            ::close(fd);
        error = "cannot open the archive " + request.archive;
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};

    // Checked on the open file that is unpacked next: nothing can swap it in between.
    if (!SameHexDigest(Md5HexOfDescriptor(fd), request.checksum))
    {
        error = "checksum mismatch for " + request.archive;
        return false;
    }
    const ArchiveKind kind = DetectArchiveKind(fd);
    if (kind == ArchiveKind::Unknown)
    {
        error = request.archive + " is not a ZIP or tar.gz archive";
        return false;
    }

    std::string stagingTemplate = (target / (std::string(kStagingPrefix) + "XXXXXX")).string();
    if (::mkdtemp(stagingTemplate.data()) == nullptr)
    {
        error = "cannot create a staging folder in " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    const fs::path staging = stagingTemplate;
    struct StagingRemover
    {
        fs::path path;
        ~StagingRemover() { RemoveQuietly(path); }
    } stagingRemover {staging};

    if (!ExtractArchive(fd, kind, staging.string(), ArchiveLimits(), error))
        return false;

    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, ec))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    if (ec || entries.empty())
    {
        error = "the archive " + request.archive + " installs nothing";
        return false;
    }
    for (const std::string& name : entries)
        if (!AddVersionFile(staging / name, request.version, error))
            return false;

    std::vector<Swap> done;
    for (const std::string& name : entries)
    {
        Swap swap {target / name, std::string()};
        struct stat existing {};
        if (::lstat(swap.installed.c_str(), &existing) == 0)
        {
            swap.old = UnusedName(target, kOldPrefix, name);
            if (::rename(swap.installed.c_str(), swap.old.c_str()) != 0)
            {
                error = "cannot move " + swap.installed.string() + " aside: " + std::strerror(errno);
                RollBack(done, staging);
                return false;
            }
        }
        if (::rename((staging / name).c_str(), swap.installed.c_str()) != 0)
        {
            error = "cannot move " + name + " into " + target.string() + ": " + std::strerror(errno);
            if (!swap.old.empty())
                ::rename(swap.old.c_str(), swap.installed.c_str());
            RollBack(done, staging);
            return false;
        }
        done.push_back(swap);
    }
    for (const Swap& swap : done)
        if (!swap.old.empty())
            RemoveQuietly(swap.old);

    const fs::path records = InstallRecordFolder();
    fs::create_directories(records, ec);
    std::string text = target.string() + "\n" + request.version + "\n";
    for (const std::string& name : entries)
        text += name + "\n";
    if (!WriteFileAtomically((records / (request.record + ".info")).string(), text))
    {
        error = "installed, but cannot write the install record " + request.record;
        return false;
    }
    return true;
}

bool ReadInstallRecord(const std::string& path, InstallRecord& record)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    record = InstallRecord();
    std::string line;
    int number = 0;
    while (number < 100000 && std::getline(file, line))
    {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (number == 0)
            record.targetFolder = line;
        else if (number == 1)
            record.version = line;
        else if (!line.empty())
            record.entries.push_back(line);
        ++number;
    }
    return number >= 2 && fs::path(record.targetFolder).is_absolute();
}

bool UninstallFromRecord(const std::string& recordPath, std::string& error)
{
    const fs::path path = recordPath;
    if (path.parent_path() != fs::path(InstallRecordFolder()) || path.extension() != ".info")
    {
        error = recordPath + " is not an install record";
        return false;
    }
    InstallRecord record;
    if (!ReadInstallRecord(recordPath, record))
    {
        error = "cannot read the install record " + recordPath;
        return false;
    }
    for (const std::string& name : record.entries)
    {
        if (!IsPlainName(name))
        {
            error = "the install record " + recordPath + " names " + name;
            return false;
        }
        std::error_code ec;
        fs::remove_all(fs::path(record.targetFolder) / name, ec);
        if (ec)
        {
            error = "cannot remove " + name + ": " + ec.message();
            return false;
        }
    }
    std::error_code ec;
    fs::remove(path, ec);
    return !ec;
}

std::string HandleInstallHelperRequest(const std::string& request)
{
    try
    {
        std::vector<RequestToken> tokens;
        if (!TokeniseHelperRequest(request, tokens) || tokens.empty() || tokens[0].quoted)
            return "error: malformed request";
        const std::string& verb = tokens[0].text;
        std::string error;
        if (verb == "GETVERSION" && tokens.size() == 1)
            return kInstallHelperVersion;
        if (verb == "CREAKSC" && tokens.size() == 1)
        {
            std::error_code ec;
            fs::create_directories(SoftwareCenterFolder(), ec);
            return fs::is_directory(SoftwareCenterFolder(), ec) ? "ok" : "error: cannot create the folder";
        }
        if (verb == "UNINSTA" && tokens.size() == 2 && tokens[1].quoted)
            return UninstallFromRecord(tokens[1].text, error) ? "ok" : "error: " + error;
        if (verb == "INSTALL")
        {
            InstallArchiveRequest install;
            std::size_t at = 1;
            if (at < tokens.size() && tokens[at].quoted)
                install.home = tokens[at++].text;
            for (; at + 1 < tokens.size(); at += 2)
            {
                const RequestToken& key = tokens[at];
                const RequestToken& value = tokens[at + 1];
                if (key.quoted || !value.quoted)
                    return "error: malformed request";
                if (key.text == "COMMAND")
                    install.archive = value.text;
                else if (key.text == "TARGET")
                    install.targetFolder = value.text;
                else if (key.text == "RECORD")
                    install.record = value.text;
                else if (key.text == "VERSION")
                    install.version = value.text;
                else if (key.text == "CHECKSUM")
                    install.checksum = value.text;
                else
                    return "error: unknown request field " + key.text;
            }
            if (at != tokens.size() || install.archive.empty())
                return "error: malformed request";
            return InstallArchive(install, error) ? "ok" : "error: " + error;
        }
        return "error: unknown request";
    }
    catch (const std::exception& exception)
    {
        return std::string("error: ") + exception.what();
    }
}

} // namespace Korvane::Platform
