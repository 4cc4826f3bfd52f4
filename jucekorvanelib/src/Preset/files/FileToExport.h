#pragma once

#include <filesystem>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// One additional file to put into an export bundle: the file on disk, the path under which its
/// bytes travel in the bundle (it becomes FileToImport::mPath), and a text of whoever built the
/// record (the samples folder the source was found in, for samples; the bundle writer never
/// reads it).
struct FileToExport
{
    std::filesystem::path mSourcePath;
    std::filesystem::path mBundlePath;
    std::string mProducerText;
};
} // namespace Korvane::JuceKorvaneLib
