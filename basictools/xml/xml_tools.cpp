#include "xml_tools.h"

#include <cstring>

#include "AtomicFile.h"
#include "CException.h"
#include "CLog.h"
#include "FileContents.h"
#include "SharedConstants.h"
#include "StringFunctions.h"
#include "XmlParse.h"
#include "XmlPrinter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <cmath>

namespace Korvane
{
namespace
{
std::string_view NameOf(const rapidxml::xml_base<char>& item)
{
    return {item.name(), item.name_size()};
}

std::string_view ValueOf(const rapidxml::xml_base<char>& item)
{
    return {item.value(), item.value_size()};
}

rapidxml::xml_attribute<char>* FindAttribute(const rapidxml::xml_node<char>* node, std::string_view name)
{
    for (auto* attribute = node->first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
        if (NameOf(*attribute) == name)
            return attribute;
    return nullptr;
}

} // namespace

void RequireAttribute(const rapidxml::xml_attribute<char>* attribute, const char* file, int line,
                      std::string_view name, std::string_view context)
{
    if (attribute != nullptr)
        return;
    std::string message;
    if (!context.empty())
        message.append(context).append(": ");
    message.append("Attribute (").append(name).append(") required not defined");
    throw CException(message, file, line);
}

namespace XmlTools
{

void RequireNode(const Node* node, const char* file, int line, std::string_view name, std::string_view context)
{
    if (node != nullptr)
        return;
    std::string message;
    if (!context.empty())
        message.append(context).append(": ");
    message.append("Node (").append(name).append(") required not defined ");
    throw CException(message, file, line);
}

bool ParseBool(std::string_view value, std::string_view elementName, std::string_view attributeName)
{
    if (value == "1" || value == "true")
        return true;
    if (value == "0" || value == "false")
        return false;
    std::string message = "Invalid argument for attribute ";
    message.append(attributeName).append(" in node ").append(elementName);
    message.append(": required one of 0, false, 1, true instead of : ").append(value);
    KORVANE_THROW(message);
}

bool GetRequiredBoolAttribute(const Attribute* attribute, std::string_view elementName)
{
    if (attribute == nullptr)
        KORVANE_THROW("Attribute empty for node " + std::string(elementName));
    return ParseBool(ValueOf(*attribute), elementName, NameOf(*attribute));
}

bool GetBoolAttribute(const Attribute* attribute, std::string_view elementName, const ConstantsMap& constants)
{
    if (attribute == nullptr)
        KORVANE_THROW("Attribute empty for node " + std::string(elementName));
    const std::string_view value = ValueOf(*attribute);
    if (const double* constant = FindConstant(constants, value))
    {
        // std::round rounds an exact half away from zero; only 0 and 1 can pass.
        const double rounded = std::round(*constant);
        const std::string text = std::fabs(rounded) < 1e15 ? std::to_string(static_cast<long long>(rounded))
                                                           : std::to_string(rounded);
        return ParseBool(text, elementName, NameOf(*attribute));
    }
    return ParseBool(value, elementName, NameOf(*attribute));
}

std::string GetRequiredStringAttribute(const Node* element, std::string_view name)
{
    const Attribute* attribute = element != nullptr ? FindAttribute(element, name) : nullptr;
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name);
    return std::string(ValueOf(*attribute));
}

bool ReadVersionAttribute(const Node* element, int& major, int& minor, int& bugfix)
{
    const Attribute* attribute = element != nullptr ? FindAttribute(element, "version") : nullptr;
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, "version");
    const std::string value(ValueOf(*attribute));
    const std::size_t firstDot = value.find('.');
    if (firstDot == std::string::npos)
        KORVANE_THROW("Version without . : " + value);
    const std::size_t secondDot = value.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        KORVANE_THROW("Version without 2 . : " + value);
    major = std::stoi(value.substr(0, firstDot));
    minor = std::stoi(value.substr(firstDot + 1, secondDot - firstDot - 1));
    bugfix = std::stoi(value.substr(secondDot + 1));
    return true;
}

std::string ReadWholeFile(const std::string& path)
{
    FileContents contents = ReadFileContents(path);
    // A missing file is an answer (empty); what is there but cannot be read is said.
    if (contents.status == FileContents::Status::ReadFailed || contents.status == FileContents::Status::NotAFile)
        KLOG("description", kLogError, contents.error);
    return std::move(contents.bytes);
}

bool ParseFile(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer, bool full)
{
    buffer = ReadWholeFile(path);
    if (buffer.empty())
        return false;
    if (!document)
        document = std::make_unique<Document>();
    ParseXmlInPlace(*document, buffer, full, path);
    return true;
}

Node* LoadRootNode(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer, bool full)
{
    if (!ParseFile(path, document, buffer, full))
        return nullptr;
    return document->first_node("rootnode", 8);
}

std::unique_ptr<XmlDocument> ParseStringToNewDocument(std::string text, bool full)
{
    return std::make_unique<XmlDocument>(std::move(text), full, "<string>");
}

Node* CreateDocument(std::unique_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    Node* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0", 7, 3));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8", 8, 5));
    document->append_node(declaration);
    Node* root = document->allocate_node(rapidxml::node_element, "rootnode", nullptr, 8);
    document->append_node(root);
    return root;
}

namespace
{
/// A zero-terminated copy of the bytes in the pool.
char* PoolCopy(rapidxml::memory_pool<char>& pool, const char* text, std::size_t size)
{
    char* copy = pool.allocate_string(nullptr, size + 1);
    if (size > 0)
        std::memcpy(copy, text, size);
    copy[size] = '\0';
    return copy;
}
} // namespace

Attribute* AllocateAttributeCopy(rapidxml::memory_pool<char>& pool, const char* name, std::size_t nameSize,
                                 const char* value, std::size_t valueSize)
{
    return pool.allocate_attribute(PoolCopy(pool, name, nameSize), PoolCopy(pool, value, valueSize), nameSize,
                                   valueSize);
}

Attribute* AllocateAttributeCopy(rapidxml::memory_pool<char>& pool, std::string_view name, std::string_view value)
{
    return AllocateAttributeCopy(pool, name.data(), name.size(), value.data(), value.size());
}

Node* AllocateNodeCopy(rapidxml::memory_pool<char>& pool, rapidxml::node_type type, const char* name,
                       std::size_t nameSize, const char* value, std::size_t valueSize)
{
    return pool.allocate_node(type, PoolCopy(pool, name, nameSize), PoolCopy(pool, value, valueSize), nameSize,
                              valueSize);
}

Node* AllocateNodeCopy(rapidxml::memory_pool<char>& pool, rapidxml::node_type type, std::string_view name,
                       std::string_view value)
{
    return AllocateNodeCopy(pool, type, name.data(), name.size(), value.data(), value.size());
}

Node* AllocateNode(Document& document, std::string_view name, Node* parent)
{
    Node* node = AllocateNodeCopy(document, rapidxml::node_element, name);
    if (parent != nullptr)
        parent->append_node(node);
    return node;
}

void AppendAttribute(Document& document, Node* element, std::string_view name, std::string_view value)
{
    element->append_attribute(AllocateAttributeCopy(document, name, value));
}

Node* CloneNodeWithSubstitution(Document& document, std::string_view name, Node* parent, const Node* source,
                                const std::map<std::string, std::string>& substitutions)
{
    Node* copy = AllocateNode(document, name, parent);
    for (const Attribute* attribute = source->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (substitutions.empty())
            AppendAttribute(document, copy, NameOf(*attribute), ValueOf(*attribute));
        else
            AppendAttribute(document, copy, NameOf(*attribute),
                            LookupOrSubstitute(std::string(ValueOf(*attribute)), substitutions));
    }
    // Only elements are copied: a text or comment node would become an element without name,
    // which prints as broken XML.
    for (const Node* child = source->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CloneNodeWithSubstitution(document, NameOf(*child), copy, child, substitutions);
    return copy;
}

bool WriteFile(const std::string& path, const std::unique_ptr<Document>& document)
{
    if (!document)
        return false;
    return WriteFileAtomically(path, PrintToString(*document));
}

std::string PrintToString(const Node& node)
{
    std::string out;
    PrintXmlNode(out, node, 0);
    return out;
}

void ThrowParseError(const rapidxml::parse_error& error, std::string_view text, std::string_view sourceName)
{
    std::string_view location;
    const char* where = error.where<char>();
    if (where != nullptr && where >= text.data() && where <= text.data() + text.size())
    {
        const std::string_view rest = text.substr(static_cast<std::size_t>(where - text.data()));
        std::size_t length = 0;
        while (length < rest.size() && length < 100 && rest[length] != '\0' && rest[length] != '\n')
        {
            if (rest[length++] == '>')
                break;
        }
        location = rest.substr(0, length);
    }
    std::string message = "Failed to parse file: ";
    message.append(sourceName).append("\nwith message: \"").append(error.what());
    message.append("\"\nat location: ").append(location);
    KORVANE_THROW(message);
}

std::string GetPredefinedStyleName(const Node* element)
{
    if (element == nullptr)
        return {};
    const Attribute* attribute = NameOf(*element) == "predefined-style" ? FindAttribute(element, "title")
                                                                         : FindAttribute(element, "predefined-style");
    return attribute != nullptr ? std::string(ValueOf(*attribute)) : std::string();
}

void SplitAtColon(std::string_view text, std::string& before, std::string& after)
{
    before.clear();
    after.clear();
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return;
    before.assign(text.substr(0, colon));
    after.assign(text.substr(colon + 1));
}

std::size_t FindAttributeAssignment(std::string_view text, std::string_view name)
{
    // Whole names only: "x" is not found in "center-x".
    const auto isNameCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' || c == '.';
    };
    std::string key;
    for (const std::string_view pattern : AttributeAssignPatterns)
    {
        key.assign(name).append(pattern);
        for (std::size_t found = text.find(key); found != std::string_view::npos; found = text.find(key, found + 1))
            if (found == 0 || !isNameCharacter(text[found - 1]))
                return found;
    }
    return std::string::npos;
}

std::string GetAttributeFromText(std::string_view text, std::string_view name, bool cutAtColon)
{
    if (text.empty() || name.empty())
        return {};
    const std::size_t found = FindAttributeAssignment(text, name);
    if (found == std::string::npos)
        return {};
    const std::size_t open = text.find(AttributeQuote, found);
    if (open == std::string_view::npos)
        return {};
    std::string_view value = text.substr(open + 1);
    value = value.substr(0, value.find(AttributeQuote));
    if (cutAtColon)
        value = value.substr(0, value.find(':'));
    return std::string(value);
}

void RemoveAttributeFromText(std::string& text, std::string_view name)
{
    if (text.empty())
        return;
    const std::size_t found = FindAttributeAssignment(text, name);
    if (found == std::string::npos)
        return;
    const std::size_t open = text.find(AttributeQuote, found);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find(AttributeQuote, open + 1);
    if (close == std::string::npos)
        text.erase(found);
    else
        text.erase(found, close + 1 - found);
}

void FindElementSpan(std::string_view text, const Node* element, std::size_t start, std::size_t& first,
                     std::size_t& last)
{
    if (element == nullptr)
        return;
    const Attribute* title = FindAttribute(element, "title");
    if (title == nullptr)
        return;
    std::string key = "title=\"";
    key.append(ValueOf(*title)).append("\"");
    const std::size_t found = start <= text.size() ? text.find(key, start) : std::string_view::npos;
    first = text.rfind('<', found == std::string_view::npos ? std::string_view::npos : found);
    // rapidxml's last_node is only defined for a node that has children.
    if (element->first_node() != nullptr)
    {
        const Node* child = element->last_node();
        std::size_t childFirst = 0;
        std::size_t childLast = 0;
        FindElementSpan(text, child, first == std::string_view::npos ? 0 : first + 1, childFirst, childLast);
        const std::size_t close = text.find('>', childLast);
        last = close == std::string_view::npos ? 0 : close + 1;
    }
    else
    {
        const std::size_t from = first == std::string_view::npos ? 0 : first + 1;
        const std::size_t close = text.find("/>", from);
        last = close == std::string_view::npos ? 1 : close + 2;
    }
}

bool ReplaceElementInFile(const std::string& path, const Node* element)
{
    if (element == nullptr)
        return false;
    std::string text = ReadWholeFile(path);
    if (text.empty())
        return false;
    const Attribute* title = FindAttribute(element, "title");
    if (title == nullptr)
        return false;
    // The element must really be in the file: its title key, and a span that lies after it.
    std::string key = "title=\"";
    key.append(ValueOf(*title)).append("\"");
    if (text.find(key) == std::string::npos)
        return false;
    std::size_t first = 0;
    std::size_t last = 0;
    FindElementSpan(text, element, 0, first, last);
    if (first == std::string::npos || last <= first || last > text.size())
        return false;
    const std::string printed = PrintToString(*element);
    const std::size_t end = std::min(last + 1, text.size());
    text.replace(first, end - first, printed);
    return WriteFileAtomically(path, text);
}

std::size_t FindElementEnd(std::string_view text, std::size_t start)
{
    const auto skip = [&](std::size_t at, std::string_view open, std::string_view close) -> std::size_t {
        if (text.compare(at, open.size(), open) != 0)
            return 0;
        const std::size_t end = text.find(close, at + open.size());
        return end == std::string_view::npos ? std::string_view::npos : end + close.size();
    };
    int depth = 0;
    std::size_t i = start;
    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        std::size_t past = skip(i, "<!--", "-->");
        if (past == 0)
            past = skip(i, "<![CDATA[", "]]>");
        if (past == 0)
            past = skip(i, "<?", "?>");
        if (past == 0 && text.compare(i, 2, "<!") == 0)
            past = skip(i, "<!", ">");
        if (past == std::string_view::npos)
            return std::string_view::npos;
        if (past != 0)
        {
            i = past;
            continue;
        }
        // A tag: its '>' is the first one outside quotes.
        char quote = 0;
        std::size_t j = i + 1;
        for (; j < text.size(); ++j)
        {
            const char c = text[j];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (j >= text.size())
            return std::string_view::npos;
        const bool closing = text[i + 1] == '/';
        const bool selfClosing = !closing && text[j - 1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing)
            ++depth;
        if (depth <= 0)
            return j + 1;
        i = j + 1;
    }
    return std::string_view::npos;
}

namespace
{
void CollectTitled(Node* node, std::string_view title, std::vector<Node*>& found)
{
    for (Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (const Attribute* attribute = FindAttribute(child, "title"); attribute != nullptr && ValueOf(*attribute) == title)
            found.push_back(child);
        CollectTitled(child, title, found);
    }
}
} // namespace

bool ReplaceElementInSection(const std::string& path, std::string_view section, const Node* element,
                             std::string& error)
{
    error.clear();
    const Attribute* title = element != nullptr ? FindAttribute(element, "title") : nullptr;
    if (title == nullptr)
    {
        error = "The element has no title";
        return false;
    }
    const std::string name(ValueOf(*title));
    const FileContents contents = ReadFileContents(path);
    if (!contents.Ok())
    {
        error = contents.error;
        return false;
    }
    const std::string& text = contents.bytes;
    // Parsed in place of a copy without changing it: the names point at their offsets in the text.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    try
    {
        document.parse<rapidxml::parse_non_destructive>(buffer.data());
    }
    catch (const rapidxml::parse_error& parseError)
    {
        error = std::string("Cannot parse ") + path + ": " + parseError.what();
        return false;
    }
    Node* root = document.first_node("rootnode");
    std::vector<Node*> found;
    bool sectionSeen = false;
    const std::string sectionName(section);
    for (Node* part = root != nullptr ? root->first_node(sectionName.c_str()) : nullptr; part != nullptr;
         part = part->next_sibling(sectionName.c_str()))
    {
        sectionSeen = true;
        CollectTitled(part, name, found);
    }
    if (!sectionSeen)
        error = "No section " + sectionName + " in " + path;
    else if (found.empty())
        error = "No element titled \"" + name + "\" in the section " + sectionName + " of " + path;
    else if (found.size() > 1)
        error = std::to_string(found.size()) + " elements titled \"" + name + "\" in the section " + sectionName + " of "
                + path + ": nothing saved";
    if (!error.empty())
        return false;
    const std::size_t first = static_cast<std::size_t>(found.front()->name() - buffer.data()) - 1;
    const std::size_t last = FindElementEnd(text, first);
    if (text[first] != '<' || last == std::string::npos)
    {
        error = "The element titled \"" + name + "\" cannot be located in " + path;
        return false;
    }
    std::string result = text;
    // The printer ends the element with a line feed; the text after the element keeps its own.
    std::string printed = PrintToString(*element);
    if (!printed.empty() && printed.back() == '\n')
        printed.pop_back();
    result.replace(first, last - first, printed);
    if (!WriteFileAtomically(path, result))
    {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace XmlTools
} // namespace Korvane
