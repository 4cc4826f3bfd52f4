#include "hardware/QuartonyxProjectController.h"

#include "Preset/PresetArchive.h"
#include "PresetBrowser/NameValidity.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <StringFunctions.h>

#include <filesystem>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::SPlaylistItem;
using JuceKorvaneLib::SSongInfo;
using JuceKorvaneLib::SSongPresetInfo;

QuartonyxProjectController::QuartonyxProjectController(JuceKorvaneLib::IPresetManager* presetManager,
                                                       JuceKorvaneLib::PresetBrowserController* browser,
                                                       bool fileFlag, const std::string& projectsFolder)
    : PlaylistController(presetManager, browser, fileFlag)
{
    SetPlaylistsFolder(projectsFolder);
}

bool QuartonyxProjectController::GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs)
{
    const bool read = ReadPlaylistFile(name, songs);
    for (int32_t page = static_cast<int32_t>(songs.size()); page < kPages; ++page)
    {
        SSongInfo song;
        song.idx = page;
        song.keyId = page;
        songs.push_back(song);
    }
    for (SSongInfo& song : songs)
        if (song.name.empty())
            song.name = "Page " + std::to_string(song.idx + 1);
    return read;
}

std::string QuartonyxProjectController::GetPresetFolder(const std::string& project) const
{
    return GetPlaylistsFolder() + project;
}

void QuartonyxProjectController::InsertPresets(std::vector<PresetData> presets, const std::string& project,
                                                   int32_t target)
{
    // The name becomes a file and a folder: only a valid name of an existing project is used.
    if (JuceKorvaneLib::CheckNameValidity(project) != 0 || !PlaylistFileExists(project))
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] No project named \"", project,
             "\": the presets are not stored.");
        return;
    }
    const int32_t items = kPages * (kProgramsPerPage + 1);
    if (target < 0 || target >= items)
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] No program at item ", target, " of a project.");
        return;
    }
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> lines;
    LoadFixedLayout(project, songs, lines);

    const int32_t page = target / (kProgramsPerPage + 1);
    const int32_t inPage = target % (kProgramsPerPage + 1);
    const int32_t first = page * kProgramsPerPage + (inPage == 0 ? 0 : inPage - 1);
    const std::string folder = GetPresetFolder(project);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (size_t k = 0; k < presets.size(); ++k)
    {
        const int32_t slot = first + static_cast<int32_t>(k);
        if (slot >= kPages * kProgramsPerPage)
        {
            KLOG("playlists", kLogError, "[QuartonyxProjectController] ", presets.size() - k,
                 " presets do not fit after the last program of project \"", project, "\".");
            break;
        }
        const int32_t p = slot / kProgramsPerPage;
        const int32_t n = slot % kProgramsPerPage;
        const std::string path = folder + "/" + std::to_string(p + 1) + "-" + std::to_string(n + 1) + ".preset";
        if (!WriteFileAtomically(path, JuceKorvaneLib::WritePresetDataToString(presets[k])))
        {
            KLOG("playlists", kLogError, "[QuartonyxProjectController] Could not write ", path);
            continue;
        }
        SSongPresetInfo& record = songs[static_cast<size_t>(p)].presets[static_cast<size_t>(n)];
        record.idx = n;
        record.songIdx = p;
        record.songName = songs[static_cast<size_t>(p)].name;
        record.name = presets[k].mId.mName;
        record.filePath = path;
        record.uuid = RandomHexFromPattern("%%%%-%%%%-%%%%-%%%%");
        record.placeholder = false;
    }
    WritePlaylistFile(project, songs);
    IsCurrentPlaylist(project);
}
} // namespace Korvane::QuartonyxEditor
