#pragma once
// Whole files read and written by the tests (header only).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace QnxTest
{

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Writes the file, making its folder first.
inline void WriteWholeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace QnxTest
