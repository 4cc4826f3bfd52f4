#include "actions/SamplesManager.h"

#include "actions/IParamActionHost.h"
#include "actions/SamplePaths.h"

#include "Preset/InstrumentNames.h"
#include "Preset/PresetData.h"
#include "Samples/UsesSamples.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cctype>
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

/// The absolute, lexically normal form of a path (relative paths from the working folder).
fs::path MakeAbsolutePath(const std::string& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        absolute = fs::path(path);
    return NormalizePath(absolute);
}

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
    int slot = -1;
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
    const std::function<uint32_t(const std::string&)> idOf = [&nameToId](const std::string& name) {
        const uint32_t id = nameToId ? nameToId(name) : kNoParamId;
        if (id == kNoParamId)
            KORVANE_THROW("[SAMPLES MANAGER] unknown parameter " + name);
        return id;
    };
    SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
        *node, shared, setup.mSampleParamIds, setup.mProcessorPathParamIds, setup.mExtensions, setup.mSamplesFolder,
        idOf, JuceKorvaneLib::GetInstrumentName(instrumentId, true), setup.mIgnoredExportExtensions,
        setup.mIgnoredExportFolders, setup.mExportSubfolders, setup.mFullInAppExport);
    if (instrumentId != 0 && !JuceKorvaneLib::UsesSamples(instrumentId))
        KORVANE_THROW("[SamplesManager] You need to add the current instrumentId to `JuceKorvaneLib::UsesSamples`");
    auto manager = std::make_unique<SamplesManager>(host, std::move(setup));
    manager->mOriginCode = host.TakeNextOriginId();
    return manager;
}

void SamplesManager::onParamChanged(uint32_t, const ParamValue&, int)
{
}

bool SamplesManager::IsSampleParam(uint32_t id) const
{
    const auto& ids = mSetup.mSampleParamIds;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::optional<uint32_t> SamplesManager::ProcessorPathOf(uint32_t sampleParamId) const
{
    const auto& ids = mSetup.mSampleParamIds;
    const auto at = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), sampleParamId) - ids.begin());
    if (at >= ids.size() || at >= mSetup.mProcessorPathParamIds.size())
        return std::nullopt;
    return mSetup.mProcessorPathParamIds[at];
}

bool SamplesManager::AddSearchFolder(const std::string& folder, int& slot)
{
    slot = -1;
    if (folder.empty())
        return false;
    for (std::size_t i = 0; i < mSearchFolders.size(); ++i)
        if (mSearchFolders[i].empty())
        {
            mSearchFolders[i] = folder;
            slot = static_cast<int>(i);
            return true;
        }
    return false;
}

bool SamplesManager::SetSearchFolder(int slot, const std::string& folder)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= mSearchFolders.size())
        return false;
    mSearchFolders[static_cast<std::size_t>(slot)] = folder;
    return true;
}

std::string SamplesManager::GetSearchFolder(int slot) const
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= mSearchFolders.size())
        return {};
    return mSearchFolders[static_cast<std::size_t>(slot)];
}

int32_t SamplesManager::CheckSample(const AudioSample& sample, std::string& path) const
{
    const std::string text = sample.GetPath();
    path = text;
    if (text.empty())
        return kNoSample;
    if (sample.mFolderSlot == -1 && ExistsAt(text))
        return kSampleFound;

    int32_t result = kNoSearchFolder;
    bool anyFolder = false;
    for (const std::string& folder : mSearchFolders)
    {
        if (folder.empty())
            continue;
        anyFolder = true;
        const fs::path base = MakeAbsolutePath(folder);
        // The record may come from a preset of anyone: it names a file below the folder, never
        // one elsewhere through "..".
        const fs::path candidate = NormalizePath(base / fs::path(text).relative_path());
        path = candidate.string();
        std::error_code ec;
        const fs::file_status status = fs::status(base, ec);
        if (!fs::exists(status))
        {
            result = kSearchFolderMissing;
            continue;
        }
        if (fs::is_regular_file(status))
        {
            result = kSearchFolderIsAFile;
            continue;
        }
        if (!IsBelow(candidate, base) || !ExistsAt(candidate))
        {
            result = kSampleFileMissing;
            continue;
        }
        std::string extension = candidate.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto& accepted = mSetup.mExtensions;
        if (std::find(accepted.begin(), accepted.end(), extension) != accepted.end())
            return kSampleFound;
        result = kExtensionRefused;
    }
    if (!anyFolder)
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

void SamplesManager::SetParamData(uint32_t id, const std::string& bytes)
{
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    mHost.SetParamValue(mOriginCode, id, value);
}

int32_t SamplesManager::LoadSample(const std::string& path, uint32_t sampleParamId, bool alsoProcessorPath)
{
    const std::string absolute = path.empty() ? std::string() : MakeAbsolutePath(path).string();
    AudioSample record("", 0, -1);
    bool placed = false;
    for (std::size_t i = 0; i < mSearchFolders.size() && !placed && !absolute.empty(); ++i)
    {
        if (mSearchFolders[i].empty())
            continue;
        const fs::path folder = MakeAbsolutePath(mSearchFolders[i]);
        if (!IsBelow(fs::path(absolute), folder))
            continue;
        const std::string relative = fs::path(absolute).lexically_relative(folder).generic_string();
        record = AudioSample(relative, 0, static_cast<int32_t>(i));
        placed = true;
    }
    if (!placed)
        record = AudioSample(absolute, 0, -1);
    if (IsSampleParam(sampleParamId))
        SetParamData(sampleParamId, SaveAudioSample(record));
    if (!alsoProcessorPath)
        return kSampleFound;
    const auto processorPath = ProcessorPathOf(sampleParamId);
    if (!IsSampleParam(sampleParamId))
        return kNotASampleParam;
    if (!processorPath)
        return path.empty() ? kNoSample : kSampleFound;
    if (path.empty() || path.size() > kMaxProcessorPathLength)
    {
        SetParamData(*processorPath, std::string());
        return path.empty() ? kNoSample : kPathTooLong;
    }
    SetParamData(*processorPath, path + std::string(1, '\0'));
    return kSampleFound;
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
            file.mSourcePath = path;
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
