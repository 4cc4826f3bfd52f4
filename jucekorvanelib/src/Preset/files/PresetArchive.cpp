#include "Preset/files/PresetArchive.h"

#include "Preset/manager/IPresetManager.h"

#include "Preset/files/PresetSerialization.h"
#include "Preset/files/PresetTextArchive.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include <locale>
#include <sstream>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
/// Vectors read from a preset archive grow element by element as the elements parse, so that a
/// corrupt count cannot allocate more than the input holds. Found by argument-dependent lookup
/// and preferred over boost's own vector loader for this archive.
template<class U, class A>
void serialize(PresetTextIArchive& ar, std::vector<U, A>& v, const unsigned int)
{
    boost::serialization::collection_size_type count;
    ar >> count;
    boost::serialization::item_version_type itemVersion(0);
    if (boost::archive::library_version_type(3) < ar.get_library_version())
        ar >> itemVersion;
    std::vector<U, A> items;
    for (std::size_t i = 0; i < count; ++i)
    {
        U item {};
        ar >> boost::serialization::make_nvp("item", item);
        items.push_back(std::move(item));
    }
    v.swap(items);
}

namespace
{
[[noreturn]] void ThrowVersionTooHigh(const char* className, unsigned int version)
{
    throw std::runtime_error(std::string(className) + " version " + std::to_string(version) + " is too high. Can't read preset.");
}

void RefreshIds(PresetData& preset)
{
    preset.mId.RefreshMetadataFromMembers();
    for (PresetDataId& child : preset.mChildren)
        child.RefreshMetadataFromMembers();
    for (auto& group : preset.mChildGroups)
        for (PresetDataId& id : group)
            id.RefreshMetadataFromMembers();
}

/// Moves every text value with a numeric prefix into the float values (version-0 presets).
void ConvertLegacyTextValues(PresetData& preset)
{
    for (auto it = preset.mTextValues.begin(); it != preset.mTextValues.end();)
    {
        float value = 0.0f;
        bool converted = false;
        try
        {
            value = std::stof(it->second);
            converted = true;
        }
        catch (const std::exception&)
        {
        }
        if (converted)
        {
            preset.mValues[it->first] = value;
            it = preset.mTextValues.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

template<class Archive>
void LoadHeader(Archive& ar, PresetDataId& id, unsigned int version, const char* className)
{
    if (version > kPresetHighestReadableVersion)
        ThrowVersionTooHigh(className, version);
    ar.NoteRecordVersion(version);
    if (version == 0)
    {
        uint8_t a = 0, b = 0, c = 0;
        int32_t mode = 0;
        bool dropped = false;
        ar >> a >> b >> c >> mode >> dropped;
        ar >> id;
        id.mAuxByte2 = a;
        id.mAuxByte1 = b;
        id.mAuxByte3 = c;
        id.mMode = mode <= 0 ? mode : 1;
    }
    else
    {
        ar >> id;
    }
}

std::istringstream MakeInput(const std::string& text)
{
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    return is;
}
} // namespace

template<class Archive>
void save(Archive& ar, const PresetDataId& id, unsigned int)
{
    ar << id.mName << id.mPackName << id.mInstrumentId << id.mSoundDesigner << id.mLegacyType << id.mLegacyList
       << id.mIsFactory << id.mIsLiked << id.mComment << id.mTimeLastSave << id.mInstrumentVersion;
    ar << id.mAuxByte1 << id.mAuxByte2 << id.mAuxByte3 << id.mMode;
    ar << id.mVariationIdx;
    ar << id.mProductIds << id.mExtraText;
    ar << id.mMetadata;
}

template<class Archive>
void load(Archive& ar, PresetDataId& id, unsigned int version)
{
    if (version > kPresetHighestReadableVersion)
        ThrowVersionTooHigh("PresetDataId", version);
    ar.NoteRecordVersion(version);
    if (version == 0)
    {
        ar >> id.mName >> id.mSoundDesigner >> id.mLegacyType >> id.mIsFactory;
        id.mPackName = id.mIsFactory ? "Factory" : "User";
        return;
    }
    ar >> id.mName >> id.mPackName >> id.mInstrumentId >> id.mSoundDesigner >> id.mLegacyType >> id.mLegacyList
        >> id.mIsFactory >> id.mIsLiked >> id.mComment >> id.mTimeLastSave >> id.mInstrumentVersion;
    if (version == 1)
        return;
    ar >> id.mAuxByte1 >> id.mAuxByte2 >> id.mAuxByte3 >> id.mMode;
    if (version <= 3)
        return;
    ar >> id.mVariationIdx;
    if (version == 4)
        return;
    ar >> id.mProductIds >> id.mExtraText;
    if (version == 5)
        return;
    if (version == 6)
    {
        uint64_t sampleDuration = 0;
        ar >> sampleDuration;
        if (sampleDuration != 0)
            id.mMetadata.emplace(PresetMetadataKeys::kSampleDuration, std::to_string(sampleDuration));
        return;
    }
    ar >> id.mMetadata;
    id.SetMembersFromMetadata();
    if (version >= 8)
    {
        std::vector<std::string> dropped;
        ar >> dropped;
    }
    if (version == 9)
        ar >> id.mPlaylistPreset;
}

template<class Archive>
void save(Archive& ar, const PresetData& preset, unsigned int)
{
    ar << preset.mId << preset.mChildren << preset.mChildGroups << preset.mValues << preset.mTextValues;
}

template<class Archive>
void load(Archive& ar, PresetData& preset, unsigned int version)
{
    LoadHeader(ar, preset.mId, version, "PresetData");
    ar >> preset.mChildren;
    if (version >= 3)
        ar >> preset.mChildGroups;
    ar >> preset.mValues >> preset.mTextValues;
    if (version == 0)
        ConvertLegacyTextValues(preset);
}

template<class Archive>
void serialize(Archive& ar, PresetDataParseHelper& helper, unsigned int version)
{
    LoadHeader(ar, helper.mId, version, "PresetData");
}

template<class Archive>
void serialize(Archive& ar, PresetDataFactoryModified& record, unsigned int)
{
    ar & record.mIsLiked;
}

template<class Archive>
void save(Archive& ar, const FileToImport& file, unsigned int)
{
    const std::string path = file.mPath.string();
    ar << path << file.mData;
}

template<class Archive>
void load(Archive& ar, FileToImport& file, unsigned int)
{
    std::string path;
    ar >> path >> file.mData;
    file.mPath = path;
}

template void save(PresetTextOArchive&, const PresetDataId&, unsigned int);
template void load(PresetTextIArchive&, PresetDataId&, unsigned int);
template void save(PresetTextOArchive&, const PresetData&, unsigned int);
template void load(PresetTextIArchive&, PresetData&, unsigned int);
template void serialize(PresetTextIArchive&, PresetDataParseHelper&, unsigned int);
template void serialize(PresetTextOArchive&, PresetDataFactoryModified&, unsigned int);
template void serialize(PresetTextIArchive&, PresetDataFactoryModified&, unsigned int);
template void save(PresetTextOArchive&, const FileToImport&, unsigned int);
template void load(PresetTextIArchive&, FileToImport&, unsigned int);

void SavePresetDataToArchive(PresetTextOArchive& archive, PresetData& preset)
{
    preset.ZeroNonFiniteValues();
    RefreshIds(preset);
    const PresetData& saved = preset;
    archive << saved;
}

void WritePresetDataToStream(std::ostream& os, PresetData& preset)
{
    {
        PresetTextOArchive archive(os);
        SavePresetDataToArchive(archive, preset);
    }
    if (!os)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error));
}

std::string WritePresetDataToString(PresetData& preset)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    WritePresetDataToStream(os, preset);
    return os.str();
}

/// Reads one archived preset into `preset` in place (left with part of the text on a throw).
static unsigned int LoadPresetData(PresetData& preset, std::istream& is, std::size_t inputSize)
{
    PresetTextIArchive archive(is, inputSize);
    archive >> preset;
    return archive.GetHighestRecordVersion();
}

unsigned int ReadPresetDataFromStream(PresetData& preset, std::istream& is, std::size_t inputSize)
{
    PresetData read;
    const unsigned int version = LoadPresetData(read, is, inputSize);
    preset = std::move(read);
    return version;
}

unsigned int ReadPresetDataFromString(PresetData& preset, const std::string& text)
{
    std::istringstream is = MakeInput(text);
    return ReadPresetDataFromStream(preset, is, text.size());
}

/// A read-only buffer over a text that it does not own, seekable within it as a string's
/// buffer is (the archive asks for the position when it is given no size).
class PresetTextReader::TextBuffer : public std::streambuf
{
public:
    void Set(std::string_view text)
    {
        // Read only: no put area, and a putback of another character fails (streambuf's own).
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if ((which & std::ios_base::in) == 0)
            return pos_type(off_type(-1));
        const off_type from = direction == std::ios_base::beg ? 0
                              : direction == std::ios_base::cur ? gptr() - eback()
                                                                : egptr() - eback();
        const off_type to = from + offset;
        if (to < 0 || to > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + to, egptr());
        return pos_type(to);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

PresetTextReader::PresetTextReader() : mBuffer(std::make_unique<TextBuffer>()), mStream(mBuffer.get())
{
    mStream.imbue(std::locale::classic());
}

PresetTextReader::~PresetTextReader() = default;

unsigned int PresetTextReader::Read(PresetData& preset, std::string_view text)
{
    mBuffer->Set(text);
    mStream.clear(); // a failure of the text before is no failure of this one
    return ReadPresetDataFromStream(preset, mStream, text.size());
}

unsigned int PresetTextReader::ReadIntoNew(PresetData& made, std::string_view text)
{
    mBuffer->Set(text);
    mStream.clear(); // a failure of the text before is no failure of this one
    return LoadPresetData(made, mStream, text.size());
}

/// The archive body of a preset manager: its state and nothing else. (Outside an unnamed
/// namespace: the archive finds serialize by argument-dependent lookup.)
struct PresetManagerArchiveBody
{
    IPresetManager::SPresetState* state = nullptr;
};

template<class Archive>
void serialize(Archive& ar, IPresetManager::SPresetState& state, unsigned int)
{
    ar & state.preset;
    ar & state.modified;
}

template<class Archive>
void serialize(Archive& ar, PresetManagerArchiveBody& body, unsigned int)
{
    ar & *body.state;
}

std::string IPresetManager::WritePresetStateToString(const SPresetState& state)
{
    SPresetState saved = state;
    saved.preset.ZeroNonFiniteValues();
    RefreshIds(saved.preset);
    std::ostringstream os;
    os.imbue(std::locale::classic());
    {
        PresetTextOArchive archive(os);
        const PresetManagerArchiveBody body {&saved};
        archive << body;
    }
    if (!os)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error));
    return os.str();
}

void IPresetManager::ReadPresetStateFromString(SPresetState& state, const std::string& text)
{
    SPresetState read;
    std::istringstream is = MakeInput(text);
    PresetTextIArchive archive(is, text.size());
    PresetManagerArchiveBody body {&read};
    archive >> body;
    state = std::move(read);
}

std::size_t FindPresetArchive(std::string_view bytes)
{
    constexpr std::string_view kSignature = "22 serialization::archive";
    const std::size_t first = bytes.find(kSignature);
    if (first == std::string_view::npos)
        return std::string_view::npos;
    const std::size_t second = bytes.find(kSignature, first + 1);
    return second == std::string_view::npos ? first : second;
}

bool IsNewerPresetArchive(std::string_view bytes)
{
    constexpr std::string_view kSignature = "22 serialization::archive ";
    if (bytes.substr(0, kSignature.size()) != kSignature)
        return false;
    std::istringstream header(std::string(bytes.substr(kSignature.size(), 64)));
    header.imbue(std::locale::classic());
    unsigned long library = 0;
    unsigned long tracking = 0;
    unsigned long version = 0;
    if (!(header >> library))
        return false;
    if (library > boost::archive::BOOST_ARCHIVE_VERSION())
        return true;
    return (header >> tracking >> version) && version > kPresetHighestReadableVersion;
}

PresetDataId ReadPresetIdFromStream(std::istream& is)
{
    PresetDataParseHelper helper;
    PresetTextIArchive archive(is);
    archive >> helper;
    return std::move(helper.mId);
}

std::string WriteFactoryModifiedToString(const PresetDataFactoryModified& record)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    {
        PresetTextOArchive archive(os);
        archive << record;
    }
    return os.str();
}

PresetDataFactoryModified ReadFactoryModifiedFromString(const std::string& text)
{
    std::istringstream is = MakeInput(text);
    PresetDataFactoryModified record;
    PresetTextIArchive archive(is, text.size());
    archive >> record;
    return record;
}

std::string WriteFilesToImportToString(const std::vector<FileToImport>& files)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    {
        PresetTextOArchive archive(os);
        archive << files;
    }
    return os.str();
}

std::vector<FileToImport> ReadFilesToImportFromString(const std::string& text)
{
    std::istringstream is = MakeInput(text);
    std::vector<FileToImport> files;
    PresetTextIArchive archive(is, text.size());
    archive >> files;
    return files;
}
} // namespace Korvane::JuceKorvaneLib
