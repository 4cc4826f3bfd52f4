#pragma once
// A fresh folder of a test's own below the temporary folder. Names made of the process id are not
// unique across runs (a container starts its ids again, and a folder an earlier run left behind
// is met again): mkdtemp makes the folder and gives it a name no other run holds.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace QnxTest
{
/// Makes and answers "<temporary folder>/<prefix>XXXXXX" with the X's chosen by mkdtemp; throws
/// when no folder can be made.
inline std::filesystem::path UniqueTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    return pattern;
}
} // namespace QnxTest
