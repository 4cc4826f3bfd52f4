#pragma once
// The projects of the librarian: a project is a playlist of the preset library with a fixed
// shape, 8 pages of 96 slots (the synthesizer's banks), each slot a preset copy of the project or
// an empty ("Init") slot. Projects written by earlier versions (a flat "<name>.qxproject" file in
// the projects folder with its presets in the folder "<name>") are converted into the library
// once, when the library is ready; until then, and without a library, the flat files are used.

#include "UserPresets/PlaylistController.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
class QuartonyxPresetBrowserController;

/// What the project controller needs of the project view it drives.
class IProjectPageView
{
public:
    virtual ~IProjectPageView() = default;
    /// The page the view shows.
    virtual int32_t GetCurrentPage() const = 0;
    /// The view's "SwitchPage" signal: show that page.
    virtual void SwitchPage(int32_t page) = 0;
};

/// The project controller of the librarian. Message thread (or a worker holding the message
/// manager's lock).
class QuartonyxProjectController : public JuceKorvaneLib::PlaylistController
{
public:
    static constexpr int32_t kPages = 8;
    static constexpr int32_t kProgramsPerPage = 96;
    static constexpr int32_t kItemsPerPage = kProgramsPerPage + 1;
    /// The ending an old-layout project file takes once it has been converted (it is kept).
    static constexpr const char* kConvertedSuffix = ".converted";

    /// `legacyFolder`: the folder of the flat project files of earlier versions.
    QuartonyxProjectController(JuceKorvaneLib::IPresetManager* presetManager,
                               JuceKorvaneLib::PresetBrowserController* browser, bool fileFlag,
                               const std::string& legacyFolder);
    /// Stops an import under way first: its worker runs this class's overrides.
    ~QuartonyxProjectController() override;

    std::string GetPlaylistWord(bool plural) const override { return plural ? "Projects" : "Project"; }
    std::string GetSongWord(bool plural) const override { return plural ? "Pages" : "Page"; }
    std::string GetFileExtension() const override { return ".qxproject"; }
    bool HasFixedLayout() const override { return true; }
    std::optional<int32_t> GetFixedSongCount() const override { return kPages; }
    std::optional<int32_t> GetFixedPresetCount() const override { return kProgramsPerPage; }
    int32_t GetMaxSongCount() const { return kPages; }
    int32_t GetSongSize() const { return kProgramsPerPage; }
    /// The pages of the project, each named "Page <n>" when it has no name.
    bool GetSongsInPlaylist(const std::string& name, std::vector<JuceKorvaneLib::SSongInfo>& songs) override;
    /// "Last updated on dd/mm/YYYY - HH:MM"; empty without a current project or library.
    std::string GetCurrentPlaylistInfo() const override;

    /// Whether projects live in the preset library (else in the flat files of the legacy folder).
    bool UsesLibrary() const { return GetPlaylistsFolder().empty(); }
    /// Once the library is ready: projects move into it. With `convert`, every old-layout project
    /// of the legacy folder becomes a library project (a name in use gets " (1)"...), and its file
    /// is renamed with kConvertedSuffix so that it is read only once. Answers how many were
    /// converted. Nothing happens without a library.
    int32_t AdoptLibrary(bool convert);
    const std::string& GetLegacyFolder() const { return mLegacyFolder; }

    /// Writes a run of presets into consecutive slots of the named project from item `index` on
    /// (a page header: its first slot). A run that does not fit in the page writes nothing. Each
    /// preset is written before the slot's former entry is removed, so a refused write keeps it;
    /// an Init preset empties its slot. Answers whether every preset of the run was written.
    bool AddDraggedPresets(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& project, int32_t index);
    void InsertPresets(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& project,
                       int32_t target) override;

    /// Empties the slots of the items in the current project (the items keep their places).
    void DeleteItems(const std::set<int32_t>& items) override;
    /// Reads the presets of the items (slots of the current project, in item order; empty slots
    /// travel as Init presets). False (logged) when one cannot be read: nothing is to be written.
    bool ReadItemPresets(const std::set<int32_t>& items, std::vector<JuceKorvaneLib::PresetData>& presets) const;
    /// The same for slot records (a record that names no slot is skipped).
    static bool ReadEntryPresets(const std::vector<JuceKorvaneLib::SSongPresetInfo>& entries,
                                 std::vector<JuceKorvaneLib::PresetData>& presets);
    /// Moves the slots of the items of the current project to consecutive slots from item
    /// `target` on, inside the target's page: every source is read first, the targets are
    /// written, and only the sources outside the target range are emptied, so overlapping ranges
    /// lose nothing. False, nothing changed, when a source cannot be read or the run does not fit.
    bool MoveItemsTo(const std::set<int32_t>& items, int32_t target);

    /// Page switching of the view, then the base's selection, then the other project controller
    /// of the owner deselects. A call made while a selection of this controller runs answers true.
    bool SetCurrentItem(int32_t index, bool withoutLoading) override;
    void SetProjectView(IProjectPageView* view) { mView = view; }
    IProjectPageView* GetProjectView() const { return mView; }
    /// The other project controller of the owner (set by the owner).
    void SetOtherProjectController(QuartonyxProjectController* other) { mOther = other; }

    /// After project `oldName` became `newName`: the items (given, the controller's when it shows
    /// either project) take preset paths in the renamed project folder, and the project file is
    /// written from them.
    void RenameInPresetPaths(const std::string& oldName, const std::string& newName,
                             const std::vector<JuceKorvaneLib::SPlaylistItem>& items);
    /// The path with the project folder `oldName` (the folder right below "Playlists") renamed to
    /// `newName`; other components, and paths outside a project folder, stay as they are.
    static std::string ReplaceProjectInPath(const std::string& path, const std::string& oldName,
                                            const std::string& newName);

    /// Writes every slot of the current project as the synthesizer's data files for production
    /// lines: per page a folder (named after the page) in `destination`, per slot
    /// "Quartonyx_<page>_<slot>_Data" (the 64-byte metadata record and the 4032-byte data block)
    /// and "Quartonyx_<page>_<slot>_Seq" (the 4096-byte sequence block, zero-padded). An empty
    /// slot is written from the factory Init preset. Stops at the first preset that cannot be
    /// read or converted or file that cannot be written (files written before stay), logs it
    /// and answers false with the user's message in `error`.
    bool ExportForProductionLines(const std::string& destination, std::string& error) const;
    /// The folder name of page `index` in an export: its name made a plain file name (an empty
    /// name, or one made only of dots, becomes "Page <index + 1>").
    static std::string ExportFolderName(const std::string& page, int32_t index);

    /// The page and slot of an item (a header: its page and -1); page -1 for no item.
    static std::pair<int32_t, int32_t> PageAndSlotOfItem(int32_t item);
    /// The folder of the flat preset files of a legacy project.
    std::string GetPresetFolder(const std::string& project) const;

private:
    bool AddDraggedPresetsToFlatFile(std::vector<JuceKorvaneLib::PresetData> presets, const std::string& project,
                                     int32_t target);
    bool ConvertLegacyProject(const std::string& name, const std::vector<JuceKorvaneLib::SSongInfo>& songs);

    std::string mLegacyFolder;
    IProjectPageView* mView = nullptr;
    QuartonyxProjectController* mOther = nullptr;
    bool mSelecting = false;
};
} // namespace Korvane::QuartonyxEditor
