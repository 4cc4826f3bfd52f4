#pragma once
// The tag and playlist files of the preset library: their records, the class template that owns
// one such file (its path, whether it was read, its record) and writes it, and the library paths
// they are anchored to. The files are the durable copy; their database rows are a cache rebuilt
// from them.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class PresetDatabase;

namespace JsonData
{
/// One tagged preset.
struct TagPreset
{
    std::string name;         ///< the preset file's name
    std::string path;         ///< below the library root, beginning with "/"
    uint64_t date_added = 0;  ///< seconds since 1970 when it was tagged
};

/// One tag file.
struct Tag
{
    int32_t version = 0;
    int32_t idx = 0;
    std::string name;          ///< fixed: the file name without ".json"
    std::string display_name;  ///< what the user sees and may rename
    std::string color;         ///< RRGGBB, upper case, no prefix
    bool show_in_menu = false;
    std::vector<TagPreset> presets;
};

/// One entry of a song: a copy of a preset kept in the playlist's own folder.
struct PlaylistPreset
{
    std::string name;  ///< the copy's file name
    std::string uuid;  ///< names the entry and its folder
    std::string path;  ///< below the library root, beginning with "/"
    int32_t idx = 0;   ///< position (a fixed slot in a fixed layout)
};

struct Song
{
    std::string name;
    int32_t idx = 0;
    std::vector<PlaylistPreset> presets;
};

/// One playlist file.
struct Playlist
{
    int32_t version = 2;
    std::string name;        ///< the playlist's folder and file name
    std::string instrument;  ///< the instrument's folder name
    int32_t idx = 0;         ///< position among the instrument's playlists
    std::vector<Song> songs;
};
} // namespace JsonData

/// The canonical form of a path (absolute against the current folder with `makeAbsolute`, links
/// resolved, no trailing separator); the path unchanged when the file system cannot tell.
std::string NormalizePath(const std::string& path, bool makeAbsolute);
/// The library root of a preset browser: the folder of its database file, canonical.
std::string GetLibraryRoot(const PresetBrowserController& browser);
/// `path` made canonical with the canonical `root` cut from its front; with `keepSeparator` the
/// result begins with "/". Empty when the path does not lie below the root.
std::string GetPathRelativeToRoot(const std::string& root, const std::string& path, bool keepSeparator);
/// Whether `name` may name one folder or file inside a folder: valid by the file-name rules,
/// no separator, not "." or "..".
bool IsPlainEntryName(const std::string& name);
/// Removes `target` with everything in it, only when it lies strictly inside `folder` (both
/// canonical); anything else is refused and logged. Never throws; true when nothing is left.
bool RemoveTreeInside(const std::string& folder, const std::string& target);
/// Seconds since 1970 now.
uint64_t NowInSeconds();

/// One tag or playlist file (T is JsonData::Tag or JsonData::Playlist). Short-lived: constructed
/// for one change, used by one thread, saved, destroyed.
template <class T>
class JsonFile
{
public:
    /// Knows the browser (its database and library root), the file's name and its path (made
    /// canonical); nothing is read yet.
    JsonFile(PresetBrowserController* owner, std::string name, const std::string& path);
    virtual ~JsonFile() = default;

    /// Writes the record (with `updateDatabase`, only when SyncDatabase answers true). True when
    /// the file was written.
    virtual bool Save(bool updateDatabase) = 0;
    /// Rewrites the database rows that link presets to this file from its entries, in one
    /// transaction; true when they were written.
    virtual bool SyncDatabase() = 0;
    bool UpdateDatabase() { return SyncDatabase(); }

    /// Writes `data` to `path` as compact JSON with sorted keys, through a temporary file renamed
    /// into place, creating missing folders (only with `createIfMissing` when nothing exists at
    /// `path`). False (logged "[INVALID JSON] The json data is not valid ") when it could not;
    /// the file is then untouched.
    static bool SerializeJsonFile(const std::string& path, const T& data, bool createIfMissing);
    /// The record as the text SerializeJsonFile writes; throws on a string that is not UTF-8.
    static std::string ToText(const T& data);
    /// Reads a record from a text by the reading rules; throws on any failure.
    static T FromText(const std::string& text);

    const std::string& GetName() const { return mName; }
    const std::string& GetPath() const { return mPath; }
    const T& GetData() const { return mData; }
    T& GetData() { return mData; }
    /// Whether a file was parsed as JSON (the record may still have been refused).
    bool HasDocument() const { return mHasDocument; }

protected:
    /// When something exists at the path: parses it into the record by the reading rules; on any
    /// failure the record keeps its initial values and "[INVALID JSON] The json file is not
    /// valid " is logged. Answers whether the record was read.
    bool ParseJsonFile();

    PresetBrowserController* mPresetBrowserController;
    PresetDatabase* mDatabaseModel;
    std::string mName;
    std::string mPath;
    bool mHasDocument = false;
    T mData {};
};

extern template class JsonFile<JsonData::Tag>;
extern template class JsonFile<JsonData::Playlist>;
} // namespace Korvane::JuceKorvaneLib
