#include "Preset/files/PresetBundle.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include <AtomicFile.h>
#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <GuiSharedConstants.h>
#include <Resources.h>
#include <ZipFile.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

/// A pack or preset name becomes one folder or file name of the library: it must not name
/// another place.
bool IsSinglePathComponent(const std::string& name)
{
    return name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool HasParentComponent(const fs::path& path)
{
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

/// Writes the additional files of one imported preset; false when one could not be written
/// where it had to go. `bundlePaths` are the paths as the bundle named them.
bool WriteAdditionalFiles(const std::vector<FileToImport>& files, const std::set<fs::path>& bundlePaths)
{
    bool failed = false;
    for (const FileToImport& file : files)
    {
        if (HasParentComponent(file.mPath))
        {
            KLOG("preset", kLogError, "Couldn't import additional file: ", file.mPath.string());
            failed = true;
            continue;
        }
        // Only a place given by the import's placement is written: a path as the bundle named it
        // would land relative to the working folder, or anywhere when absolute.
        if (!file.mPath.is_absolute() || bundlePaths.count(file.mPath) != 0)
        {
            KLOG("preset", kLogError, "Additional file: ", file.mPath.string(), " has no place to go, skipped");
            continue;
        }
        if (!file.mPath.has_parent_path() || file.mPath.parent_path() == file.mPath.root_path())
        {
            KLOG("preset", kLogError, "Additional file: ", file.mPath.string(), " has an empty parent directory");
            continue;
        }
        std::error_code ec;
        fs::create_directories(file.mPath.parent_path(), ec);
        if (ec || !fs::is_directory(file.mPath.parent_path(), ec))
        {
            KLOG("preset", kLogError, "Additional file: could not creat folder for : ", file.mPath.string());
            continue;
        }
        if (!WriteFileAtomically(file.mPath.string(), file.mData))
        {
            KLOG("preset", kLogError, "Couldn't import additional file: ", file.mPath.string());
            failed = true;
        }
    }
    return !failed;
}

/// Throws unless the file begins as a ZIP archive does (a local file header, or the end record
/// of an empty archive): the ZIP reader takes any other content for an empty archive.
void CheckZipSignature(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char signature[4] = {};
    in.read(signature, sizeof(signature));
    const std::string read(signature, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (read != std::string("PK\x03\x04", 4) && read != std::string("PK\x05\x06", 4))
        KORVANE_THROW("The file " + path.string() + " is not a preset bundle");
}
} // namespace

void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files)
{
    std::vector<FileToImport> read;
    for (const FileToExport& file : files)
    {
        std::error_code ec;
        if (!fs::is_regular_file(file.mSourcePath, ec))
            KLOG("preset", kLogError, "Couldn't find file to export: ", file.mSourcePath.string());
        FileContents contents = ReadFileContents(file.mSourcePath.string());
        if (contents.status == FileContents::Status::CannotOpen)
            continue;
        if (!contents.Ok())
        {
            KLOG("preset", kLogError, "Failed to read file for export: ", contents.error);
            continue;
        }
        read.push_back(FileToImport {file.mBundlePath, std::move(contents.bytes)});
    }
    if (!read.empty())
        stream << WriteFilesToImportToString(read);
}

bool ReadFilesStream(std::istream& stream, std::vector<FileToImport>& files)
{
    try
    {
        const std::string rest((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        files = ReadFilesToImportFromString(rest);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "Failed to read bank image in imported archive. With error : ", e.what());
        return false;
    }
}

PresetData::ExportResult PresetData::Export(const fs::path& path, std::vector<PresetData> presets,
                                            const CollectFilesCallback& collect)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)))
    {
        // A file there is replaced only once the new bundle is complete (atomic write below), so
        // a failed export keeps it; an empty folder in the way goes (a full one throws).
        if (fs::is_directory(fs::symlink_status(path, ec)))
            fs::remove(path);
        KLOG("preset", kLogError, "This file is already existing, delete it before exporting: ", path.string());
    }
    if (presets.empty())
    {
        KLOG("preset", kLogError, "Cannot export an empty preset list", path.string());
        return {false, "Cannot export an empty preset list"};
    }
    ZipFile archive;
    for (PresetData& preset : presets)
    {
        // A single of the preset player travels as the plug-in's single it holds in slot 1.
        if (preset.mId.mInstrumentId == static_cast<int32_t>(kPresetPlayerInstrumentId) && preset.mId.mMode == 0)
            ConvertTesserineSlotToPluginSingle(preset, 1, false);
        if (preset.mId.mIsFactory)
        {
            preset.mId.mOriginalFactory = true;
            preset.mId.mOriginalPackName = preset.mId.mPackName;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
        const std::string name = GetPresetPackPath(
            preset.mId, GetInstrumentBaseName(static_cast<uint32_t>(preset.mId.mInstrumentId)), false);
        std::vector<FileToExport> files;
        if (collect)
            collect(preset, files);
        std::stringstream entry;
        entry.imbue(std::locale::classic());
        entry << WritePresetDataToString(preset);
        AddFilesToStream(entry, files);
        if (!archive.AddFileContent(name, entry.str()))
        {
            if (archive.GetData().count(name) != 0)
            {
                KLOG("common", kLogWarning, "This file ", name, " is already in the ZipFile");
                continue;
            }
            KLOG("preset", kLogError, "Preset ", name, " could not be exported in the zip");
            return {false, "Cannot export preset " + preset.mId.mName};
        }
    }
    const std::string imageName = presets.front().mId.mPackName + ".png";
    try
    {
        const fs::path image = Resources::GetInstance()->FindPackImage(presets.front().mId.mPackName);
        if (!image.empty() && IsSinglePathComponent(presets.front().mId.mPackName) && fs::is_regular_file(image, ec))
        {
            std::stringstream entry;
            AddFilesToStream(entry, {FileToExport {image, imageName, {}}});
            if (!archive.AddFileContent(imageName, entry.str()))
                KLOG("preset", kLogError, "Bank image ", imageName, " could not be exported in the zip");
        }
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "No bank image found in path : ", imageName, ". error : ", e.what());
    }
    // The folder chosen for the bundle may not exist yet (a fresh home has no documents folder).
    if (const fs::path folder = path.parent_path(); !folder.empty() && !fs::is_directory(folder, ec))
    {
        fs::create_directories(folder, ec);
        if (ec)
        {
            KLOG("preset", kLogError, "Cannot make the folder ", folder.string(), " : ", ec.message());
            return {false, "Cannot write " + path.string() + " : " + ec.message()};
        }
    }
    if (!archive.WriteToFile(path.string()))
        return {false, "Cannot write " + path.string()};
    return {true, std::string()};
}

bool PresetData::Import(const fs::path& path, std::vector<PresetData>& presets, std::vector<PresetDataId>& refused,
                        const PlaceFilesCallback& place)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
    {
        KLOG("preset", kLogError, "can only import regular files : ", path.string());
        return false;
    }
    // The whole bundle is read before anything is written: a damaged one throws here and leaves
    // the disk and the lists as they were.
    CheckZipSignature(path);
    ZipFile archive;
    ZipFile::ReadFromFile(archive, path.string());
    std::vector<PresetData> result = presets;
    bool success = true;
    for (const auto& [name, bytes] : archive.GetData())
    {
        try
        {
            std::istringstream entry(bytes);
            entry.imbue(std::locale::classic());
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            {
                std::vector<FileToImport> images;
                if (!ReadFilesStream(entry, images) || images.empty())
                    continue;
                // The user's bank images, never the installed ones.
                const fs::path folder = Resources::GetUserPackImageFolder();
                std::error_code made;
                fs::create_directories(folder, made);
                const fs::path target = folder / BankImageName;
                for (const FileToImport& image : images)
                    if (!WriteFileAtomically(target.string(), image.mData))
                        KLOG("preset", kLogError, "The bank image ", target.string(), " could not be written");
                continue;
            }
            // A preset a newer release wrote is refused, never rewritten in this version's
            // form: what this version does not know of it would be lost.
            if (IsNewerPresetArchive(bytes))
            {
                KLOG("preset", kLogError, "Couldn't import file: ", name, " With error : a newer version of the plug-in wrote it");
                PresetDataId id;
                id.mName = fs::path(name).filename().string();
                refused.push_back(id);
                continue;
            }
            PresetData preset;
            const unsigned int recordVersion = ReadPresetDataFromStream(preset, entry, bytes.size());
            if (IsFromNewerRelease(preset, recordVersion))
            {
                KLOG("preset", kLogError, "Couldn't import file: ", name, " With error : a newer version of the plug-in wrote it");
                refused.push_back(preset.mId);
                continue;
            }
            preset.mId.mPlaylistPreset = 0;
            preset.mId.mPackName = Trim(preset.mId.mPackName);
            preset.mId.mName = Trim(preset.mId.mName);
            preset.mId.mPackName = preset.mId.mPackName.substr(0, preset.mId.mInstrumentId == 66 ? 20 : 24);
            if (preset.mId.mPackName.empty() || preset.mId.mName.empty())
                continue;
            if (!IsSinglePathComponent(preset.mId.mPackName) || !IsSinglePathComponent(preset.mId.mName))
            {
                KLOG("preset", kLogError, "Couldn't import file: ", name, " With error : its pack or preset name is not a plain name");
                success = false;
                continue;
            }
            std::vector<FileToImport> files;
            const std::streampos at = entry.tellg();
            if (entry.good() && at != std::streampos(-1) && static_cast<std::size_t>(at) + 1 < bytes.size()
                && !ReadFilesStream(entry, files))
                success = false;
            std::set<fs::path> bundlePaths;
            for (const FileToImport& file : files)
                bundlePaths.insert(file.mPath);
            if (place)
                place(preset, files);
            if (!files.empty() && !WriteAdditionalFiles(files, bundlePaths))
            {
                refused.push_back(preset.mId);
                continue;
            }
            preset.mId.FillTypeAndSubtypeV2();
            result.push_back(std::move(preset));
        }
        catch (const std::exception& e)
        {
            KLOG("preset", kLogError, "Couldn't import file: ", name, " With error : ", e.what());
            success = false;
        }
        catch (...)
        {
            KLOG("preset", kLogError, "Couldn't import file: ", name);
            success = false;
        }
    }
    presets = std::move(result);
    return success;
}
} // namespace Korvane::JuceKorvaneLib
