#pragma once
// A temporary folder for tests of the XML tools, removed with everything in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace XmlTestSupport
{

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qnx-xml-XXXXXX").string();
        mPath = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The text of a CException without the trailing "(file:line)".
inline std::string MessageOf(const std::exception& error)
{
    const std::string what = error.what();
    return what.substr(0, what.rfind('('));
}

/// The message of what `function` throws (as MessageOf gives it), or "<no error>".
template <typename Function>
std::string ErrorText(Function&& function)
{
    try
    {
        function();
    }
    catch (const std::exception& error)
    {
        return MessageOf(error);
    }
    return "<no error>";
}

} // namespace XmlTestSupport
