#include "ReleaseNotesPage.h"

#include "UpdatePaths.h"

#include "AtomicFile.h"
#include "CLog.h"

#include <Poco/URI.h>
#include <utf8.h>

#include <filesystem>

namespace Korvane::UpdateManager
{

const char* const ReleaseNotesStyleHeader =
    "<style type=\"text/css\"> \nh1, h2, h3, ul, li,html,p{font-family:Arial, Helvetica, sans-serif; } \n"
    "li{font-size:18px;} \nh3{font-size:20px;}\nhtml{background-color:#f7f7f7;}\np{font-size:18px;}\n</style>";

std::string WriteReleaseNotesPage(const std::string& type, const std::string& identifier, const std::string& notes)
{
    return WriteReleaseNotesPageIn(ReleaseNotesFolder(), type, identifier, notes);
}

std::string WriteReleaseNotesPageIn(const std::string& folder, const std::string& type, const std::string& identifier,
                                    const std::string& notes)
{
    if (notes.empty())
        return std::string();
    if (!utf8::is_valid(notes.begin(), notes.end()))
    {
        KLOG("description", kLogError, "AddResourceServerInfo", "release notes of ", identifier, " are not valid UTF-8");
        return std::string();
    }
    const std::string fileName = type + "_" + identifier + ".html";
    if (!IsPlainFileName(fileName))
    {
        KLOG("description", kLogError, "AddResourceServerInfo", "no release-notes page for the unusable name ", fileName);
        return std::string();
    }
    std::string error;
    if (!EnsurePrivateFolder(folder, error))
    {
        KLOG("description", kLogError, "AddResourceServerInfo", error, "\n[LOG] ## ", "dest_dir", " = ", folder);
        return std::string();
    }
    // U+201C and U+201D become '"', U+2018 and U+2019 become '\''.
    std::string cleaned;
    cleaned.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        if (i + 2 < notes.size() && static_cast<unsigned char>(notes[i]) == 0xE2 &&
            static_cast<unsigned char>(notes[i + 1]) == 0x80)
        {
            const auto third = static_cast<unsigned char>(notes[i + 2]);
            if (third == 0x9C || third == 0x9D || third == 0x98 || third == 0x99)
            {
                cleaned.push_back(third >= 0x9C ? '"' : '\'');
                i += 2;
                continue;
            }
        }
        cleaned.push_back(notes[i]);
    }
    const std::string path = folder + "/" + fileName;
    if (!WriteFileAtomically(path, std::string(ReleaseNotesStyleHeader) + "\n\n" + cleaned))
        return std::string();
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    std::string url;
    Poco::URI::encode("file://" + (ec ? path : absolute), "", url);
    return url;
}

} // namespace Korvane::UpdateManager
