// The exports of a pack for its hand-over: the metadata template, the in-app folder with its
// bundle and ZIP, the CSV listing, the comments and the spelling findings. Every file lies in the
// export folder and is named after the pack; every file is written beside its place first and
// renamed into it when complete.

#include "sounddesign/CsvWriter.h"
#include "sounddesign/SoundDesignerModeController.h"

#include "Preset/files/FileToExport.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <juce_core/juce_core.h>

#include <CLog.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace fs = std::filesystem;

namespace
{
/// The host products of the maker that every in-app pack lists (configuration).
constexpr const char* kFixedHostSlugs[3] = {"korvane-connect", "korvane-stage", "korvane-studio"};
/// Instruments whose presets keep a pack out of the third fixed host.
const std::set<int32_t> kNotOnThirdHost {4, 6, 7, 16, 17, 18, 28, 35, 66, 84, 86, 87};

const InstrumentInfo& Row(int32_t id)
{
    static const InstrumentInfo empty;
    return id >= 0 && id < 102 ? GetInstrumentInfo(static_cast<uint32_t>(id)) : empty;
}

/// A YAML scalar in double quotes (backslashes, quotes and control characters escaped), so that
/// no name changes the document's structure.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

/// A text file written beside its target and renamed into place by Commit.
class PendingFile
{
public:
    explicit PendingFile(fs::path target) : mTarget(std::move(target)), mTemporary(mTarget.string() + ".part")
    {
        mOut.open(mTemporary, std::ios::binary | std::ios::trunc);
    }
    ~PendingFile()
    {
        if (!mCommitted)
        {
            mOut.close();
            std::error_code error;
            fs::remove(mTemporary, error);
        }
    }
    bool IsOpen() const { return mOut.is_open(); }
    std::ostream& Stream() { return mOut; }
    bool Commit()
    {
        mOut.close();
        if (!mOut)
            return false;
        std::error_code error;
        fs::rename(mTemporary, mTarget, error);
        mCommitted = !error;
        return mCommitted;
    }

private:
    fs::path mTarget;
    fs::path mTemporary;
    std::ofstream mOut;
    bool mCommitted = false;
};

std::string TwoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string DatedFolderName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return "19000100_00h00";
    return std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) + TwoDigits(local.tm_mday) + "_"
        + TwoDigits(local.tm_hour) + "h" + TwoDigits(local.tm_min);
}

/// Copies unless the target exists; false when the copy failed.
bool CopyKeepingExisting(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    if (fs::exists(target, error))
        return true;
    return fs::copy_file(source, target, error) && !error;
}

/// Whether `path` stays inside `root` once both are made canonical.
bool StaysInside(const fs::path& root, const fs::path& path)
{
    const fs::path r = fs::weakly_canonical(root);
    const fs::path p = fs::weakly_canonical(path);
    auto rootIt = r.begin();
    auto it = p.begin();
    for (; rootIt != r.end(); ++rootIt, ++it)
        if (it == p.end() || *it != *rootIt)
            return false;
    return true;
}

/// Zips every file below `folder` into `zip` (entry names relative to the folder's parent).
bool ZipFolder(const fs::path& folder, const fs::path& zip)
{
    juce::ZipFile::Builder builder;
    const juce::File root(folder.string());
    for (const juce::File& file : root.findChildFiles(juce::File::findFiles, true))
        builder.addFile(file, 9, file.getRelativePathFrom(root.getParentDirectory()));
    const juce::File target(zip.string() + ".part");
    target.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream out(target);
        written = out.openedOk() && builder.writeToStream(out, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    written = written && target.moveFileTo(juce::File(zip.string()));
    if (!written)
        target.deleteFile();
    return written;
}
} // namespace

std::string SoundDesignerModeController::SafeFileName(const std::string& name)
{
    static const std::string allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'+,";
    std::string out;
    for (char c : name)
        out += allowed.find(c) != std::string::npos ? c : '_';
    if (out.find_first_not_of('.') == std::string::npos)
        out = "_" + out;
    return out;
}

// ----- YAML -----

void SoundDesignerModeController::ExportPackInfo()
{
    SetStatus(Working, "Exporting to .Yaml");
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const std::string pack = mPackName;
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    const fs::path path = fs::path(GetExportFolder()) / (SafeFileName(pack) + "_info.yml");

    // Designers, each once, in the order met (a name inside another one's still counts).
    std::vector<std::string> designers;
    for (const PresetDataId& id : presets)
    {
        AddProgress(0.25 / n);
        if (!id.mSoundDesigner.empty()
            && std::find(designers.begin(), designers.end(), id.mSoundDesigner) == designers.end())
            designers.push_back(id.mSoundDesigner);
    }
    std::string designerText;
    for (const std::string& designer : designers)
        designerText += designer + " , ";

    PendingFile file(path);
    if (!file.IsOpen())
    {
        SetStatus(Error, "Error when trying to open file");
        return;
    }
    std::ostream& out = file.Stream();
    out << "---\n"
        << "  product_id: \"TBD\"\n"
        << "  slug: \"TBD\"\n"
        << "  is_inapp: true\n"
        << "  name: " << Quoted(pack) << "\n"
        << "  baseline: \"TBD\"\n"
        << "  intro_phrase: \"TBD\"\n"
        << "  sound_designer: " << Quoted(designerText) << "\n"
        << "  preset_count: " << presets.size() << "\n"
        << "  price: 500\n"
        << "  title_color: \"0xFFFF0000\"\n"
        << "  bg_color: \"0xFFFF0000\"\n"
        << "  description: \"TBD\"\n\n"
        << "  previewable: \n";
    for (int i = 0; i < 5; ++i)
        out << "    - \n";
    out << "\n  subgenres: \n    - genre: \"TBD\"\n      subgenre: \"TBD\"\n\n  all_presets: \n";
    for (const PresetDataId& id : presets)
    {
        AddProgress(0.25 / n);
        out << "    - " << Quoted(id.mName) << "\n";
    }
    std::map<std::string, int> types;
    for (const PresetDataId& id : presets)
    {
        AddProgress(0.25 / n);
        ++types[id.mType];
    }
    out << "\n  sounds_distribution: \n";
    for (const auto& [type, count] : types)
    {
        std::string lower = type;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out << "    - type: " << Quoted(lower) << "\n      nb: " << count << "\n";
    }
    std::map<int32_t, int> instruments;
    for (const PresetDataId& id : presets)
    {
        AddProgress(0.25 / n);
        ++instruments[id.mInstrumentId];
    }
    out << "\n  plugins_distribution: \n";
    for (const auto& [id, count] : instruments)
        out << "    - slug: " << Quoted(Row(id).mFolder) << "\n      version: " << Row(id).mVersion
            << "\n      nb: " << count << "\n";
    const auto all = [&](int32_t instrument) {
        return std::all_of(presets.begin(), presets.end(),
                           [instrument](const PresetDataId& id) { return id.mInstrumentId == instrument; });
    };
    std::vector<int32_t> hosts {60};
    if (all(22))
        hosts.push_back(22);
    if (all(66))
        hosts.push_back(66);
    if (all(48))
        hosts.push_back(48);
    out << "\n  hosts: \n";
    for (int32_t id : hosts)
        out << "    - slug: " << Quoted(Row(id).mFolder) << "\n      version: " << Row(id).mVersion << "\n";
    const int32_t playerVersion = Row(60).mVersion;
    for (int i = 0; i < 2; ++i)
        out << "    - slug: " << Quoted(kFixedHostSlugs[i]) << "\n      version: " << playerVersion << "\n";
    const bool third = std::none_of(presets.begin(), presets.end(),
                                    [](const PresetDataId& id) { return kNotOnThirdHost.count(id.mInstrumentId) != 0; });
    if (third)
        out << "    - slug: " << Quoted(kFixedHostSlugs[2]) << "\n      version: " << playerVersion << "\n";
    out << "\n  demo_songs: \n    - title:\n      file:\n";
    if (!file.Commit())
    {
        SetStatus(Error, "Error when trying to write " + path.string());
        return;
    }
    mProgress = 1.0;
    SetStatus(Success, "Successfully exported " + pack + " to .YAML");
}

// ----- In-app folder, bundle and ZIP -----

void SoundDesignerModeController::ExportPackToInAppFormat()
{
    SetStatus(Working, "Exporting to In App");
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const std::string pack = mPackName;
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    const fs::path exportFolder = GetExportFolder();
    const fs::path inApp = exportFolder / (SafeFileName(pack) + "_InApp");
    const fs::path dated = inApp / DatedFolderName();
    std::error_code error;
    fs::create_directories(dated, error);
    if (error)
    {
        mProgress = 1.0;
        SetStatus(Error, "Can't create " + dated.string());
        return;
    }
    const auto folderOf = [&](const char* kind, int32_t instrument) {
        const std::string key = SafeFileName(Row(instrument).mFolder.empty() ? "unknown" : Row(instrument).mFolder);
        const fs::path folder = dated / kind / key;
        fs::create_directories(folder, error);
        return folder;
    };
    const std::size_t findingsBefore = mErrors.Count();
    std::vector<PresetData> bundle;
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        if (IsCancelRequested())
            return;
        const auto index = static_cast<int32_t>(i);
        const PresetDataId& id = presets[i];
        const std::string packPath = GetPresetPackPath(id, "", id.mIsFactory);
        const std::string path = FindPresetFile(id);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            mErrors.AddEntry(kCheckUnreadable, packPath, preset, index);
            continue;
        }
        if (preset.mId.mInstrumentId == 60 && preset.mId.mMode == 0)
            ConvertTesserineSlotToPluginSingle(preset, 1, false);
        const fs::path presetsFolder = folderOf("presets", preset.mId.mInstrumentId);
        const fs::path target = presetsFolder / SafeFileName(preset.mId.mName);
        const int version = CheckPresetFileHeader(mErrors, path, index);
        if (version == 8 || version == 9)
        {
            // The copy is converted; the library's own file stays as it is.
            PresetData converted = preset;
            if (!fs::exists(target, error) && !WritePresetFile(target, converted))
            {
                mErrors.AddEntry(kCheckUnreadable, packPath + " - write failed", preset, index);
                continue;
            }
        }
        else if (!CopyKeepingExisting(path, target))
        {
            mErrors.AddEntry(kCheckUnreadable, packPath + " - copy failed", preset, index);
            continue;
        }
        bundle.push_back(preset);
        std::vector<FileToExport> files;
        if (mPresetManager != nullptr)
            mPresetManager->CollectFilesToExport(preset, files, true);
        for (const FileToExport& file : files)
        {
            uint32_t instrument = GetInstrumentIdByName(file.mProducerText);
            if (instrument == 0)
                instrument = static_cast<uint32_t>(preset.mId.mInstrumentId);
            const fs::path samples = folderOf("samples", static_cast<int32_t>(instrument));
            const fs::path sampleTarget = samples / file.mSourcePath.filename();
            if (!fs::exists(file.mSourcePath, error))
            {
                mProgress = 1.0;
                SetStatus(Error, "Error ! The sample " + file.mSourcePath.string() + " doesn't exist");
                return;
            }
            if (!StaysInside(samples, sampleTarget) || !CopyKeepingExisting(file.mSourcePath, sampleTarget))
                mErrors.AddEntry(kCheckUnreadable, packPath + " - sample copy failed", preset, index);
        }
        AddProgress(0.5 / n);
    }
    const std::string extension = mBundleExtension;
    SetStatus(Working, "Exporting to " + extension + "... (may take some time)");
    PresetData::ExportResult result {false, "no preset"};
    if (!bundle.empty())
        result = PresetData::Export(dated / (SafeFileName(pack) + "." + extension), bundle,
                                    [this](PresetData& preset, std::vector<FileToExport>& files) {
                                        if (mPresetManager != nullptr)
                                            mPresetManager->CollectFilesToExport(preset, files, true);
                                    });
    AddProgress(0.25);
    const bool zipped = ZipFolder(inApp, fs::path(inApp.string() + ".zip"));
    mProgress = 1.0;
    const bool findings = mErrors.Count() > findingsBefore;
    if (findings || !result.first || !zipped)
    {
        // What went wrong is written beside the export.
        PendingFile report(dated / "_CONVERSION_INVALID.txt");
        if (report.IsOpen())
        {
            if (!result.first)
                report.Stream() << "Bundle: " << result.second << "\n";
            if (!zipped)
                report.Stream() << "ZIP: could not be written\n";
            for (const auto& [code, list] : mErrors.mResultsByCode)
                for (const PresetCheckResult& finding : list)
                    report.Stream() << FindingTitle(code) << ": " << finding.mMessage << "\n";
            report.Commit();
        }
        SetStatus(Error, "Error " + pack + " Check " + (dated / "_CONVERSION_INVALID.txt").string());
        return;
    }
    SetStatus(Success, "Successfully exported " + pack + " to In App");
}

// ----- CSV, comments, spelling -----

void SoundDesignerModeController::ExportPackToCsv()
{
    const std::string pack = mPackName;
    SetStatus(Success, "Exporting " + pack + " to CSV");
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    const fs::path path = fs::path(GetExportFolder()) / (SafeFileName(pack) + ".csv");
    PendingFile file(path);
    if (!file.IsOpen())
    {
        SetStatus(Error, "Error when trying to open file");
        return;
    }
    WriteCsvLine(file.Stream(), {"Name", "Designer", "Pack", "Instrument", "Type", "Subtype", "Comment", "Characteristics"});
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
        {
            mProgress = 1.0;
            SetStatus(Working, "Export cancelled");
            return;
        }
        const std::string presetPath = FindPresetFile(id);
        PresetData preset;
        if (presetPath.empty() || !ReadPresetFile(presetPath, preset, kUpgradeOnRead))
            continue;
        std::vector<std::string> fields {id.mName, id.mSoundDesigner, id.mPackName, Row(id.mInstrumentId).mName,
                                         id.mType, id.mSubtype, id.mComment};
        for (const auto& [category, values] : preset.mId.mCharacteristics)
        {
            std::string joined;
            for (std::size_t i = 0; i < values.size(); ++i)
                joined += (i == 0 ? "" : ",") + values[i];
            fields.push_back(joined);
        }
        WriteCsvLine(file.Stream(), fields);
        AddProgress(1.0 / n);
    }
    if (!file.Commit())
    {
        SetStatus(Error, "Error when trying to write " + path.string());
        return;
    }
    SetStatus(Success, "Successfully exported to CSV");
}

void SoundDesignerModeController::ExportComments()
{
    SetStatus(Success, "Exporting comments to text");
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    PendingFile file(fs::path(GetExportFolder()) / (SafeFileName(mPackName) + "_COMMENTS.txt"));
    if (!file.IsOpen())
    {
        SetStatus(Error, "Error when trying to open file");
        return;
    }
    for (const PresetDataId& id : presets)
    {
        file.Stream() << "[" << id.mName << "] " << id.mComment << "\n\n";
        AddProgress(1.0 / n);
    }
    mProgress = 1.0;
    if (!file.Commit())
        SetStatus(Error, "Error when trying to write the comments");
    else
        SetStatus(Success, "Successfully exported comments to text");
}

void SoundDesignerModeController::ExportSpellIssues()
{
    SetStatus(Success, "Exporting spell issues to text");
    PendingFile file(fs::path(GetExportFolder()) / "preset_spell_issues.txt");
    if (!file.IsOpen())
    {
        SetStatus(Error, "Error when trying to open file");
        return;
    }
    const auto found = mWarnings.mResultsByCode.find(kCheckCommentSpelling);
    if (found != mWarnings.mResultsByCode.end())
        for (const PresetCheckResult& finding : found->second)
            file.Stream() << finding.mMessage << "\n";
    mProgress = 1.0;
    if (!file.Commit())
        SetStatus(Error, "Error when trying to write the spell issues");
    else
        SetStatus(Success, "Successfully exported spell issues to text");
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
