#include "XmlParse.h"

#include "xml_tools.h"

namespace Korvane
{

std::size_t FindExcessiveNesting(std::string_view text, std::size_t maxDepth)
{
    const auto skipPast = [&](std::size_t from, std::string_view end) {
        const std::size_t found = text.find(end, from);
        return found == std::string_view::npos ? text.size() : found + end.size();
    };
    std::size_t depth = 0;
    std::size_t i = text.find('<');
    while (i < text.size())
    {
        const std::string_view rest = text.substr(i);
        if (rest.compare(0, 4, "<!--") == 0)
            i = skipPast(i + 4, "-->");
        else if (rest.compare(0, 9, "<![CDATA[") == 0)
            i = skipPast(i + 9, "]]>");
        else if (rest.compare(0, 2, "<?") == 0)
            i = skipPast(i + 2, "?>");
        else if (rest.compare(0, 2, "<!") == 0)
            i = skipPast(i + 2, ">");
        else if (rest.compare(0, 2, "</") == 0)
        {
            if (depth > 0)
                --depth;
            i = skipPast(i + 2, ">");
        }
        else
        {
            const std::size_t start = i;
            char quote = '\0';
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != '\0')
                    quote = c == quote ? '\0' : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (i < text.size() && text[i - 1] != '/' && ++depth > maxDepth)
                return start;
            ++i;
        }
        i = text.find('<', i);
    }
    return std::string_view::npos;
}

void ParseXmlInPlace(rapidxml::xml_document<char>& document, std::string& text, bool full, std::string_view sourceName)
{
    // rapidxml descends recursively: refuse what would exhaust the stack.
    const std::size_t tooDeep = FindExcessiveNesting(text, kMaxXmlNestingDepth);
    if (tooDeep != std::string::npos)
        XmlTools::ThrowParseError(rapidxml::parse_error("elements nested too deeply", text.data() + tooDeep), text,
                                  sourceName);
    try
    {
        if (full)
            document.parse<rapidxml::parse_full>(text.data());
        else
            document.parse<rapidxml::parse_default>(text.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        XmlTools::ThrowParseError(error, text, sourceName);
    }
}

} // namespace Korvane
