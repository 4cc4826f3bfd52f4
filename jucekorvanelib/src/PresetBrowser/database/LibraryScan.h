#pragma once
// The scan that brings a browser's preset database in line with the library folders and the
// resource files, and the population pass it runs on.

#include "PresetBrowser/database/PopulationPass.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
class PlaylistFile;
class PresetBrowserController;
struct PresetScanContext;

/// The library scan of one browser.
///
/// Invariant: a scan only adds and rewrites rows (never deletes a file, never rewrites a
/// preset or playlist file) and reads each file at most once; a file whose stored time is
/// unchanged is not opened, one that does not read as a preset is no row. The Status rows end
/// at "0" whatever happens, and a stop asked for is seen at the next file or step. It runs on
/// the pass's task with the browser's database connection of that task and touches no state
/// of the message thread: its results travel in a PopulationResult.
class LibraryScan
{
public:
    using FileTimes = std::unordered_map<std::string, std::pair<std::string, std::string>>;

    explicit LibraryScan(PresetBrowserController& browser) : mBrowser(browser) {}
    LibraryScan(const LibraryScan&) = delete;
    LibraryScan& operator=(const LibraryScan&) = delete;

    /// Brings the database in line with the library folders and the resource files. Runs on the
    /// calling thread (the start-up task's).
    PopulationResult Populate();
    /// Scans one instrument folder into the database; true when a file was new or changed.
    /// `packFilter` (not empty) limits the scan to that pack (any case); the playlists are not
    /// filtered. Each folder of "Playlists" is registered with its playlist file (its row, its
    /// songs and the presets lying in its folders) and its presets are stored hidden.
    bool ScanFolder(const std::string& root, FileTimes& fileTimes, const std::string& packFilter, bool hideAll);
    PopulationPass& Pass() { return mPass; }

private:
    /// One entry of a scanned folder: skipped (false) unless it is a regular file (links
    /// followed) whose name is not a dot file; a file the times do not list is queued as new, one
    /// whose stored time differs is queued as changed, one whose time is unchanged is not opened.
    /// The queued files are read while the rows are written, except a playlist's, read here (its
    /// time entry dropped when a changed one cannot be read). `listedRegular`: the folder's
    /// listing gave it as a regular file, so that a new one outside the playlists is dated and
    /// checked only where it is read (opened there without a status query first); any other
    /// entry has its status asked here. True for a preset of the library (for a queued file
    /// outside the playlists, one that may be).
    bool ScanPresetFile(PresetScanContext& context, std::string path, bool listedRegular = false);
    /// The playlist file of a folder found by a scan, bound to the folder; null (logged) for a
    /// folder whose name cannot be a playlist's.
    std::unique_ptr<PlaylistFile> OpenScannedPlaylist(const std::string& name, const std::string& instrument);
    /// Reads the Variations row of the current variation.
    void CheckVariationsOnDB(int32_t& variationKey, bool& active);

    PresetBrowserController& mBrowser;
    PopulationPass mPass;
};
} // namespace Korvane::JuceKorvaneLib
