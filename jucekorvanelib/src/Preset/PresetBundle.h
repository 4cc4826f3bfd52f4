#pragma once
// Preset export and import bundles: ZIP files that carry presets, their additional files (their
// samples) and the image of their pack to another installation.

#include "Preset/FileToExport.h"
#include "Preset/FileToImport.h"
#include "Preset/PresetData.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Writing and reading export bundles.
class PresetBundle
{
public:
    /// Success and, on failure, the reason.
    using ExportResult = std::pair<bool, std::string>;
    /// Adds the files that travel with a preset being exported.
    using CollectFilesCallback = std::function<void(PresetData&, std::vector<FileToExport>&)>;
    /// Rewrites the paths of an imported preset's files to where they are to be written
    /// (absolute), and the preset to name them there.
    using PlaceFilesCallback = std::function<void(PresetData&, std::vector<FileToImport>&)>;

    /// Writes an export bundle (a ZIP file replacing any file at `path`): one entry per preset,
    /// "<instrument>/User/<pack>/<name>", holding its archive and its files, then the image of
    /// the first preset's pack when there is one. Factory presets travel as user presets that
    /// remember their origin. The first preset of a duplicate entry name wins.
    static ExportResult Export(const std::filesystem::path& path, std::vector<PresetData> presets,
                               const CollectFilesCallback& collect = {});
    /// Reads an export bundle: the presets it carries are appended to `presets` (in entry name
    /// order), those whose files could not be written go to `refused`, and the pack image is
    /// left as "__Bank_Image" in the pack image folder. A file is written only where `place`
    /// put it, never through "..": a path as the bundle named it is not written. A pack or
    /// preset name that is not a plain name drops its preset. False when an entry did not read;
    /// a bundle that is no ZIP throws.
    static bool Import(const std::filesystem::path& path, std::vector<PresetData>& presets,
                       std::vector<PresetDataId>& refused, const PlaceFilesCallback& place = {});
};

/// Appends one files stream (an archive holding the bytes of the listed files, each under its
/// bundle path) to `stream`. Missing or unreadable files are left out and logged; nothing is
/// written when no file could be read.
void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files);
/// Reads one files stream from the stream's position into `files`; false (logged) when it does
/// not read.
bool ReadFilesStream(std::istream& stream, std::vector<FileToImport>& files);
} // namespace Korvane::JuceKorvaneLib
