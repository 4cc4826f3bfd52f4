#pragma once
// The files streams of preset bundles: the additional files of a preset (and a pack's image)
// archived behind the preset in its bundle entry. The bundles themselves are written and read by
// PresetData::Export and PresetData::Import.

#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"

#include <istream>
#include <ostream>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Appends one files stream (an archive holding the bytes of the listed files, each under its
/// bundle path) to `stream`. Missing or unreadable files are left out and logged; nothing is
/// written when no file could be read.
void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files);
/// Reads one files stream from the stream's position into `files`; false (logged) when it does
/// not read.
bool ReadFilesStream(std::istream& stream, std::vector<FileToImport>& files);
} // namespace Korvane::JuceKorvaneLib
