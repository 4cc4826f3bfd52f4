#pragma once
// One tag of the preset library: its file <library>/Shared/Tags/<name>.json and its rows (the tag
// in Tags_V2, its presets in Preset_Tags_V2). There are exactly seven tags, one per colour; users
// rename their display names, never their names.

#include "Json/JsonFile.h"

#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class TagFile : public JsonFile<JsonData::Tag>
{
public:
    /// The seven built-in tags: Red, Orange, Yellow, Green, Blue, Purple, Gray (idx 0 to 6).
    static const std::vector<JsonData::Tag>& DefaultTags();
    /// <library root>/Shared/Tags/<name>.json.
    static std::string GetTagFilePath(const PresetBrowserController& browser, const std::string& name);

    /// Reads the tag's file (or falls back to its built-in record) and creates or updates its row.
    /// Throws CException "Tag <name> not defined." for a name that is not a built-in tag.
    TagFile(const std::string& tagName, PresetBrowserController* browser);

    /// Writes the file; with `updateDatabase`, drops the entries whose files are gone first and
    /// rewrites the rows only once the file is written. True when the file and (with
    /// `updateDatabase`) the rows are written.
    bool Save(bool updateDatabase) override;
    /// Drops the entries whose files are gone, then replaces the tag's Preset_Tags_V2 rows by one
    /// row per remaining entry the database knows, in one transaction. False without a tag key
    /// or when the rows could not be written (then nothing changed).
    bool SyncDatabase() override;

    /// Adds a preset file (full path) unless it is there already; the first preset of a tag that
    /// is hidden from menus shows it. False when not added (already there, or outside the library).
    bool AddPreset(const std::string& fullPath);
    /// Removes a preset file (full path); false when it was not tagged.
    bool RemovePreset(const std::string& fullPath);
    /// Whether the preset file (full path) carries the tag.
    bool HasPreset(const std::string& fullPath) const;
    /// The check of one entry before the rows are rewritten: true drops it (its file is gone; the
    /// stale rows of a known preset go too). A kept entry's key is stored under its path (empty
    /// when the database does not know the file).
    bool CheckPresets(const JsonData::TagPreset& preset, std::map<std::string, std::string>& keys) const;

    const std::string& GetTagKey() const { return mTagKey; }
    const std::string& GetLibraryRoot() const { return mLibraryRoot; }

    /// The database initialisation's step: each built-in tag read (or made), its rows rewritten
    /// from its file, and the file written when that succeeded. Answers how many were written.
    static int InitDefaultTags(PresetBrowserController& browser);
    /// Tags (true) or untags the preset files and saves the tag with its rows. True when saved.
    static bool SetPresetsTagged(PresetBrowserController& browser, const std::string& tagName,
                                 const std::vector<std::string>& fullPaths, bool tagged);
    /// Renames a tag's display name from `oldDisplayName` to `newDisplayName`: the row and the
    /// file. False with the user's message in `error`: "This tag does not exist", "This tag already
    /// exists", or the name rules' message with the kind "Tag". The same name changes nothing.
    static bool RenameDisplayName(PresetBrowserController& browser, const std::string& tagName,
                                  const std::string& oldDisplayName, const std::string& newDisplayName,
                                  std::string& error);

private:
    void Init();
    /// SyncDatabase's two halves: the entries whose files are gone leave the tag (`keys` gets the
    /// kept entries' keys), then the rows are rewritten from the tag.
    void DropMissingEntries(std::map<std::string, std::string>& keys);
    bool WriteTagRows(std::map<std::string, std::string>& keys);
    std::string mTagKey;
    std::string mLibraryRoot;
};
} // namespace Korvane::JuceKorvaneLib
