#include "XmlPrinter.h"

#include <utf8.h>

#include <string_view>

namespace Korvane
{
namespace
{
using Node = rapidxml::xml_node<char>;

std::string_view NameOf(const Node& node)
{
    return {node.name(), node.name_size()};
}

std::string_view ValueOf(const Node& node)
{
    return {node.value(), node.value_size()};
}

/// Names are written as they are, but must be valid UTF-8 like everything the printer writes.
void AppendName(std::string& out, std::string_view name)
{
    const auto invalid = utf8::find_invalid(name.begin(), name.end());
    if (invalid != name.end())
        throw utf8::invalid_utf8(static_cast<utf8::uint8_t>(*invalid));
    out += name;
}

void AppendHex(std::string& out, uint32_t value)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[8];
    int count = 0;
    do
    {
        buffer[count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        out += buffer[--count];
}

/// Copies `text` with '&', '<', '>', both quotes, line feeds and every multi-byte sequence
/// written as references; `keep` (a quote character, or NUL) is copied as it is.
void AppendExpanded(std::string& out, std::string_view text, char keep)
{
    const char* it = text.data();
    const char* const end = it + text.size();
    while (it != end)
    {
        const char c = *it;
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            const uint32_t codePoint = utf8::next(it, end);
            out += "&#x";
            AppendHex(out, codePoint);
            out += ';';
            continue;
        }
        ++it;
        if (c == keep && keep != '\0')
        {
            out += c;
            continue;
        }
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\n': out += "&#10;"; break;
            default: out += c; break;
        }
    }
}

void AppendAttributes(std::string& out, const Node& node)
{
    for (const auto* attribute = node.first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
    {
        const std::string_view value(attribute->value(), attribute->value_size());
        out += ' ';
        AppendName(out, std::string_view(attribute->name(), attribute->name_size()));
        out += '=';
        const char quote = value.find('"') != std::string_view::npos ? '\'' : '"';
        out += quote;
        AppendExpanded(out, value, quote == '"' ? '\'' : '"');
        out += quote;
    }
}

/// Whether a processing instruction is written with a blank between its name and its value.
/// "<?xml" (in any case) followed by a blank opens a declaration: an instruction named so is
/// written without one, and reads back the same, as a parsed one always has a value that is empty
/// or starts with a character that ends the name. Any other name keeps the blank.
bool NeedsBlankAfterName(const Node& node)
{
    const std::string_view name = NameOf(node);
    const std::string_view value = ValueOf(node);
    const auto isLetter = [&](std::size_t i, char lower) { return name[i] == lower || name[i] == lower - 'a' + 'A'; };
    const bool xml = name.size() == 3 && isLetter(0, 'x') && isLetter(1, 'm') && isLetter(2, 'l');
    if (!xml)
        return true;
    using Tables = rapidxml::internal::lookup_tables<0>;
    return !value.empty() && Tables::lookup_node_name[static_cast<unsigned char>(value.front())] != 0;
}

void Indent(std::string& out, int indent)
{
    out.append(static_cast<std::size_t>(indent), '\t');
}

void PrintChildren(std::string& out, const Node& node, int indent)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        PrintXmlNode(out, *child, indent);
}

void PrintElement(std::string& out, const Node& node, int indent)
{
    Indent(out, indent);
    out += '<';
    AppendName(out, NameOf(node));
    AppendAttributes(out, node);
    const Node* child = node.first_node();
    if (node.value_size() == 0 && child == nullptr)
    {
        out += "/>";
        return;
    }
    out += '>';
    if (child == nullptr)
        AppendExpanded(out, ValueOf(node), '\0');
    else if (child->next_sibling() == nullptr && child->type() == rapidxml::node_data)
        AppendExpanded(out, ValueOf(*child), '\0');
    else
    {
        out += '\n';
        PrintChildren(out, node, indent + 1);
        Indent(out, indent);
    }
    out += "</";
    AppendName(out, NameOf(node));
    out += '>';
}
} // namespace

void PrintXmlNode(std::string& out, const rapidxml::xml_node<char>& node, int indent)
{
    switch (node.type())
    {
        case rapidxml::node_document:
            PrintChildren(out, node, indent);
            return; // the children end their own lines
        case rapidxml::node_element:
            PrintElement(out, node, indent);
            break;
        case rapidxml::node_data:
            Indent(out, indent);
            AppendExpanded(out, ValueOf(node), '\0');
            break;
        case rapidxml::node_cdata:
            Indent(out, indent);
            out += "<![CDATA[";
            out += ValueOf(node);
            out += "]]>";
            break;
        case rapidxml::node_declaration:
            Indent(out, indent);
            out += "<?xml";
            AppendAttributes(out, node);
            out += "?>";
            break;
        case rapidxml::node_comment:
            Indent(out, indent);
            out += "<!--";
            out += ValueOf(node);
            out += "-->";
            break;
        case rapidxml::node_doctype:
            Indent(out, indent);
            out += "<!DOCTYPE ";
            out += ValueOf(node);
            out += '>';
            break;
        case rapidxml::node_pi:
            Indent(out, indent);
            out += "<?";
            out += NameOf(node);
            if (NeedsBlankAfterName(node))
                out += ' ';
            out += ValueOf(node);
            out += "?>";
            break;
    }
    out += '\n';
}

} // namespace Korvane
