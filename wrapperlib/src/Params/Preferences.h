#pragma once
// The small state a plug-in instance keeps from one use to the next, outside any preset.

#include "xml/xml_tools.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{

/// A named byte array of the preferences file.
struct NamedVector
{
    std::string mName;
    std::vector<uint8_t> mData;
};

/// Float values and data blobs stored under parameter names, and named number and text
/// settings of the editor, kept in an XML file in the user's configuration folder
/// ($XDG_CONFIG_HOME, else ~/.config, then "Quartonyx Connect/plugin.pref.xml"). Saved through
/// a temporary file; floats are written so that they read back unchanged. No locking: one
/// thread at a time.
class Preferences
{
public:
    Preferences() = default;
    virtual ~Preferences() = default;

    /// Places the file in the user's configuration folder. `installedPath` is a path inside the
    /// installed product: the file that older versions kept beside it ("<parent>/tmp/
    /// plugin.pref.xml") is read when the user folder has no file yet.
    void SetFilePath(const std::string& installedPath);
    /// The same for an instrument loaded into a part: its file lives in its own sub-folder of
    /// the user's configuration folder (named after the instrument, '/' replaced by '_'), so that
    /// no two instruments share one file. An empty name is the form above.
    void SetFilePath(const std::string& installedPath, const std::string& instrument);
    /// Uses exactly this file (no older location is read).
    void SetExactFilePath(const std::string& path);
    const std::string& GetFilePath() const { return mFilePath; }

    /// Sets the first float entry of that name, or appends one.
    void SetParamValue(const std::string& name, float value);
    /// Sets the first data entry of that name to a copy of the bytes, or appends one.
    void SetParamData(const std::string& name, const void* data, std::size_t size);
    /// The first float entry of that name.
    bool GetParamValue(const std::string& name, float& value) const;
    /// The first data entry of that name, or null.
    const std::vector<uint8_t>* GetParamData(const std::string& name) const;
    void SetGuiValue(const std::string& name, float value) { mGuiValues[name] = value; }
    void SetString(const std::string& name, const std::string& text) { mGuiStrings[name] = text; }
    void RemoveString(const std::string& name) { mGuiStrings.erase(name); }
    bool GetGuiValue(const std::string& name, float& value) const;
    bool GetString(const std::string& name, std::string& text) const;

    /// Replaces everything with the file's content; false (logged) when there is no readable
    /// preferences file. Never throws.
    bool Load();
    /// Writes everything to the file, replacing it whole; false (logged) on failure, the old
    /// file then stays as it was. Never throws.
    bool Save();

    std::vector<std::pair<std::string, float>> mParamValues;
    std::vector<NamedVector> mParamData;
    std::map<std::string, float> mGuiValues;
    std::map<std::string, std::string> mGuiStrings;

    /// Appends one element with two attributes, in that order, under `parent` (names and values
    /// copied into the document).
    static void AppendEntry(XmlTools::Document& document, const char* elementName, XmlTools::Node* parent,
                            const char* firstName, const std::string& firstValue, const char* secondName,
                            const std::string& secondValue);

private:
    bool LoadFrom(const std::string& path);

    std::string mFilePath;
    std::string mLegacyFilePath;
};

/// The user's folder of this product's settings, with a trailing "/".
std::string GetUserPreferencesFolder();

} // namespace Korvane::WrapperLib
