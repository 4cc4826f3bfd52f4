#include "PlistReader.h"

#include "xml/XmlNodeRange.h"
#include "xml/xml_tools.h"

#include <stdexcept>
#include <string_view>

namespace Korvane
{
namespace
{
bool IsString(const rapidxml::xml_node<char>& node)
{
    return std::string_view(node.name(), node.name_size()) == "string";
}
} // namespace

PlistReader::PlistReader(const std::string& path) : mDocument(std::make_unique<rapidxml::xml_document<char>>())
{
    try
    {
        if (!XmlTools::ParseFile(path, mDocument, mBuffer, false))
            return;
        rapidxml::xml_node<char>* plist = XmlNodeRange(mDocument.get(), "plist").front();
        if (plist != nullptr)
            mDictionary = XmlNodeRange(plist, "dict").front();
    }
    catch (const std::exception&)
    {
        mDictionary = nullptr;
    }
}

PlistReader::~PlistReader()
{
    mDocument.reset();
}

rapidxml::xml_node<char>* PlistReader::FindValueNode(const std::string& key) const
{
    if (mDictionary == nullptr)
        return nullptr;
    for (rapidxml::xml_node<char>* keyNode : XmlNodeRange(mDictionary, "key"))
        if (std::string_view(keyNode->value(), keyNode->value_size()) == key)
            return keyNode->next_sibling();
    return nullptr;
}

std::string PlistReader::GetString(const std::string& key) const
{
    const rapidxml::xml_node<char>* value = FindValueNode(key);
    if (value == nullptr)
        throw std::out_of_range(key + " not found");
    if (!IsString(*value))
        throw std::invalid_argument(key + " is not a string");
    return std::string(value->value(), value->value_size());
}

std::string PlistReader::GetStringOrDefault(const std::string& key, const std::string& defaultValue) const
{
    const rapidxml::xml_node<char>* value = FindValueNode(key);
    if (value == nullptr || !IsString(*value))
        return defaultValue;
    return std::string(value->value(), value->value_size());
}

} // namespace Korvane
