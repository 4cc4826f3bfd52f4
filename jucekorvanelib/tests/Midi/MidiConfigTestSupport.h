#pragma once
// Helpers of the MIDI configuration tests: a scratch folder, file writing and the answers of
// the controller lookups.

#include "Midi/IMidiAssignmentManager.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <unistd.h>
#include "testing/UniqueFolder.h"

namespace Korvane::JuceKorvaneLib::Tests
{
/// A fresh folder removed again at the end of the test.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& tag)
        : mPath(QnxTest::UniqueTempFolder("qnx-midicfg-" + tag + "-"))
    {
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::string Path(const std::string& name) const { return (mPath / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Root() const { return mPath.string(); }

private:
    std::filesystem::path mPath;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// One answer of a controller lookup; the defaults are no answer any lookup gives.
struct CCLookup
{
    int32_t paramId = -2;
    float min = -1.0f;
    float max = -1.0f;
    bool relative = true;
    int32_t takeover = -1;
    bool operator==(const CCLookup& o) const
    {
        return paramId == o.paramId && min == o.min && max == o.max && relative == o.relative && takeover == o.takeover;
    }
    bool operator!=(const CCLookup& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const CCLookup& a)
{
    return out << "{param " << a.paramId << ", " << a.min << ".." << a.max << (a.relative ? ", relative" : "")
               << ", takeover " << a.takeover << "}";
}

/// The message side's lookup (IMidiAssignmentManager::GetCCAssignment).
inline CCLookup LookUp(const IMidiAssignmentManager& m, int32_t controller, int32_t channel, bool consultLayout)
{
    CCLookup a;
    m.GetCCAssignment(controller, channel, consultLayout, a.paramId, a.min, a.max, a.relative, a.takeover);
    return a;
}

/// The audio side's lookup (IMidiAssignmentManager::GetPublishedCCAssignment).
inline CCLookup LookUpPublished(const IMidiAssignmentManager& m, int32_t controller, int32_t channel)
{
    CCLookup a;
    m.GetPublishedCCAssignment(controller, channel, a.paramId, a.min, a.max, a.relative, a.takeover);
    return a;
}

/// A document holding `body` inside its "rootnode".
inline std::string RootDocument(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" + body + "</rootnode>\n";
}
} // namespace Korvane::JuceKorvaneLib::Tests
