#pragma once
// Reads string values from the top-level dictionary of a property-list file in XML form.

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane
{

/// Parses the file once; then answers, key by key, the strings of the top-level "dict" of the
/// first "plist" element. Nothing else of the format is decoded. Read-only after construction;
/// never copied or moved.
class PlistReader
{
public:
    /// A missing, empty or malformed file gives a reader without dictionary; nothing is thrown.
    explicit PlistReader(const std::string& path);
    ~PlistReader();

    PlistReader(const PlistReader&) = delete;
    PlistReader& operator=(const PlistReader&) = delete;

    bool HasDictionary() const { return mDictionary != nullptr; }

    /// The element that follows the first "key" element whose text is exactly `key`, or null.
    rapidxml::xml_node<char>* FindValueNode(const std::string& key) const;

    /// The key's string. Throws std::out_of_range "<key> not found" and std::invalid_argument
    /// "<key> is not a string".
    std::string GetString(const std::string& key) const;

    /// The key's string, or `defaultValue` in every other case.
    std::string GetStringOrDefault(const std::string& key, const std::string& defaultValue) const;

private:
    std::string mBuffer;
    std::unique_ptr<rapidxml::xml_document<char>> mDocument;
    rapidxml::xml_node<char>* mDictionary = nullptr;
};

} // namespace Korvane
