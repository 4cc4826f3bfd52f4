#include "controller/QuartonyxSoundDesignTools.h"

#include "controller/SoundDesignCsv.h"

#include "sounddesign/CsvWriter.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"

#include "AtomicFile.h"
#include "CLog.h"
#include "PathFunctions.h"
#include "StlUtils.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib;

namespace
{
constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
constexpr int kReadPlain = 0;
constexpr int kReadUpgraded = 2;

/// The cell of a value the preset may lack (empty then).
std::string ValueCell(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mValues.find(name);
    return found != preset.mValues.end() ? SoundDesignManager::CsvNumber(found->second) : std::string();
}

bool SamePath(const std::string& a, const std::string& b)
{
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

const char* PolyAftText(const PresetData& preset)
{
    const auto found = preset.mValues.find("PolyAftMode");
    if (found == preset.mValues.end())
        return "Unknown";
    return found->second == 0.5f ? "Poly" : found->second < 0.5f ? "Mono" : "Alt";
}

const char* PolyAftAltText(const PresetData& preset)
{
    const auto found = preset.mValues.find("PolyAftAltMode");
    if (found == preset.mValues.end())
        return "Unknown";
    return found->second == 0.5f ? "FullTouch" : found->second < 0.5f ? "EnvelopeTouch" : "FullTouchPlusZ";
}

/// The value parsed from a reference cell; false for a cell that is no number.
bool ParseReferenceCell(const std::string& cell, float& value)
{
    try
    {
        std::size_t used = 0;
        value = std::stof(cell, &used);
        return used == cell.size();
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

std::string GetFactoryInstrumentVersionText()
{
    static const std::array<std::string, 4> parts {"3", "1", "1", "1188"};
    return stlutils::join(parts.begin(), parts.end(), ".");
}

QuartonyxSoundDesignTools::QuartonyxSoundDesignTools(Host& host, HardwareExchange exchange, const TransferStop* stop)
    : mHost(host), mExchange(std::move(exchange)), mStop(stop)
{
}

PresetBrowserController& QuartonyxSoundDesignTools::Browser() const
{
    PresetBrowserController* browser = mHost.GetToolPresetManager().FindPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowser);
    return *browser;
}

IPlaylistController& QuartonyxSoundDesignTools::Playlists() const
{
    IPlaylistController* playlists = Browser().GetPlaylistController();
    if (playlists == nullptr)
        throw std::runtime_error("The project controller hasn't been created yet");
    return *playlists;
}

std::string QuartonyxSoundDesignTools::PresetFileOf(const PresetDataId& id) const
{
    const PresetBrowserController& browser = Browser();
    std::string path = browser.FindPresetFilePath(id, false);
    return path.empty() ? browser.GetPresetFilePath(id) : path;
}

bool QuartonyxSoundDesignTools::ReadSelection(std::vector<std::pair<std::string, PresetData>>& presets, int readMode)
{
    for (const PresetDataId& id : mHost.GetToolSelection())
    {
        std::pair<std::string, PresetData> entry {PresetFileOf(id), PresetData()};
        if (!ReadPresetFile(entry.first, entry.second, readMode))
        {
            mHost.SetToolStatus("Error when trying to read file " + entry.first, SoundDesignManager::Error);
            return false;
        }
        presets.push_back(std::move(entry));
    }
    return true;
}

std::vector<std::string> QuartonyxSoundDesignTools::ProjectPresetFiles() const
{
    std::vector<std::string> files;
    for (const SSongInfo& song : Playlists().GetSongs())
        for (const SSongPresetInfo& preset : song.presets)
            if (!preset.placeholder)
                files.push_back(preset.filePath);
    return files;
}

bool QuartonyxSoundDesignTools::OpenReport(const std::string& prefix, std::ofstream& out, const char* failure)
{
    // The pack name comes from preset files: it stays one file name inside the export folder.
    const std::string name = SoundDesignManager::SoundDesignerModeController::SafeFileName(mHost.GetToolPackName());
    out.open(mHost.GetToolExportFolder() + "/" + prefix + name + ".csv", std::ios::binary | std::ios::trunc);
    if (out.is_open())
        return true;
    mHost.SetToolStatus(failure, SoundDesignManager::Error);
    return false;
}

bool QuartonyxSoundDesignTools::StopOnCancel()
{
    if (!mHost.IsToolCancelRequested())
        return false;
    mHost.SetToolProgress(1.0);
    mHost.SetToolStatus("Export cancelled", SoundDesignManager::Working);
    return true;
}

QuartonyxSoundDesignTools::BrowserRefreshAtEnd::~BrowserRefreshAtEnd()
{
    try
    {
        mHost.RefreshToolBrowser();
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogWarning, "The preset browser was not refreshed: ", e.what());
    }
}

bool QuartonyxSoundDesignTools::Save(const PresetData& preset, bool keepVersion)
{
    bool saved = false;
    IPresetManager& manager = mHost.GetToolPresetManager();
    // The browser's query runs once at the tool's end (RefreshToolBrowser), not per preset.
    const bool ran = mHost.RunLocked([&] {
        manager.SuppressNextBrowserRefresh();
        saved = manager.SavePresetFileAndUpdatePresetList(preset, 0, keepVersion, true);
    });
    return ran && saved;
}

bool QuartonyxSoundDesignTools::Move(const PresetData& preset, const std::string& oldPath, std::string& newPath,
                                     std::string& error)
{
    newPath = mHost.GetToolPresetManager().GetPresetFilePathOf(preset.mId);
    std::error_code ignored;
    if (!SamePath(newPath, oldPath) && fs::exists(newPath, ignored))
    {
        error = "A preset is already saved at " + newPath;
        return false;
    }
    if (mHost.RewriteToolPreset(oldPath, preset, newPath))
        return true;
    error = "Preset could not be written : " + newPath;
    return false;
}

// ----- Effect-version tools ----------------------------------------------------------------------

void QuartonyxSoundDesignTools::CreateReferenceTable()
{
    mHost.SetToolStatus("Exporting parameters", SoundDesignManager::Success);
    std::ofstream out;
    if (!OpenReport("ReferenceTable_", out, "Error when trying to open csv output file."))
        return;
    std::vector<std::pair<std::string, PresetData>> presets;
    if (!ReadSelection(presets, kReadPlain))
        return;
    SoundDesignManager::WriteCsvLine(out, {"Preset", kFxTypeParameters[0], kFxTypeParameters[1], kFxTypeParameters[2], "Estimated Version"});
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const auto& [path, preset] : presets)
    {
        if (StopOnCancel())
            return;
        std::vector<std::string> cells {preset.mId.mName};
        for (const std::string& type : kFxTypeParameters)
            cells.push_back(ValueCell(preset, type));
        cells.push_back(ToCsvText(EstimateFxVersion(preset)));
        SoundDesignManager::WriteCsvLine(out, cells);
        mHost.AddToolProgress(step);
    }
    out.close();
    mHost.SetToolStatus("Successfully exported to CSV", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::SetRevisionFromReferenceTable(const std::string& referenceCsvPath)
{
    const BrowserRefreshAtEnd refresh {mHost};
    std::ifstream in(referenceCsvPath, std::ios::binary);
    std::error_code error;
    if (!in.is_open() || fs::is_directory(referenceCsvPath, error))
        return mHost.SetToolStatus("Error when trying to open csv input file.", SoundDesignManager::Error);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream text(line);
        rows.push_back(ReadCsvLine(text));
    }
    std::ofstream out;
    if (!OpenReport("VersionSet_", out, "Error when trying to open csv output file."))
        return;
    std::vector<std::pair<std::string, PresetData>> presets;
    if (!ReadSelection(presets, kReadPlain))
        return;
    std::vector<std::string> header {"Preset"};
    for (const std::string& type : kFxTypeParameters)
        header.push_back(type);
    header.push_back("Version Set");
    for (const std::string& type : kFxTypeParameters)
        header.push_back("REF " + type);
    header.push_back("Version Set from REF");
    SoundDesignManager::WriteCsvLine(out, header);
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (auto& [path, preset] : presets)
    {
        if (StopOnCancel())
            return;
        std::vector<std::string> cells {preset.mId.mName};
        for (const std::string& type : kFxTypeParameters)
            cells.push_back(ValueCell(preset, type));
        const FxVersionEstimate estimate = EstimateFxVersion(preset);
        cells.push_back(ToCsvText(estimate));
        if (SetPresetRevision(preset, estimate))
            Save(preset, true);
        else
        {
            const std::string& name = preset.mId.mName; // a lambda may not name a structured binding
            const auto row = std::find_if(rows.begin(), rows.end(), [&name](const std::vector<std::string>& cellsOfRow) {
                return !cellsOfRow.empty() && cellsOfRow.front() == name;
            });
            std::array<float, 3> reference {};
            bool valid = row != rows.end() && row->size() >= 4;
            for (std::size_t i = 0; valid && i < reference.size(); ++i)
                valid = ParseReferenceCell((*row)[i + 1], reference[i]);
            if (row == rows.end())
                cells.insert(cells.end(), {"", "", "", "PRESET NOT FOUND IN REFERENCE TABLE"});
            else if (!valid)
                cells.insert(cells.end(), {"", "", "", "INVALID REFERENCE ROW"});
            else
            {
                // Only the effect types the preset holds take the corrected values.
                for (std::size_t i = 0; i < kFxTypeParameters.size(); ++i)
                    if (auto found = preset.mValues.find(kFxTypeParameters[i]); found != preset.mValues.end())
                        found->second = reference[i];
                for (const std::string& type : kFxTypeParameters)
                    cells.push_back(ValueCell(preset, type));
                const FxVersionEstimate corrected = EstimateFxVersion(preset);
                if (SetPresetRevision(preset, corrected))
                    Save(preset, true);
                cells.push_back(ToCsvText(corrected));
            }
        }
        SoundDesignManager::WriteCsvLine(out, cells);
        mHost.AddToolProgress(step);
    }
    out.close();
    mHost.SetToolStatus("Successfully exported to CSV", SoundDesignManager::Success);
}

// ----- Reports -------------------------------------------------------------------------------------

void QuartonyxSoundDesignTools::ExportModSourcesUsage()
{
    mHost.SetToolStatus("Exporting ModSources Usage", SoundDesignManager::Success);
    std::ofstream out;
    if (!OpenReport("ModSourcesUsage_", out, "Error when trying to open csv output file."))
        return;
    std::vector<std::pair<std::string, PresetData>> presets;
    if (!ReadSelection(presets, kReadPlain))
        return;
    out << "Preset,VCF,Mod Env,Detune,LFO1,LFO2,LFO3,Key/Seq,Velocity,ModSources,Wheel + X,Ribbon + Y,Exp1 + Z\n";
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const auto& [path, preset] : presets)
    {
        if (StopOnCancel())
            return;
        std::string row = SoundDesignManager::CsvField(preset.mId.mName);
        for (int source = 0; source < 12; ++source)
            row += IsModulationSourceUsed(preset, source) ? ",1" : ",0";
        out << row << "\n" << std::flush;
        mHost.AddToolProgress(step);
    }
    out.close();
    mHost.SetToolStatus("Successfully exported ModSources Usage to CSV", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::ExportPresetListToCsv()
{
    const std::string pack = mHost.GetToolPackName();
    mHost.SetToolStatus("Exporting " + pack + " to CSV", SoundDesignManager::Success);
    const std::vector<PresetDataId> selection = mHost.GetToolSelection();
    std::ofstream out;
    if (!OpenReport("", out, "Error when trying to open file"))
        return;
    out << "Preset,Designer,Bank,Instrument,Type,Subtype,Comment,Styles,HwVersion,PolyAft,PolyAftAlt\n";
    const double step = selection.empty() ? 0.0 : 1.0 / static_cast<double>(selection.size());
    for (const PresetDataId& id : selection)
    {
        PresetData preset;
        if (!ReadPresetFile(PresetFileOf(id), preset, kReadUpgraded))
            continue;
        if (StopOnCancel())
            return;
        std::string comment = id.mComment;
        comment.erase(std::remove(comment.begin(), comment.end(), ','), comment.end());
        std::string styles;
        for (const auto& [category, names] : preset.mId.mCharacteristics)
            styles += stlutils::join(names.begin(), names.end(), ":");
        const int32_t hardware = preset.mId.mHardwareVersion;
        const std::string instrument = GetInstrumentInfo(static_cast<uint32_t>(std::max(0, id.mInstrumentId))).mName;
        std::string cells;
        for (const std::string& cell : {id.mName, id.mSoundDesigner, id.mPackName, instrument, id.mType, id.mSubtype, comment})
            cells += (cells.empty() ? "" : ",") + SoundDesignManager::CsvField(cell);
        out << cells << ", " << SoundDesignManager::CsvField(styles) << ", " << (hardware == 0 ? "QX6" : hardware == 1 ? "QX12" : "Unknown") << ", "
            << PolyAftText(preset) << ", " << PolyAftAltText(preset) << "\n";
        mHost.AddToolProgress(step);
    }
    out.close();
    mHost.SetToolStatus("Successfully exported to CSV", SoundDesignManager::Success);
}

void QuartonyxSoundDesignTools::ExportCurrentProjectToCsv()
{
    std::string desktop;
    GetSpecialFolder(kFolderDesktop, desktop);
    std::ostringstream out;
    out << "Index,Name,Instrument,SongName,SongIndex,Type,Subtype,Path\n";
    for (const SSongInfo& song : Playlists().GetSongs())
        for (const SSongPresetInfo& preset : song.presets)
            if (!preset.placeholder) // the "Init" entries of empty slots name no preset
                SoundDesignManager::WriteCsvLine(out, {std::to_string(preset.idx), preset.name, preset.instrument,
                                                       preset.songName.empty() ? song.name : preset.songName,
                                                       std::to_string(preset.songIdx), preset.type, preset.subtype,
                                                       preset.filePath});
    // Written whole or not at all: an earlier export stays as it was when the disk is full.
    const std::string path = desktop + "qxc_project_to_csv_export.csv";
    if (!WriteFileAtomically(path, out.str()))
        KLOG("preset", kLogError, "The project could not be exported to ", path);
}
} // namespace Korvane::QuartonyxEditor
