#include "Preset/files/PresetFiles.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/manager/PresetLoader.h"
#include "Preset/files/PresetSerialization.h"
#include "Preset/records/PresetSlotConversions.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <FileContents.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
#define PF_LOG(level, operation, ...) KLOG("preset", level, "PresetData:", __LINE__, " [", operation, "] ", __VA_ARGS__)

/// The bytes of a regular file; `opened` false (nothing thrown) for anything else: a missing
/// file, a folder, a device, a read error (logged).
std::string ReadWholeFile(const fs::path& path, bool& opened)
{
    FileContents contents = ReadFileContents(path.string());
    opened = contents.Ok();
    if (contents.status == FileContents::Status::ReadFailed)
        PF_LOG(kLogError, "ReadPresetFile", contents.error);
    return std::move(contents.bytes);
}

void LogReadError(const std::string& path, const char* what)
{
    if (what != nullptr)
        PF_LOG(kLogError, "ReadPresetFile", "Invalid preset : could not read data \"", path, "\" with error : ", what);
    else
        PF_LOG(kLogError, "ReadPresetFile", "Invalid preset : could not read data \"", path, "\"");
}

} // namespace

bool IsFromNewerRelease(const PresetData& preset, unsigned int recordVersion)
{
    if (recordVersion > kPresetWrittenVersion || !PresetLoader::IsVersionCompatible(preset.mId))
        return true;
    // An empty part (instrument 0) carries no version of its own.
    for (const PresetDataId& child : preset.mChildren)
        if (child.mInstrumentId != 0 && !PresetLoader::IsVersionCompatible(child))
            return true;
    return false;
}

bool IsPresetFromNewerRelease(const std::string& bytes)
{
    if (IsNewerPresetArchive(bytes))
        return true;
    try
    {
        PresetData preset;
        return IsFromNewerRelease(preset, ReadPresetDataFromString(preset, bytes));
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool IsPresetPathComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool IsPathBelow(const fs::path& path, const fs::path& root)
{
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(path, error), error).lexically_normal();
    const fs::path base = fs::weakly_canonical(fs::absolute(root, error), error).lexically_normal();
    const fs::path relative = full.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

bool ReadPresetFile(const std::string& path, PresetData& out, int flags)
{
    bool opened = false;
    const std::string bytes = ReadWholeFile(path, opened);
    if (!opened)
    {
        PF_LOG(kLogError, "ReadPresetFile", "Could not read preset. File not found: ", path);
        return false;
    }
    try
    {
        ReadPresetDataFromString(out, bytes);
        if ((flags & kCheckAgainstFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(path, out.mId);
        if (out.mId.mIsFactory)
            ReadFactoryModified(path, out.mId);
        if (out.mId.mVariationIdx == -1)
            out.mId.mVariationIdx = 0;
        if (IsTwoPartInstrument(out.mId.mInstrumentId) && out.mId.mInstrumentPart1 == 0 && out.mId.mInstrumentPart2 == 0)
            UpdateInstrumentPartsFromChildren(out);
        if ((flags & kUpgradeOnRead) != 0)
            out.UpgradeWithChildren();
        KLOG("preset", kLogInfo, "+ preset ", out.mId.mName, " in bank ", out.mId.mPackName, " from file ", path);
        return true;
    }
    catch (const std::exception& e)
    {
        LogReadError(path, e.what());
    }
    catch (...)
    {
        LogReadError(path, nullptr);
    }
    return false;
}

bool ReadPresetId(const std::string& path, PresetDataId& out, int flags)
{
    try
    {
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            throw std::runtime_error("not a file");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the file");
        out = ReadPresetIdFromStream(in);
        if ((flags & kCheckAgainstFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(path, out);
        if (out.mIsFactory)
            ReadFactoryModified(path, out);
        if ((flags & kUpgradeOnRead) != 0)
            out.FillTypeAndSubtypeV2();
        return true;
    }
    catch (const std::exception& e)
    {
        LogReadError(path, e.what());
    }
    catch (...)
    {
        LogReadError(path, nullptr);
    }
    return false;
}

bool WritePresetFile(const fs::path& path, PresetData& preset)
{
    if (path.empty())
    {
        PF_LOG(kLogError, "WritePresetFile", "Couldn't write preset file, empty path");
        return false;
    }
    if (path.has_parent_path())
        fs::create_directories(path.parent_path()); // folder errors reach the caller
    const std::string written = WritePresetDataToString(preset);
    if (!WriteFileAtomically(path.string(), written))
    {
        PF_LOG(kLogError, "WritePresetFile", "could not write preset file ", path.string());
        return false;
    }
    try
    {
        bool opened = false;
        const std::string bytes = ReadWholeFile(path, opened);
        PresetData read;
        ReadPresetDataFromString(read, bytes);
        if (!PresetData::IsSameContent(read, preset))
        {
            PF_LOG(kLogError, "WritePresetFile", "error while writing preset ", PresetData::ToDebugString(preset.mId));
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        PF_LOG(kLogError, "WritePresetFile", "Failed to check for errors in file ", path, " with error : ", e.what());
        return false;
    }
}

bool SaveToFile(PresetData& preset, const std::string& root)
{
    if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
    {
        PF_LOG(kLogError, "SaveToFile", "can not save a preset that has no pack nor preset name : ",
               PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (!IsPresetPathComponent(preset.mId.mName) || !IsPresetPathComponent(preset.mId.mPackName))
    {
        PF_LOG(kLogError, "SaveToFile", "can not save a preset whose pack or preset name is no plain name : ",
               PresetData::ToDebugString(preset.mId));
        return false;
    }
    const fs::path path = GetPresetPackPath(preset.mId, root, preset.mId.mIsFactory);
    if (!IsPathBelow(path, root))
    {
        PF_LOG(kLogError, "SaveToFile", "can not save a preset outside its folder : ", path.string());
        return false;
    }
    return WritePresetFile(path, preset);
}

bool SaveToFileFromFullPath(PresetData& preset, const std::string& path)
{
    if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
    {
        PF_LOG(kLogError, "SaveToFileFromFullPath", "can not save a preset that has no pack nor preset name : ",
               PresetData::ToDebugString(preset.mId));
        return false;
    }
    if (path.empty())
    {
        PF_LOG(kLogError, "SaveToFileFromFullPath", "can not save a preset with an empty path");
        return false;
    }
    return WritePresetFile(path, preset);
}

bool IsUserLibraryFile(const std::string& path, const PresetDataId& id)
{
    return id.mPlaylistPreset == 0 && fs::path(path).parent_path().parent_path().filename() == "User";
}

void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id)
{
    const fs::path file(path);
    const std::string name = file.filename().string();
    const std::string pack = file.parent_path().filename().string();
    // A file in the user's library is the user's, also when it was copied there from a factory
    // file (which carries the factory mark and would refuse every edit).
    const bool userFile = IsUserLibraryFile(path, id);
    if (id.mName == name && (id.mPlaylistPreset != 0 || id.mPackName == pack) && !(userFile && id.mIsFactory))
        return;
    // The identity is corrected in memory first: a file that cannot be rewritten still reads.
    id.mName = name;
    if (id.mPlaylistPreset == 0)
        id.mPackName = pack;
    if (userFile)
        id.mIsFactory = false;
    try
    {
        bool opened = false;
        PresetData stored;
        const unsigned int recordVersion = ReadPresetDataFromString(stored, ReadWholeFile(file, opened));
        if (IsFromNewerRelease(stored, recordVersion))
        {
            PF_LOG(kLogInfo, "CheckPresetDataAgainstFileSystem",
                   "a preset of a newer version is left as it is: ", path);
            return;
        }
        stored.mId.mName = id.mName;
        stored.mId.mPackName = id.mPackName;
        stored.mId.mIsFactory = id.mIsFactory;
        if (WriteFileAtomically(path, WritePresetDataToString(stored)))
            PF_LOG(kLogNotice, "CheckPresetDataAgainstFileSystem", "save preset to file : ", path);
        else
            PF_LOG(kLogError, "CheckPresetDataAgainstFileSystem",
                   "could not reopen preset for save for error checking permissions: ", path);
    }
    catch (const std::exception& e)
    {
        PF_LOG(kLogError, "CheckPresetDataAgainstFileSystem", "could not rewrite ", path, ": ", e.what());
    }
}

fs::path GetFactoryModifiedPath(const fs::path& presetPath)
{
    const fs::path packFolder = presetPath.parent_path();
    const fs::path factoryFolder = packFolder.parent_path();
    const fs::path instrumentFolder = factoryFolder.parent_path();
    const fs::path root = instrumentFolder.parent_path();
    std::string pack = packFolder.filename().string();
    if (pack == "Vintage Factory")
        pack = "Factory";
    return root / "FactoryEdit" / instrumentFolder.filename() / factoryFolder.filename() / pack
        / (presetPath.filename().string() + ".info");
}

void ReadFactoryModified(const std::string& path, PresetDataId& id)
{
    bool opened = false;
    const std::string text = ReadWholeFile(GetFactoryModifiedPath(path), opened);
    if (opened)
        id.mIsLiked = ReadFactoryModifiedFromString(text).mIsLiked;
}

bool WriteFactoryModified(const std::string& path, const PresetDataId& id)
{
    const fs::path side = GetFactoryModifiedPath(path);
    fs::create_directories(side.parent_path());
    PresetDataFactoryModified record;
    record.mIsLiked = id.mIsLiked;
    if (!WriteFileAtomically(side.string(), WriteFactoryModifiedToString(record)))
        throw std::runtime_error("could not write " + side.string());
    return true;
}
} // namespace Korvane::JuceKorvaneLib
