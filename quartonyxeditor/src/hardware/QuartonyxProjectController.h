#pragma once
// The projects on disk: a project is the synthesizer's whole memory kept as files, 8 pages of
// 96 programs, each program a preset file or an empty ("Init") slot.

#include "UserPresets/PlaylistController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// The project controller of the librarian. A project "<name>.qxproject" lives in the projects
/// folder; the preset files of its programs in the folder "<name>" beside it. Message thread
/// (or a worker holding the message manager's lock).
class QuartonyxProjectController : public JuceKorvaneLib::PlaylistController
{
public:
    static constexpr int32_t kPages = 8;
    static constexpr int32_t kProgramsPerPage = 96;

    QuartonyxProjectController(JuceKorvaneLib::IPresetManager* presetManager,
                               JuceKorvaneLib::PresetBrowserController* browser, bool fileFlag,
                               const std::string& projectsFolder);

    std::string GetPlaylistWord(bool plural) const override { return plural ? "Projects" : "Project"; }
    std::string GetSongWord(bool plural) const override { return plural ? "Pages" : "Page"; }
    std::string GetFileExtension() const override { return ".qxproject"; }
    bool HasFixedLayout() const override { return true; }
    std::optional<int32_t> GetFixedSongCount() const override { return kPages; }
    std::optional<int32_t> GetFixedPresetCount() const override { return kProgramsPerPage; }
    /// The pages of the project file, each named "Page <n>" when it has no name.
    bool GetSongsInPlaylist(const std::string& name, std::vector<JuceKorvaneLib::SSongInfo>& songs) override;

    /// Stores the presets into consecutive programs of the named project, from the program of
    /// item `target` on (a page header: its first program), each as a preset file, and saves
    /// the project. Nothing is stored for a project that does not exist or an invalid name;
    /// presets past the last program of the memory are refused (logged).
    void InsertPresets(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& project,
                           int32_t target) override;

    /// The folder of the preset files of a project.
    std::string GetPresetFolder(const std::string& project) const;
};
} // namespace Korvane::QuartonyxEditor
