#include "hardware/QuartonyxProjectController.h"

#include "controller/PresetConverter.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "Json/PlaylistFile.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <StringFunctions.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PlaylistFile;
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::SPlaylistItem;
using JuceKorvaneLib::SSongInfo;
using JuceKorvaneLib::SSongPresetInfo;
namespace fs = std::filesystem;

namespace
{
/// A temporary folder of its own, removed with this object.
class ProjectScratchFolder
{
public:
    ProjectScratchFolder()
    {
        std::error_code error;
        for (int attempt = 0; attempt < 8 && mPath.empty(); ++attempt)
        {
            const fs::path candidate =
                fs::temp_directory_path(error) / ("qnx-project-" + RandomHexFromPattern("%%%%%%%%%%%%"));
            if (fs::create_directory(candidate, error))
                mPath = candidate;
        }
    }
    ~ProjectScratchFolder()
    {
        std::error_code error;
        if (!mPath.empty())
            fs::remove_all(mPath, error);
    }
    ProjectScratchFolder(const ProjectScratchFolder&) = delete;
    ProjectScratchFolder& operator=(const ProjectScratchFolder&) = delete;
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

/// The file name a written preset takes (the library lists a preset under its file's name): its
/// name when that is a plain file name, else its slot.
std::string ProjectPresetFileName(const PresetData& preset, int32_t slot)
{
    std::string name = preset.mId.mName;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (!name.empty() && JuceKorvaneLib::CheckNameValidity(name) == 0 && JuceKorvaneLib::IsPlainEntryName(name))
        return name;
    return "Slot " + std::to_string(slot + 1);
}
} // namespace

QuartonyxProjectController::QuartonyxProjectController(JuceKorvaneLib::IPresetManager* presetManager,
                                                       JuceKorvaneLib::PresetBrowserController* browser,
                                                       bool fileFlag, const std::string& legacyFolder)
    : PlaylistController(presetManager, browser, fileFlag), mLegacyFolder(legacyFolder)
{
    SetPlaylistsFolder(legacyFolder);
}

QuartonyxProjectController::~QuartonyxProjectController() { StopImport(); }

std::pair<int32_t, int32_t> QuartonyxProjectController::PageAndSlotOfItem(int32_t item)
{
    if (item < 0)
        return {-1, -1};
    if (item % kItemsPerPage == 0)
        return {item / kItemsPerPage, -1};
    return {(item - 1) / kItemsPerPage, (item - 1) % kItemsPerPage};
}

bool QuartonyxProjectController::GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs)
{
    if (UsesLibrary())
        return PlaylistController::GetSongsInPlaylist(name, songs);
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

std::string QuartonyxProjectController::GetCurrentPlaylistInfo() const
{
    const std::string info = PlaylistController::GetCurrentPlaylistInfo();
    const std::size_t at = info.find("Last updated on ");
    return at == std::string::npos ? std::string() : info.substr(at);
}

std::string QuartonyxProjectController::GetPresetFolder(const std::string& project) const
{
    return mLegacyFolder + (mLegacyFolder.empty() || mLegacyFolder.back() == '/' ? "" : "/") + project;
}

// ----- the library -----

int32_t QuartonyxProjectController::AdoptLibrary(bool convert)
{
    if (UsesLibrary() || mPresetBrowser == nullptr || !mPresetBrowser->HasDatabase())
        return 0;
    // The old projects are read while the flat files are still this controller's.
    std::vector<std::pair<std::string, std::vector<SSongInfo>>> legacy;
    std::error_code error;
    if (convert && fs::is_directory(mLegacyFolder, error))
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(mLegacyFolder, error))
            if (entry.is_regular_file(error) && entry.path().extension() == GetFileExtension())
                names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
        {
            std::vector<SSongInfo> songs;
            if (ReadPlaylistFile(name, songs))
                legacy.emplace_back(name, std::move(songs));
            else
                KLOG("playlists", kLogError, "[QuartonyxProjectController] The old project \"", name,
                     "\" cannot be read and is left as it is.");
        }
    }
    SetPlaylistsFolder("");
    int32_t converted = 0;
    for (const auto& [name, songs] : legacy)
        if (ConvertLegacyProject(name, songs))
        {
            ++converted;
            const fs::path file = fs::path(mLegacyFolder) / (name + GetFileExtension());
            fs::rename(file, fs::path(file.string() + kConvertedSuffix), error);
            if (error)
                KLOG("playlists", kLogError, "[QuartonyxProjectController] ", file.string(),
                     " could not be marked as converted: ", error.message());
        }
    RefreshPlaylists();
    return converted;
}

bool QuartonyxProjectController::ConvertLegacyProject(const std::string& legacyName, const std::vector<SSongInfo>& songs)
{
    std::string name = legacyName;
    std::string error;
    if (!SavePlaylist(name, error, true, {}))
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] The old project \"", legacyName,
             "\" could not be converted: ", error);
        return false;
    }
    PlaylistFile file = OpenPlaylistFile(name);
    file.SetHeader(mInstrumentName);
    ProjectScratchFolder scratch;
    int32_t failed = 0;
    for (int32_t page = 0; page < kPages; ++page)
    {
        const auto song = std::find_if(songs.begin(), songs.end(), [songPage = page](const SSongInfo& s) { return s.idx == songPage; });
        std::string songName = song != songs.end() && !song->name.empty() ? song->name : "Page " + std::to_string(page + 1);
        if (!JuceKorvaneLib::IsPlainEntryName(songName))
            songName = "Page " + std::to_string(page + 1);
        if (file.GetSong(songName) == nullptr && file.AddSong(songName, -1) == nullptr)
            continue;
        if (song == songs.end())
            continue;
        for (const SSongPresetInfo& preset : song->presets)
        {
            if (preset.placeholder || preset.filePath.empty() || preset.idx < 0 || preset.idx >= kProgramsPerPage)
                continue;
            // The copy is named after the preset (the old files are named after their slots).
            PresetData data;
            const bool read = JuceKorvaneLib::ReadPresetFile(preset.filePath, data, JuceKorvaneLib::kUpgradeOnRead);
            const fs::path copy = scratch.Path() / ProjectPresetFileName(data, preset.idx);
            const bool added = read && !scratch.Path().empty() &&
                               WriteFileAtomically(copy.string(), JuceKorvaneLib::WritePresetDataToString(data)) &&
                               file.AddPresetFileToSong(copy.string(), songName, preset.idx);
            std::error_code removed;
            fs::remove(copy, removed);
            if (!added)
            {
                ++failed;
                KLOG("playlists", kLogError, "[QuartonyxProjectController] The preset ", preset.filePath,
                     " of the old project \"", legacyName, "\" could not be converted.");
            }
        }
    }
    if (!file.SyncDatabase())
        KLOG("playlists", kLogError, "[QuartonyxProjectController] The rows of project ", name, " could not be written");
    file.Save(false);
    KLOG("playlists", kLogInfo, "[QuartonyxProjectController] Old project \"", legacyName, "\" converted into \"",
         name, "\"", failed > 0 ? " with presets left out" : "");
    return true;
}

// ----- writing presets -----

void QuartonyxProjectController::InsertPresets(std::vector<PresetData> presets, const std::string& project,
                                               int32_t target)
{
    AddDraggedPresets(std::move(presets), project, target);
}

bool QuartonyxProjectController::AddDraggedPresets(std::vector<PresetData> presets, const std::string& project,
                                                   int32_t index)
{
    if (index == -1 || presets.empty())
        return false;
    if (!UsesLibrary())
        return AddDraggedPresetsToFlatFile(std::move(presets), project, index);
    // The name reaches the file system: only a valid name of an existing project is used.
    if (JuceKorvaneLib::CheckNameValidity(project) != 0 || !JuceKorvaneLib::IsPlainEntryName(project) ||
        !PlaylistExists(project))
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] No project named \"", project,
             "\": the presets are not stored.");
        return false;
    }
    const auto [page, inPage] = PageAndSlotOfItem(index);
    const int32_t slot = std::max(inPage, 0);
    const int32_t count = static_cast<int32_t>(presets.size());
    if (page < 0 || page >= kPages || slot + count > kProgramsPerPage)
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] ", count, " presets from slot ", slot + 1,
             " do not fit in a page of project \"", project, "\": nothing is written.");
        return false;
    }
    // The page's song of the project file (the file is completed with its pages when opened).
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> items;
    BuildItems(project, songs, items);
    const auto song = std::find_if(songs.begin(), songs.end(), [songPage = page](const SSongInfo& s) { return s.idx == songPage; });
    if (song == songs.end())
        return false;
    const std::string songName = song->name;

    PlaylistFile file = OpenPlaylistFile(project);
    file.SetHeader(mInstrumentName);
    ProjectScratchFolder scratch;
    bool all = true;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t target = slot + k;
        JuceKorvaneLib::JsonData::Song* entries = file.GetSong(songName);
        if (entries == nullptr)
            return false;
        // The entries the slot held before (removed only once the new one is in).
        std::vector<std::string> former;
        for (const auto& entry : entries->presets)
            if (entry.idx == target)
                former.push_back(entry.uuid);
        PresetData& preset = presets[static_cast<size_t>(k)];
        if (preset.mId.mIsInitPreset != 1)
        {
            if (scratch.Path().empty())
                return false;
            const fs::path written = scratch.Path() / ProjectPresetFileName(preset, target);
            if (!WriteFileAtomically(written.string(), JuceKorvaneLib::WritePresetDataToString(preset)) ||
                !file.AddPresetFileToSong(written.string(), songName, target))
            {
                KLOG("playlists", kLogError, "[QuartonyxProjectController] The preset \"", preset.mId.mName,
                     "\" could not be written into slot ", target + 1, " of page ", page + 1, " of project \"",
                     project, "\": the slot keeps its preset.");
                all = false;
                std::error_code error;
                fs::remove(written, error);
                continue;
            }
            std::error_code error;
            fs::remove(written, error);
            entries = file.GetSong(songName);
        }
        for (const std::string& uuid : former)
        {
            const auto found = std::find_if(entries->presets.begin(), entries->presets.end(),
                                            [&](const auto& entry) { return entry.uuid == uuid; });
            if (found == entries->presets.end())
                continue;
            file.RemovePresetFile(file.GetEntryFile(*found));
            entries->presets.erase(found);
        }
    }
    if (!file.SyncDatabase())
        KLOG("playlists", kLogError, "[QuartonyxProjectController] The rows of project ", project,
             " could not be written; the file is saved");
    file.Save(false);
    RecordPlaylistEdit(project);
    return all;
}

bool QuartonyxProjectController::AddDraggedPresetsToFlatFile(std::vector<PresetData> presets,
                                                             const std::string& project, int32_t target)
{
    // The name becomes a file and a folder: only a valid name of an existing project is used.
    if (JuceKorvaneLib::CheckNameValidity(project) != 0 || !PlaylistFileExists(project))
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] No project named \"", project,
             "\": the presets are not stored.");
        return false;
    }
    const auto [page, inPage] = PageAndSlotOfItem(target);
    const int32_t first = std::max(inPage, 0);
    if (page < 0 || page >= kPages || first + static_cast<int32_t>(presets.size()) > kProgramsPerPage)
    {
        KLOG("playlists", kLogError, "[QuartonyxProjectController] ", presets.size(), " presets from item ", target,
             " do not fit in a page of project \"", project, "\": nothing is written.");
        return false;
    }
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> lines;
    BuildItems(project, songs, lines);
    const std::string folder = GetPresetFolder(project);
    std::error_code error;
    fs::create_directories(folder, error);
    bool all = true;
    for (size_t k = 0; k < presets.size(); ++k)
    {
        const int32_t n = first + static_cast<int32_t>(k);
        SSongPresetInfo& record = songs[static_cast<size_t>(page)].presets[static_cast<size_t>(n)];
        record.idx = n;
        record.songIdx = page;
        record.songName = songs[static_cast<size_t>(page)].name;
        if (presets[k].mId.mIsInitPreset == 1)
        {
            record.name = "Init";
            record.placeholder = true;
            record.filePath.clear();
            continue;
        }
        const std::string path = folder + "/" + std::to_string(page + 1) + "-" + std::to_string(n + 1) + ".preset";
        if (!WriteFileAtomically(path, JuceKorvaneLib::WritePresetDataToString(presets[k])))
        {
            KLOG("playlists", kLogError, "[QuartonyxProjectController] Could not write ", path);
            all = false;
            continue;
        }
        record.name = presets[k].mId.mName;
        record.filePath = path;
        record.uuid = RandomHexFromPattern("%%%%-%%%%-%%%%-%%%%");
        record.placeholder = false;
    }
    WritePlaylistFile(project, songs);
    RecordPlaylistEdit(project);
    return all;
}

// ----- moves -----

bool QuartonyxProjectController::ReadItemPresets(const std::set<int32_t>& items, std::vector<PresetData>& presets) const
{
    std::vector<SSongPresetInfo> entries;
    for (const int32_t item : items)
        entries.push_back(GetPresetOfItem(item));
    return ReadEntryPresets(entries, presets);
}

bool QuartonyxProjectController::ReadEntryPresets(const std::vector<SSongPresetInfo>& entries,
                                                  std::vector<PresetData>& presets)
{
    presets.clear();
    for (const SSongPresetInfo& record : entries)
    {
        if (record.idx < 0)
            continue;
        PresetData preset;
        if (record.placeholder || record.filePath.empty())
        {
            preset.mId.mName = "Init";
            preset.mId.mIsInitPreset = 1;
        }
        else if (!JuceKorvaneLib::ReadPresetFile(record.filePath, preset, JuceKorvaneLib::kUpgradeOnRead))
        {
            KLOG("playlists", kLogError, "[QuartonyxProjectController] The preset file ", record.filePath,
                 " cannot be read: nothing is moved or copied.");
            return false;
        }
        presets.push_back(std::move(preset));
    }
    return true;
}

void QuartonyxProjectController::DeleteItems(const std::set<int32_t>& items)
{
    if (mCurrentPlaylist.empty())
        return;
    std::vector<SSongPresetInfo> presets;
    for (const SSongPresetInfo& record : GetItemsAt(items))
        if (!record.placeholder && !record.uuid.empty())
            presets.push_back(record);
    if (presets.empty())
        return;
    if (UsesLibrary())
    {
        PlaylistFile file = OpenPlaylistFile(mCurrentPlaylist);
        file.RemovePresets(presets);
        if (!file.SyncDatabase())
            KLOG("playlists", kLogError, "[QuartonyxProjectController] The rows of project ", mCurrentPlaylist,
                 " could not be written; the file is saved");
        file.Save(false);
    }
    else
    {
        std::vector<SSongInfo> songs = mSongs;
        for (SSongInfo& song : songs)
            for (SSongPresetInfo& record : song.presets)
                if (std::any_of(presets.begin(), presets.end(), [&](const SSongPresetInfo& p) { return p.uuid == record.uuid; }))
                {
                    record.placeholder = true;
                    record.name = "Init";
                    record.filePath.clear();
                }
        WritePlaylistFile(mCurrentPlaylist, songs);
    }
    RecordPlaylistEdit(mCurrentPlaylist);
}

bool QuartonyxProjectController::MoveItemsTo(const std::set<int32_t>& items, int32_t target)
{
    const std::string project = mCurrentPlaylist;
    std::vector<PresetData> presets;
    if (project.empty() || items.empty() || !ReadItemPresets(items, presets) || presets.empty())
        return false;
    const auto [page, inPage] = PageAndSlotOfItem(target);
    const int32_t first = std::max(inPage, 0);
    const int32_t count = static_cast<int32_t>(presets.size());
    if (page < 0 || page >= kPages || first + count > kProgramsPerPage)
        return false;
    const int32_t firstItem = page * kItemsPerPage + 1 + first;
    if (!AddDraggedPresets(std::move(presets), project, firstItem))
        return false;
    // Only the sources the run did not land on become empty.
    std::set<int32_t> emptied;
    for (const int32_t item : items)
        if (item < firstItem || item >= firstItem + count)
            emptied.insert(item);
    if (!emptied.empty())
        DeleteItems(emptied);
    return true;
}

// ----- selection -----

bool QuartonyxProjectController::SetCurrentItem(int32_t index, bool withoutLoading)
{
    if (mSelecting)
        return true;
    mSelecting = true;
    if (mView != nullptr && index >= 0)
    {
        const int32_t page = PageAndSlotOfItem(index).first;
        const int32_t oldPage = mCurrentItem >= 0 ? GetSongOfItem(mCurrentItem).idx : -1;
        if (page != mView->GetCurrentPage() && page != oldPage)
            mView->SwitchPage(page);
    }
    bool result = PlaylistController::SetCurrentItem(index, withoutLoading);
    if (mOther != nullptr)
        result = mOther->SetCurrentItem(-1, withoutLoading) && result;
    mSelecting = false;
    return result;
}

// ----- renames -----

std::string QuartonyxProjectController::ReplaceProjectInPath(const std::string& path, const std::string& oldName,
                                                             const std::string& newName)
{
    if (path.empty() || oldName.empty() || oldName == newName)
        return path;
    // The component right below the last "Playlists" is the project folder.
    const fs::path original(path);
    std::vector<std::string> parts;
    for (const fs::path& part : original)
        parts.push_back(part.string());
    int32_t project = -1;
    for (size_t k = 0; k + 1 < parts.size(); ++k)
        if (parts[k] == "Playlists")
            project = static_cast<int32_t>(k + 1);
    if (project < 0 || parts[static_cast<size_t>(project)] != oldName)
        return path;
    parts[static_cast<size_t>(project)] = newName;
    fs::path result;
    for (const std::string& part : parts)
        result /= part;
    return result.string();
}

void QuartonyxProjectController::RenameInPresetPaths(const std::string& oldName, const std::string& newName,
                                                     const std::vector<SPlaylistItem>& items)
{
    // The items describe the renamed project only when this controller showed it; a controller
    // that showed another project (or none) has nothing to write: the rename itself has already
    // moved the project's folder and rewritten its file with every page and slot.
    if (mCurrentPlaylist != oldName && mCurrentPlaylist != newName)
        return;
    std::vector<SPlaylistItem> renamed = items;
    for (SPlaylistItem& item : renamed)
    {
        if (item.isSong)
        {
            for (SSongPresetInfo& preset : item.song.presets)
                if (!preset.placeholder)
                    preset.filePath = ReplaceProjectInPath(preset.filePath, oldName, newName);
        }
        else if (!item.preset.placeholder)
            item.preset.filePath = ReplaceProjectInPath(item.preset.filePath, oldName, newName);
    }
    for (size_t k = 0; k < renamed.size() && k < mItems.size(); ++k)
        mItems[k] = renamed[k];
    mCurrentPlaylist = newName;
    const bool hasPages = std::any_of(renamed.begin(), renamed.end(), [](const SPlaylistItem& item) { return item.isSong; });
    if (!hasPages || !UsesLibrary() || !PlaylistExists(newName) || !JuceKorvaneLib::IsPlainEntryName(newName))
        return;
    PlaylistFile file = OpenPlaylistFile(newName);
    file.SetHeader(mInstrumentName);
    file.ApplyItems(renamed);
    if (file.SyncDatabase())
        file.Save(false);
    else
        KLOG("playlists", kLogError, "[QuartonyxProjectController] The rows of project ", newName,
             " could not be written");
}

// ----- production lines -----

namespace
{
constexpr int kExportReadFlags = JuceKorvaneLib::kCheckAgainstFileSystem | JuceKorvaneLib::kUpgradeOnRead;
} // namespace

std::string QuartonyxProjectController::ExportFolderName(const std::string& page, int32_t index)
{
    const std::string legal = juce::File::createLegalFileName(juce::String(page)).trim().toStdString();
    if (legal.find_first_not_of('.') == std::string::npos)
        return "Page " + std::to_string(index + 1);
    return legal;
}

bool QuartonyxProjectController::ExportForProductionLines(const std::string& destination, std::string& error) const
{
    auto fail = [&error](std::string message) {
        KLOG("gui", kLogError, "[QuartonyxProjectController] ", message);
        error = std::move(message);
        return false;
    };
    auto* owner = dynamic_cast<QuartonyxPresetBrowserController*>(mPresetBrowser);
    const PresetConverter* converter = owner != nullptr ? owner->GetPresetConverter() : nullptr;
    if (converter == nullptr)
        return fail("The presets cannot be converted for the synthesizer: nothing was exported.");
    if (mCurrentPlaylist.empty())
        return fail("No project is open: nothing was exported.");
    const std::string root = mPresetManager != nullptr ? mPresetManager->GetPresetsRoot() : std::string();
    const fs::path initPath = fs::path(root) / mInstrumentName / "Factory" / "Factory" / owner->GetInitPresetName();
    for (const SSongInfo& page : mSongs)
    {
        const fs::path folder = fs::path(destination) / ExportFolderName(page.name, page.idx);
        std::error_code made;
        fs::create_directories(folder, made);
        if (made)
            return fail("Problem with input or output file here : " + folder.string());
        for (const SSongPresetInfo& slot : page.presets)
        {
            const std::string path = slot.placeholder ? initPath.string() : slot.filePath;
            PresetData preset;
            const bool read = (!slot.placeholder || fs::exists(initPath))
                              && JuceKorvaneLib::ReadPresetFile(path, preset, kExportReadFlags);
            if (!read && !slot.placeholder)
                return fail("Error on parse preset file : " + path);
            if (!read)
            {
                // Without the factory's Init file an empty slot takes the parameters' defaults.
                preset = PresetData();
                preset.mId.mName = owner->GetInitPresetName();
                preset.mId.mIsInitPreset = 1;
            }
            HardwareMetadata metadata = PresetConverter::DefaultMetadata();
            PresetConverter::WriteHardwareMetadata(preset, metadata);
            std::vector<uint8_t> bytes;
            std::string sequence;
            std::string message;
            if (!converter->PresetDataToHardware(preset, bytes, sequence, "", message))
                return fail("The preset " + path + " cannot be converted: " + message);
            // The synthesizer's blocks: 64 + 4032 bytes of data, 4096 of sequence, zero-padded.
            std::string data(metadata.begin(), metadata.end());
            data.append(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4032));
            data.resize(64 + 4032, '\0');
            sequence.resize(PresetConverter::kSequenceBytes, '\0');
            const fs::path base =
                folder / ("Quartonyx_" + std::to_string(page.idx) + "_" + std::to_string(slot.idx));
            for (const auto& [suffix, content] : {std::pair<std::string, std::string_view>("_Data", data),
                                                  std::pair<std::string, std::string_view>("_Seq", sequence)})
                if (!WriteFileAtomically(base.string() + suffix, content))
                    return fail("Problem with input or output file here : " + base.string() + suffix);
        }
    }
    return true;
}
} // namespace Korvane::QuartonyxEditor
