#include "namechecks/CaseChecker.h"

#include "CException.h"
#include "CLog.h"

#include <boost/filesystem.hpp>

#include <cctype>

namespace Korvane::JuceKorvaneLib
{
namespace bfs = boost::filesystem;

namespace
{
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

void CaseChecker::CheckOnce(const std::string& path)
{
    if (!mCaseCheckEnabled || mChecked.count(path) != 0)
        return;
    CheckPathCase(path);
    mChecked.insert(path);
}

void CaseChecker::CheckPathCase(const std::string& path)
{
    // The canonical form resolves links and dots; the folder walk then finds each element as
    // it is written on disk.
    bfs::path absolute = bfs::absolute(bfs::path(path), bfs::current_path());
    boost::system::error_code error;
    const bfs::path canonical = bfs::weakly_canonical(absolute, error);
    const bfs::path& walked = error ? absolute : canonical;
    bfs::path sofar = walked.root_path();
    for (const bfs::path& element : walked.relative_path())
    {
        const std::string name = element.string();
        if (name.empty() || name == ".")
            continue;
        std::string onDisk;
        bool found = false;
        boost::system::error_code listError;
        for (bfs::directory_iterator it(sofar, listError), end; !listError && it != end; it.increment(listError))
        {
            const std::string candidate = it->path().filename().string();
            if (SameIgnoringCase(candidate, name))
            {
                onDisk = candidate;
                found = true;
                break;
            }
        }
        const bfs::path next = sofar / element;
        if (!found)
            KORVANE_THROW("Internal error: path doesn't exist: " + next.string());
        if (onDisk != name)
        {
            const std::string message = "Path " + next.string() + " doesn't have the right case: expected " + onDisk;
            KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [CheckPathCase] ", message);
            KORVANE_THROW(message);
        }
        sofar = next;
    }
}

void CaseChecker::SetCaseCheckEnabled(bool enabled)
{
    mCaseCheckEnabled = enabled;
    if (!enabled)
        mChecked.clear();
}

} // namespace Korvane::JuceKorvaneLib
