#pragma once
// Helpers of the MIDI configuration tests: a scratch folder and file writing.

#include <filesystem>
#include <fstream>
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

/// A document holding `body` inside its "rootnode".
inline std::string RootDocument(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" + body + "</rootnode>\n";
}
} // namespace Korvane::JuceKorvaneLib::Tests
