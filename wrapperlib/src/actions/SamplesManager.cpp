#include "actions/SamplesManager.h"

#include "actions/IParamActionHost.h"
#include "actions/SamplePaths.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/records/PresetData.h"
#include "Samples/UsesSamples.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <sstream>
#include <system_error>

namespace Korvane::WrapperLib
{
namespace fs = std::filesystem;
using JuceKorvaneLib::FileToExport;
using JuceKorvaneLib::FileToImport;
using JuceKorvaneLib::PresetData;

namespace
{
bool ExistsAt(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

/// A regular file at `path` holding exactly `data`; a file that cannot be read counts as different.
bool IsSameFileContent(const fs::path& path, const std::string& data)
{
    try
    {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return false;
        std::istringstream stream(data);
        return XMLUtils::FileMatchesStream(path.string(), stream, data.size());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

/// A bundle path that stays below the folder it is placed in: relative, and no ".." climbs out.
bool StaysInside(const fs::path& path)
{
    const fs::path normal = NormalizePath(path);
    if (normal.empty() || normal == "." || normal.has_root_path())
        return false;
    return *normal.begin() != "..";
}

/// The extension of a path with its dot, lower case.
std::string LowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

/// A regular file with one of the extensions (".wav" when none is given), named without "..".
bool IsExportableSampleFile(const fs::path& path, const std::vector<std::string>& extensions)
{
    if (std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; }))
        return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const std::string extension = LowerExtension(path);
    if (extensions.empty())
        return extension == ".wav";
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

/// The origin of the rewrite of a relative processor path to its absolute form (not the
/// manager's own code: the engine takes it as a fresh value).
constexpr uint32_t kRewriteOrigin = 3;

/// Whether a normal absolute path lies inside (or is) a normal absolute folder.
bool IsBelow(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

std::string At(int line)
{
    return std::string(" (") + KORVANE_FILE + ":" + std::to_string(line) + ")";
}

void StoreSample(PresetData& preset, const std::string& key, const ISamplesManager::AudioSample& sample,
                 const std::string& path)
{
    const ISamplesManager::AudioSample renamed(path, 0, sample.mFolderSlot);
    preset.mTextValues[key] = ISamplesManager::SaveAudioSample(renamed);
}

/// The sample a preset stores under `key`, or none when the preset has no such value.
std::optional<ISamplesManager::AudioSample> FindStoredSample(const PresetData& preset, const std::string& key)
{
    const auto value = preset.mTextValues.find(key);
    if (value == preset.mTextValues.end())
        return std::nullopt;
    return ISamplesManager::LoadAudioSample(value->second);
}
} // namespace

SamplesManager::SamplesManager(IParamActionHost& host, Setup setup) : mHost(host), mSetup(std::move(setup))
{
    if (mSetup.mExtensions.empty())
        mSetup.mExtensions.push_back(".wav");
    for (const uint32_t id : mSetup.mSampleParamIds)
        mHost.AddParamListener(id, this);
    for (const uint32_t id : mSetup.mProcessorPathParamIds)
        mHost.AddParamListener(id, this);
    int32_t slot = -1;
    if (!mSetup.mSamplesFolder.empty())
        AddSearchFolder(mSetup.mSamplesFolder, slot);
}

std::unique_ptr<SamplesManager> SamplesManager::Create(const rapidxml::xml_node<char>* node,
                                                       const ParamNameToIdFunction& nameToId, IParamActionHost& host,
                                                       JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                       uint32_t instrumentId)
{
    if (node == nullptr)
        KORVANE_THROW("No samplesmanager node.");
    Setup setup;
    setup.mInstrumentId = instrumentId;
    const std::string instrumentFolder = JuceKorvaneLib::GetInstrumentName(instrumentId, true);
    const std::function<uint32_t(const std::string&)> idOf = [&nameToId](const std::string& name) {
        const uint32_t id = nameToId ? nameToId(name) : kNoParamId;
        if (id == kNoParamId)
            KORVANE_THROW("[SAMPLES MANAGER] unknown parameter " + name);
        return id;
    };
    SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
        *node, shared, setup.mSampleParamIds, setup.mProcessorPathParamIds, setup.mExtensions, setup.mSamplesFolder,
        idOf, instrumentFolder, setup.mIgnoredExportExtensions, setup.mIgnoredExportFolders, setup.mExportSubfolders,
        setup.mFullInAppExport);
    if (instrumentId != 0 && !JuceKorvaneLib::UsesSamples(instrumentId))
        KORVANE_THROW("[SamplesManager] You need to add the current instrumentId to `JuceKorvaneLib::UsesSamples`");
    auto manager = std::make_unique<SamplesManager>(host, std::move(setup));
    manager->mOriginCode = host.TakeNextOriginId();
    // The library's own sample root, when the browser has one, is the second place to look.
    if (const std::string root = host.GetSampleRootFolder(); !root.empty())
    {
        const std::string folder = (fs::path(root) / instrumentFolder).string();
        int32_t slot = -1;
        if (manager->mSecondFolderSlot >= 0)
            manager->SetSearchFolder(manager->mSecondFolderSlot, folder);
        else if (manager->AddSearchFolder(folder, slot))
            manager->mSecondFolderSlot = slot;
    }
    return manager;
}

bool SamplesManager::IsSampleParam(uint32_t id) const
{
    const auto& ids = mSetup.mSampleParamIds;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::optional<uint32_t> SamplesManager::ProcessorPathAt(std::size_t position) const
{
    if (position >= mSetup.mProcessorPathParamIds.size())
        return std::nullopt;
    return mSetup.mProcessorPathParamIds[position];
}

std::optional<uint32_t> SamplesManager::ProcessorPathOf(uint32_t sampleParamId) const
{
    const auto& ids = mSetup.mSampleParamIds;
    return ProcessorPathAt(static_cast<std::size_t>(std::find(ids.begin(), ids.end(), sampleParamId) - ids.begin()));
}

std::string SamplesManager::GetSearchFolder(int32_t slot) const
{
    std::string folder;
    mFolders.GetPath(slot, folder);
    return folder;
}

bool SamplesManager::AddSearchFolder(const std::string& folder, int32_t& slot)
{
    mAbsoluteFolders.clear();
    return mFolders.AddPath(folder, slot);
}

bool SamplesManager::SetSearchFolder(int32_t slot, const std::string& folder)
{
    mAbsoluteFolders.clear();
    return mFolders.SetPath(slot, folder);
}

fs::path SamplesManager::AbsoluteFolder(int32_t slot, const std::string& folder) const
{
    if (slot < 0)
        return MakeAbsolutePath(folder);
    if (mAbsoluteFolders.size() < static_cast<std::size_t>(mFolders.GetSlotCount()))
        mAbsoluteFolders.resize(static_cast<std::size_t>(mFolders.GetSlotCount()));
    auto& [text, absolute] = mAbsoluteFolders[static_cast<std::size_t>(slot)];
    if (text == folder && !absolute.empty())
        return absolute;
    fs::path resolved = MakeAbsolutePath(folder);
    // A folder not there yet is resolved again next time: it may appear, through a link.
    std::error_code ec;
    const bool exists = fs::is_directory(resolved, ec);
    text = folder;
    absolute = exists ? resolved : fs::path();
    return resolved;
}

bool SamplesManager::IsUsableSampleFile(const std::string& path) const
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(fs::path(path), ec))
        return false;
    const std::string extension = LowerExtension(fs::path(path));
    const auto& accepted = mSetup.mExtensions;
    return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

int32_t SamplesManager::CheckSample(const AudioSample& sample, std::string& path) const
{
    const std::string text = sample.GetPath();
    path = text;
    if (text.empty())
        return kNoSample;
    if (sample.mFolderSlot == -1 && ExistsAt(text))
        return IsUsableSampleFile(text) ? kSampleFound : kExtensionRefused;

    // The record may come from a preset of anyone: it names a file below a folder, never one
    // elsewhere through "..". Its normal form is the same for every folder; one that climbs is
    // joined to each folder and checked whole.
    const fs::path relative = NormalizePath(fs::path(text).relative_path());
    const bool climbs = relative.empty() || *relative.begin() == "..";
    int32_t result = kNoSearchFolder;
    int32_t seen = 0;
    // The folder of the last miss: why it missed is asked only of the folder that decides.
    fs::path missedIn;
    for (int32_t slot = 0; slot < mFolders.GetSlotCount() && seen < mFolders.GetUsedCount(); ++slot)
    {
        std::string folder;
        if (mFolders.GetPath(slot, folder) != 0)
        {
            result = kNoSearchFolder;
            missedIn.clear();
            continue;
        }
        ++seen;
        const fs::path base = AbsoluteFolder(slot, folder);
        const fs::path candidate = climbs ? NormalizePath(base / fs::path(text).relative_path()) : base / relative;
        path = candidate.string();
        // A file found below the folder: the folder is there and is a folder.
        if ((!climbs || IsBelow(candidate, base)) && ExistsAt(candidate))
        {
            if (IsUsableSampleFile(path))
                return kSampleFound;
            result = kExtensionRefused;
            missedIn.clear();
            continue;
        }
        result = kSampleFileMissing;
        missedIn = base;
    }
    if (!missedIn.empty())
    {
        std::error_code ec;
        const fs::file_status status = fs::status(missedIn, ec);
        if (!fs::exists(status))
            result = kSearchFolderMissing;
        else if (fs::is_regular_file(status))
            result = kSearchFolderIsAFile;
    }
    if (seen == 0)
        path = text;
    return result;
}

ISamplesManager::AudioSample SamplesManager::GetSample(uint32_t sampleParamId) const
{
    if (!IsSampleParam(sampleParamId))
        return {};
    ParamValue value;
    if (!mHost.GetParamValue(sampleParamId, value) || !value.IsData() || value.GetData() == nullptr)
        return {};
    return LoadAudioSampleFromData(value.GetData(), value.GetSize());
}

void SamplesManager::SetParamData(uint32_t id, const std::string& bytes, std::optional<uint32_t> origin)
{
    const bool was = mGuard;
    mGuard = true;
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    try
    {
        mHost.SetParamValue(origin.value_or(mOriginCode), id, value);
    }
    catch (...)
    {
        mGuard = was;
        throw;
    }
    mGuard = was;
}

int32_t SamplesManager::LoadSample(const std::string& path, uint32_t sampleParamId, bool alsoProcessorPath)
{
    const std::string absolute = path.empty() ? std::string() : MakeAbsolutePathString(path);
    AudioSample record("", 0, -1);
    std::string text = absolute;
    int32_t folderSlot = -1;
    for (int32_t slot = 0; slot < mFolders.GetSlotCount() && !absolute.empty(); ++slot)
    {
        std::string folderText;
        if (mFolders.GetPath(slot, folderText) != 0)
            continue;
        const fs::path folder = AbsoluteFolder(slot, folderText);
        if (!IsBelow(fs::path(absolute), folder))
            continue;
        text = fs::path(absolute).lexically_relative(folder).generic_string();
        folderSlot = slot;
        break;
    }
    // A record keeps 255 characters: a longer text would name another file once cut.
    if (text.size() > kMaxResolvedPathLength || path.size() > kMaxProcessorPathLength)
    {
        KLOG("preset", kLogError, "Sample path too long, not loaded: ", path);
        return kPathTooLong;
    }
    record = AudioSample(text, 0, folderSlot);
    if (IsSampleParam(sampleParamId))
        SetParamData(sampleParamId, SaveAudioSample(record));
    if (!alsoProcessorPath)
        return kSampleFound;
    if (!IsSampleParam(sampleParamId))
        return kNotASampleParam;
    const auto processorPath = ProcessorPathOf(sampleParamId);
    if (!processorPath)
        return path.empty() ? kNoSample : kSampleFound;
    if (path.empty())
    {
        SetParamData(*processorPath, std::string());
        return kNoSample;
    }
    SetParamData(*processorPath, absolute + std::string(1, '\0'));
    return kSampleFound;
}

int32_t SamplesManager::ApplySample(const AudioSample& sample, uint32_t sampleParamId, bool rewrite, std::string& path)
{
    path.clear();
    if (!IsSampleParam(sampleParamId))
        return kNotASampleParam;
    const auto processorPath = ProcessorPathOf(sampleParamId);
    const int32_t status = CheckSample(sample, path);
    if (status != kSampleFound || path.size() > kMaxResolvedPathLength)
    {
        if (processorPath)
            SetParamData(*processorPath, std::string());
        return status != kSampleFound ? status : kPathTooLong;
    }
    // One form for every writer of a processor path: the text and one zero byte.
    if (processorPath)
        SetParamData(*processorPath, path + std::string(1, '\0'));
    if (rewrite)
        SetParamData(sampleParamId, SaveAudioSample(sample));
    return kSampleFound;
}

int32_t SamplesManager::SetProcessorPath(const std::string& path, uint32_t processorPathParamId)
{
    if (path.size() > kMaxProcessorPathLength)
    {
        SetParamData(processorPathParamId, std::string());
        return kPathTooLong;
    }
    SetParamData(processorPathParamId, path + std::string(1, '\0'));
    return kSampleFound;
}

void SamplesManager::onParamChanged(uint32_t id, const ParamValue&, int)
{
    if (mGuard)
        return;
    mGuard = true;
    try
    {
        if (IsSampleParam(id))
            OnSampleParamChanged(id);
        else
        {
            const auto& paths = mSetup.mProcessorPathParamIds;
            const auto at = std::find(paths.begin(), paths.end(), id);
            if (at != paths.end())
                OnProcessorPathChanged(static_cast<std::size_t>(at - paths.begin()));
        }
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "The samples manager could not follow parameter ", id, ": ", e.what());
    }
    mGuard = false;
}

void SamplesManager::OnSampleParamChanged(uint32_t id)
{
    std::string path;
    const int32_t status = ApplySample(GetSample(id), id, false, path);
    if (status != kSampleFound && status != kNoSample && !path.empty())
        KLOG("preset", kLogError, "Missing sample: ", path);
    NotifySampleChanged(id, status, path);
}

void SamplesManager::OnProcessorPathChanged(std::size_t position)
{
    if (position >= mSetup.mSampleParamIds.size())
        return;
    const uint32_t sampleId = mSetup.mSampleParamIds[position];
    const uint32_t pathId = mSetup.mProcessorPathParamIds[position];
    ParamValue value;
    std::string text;
    if (mHost.GetParamValue(pathId, value) && value.IsData() && value.GetData() != nullptr)
    {
        const char* bytes = reinterpret_cast<const char*>(value.GetData());
        text.assign(bytes, strnlen(bytes, value.GetSize()));
    }
    bool relative = false;
    if (!text.empty() && !fs::path(text).has_root_directory())
    {
        relative = true;
        text = StaysInside(text) && !mSetup.mSamplesFolder.empty()
                   ? (fs::path(mSetup.mSamplesFolder) / text).string()
                   : std::string();
        if (text.empty())
            KLOG("preset", kLogError, "Refused a sample path outside the samples folder");
    }
    if (!text.empty() && !IsUsableSampleFile(text))
    {
        // The path came from a preset, a state or the host: the engine only ever receives the
        // stored sample's own file.
        KLOG("preset", kLogError, "Refused sample path (not a sample file): ", text);
        std::string resolved;
        ApplySample(GetSample(sampleId), sampleId, false, resolved);
        return;
    }
    if (relative && text.empty())
    {
        std::string resolved;
        ApplySample(GetSample(sampleId), sampleId, false, resolved);
        return;
    }
    std::string stored;
    const int32_t status = CheckSample(GetSample(sampleId), stored);
    if (status != kSampleFound || MakeAbsolutePathString(stored) != MakeAbsolutePathString(text))
    {
        LoadSample(text, sampleId, relative);
        return;
    }
    if (relative)
        SetParamData(pathId, text + std::string(1, '\0'), kRewriteOrigin);
}

void SamplesManager::ReloadSamples()
{
    const bool was = mGuard;
    mGuard = true;
    for (const uint32_t id : mSetup.mSampleParamIds)
    {
        try
        {
            OnSampleParamChanged(id);
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "The samples manager could not reload parameter ", id, ": ", e.what());
        }
    }
    mGuard = was;
}

void SamplesManager::CheckAllSamples()
{
    for (const uint32_t id : mSetup.mSampleParamIds)
    {
        std::string path;
        const int32_t status = CheckSample(GetSample(id), path);
        NotifySampleChanged(id, status, path);
    }
}

void SamplesManager::ExportSamplesToArchive(PresetData& preset, std::vector<FileToExport>& files,
                                            const SampleExportHelper& description, const std::string& keyPrefix,
                                            bool inApp)
{
    const std::string& pack = preset.mId.mPackName;
    for (std::size_t i = 0; i < description.mSampleParams.size(); ++i)
    {
        const std::string key = keyPrefix + description.mSampleParams[i];
        const auto sample = FindStoredSample(preset, key);
        if (!sample)
            continue;
        const std::string stored = sample->GetPath();
        if (stored.empty())
            continue;
        const fs::path path(stored);
        const bool factory = stored.find("Factory/" + pack) != std::string::npos;
        // Left-out samples still go with an in-app export that takes everything or a factory sample.
        const bool keepLeftOut = inApp && (description.mFullInAppExport || factory);
        bool ignoredExtension = false;
        for (const std::string& extension : description.mIgnoredExportExtensions)
            ignoredExtension = ignoredExtension || path.extension() == fs::path(extension);
        if (ignoredExtension && !keepLeftOut)
            continue;

        FileToExport file;
        if (path.has_root_directory())
        {
            // The preset may come from anyone: an absolute sample goes into the bundle only when
            // it is a sample file, never another file of the user's.
            if (!IsExportableSampleFile(path, description.mExtensions))
            {
                KLOG("preset", kLogError, "Sample not exported (not a sample file): ", stored);
                continue;
            }
            file.mSourcePath = path;
        }
        else
        {
            bool ignoredFolder = false;
            for (const std::string& folder : description.mIgnoredExportFolders)
                ignoredFolder = ignoredFolder || stored.find(folder) != std::string::npos;
            if (ignoredFolder && !keepLeftOut)
                continue;
            file.mProducerText = description.mSamplesFolder;
            file.mSourcePath = fs::path(description.mSamplesFolder) / path;
        }
        if (!path.empty() && *path.begin() == "Factory")
            file.mBundlePath = path;
        else
        {
            const std::string subfolder =
                i < description.mExportSubfolders.size() ? description.mExportSubfolders[i] : std::string();
            file.mBundlePath = fs::path("User") / subfolder / pack / path.filename();
        }
        StoreSample(preset, key, *sample, file.mBundlePath.string());
        files.push_back(std::move(file));
    }
}

void SamplesManager::ImportSamplesFromArchive(PresetData& preset, std::vector<FileToImport>& files,
                                              const SampleExportHelper& description, const std::string& keyPrefix)
{
    const fs::path samplesFolder(description.mSamplesFolder);
    for (std::size_t i = 0; i < description.mSampleParams.size(); ++i)
    {
        const std::string key = keyPrefix + description.mSampleParams[i];
        const auto sample = FindStoredSample(preset, key);
        if (!sample)
            continue;
        const fs::path wanted = NormalizePath(sample->GetPath());
        if (wanted.empty())
            continue;
        std::size_t entry = 0;
        while (entry < files.size() && NormalizePath(files[entry].mPath) != wanted)
            ++entry;
        if (entry == files.size())
        {
            KLOG("internal", kLogError, "Couldn't find sample file ", wanted.string(), " in imported archive.", At(__LINE__));
            continue;
        }
        FileToImport& file = files[entry];
        // The bundle comes from elsewhere: nothing it names may land outside the samples folder.
        if (description.mSamplesFolder.empty() || !StaysInside(file.mPath))
        {
            KLOG("internal", kLogError, "Sample file ", file.mPath.string(),
                 " of the imported archive has no place in the samples folder: not imported.", At(__LINE__));
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(entry));
            continue;
        }

        fs::path target = samplesFolder / file.mPath;
        if (!ExistsAt(target))
        {
            const std::string subfolder =
                i < description.mExportSubfolders.size() ? description.mExportSubfolders[i] : std::string();
            const fs::path destination = fs::path(preset.mId.mIsFactory ? "Factory" : "User") / subfolder
                                         / preset.mId.mPackName / file.mPath.filename();
            if (destination == file.mPath)
            {
                file.mPath = target;
                continue;
            }
            if (!StaysInside(destination))
            {
                KLOG("internal", kLogError, "Sample file ", destination.string(),
                     " of the imported archive has no place in the samples folder: not imported.", At(__LINE__));
                files.erase(files.begin() + static_cast<std::ptrdiff_t>(entry));
                continue;
            }
            StoreSample(preset, key, *sample, destination.string());
            target = samplesFolder / destination;
            if (!ExistsAt(target))
            {
                file.mPath = target;
                continue;
            }
            file.mPath = destination;
        }

        if (IsSameFileContent(target, file.mData))
        {
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(entry));
            continue;
        }
        int n = 1;
        bool identical = false;
        for (;; ++n)
        {
            const fs::path numbered = MakeNumberedFileName(target, n);
            if (!ExistsAt(numbered))
                break;
            if (IsSameFileContent(numbered, file.mData))
            {
                identical = true;
                break;
            }
        }
        file.mPath = MakeNumberedFileName(file.mPath, n);
        StoreSample(preset, key, *sample, file.mPath.string());
        if (identical)
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(entry));
        else
            file.mPath = samplesFolder / file.mPath;
    }
}
} // namespace Korvane::WrapperLib
