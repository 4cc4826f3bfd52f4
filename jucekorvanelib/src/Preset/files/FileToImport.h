#pragma once

#include <filesystem>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// One additional file of an export bundle: its path relative to the bundle root and its bytes.
struct FileToImport
{
    std::filesystem::path mPath;
    std::string mData;
};
} // namespace Korvane::JuceKorvaneLib
