#pragma once
// Loads one XML file whose content sits under a top-level "rootnode" element.

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane
{

/// Reads the file at construction: `loaded` tells whether it was parsed and holds a top-level
/// "rootnode" element, which `root` then points to. A missing file or one without "rootnode" is
/// logged and leaves the reader unloaded; malformed XML throws the parse CException.
class XMLReader
{
public:
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader() = default;

    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool loaded = false;
    std::unique_ptr<rapidxml::xml_document<char>> document;
    std::string buffer;
    rapidxml::xml_node<char>* root = nullptr;
};

} // namespace Korvane
