#include "sounddesign/BankImport.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Samples/ISamplesManager.h"
#include "Samples/UsesSamples.h"

#include "CLog.h"
#include "PathFunctions.h"
#include "Resources.h"

#include <exception>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
/// The first path segment of a sample path (the whole text without "/").
std::string FirstSegment(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

/// The library's folder of the instrument's presets; empty for an id without a row.
std::string InstrumentPresetsFolder(const IPresetManager& manager, int32_t instrumentId)
{
    const std::string name = GetInstrumentName(static_cast<uint32_t>(instrumentId), true);
    return name.empty() ? std::string() : manager.GetLibraryRoot() + "/" + name;
}

/// The factory file of the preset below its instrument's folder; empty (logged) when the id's
/// names would leave that folder.
std::string FactoryTarget(const IPresetManager& manager, const PresetDataId& id)
{
    const std::string root = InstrumentPresetsFolder(manager, id.mInstrumentId);
    if (root.empty() || !IsPresetPathComponent(id.mName) || !IsPresetPathComponent(id.mPackName))
    {
        KLOG("preset", kLogError, "Refused imported preset whose name or pack is no plain name: [", id.mPackName, "] [",
             id.mName, "] instrument ", id.mInstrumentId);
        return {};
    }
    const std::string target = GetPresetPackPath(id, root, true);
    if (!IsPathBelow(target, root))
    {
        KLOG("preset", kLogError, "Refused imported preset outside the presets folder: ", target);
        return {};
    }
    return target;
}

/// Writes the preset over `target` through a temporary file (the old file stays until the new one
/// is complete); false (logged) on failure.
bool WriteFactoryPreset(const std::string& target, PresetData& preset)
{
    try
    {
        return WritePresetFile(target, preset);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Cannot write preset file ", target, ": ", e.what());
        return false;
    }
}

void ReportCancelled(ISoundDesignToolHost& host)
{
    host.SetToolProgress(1.0);
    host.SetToolStatus("Import cancelled", Working);
}

/// The library import of the bundle under the message thread's lock; false after reporting that
/// the bundle could not be read or the task was cancelled while it waited for the lock.
bool ImportBundle(ISoundDesignToolHost& host, const std::string& file, std::vector<PresetData>& presets)
{
    bool read = false;
    std::vector<PresetDataId> ids;
    const bool ran = host.RunLocked([&] {
        try
        {
            read = host.GetToolPresetManager().Import(file, presets, ids);
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "Cannot import bundle ", file, ": ", e.what());
            read = false;
        }
    });
    if (!ran)
        ReportCancelled(host);
    else if (!read)
        host.SetToolStatus("Error when trying to open file", Error);
    return ran && read;
}
} // namespace

FactorySampleFolders GetFactorySampleFolders(uint32_t instrumentId)
{
    FactorySampleFolders folders;
    const std::string instrumentFolder = GetInstrumentName(instrumentId, true);
    folders.mComponent = GetParentFolder(GetBinaryFolderOutsideBundle()) + "/" + GetInstrumentInfo(instrumentId).mIdentifier + "/";
    folders.mComponentSamples = folders.mComponent + "data/sample/" + instrumentFolder + "/";
    folders.mUserSamples = GetParentFolder(Resources::GetInstance()->GetResourcesFolder()) + "/sample/" + instrumentFolder + "/";
    return folders;
}

bool IsFactorySamplePath(const std::string& samplePath)
{
    const std::string first = FirstSegment(samplePath);
    return first == "Factory" || first == "Korvane" || first == "RureruriRodadu";
}

bool IsSafeSamplePath(const std::string& samplePath)
{
    if (samplePath.empty() || samplePath.front() == '/' || samplePath.find('\\') != std::string::npos
        || samplePath.find('\0') != std::string::npos)
        return false;
    for (const fs::path& segment : fs::path(samplePath))
        if (segment == "." || segment == ".." || segment.has_root_name())
            return false;
    return true;
}

void LogSampleCopyError(const std::string& source, const std::string& target, const std::string& errorText)
{
    KLOG("sample", kLogError, "Error when trying to copy sample : ", source, " in ", target, " \nError: ", errorText);
}

void PrepareFactorySamples(std::string& report, PresetData& preset, bool& changed)
{
    report.clear();
    changed = false;
    const auto instrument = static_cast<uint32_t>(preset.mId.mInstrumentId);
    std::optional<SampleHelper> helper;
    bool fileFound = false;
    try
    {
        helper = GetSampleHelper(instrument, &fileFound);
    }
    catch (const std::exception& e)
    {
        KLOG("sample", kLogError, "Cannot read SamplesParameters.xml: ", e.what());
        report += "Cannot read SamplesParameters.xml for preset " + preset.mId.mName + "\n";
        return;
    }
    if (!fileFound)
        return;
    if (!helper.has_value())
    {
        if (UsesSamples(instrument))
        {
            // The instrument's samples cannot be checked; the import goes on without them.
            const std::string text = "The instrument " + GetInstrumentInfo(instrument).mName +
                                     " has samples but no samplesmanager node defined in SamplesParameters.xml";
            KLOG("sample", kLogError, text);
            report += text + "\n";
        }
        return;
    }
    PrepareFactorySamples(report, preset, changed, &*helper, GetFactorySampleFolders(instrument));
}

void PrepareFactorySamples(std::string& report, PresetData& preset, bool& changed, const SampleHelper* helper,
                           const FactorySampleFolders& folders)
{
    report.clear();
    changed = false;
    if (helper == nullptr)
        return;
    std::error_code error;
    if (!fs::is_directory(folders.mComponent, error) || !fs::is_directory(folders.mComponentSamples, error))
        return;
    const std::string& name = preset.mId.mName;
    const std::string identifier = GetInstrumentInfo(static_cast<uint32_t>(preset.mId.mInstrumentId)).mIdentifier;
    for (const SampleHelper::SampleParameter& parameter : helper->mParameters)
    {
        const auto text = preset.mTextValues.find(parameter.mName);
        if (text == preset.mTextValues.end())
            continue;
        const ISamplesManager::AudioSample sample = ISamplesManager::LoadAudioSample(text->second);
        const std::string path = sample.GetPath();
        if (path.empty())
            continue;
        if (parameter.mPreview)
        {
            KLOG("sample", kLogWarning, "Preview slot not empty for preset ", name, " : removing ", path, " from slot.");
            text->second = ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample());
            changed = true;
            continue;
        }
        const std::string target = folders.mComponentSamples + path;
        const std::string user = folders.mUserSamples + path;
        // A path from the bundle never reaches outside the two samples folders.
        if (!IsSafeSamplePath(path) || !IsPathBelow(target, folders.mComponentSamples) || !IsPathBelow(user, folders.mUserSamples))
        {
            report += "Refused sample path : " + path + " for preset " + name + "\n";
            continue;
        }
        if (fs::exists(target, error))
            continue;
        if (IsFactorySamplePath(path))
        {
            if (!fs::exists(user, error))
            {
                report += "Missing Factory Sample : " + user + " not existing for preset " + name + "\n";
                continue;
            }
            fs::create_directories(fs::path(target).parent_path(), error);
            if (error)
                LogSampleCopyError(user, target, error.message());
            else if (fs::copy_file(user, target, fs::copy_options::skip_existing, error); error)
                LogSampleCopyError(user, target, error.message());
            KLOG("sample", kLogNotice, "Copy Factory Sample : ", path, " from preset ", name, " in component ", identifier,
                 " samples folder : ", target);
            continue;
        }
        // A user sample: looked for by its file name among the factory samples.
        const std::string fileName = GetFileName(path);
        std::string found;
        for (fs::recursive_directory_iterator it(folders.mComponentSamples, error), end; !error && it != end; it.increment(error))
        {
            if (it->is_regular_file(error) && it->path().filename() == fileName)
            {
                found = it->path().string();
                break;
            }
        }
        if (found.empty())
        {
            report += "User Sample in preset : " + name + " not found in Factory : " + path + "\n";
            continue;
        }
        std::string relative = found;
        if (const auto at = relative.find(folders.mComponentSamples); at != std::string::npos)
            relative.erase(at, folders.mComponentSamples.size());
        if (!fs::exists(user, error))
            report += "Fail to find non Factory sample : " + user + " for preset " + name + "\n";
        else if (fs::file_size(user, error) != fs::file_size(found, error))
        {
            report += "Sample " + path + " found but file not corresponding to the one in Factory for preset " + name + "\n";
            continue;
        }
        KLOG("sample", kLogNotice, "Found User sample in Factory for preset ", name, ", changing path : ", path, " to ",
             relative);
        text->second = ISamplesManager::SaveAudioSample(ISamplesManager::AudioSample(relative, sample.mWord, sample.mFolderSlot));
        changed = true;
    }
    if (!report.empty())
        KLOG("sample", kLogError, report);
}

void ImportAsDefaultBank(ISoundDesignToolHost& host, const std::string& importFile, const std::string& importPackName)
{
    host.SetToolStatus("Importing as default bank " + importPackName, Information);
    std::vector<PresetData> presets;
    if (!ImportBundle(host, importFile, presets))
        return;
    if (presets.size() != 1)
        return host.SetToolStatus("Should have only one preset", Error);
    PresetData& preset = presets.front();
    PresetDataId& id = preset.mId;
    id.mName = "Default";
    id.mPackName = "Factory";
    id.mType = "Template";
    id.mSubtype.clear();
    id.mCharacteristics.clear();
    id.mIsFactory = true;
    const std::string target = FactoryTarget(host.GetToolPresetManager(), id);
    if (!target.empty() && WriteFactoryPreset(target, preset))
        host.SetToolStatus("Successfully imported as Default preset", Success);
    else
        host.SetToolStatus("Cannot write Default preset", Error);
}

void ImportAsFactoryBank(ISoundDesignToolHost& host, const std::string& importFile, const std::string& importPackName,
                         const SampleRepair& repair)
{
    const SampleRepair prepare = repair ? repair : SampleRepair([](std::string& report, PresetData& preset, bool& changed) {
        PrepareFactorySamples(report, preset, changed);
    });
    host.SetToolStatus("Importing as factory bank " + importPackName, Information);
    if (!IsPresetPathComponent(importPackName))
        return host.SetToolStatus("Invalid factory pack name: " + importPackName, Error);
    std::vector<PresetData> presets;
    if (!ImportBundle(host, importFile, presets))
        return;
    bool samplesMissing = false;
    std::size_t refused = 0;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (PresetData& preset : presets)
    {
        std::string report;
        bool changed = false;
        if (preset.mId.mInstrumentId == static_cast<int32_t>(kPresetPlayerInstrumentId))
        {
            for (uint32_t slot = 1; slot <= 2; ++slot)
            {
                PresetData single = preset;
                if (!ConvertTesserineSlotToPluginSingle(single, slot, false))
                    return host.SetToolStatus("Invalid Slot " + std::to_string(slot) + "  for preset " + preset.mId.mName,
                                              Error);
                prepare(report, single, changed);
                if (changed)
                    ReplaceTesserineSlotWithPluginSingle(preset, single, slot);
                samplesMissing = samplesMissing || !report.empty();
            }
        }
        else
        {
            prepare(report, preset, changed);
            samplesMissing = samplesMissing || !report.empty();
        }
        preset.mId.mIsFactory = true;
        preset.mId.mPackName = importPackName;
        const std::string target = FactoryTarget(host.GetToolPresetManager(), preset.mId);
        if (target.empty() || !WriteFactoryPreset(target, preset))
            ++refused;
        if (host.IsToolCancelRequested())
            return ReportCancelled(host);
        host.AddToolProgress(step);
    }
    if (refused > 0)
        host.SetToolStatus(std::to_string(refused) + " presets could not be written, please check the logs", Error);
    else if (samplesMissing)
        host.SetToolStatus("Samples not found in imported presets, please check the logs", Working);
    else
        host.SetToolStatus("Successfully imported as Factory", Success);
}
void SoundDesignerModeController::ImportAsDefaultBank()
{
    ControllerToolHost host(*this);
    SoundDesignManager::ImportAsDefaultBank(host, mImportFile, mImportPackName);
}

void SoundDesignerModeController::ImportAsFactoryBank()
{
    ControllerToolHost host(*this);
    SoundDesignManager::ImportAsFactoryBank(host, mImportFile, mImportPackName);
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
