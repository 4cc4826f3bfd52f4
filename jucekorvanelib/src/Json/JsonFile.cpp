#include "Json/JsonFile.h"

#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <FileContents.h>
#include <PathFunctions.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace Korvane::JuceKorvaneLib
{
std::string NormalizePath(const std::string& path, bool makeAbsolute)
{
    if (path.empty())
        return path;
    std::error_code error;
    fs::path result = makeAbsolute ? fs::absolute(path, error) : fs::path(path);
    if (error)
        return path;
    result = fs::weakly_canonical(result, error);
    if (error)
        return path;
    std::string text = result.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string GetLibraryRoot(const PresetBrowserController& browser)
{
    return NormalizePath(GetParentFolder(browser.GetDatabasePath()), true);
}

std::string GetPathRelativeToRoot(const std::string& root, const std::string& path, bool keepSeparator)
{
    const std::string base = NormalizePath(root, true);
    const std::string full = NormalizePath(path, true);
    if (base.empty() || full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0
        || full[base.size()] != '/')
        return {};
    return full.substr(keepSeparator ? base.size() : base.size() + 1);
}

bool IsPlainEntryName(const std::string& name)
{
    return CheckNameValidity(name) == 0 && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos && name != "."
        && name != "..";
}

bool RemoveTreeInside(const std::string& folder, const std::string& target)
{
    const std::string base = NormalizePath(folder, true);
    const std::string victim = NormalizePath(target, true);
    if (base.empty() || victim.size() <= base.size() + 1 || victim.compare(0, base.size(), base) != 0
        || victim[base.size()] != '/')
    {
        KLOG("playlists", kLogError, "[RemoveTreeInside] Refused to remove ", target, " : not inside ", folder);
        return false;
    }
    std::error_code error;
    fs::remove_all(victim, error);
    if (error)
    {
        KLOG("playlists", kLogError, "[RemoveTreeInside] Failed to remove ", victim, " : ", error.message());
        return false;
    }
    return true;
}

uint64_t NowInSeconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

namespace
{
int32_t JsonReadInt(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer() || value.is_number_unsigned())
    {
        if (value.is_number_unsigned())
            return static_cast<int32_t>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int32_t>::max()));
        const int64_t number = value.get<int64_t>();
        return static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
    if (value.is_number_float())
    {
        const double number = std::trunc(value.get<double>());
        return static_cast<int32_t>(std::clamp<double>(number, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
    }
    throw std::invalid_argument(std::string("member ") + key + " is not a number");
}

uint64_t JsonReadDate(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    if (value.is_number_integer())
        return static_cast<uint64_t>(std::max<int64_t>(value.get<int64_t>(), 0));
    if (value.is_number_float())
    {
        const double number = std::trunc(value.get<double>());
        return number <= 0.0 ? 0 : number >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(number);
    }
    throw std::invalid_argument(std::string("member ") + key + " is not a number");
}

std::string JsonReadString(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (!value.is_string())
        throw std::invalid_argument(std::string("member ") + key + " is not a string");
    return value.get<std::string>();
}

const json& JsonReadArray(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (!value.is_array())
        throw std::invalid_argument(std::string("member ") + key + " is not an array");
    return value;
}

const json& JsonRequireObject(const json& value)
{
    if (!value.is_object())
        throw std::invalid_argument("an object is expected");
    return value;
}

json JsonOfRecord(const JsonData::Tag& tag)
{
    json presets = json::array();
    for (const JsonData::TagPreset& preset : tag.presets)
        presets.push_back({{"date_added", preset.date_added}, {"name", preset.name}, {"path", preset.path}});
    return {{"color", tag.color},       {"display_name", tag.display_name}, {"idx", tag.idx},
            {"name", tag.name},         {"presets", presets},               {"show_in_menu", tag.show_in_menu},
            {"version", 1}};
}

json JsonOfRecord(const JsonData::Playlist& playlist)
{
    json songs = json::array();
    for (const JsonData::Song& song : playlist.songs)
    {
        json presets = json::array();
        for (const JsonData::PlaylistPreset& preset : song.presets)
            presets.push_back({{"idx", preset.idx}, {"name", preset.name}, {"path", preset.path}, {"uuid", preset.uuid}});
        songs.push_back({{"idx", song.idx}, {"name", song.name}, {"presets", presets}});
    }
    return {{"idx", playlist.idx}, {"instrument", playlist.instrument}, {"name", playlist.name},
            {"songs", songs},      {"version", playlist.version}};
}

void RecordOfJson(const json& document, JsonData::Tag& tag)
{
    JsonRequireObject(document);
    tag.version = JsonReadInt(document, "version");
    tag.idx = JsonReadInt(document, "idx");
    tag.name = JsonReadString(document, "name");
    tag.display_name = JsonReadString(document, "display_name");
    tag.color = JsonReadString(document, "color");
    const json& shown = document.at("show_in_menu");
    if (!shown.is_boolean())
        throw std::invalid_argument("member show_in_menu is not true or false");
    tag.show_in_menu = shown.get<bool>();
    for (const json& item : JsonReadArray(document, "presets"))
    {
        JsonRequireObject(item);
        JsonData::TagPreset preset;
        preset.name = JsonReadString(item, "name");
        preset.path = JsonReadString(item, "path");
        preset.date_added = JsonReadDate(item, "date_added");
        tag.presets.push_back(std::move(preset));
    }
}

void RecordOfJson(const json& document, JsonData::Playlist& playlist)
{
    JsonRequireObject(document);
    playlist.version = JsonReadInt(document, "version");
    playlist.name = JsonReadString(document, "name");
    playlist.instrument = JsonReadString(document, "instrument");
    for (const json& item : JsonReadArray(document, "songs"))
    {
        JsonRequireObject(item);
        JsonData::Song song;
        song.name = JsonReadString(item, "name");
        song.idx = JsonReadInt(item, "idx");
        for (const json& entry : JsonReadArray(item, "presets"))
        {
            JsonRequireObject(entry);
            JsonData::PlaylistPreset preset;
            preset.name = JsonReadString(entry, "name");
            preset.uuid = JsonReadString(entry, "uuid");
            preset.path = JsonReadString(entry, "path");
            preset.idx = JsonReadInt(entry, "idx");
            song.presets.push_back(std::move(preset));
        }
        playlist.songs.push_back(std::move(song));
    }
    playlist.idx = playlist.version > 1 ? JsonReadInt(document, "idx") : 0;
}
} // namespace

template <class T>
JsonFile<T>::JsonFile(PresetBrowserController* owner, std::string name, const std::string& path)
    : mPresetBrowserController(owner),
      mDatabaseModel(owner != nullptr && owner->HasDatabase() ? &owner->GetDatabase() : nullptr),
      mName(std::move(name)),
      mPath(NormalizePath(path, true))
{
}

template <class T>
std::string JsonFile<T>::ToText(const T& data)
{
    return JsonOfRecord(data).dump(-1, ' ', false, json::error_handler_t::strict);
}

template <class T>
T JsonFile<T>::FromText(const std::string& text)
{
    const json document = json::parse(text, nullptr, true, false);
    T data {};
    RecordOfJson(document, data);
    return data;
}

template <class T>
bool JsonFile<T>::SerializeJsonFile(const std::string& path, const T& data, bool createIfMissing)
{
    try
    {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status))
        {
            if (!createIfMissing)
                return false;
            if (const fs::path parent = fs::path(path).parent_path(); !parent.empty())
                fs::create_directories(parent);
        }
        const std::string text = ToText(data);
        if (fs::is_directory(status) || !WriteFileAtomically(path, text))
        {
            KLOG("preset", kLogError, "[INVALID JSON] The json data is not valid ", path, "could not be written");
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "[INVALID JSON] The json data is not valid ", path, e.what());
        return false;
    }
}

template <class T>
bool JsonFile<T>::ParseJsonFile()
{
    std::error_code error;
    if (!fs::exists(fs::status(mPath, error)))
        return false;
    try
    {
        const FileContents contents = ReadFileContents(mPath);
        if (!contents.Ok())
            throw std::runtime_error(contents.error);
        const json document = json::parse(contents.bytes, nullptr, true, false);
        mHasDocument = true;
        T data {};
        RecordOfJson(document, data);
        mData = std::move(data);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "[INVALID JSON] The json file is not valid ", mPath, " : ", e.what());
        return false;
    }
}

template class JsonFile<JsonData::Tag>;
template class JsonFile<JsonData::Playlist>;
} // namespace Korvane::JuceKorvaneLib
