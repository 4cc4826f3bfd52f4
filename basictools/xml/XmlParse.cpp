#include "XmlParse.h"

#include "xml_tools.h"

#include <algorithm>
#include <vector>

namespace Korvane
{
namespace
{
// The parser's own character classes.
using Tables = rapidxml::internal::lookup_tables<0>;

bool IsWhitespace(char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool IsNodeNameChar(char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool IsAttributeNameChar(char c) { return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0; }

/// One walk over a text in the order rapidxml parses it. Each step takes the branches of the
/// parser's function of the same role, builds nothing and changes nothing; the open elements
/// are a stack here where the parser recurses. A step answers false where the walk ends.
class NestingScanner
{
public:
    NestingScanner(std::string_view text, std::size_t maxDepth, bool full)
        : mText(text.substr(0, text.find('\0'))) // the parser reads up to the first NUL
        , mMaxDepth(maxDepth)
        , mFull(full)
    {
    }

    SXmlNestingScan Run()
    {
        if (HasAt(0, "\xEF\xBB\xBF"))
            mPos = 3;
        while (true)
        {
            SkipWhitespace();
            const char c = At(mPos);
            if (mOpen.empty())
            {
                // Between top-level nodes only whitespace may stand.
                if (c == '\0')
                    break;
                if (c != '<')
                {
                    Fail(mPos);
                    break;
                }
            }
            else if (c != '<')
            {
                // Text runs to the next '<'; it has to come before the end.
                mPos = c == '\0' ? std::string_view::npos : mText.find('<', mPos);
                if (mPos == std::string_view::npos)
                {
                    Fail(mText.size());
                    break;
                }
            }
            if (!mOpen.empty() && At(mPos + 1) == '/')
            {
                if (!CloseElement())
                    break;
                continue;
            }
            ++mPos;
            if (!Node())
                break;
        }
        return mResult;
    }

private:
    char At(std::size_t i) const { return i < mText.size() ? mText[i] : '\0'; }
    bool HasAt(std::size_t i, std::string_view word) const
    {
        return i <= mText.size() && mText.compare(i, word.size(), word) == 0;
    }
    bool Fail(std::size_t at)
    {
        mResult.malformedAt = at;
        return false;
    }
    void SkipWhitespace()
    {
        while (IsWhitespace(At(mPos)))
            ++mPos;
    }
    std::string_view SkipName()
    {
        const std::size_t start = mPos;
        while (IsNodeNameChar(At(mPos)))
            ++mPos;
        return mText.substr(start, mPos - start);
    }
    /// Moves past the next `end`; the text ending first is an error at its end.
    bool SkipPast(std::string_view end)
    {
        const std::size_t found = mText.find(end, mPos);
        if (found == std::string_view::npos)
            return Fail(mText.size());
        mPos = found + end.size();
        return true;
    }

    /// Any node, from just after its '<'.
    bool Node()
    {
        if (At(mPos) == '?')
        {
            ++mPos;
            if ((At(mPos) == 'x' || At(mPos) == 'X') && (At(mPos + 1) == 'm' || At(mPos + 1) == 'M')
                && (At(mPos + 2) == 'l' || At(mPos + 2) == 'L') && IsWhitespace(At(mPos + 3)))
            {
                mPos += 4;
                return Declaration();
            }
            return ProcessingInstruction();
        }
        if (At(mPos) == '!')
        {
            if (HasAt(mPos + 1, "--"))
            {
                mPos += 3;
                return SkipPast("-->");
            }
            if (HasAt(mPos + 1, "[CDATA["))
            {
                mPos += 8;
                return SkipPast("]]>");
            }
            if (HasAt(mPos + 1, "DOCTYPE") && IsWhitespace(At(mPos + 8)))
            {
                mPos += 9;
                return Doctype();
            }
            // Any other "<!" node ends at the first '>'.
            ++mPos;
            return SkipPast(">");
        }
        return Element();
    }

    bool Element()
    {
        if (mOpen.size() >= mMaxDepth)
        {
            mResult.tooDeepAt = mPos - 1;
            return false;
        }
        const std::string_view name = SkipName();
        if (name.empty())
            return Fail(mPos);
        SkipWhitespace();
        if (!Attributes())
            return false;
        if (At(mPos) == '>')
        {
            ++mPos;
            mOpen.push_back(name);
            return true;
        }
        if (At(mPos) != '/')
            return Fail(mPos);
        ++mPos;
        if (At(mPos) != '>')
            return Fail(mPos);
        ++mPos;
        return true;
    }

    /// A closing tag at the current '<'; full mode checks its name against the open element's.
    bool CloseElement()
    {
        mPos += 2;
        const std::string_view name = SkipName();
        if (mFull && name != mOpen.back())
            return Fail(mPos);
        SkipWhitespace();
        if (At(mPos) != '>')
            return Fail(mPos);
        ++mPos;
        mOpen.pop_back();
        return true;
    }

    /// Attribute names may hold quotes; only the quote after '=' opens a value.
    bool Attributes()
    {
        while (IsAttributeNameChar(At(mPos)))
        {
            ++mPos;
            while (IsAttributeNameChar(At(mPos)))
                ++mPos;
            SkipWhitespace();
            if (At(mPos) != '=')
                return Fail(mPos);
            ++mPos;
            SkipWhitespace();
            const char quote = At(mPos);
            if (quote != '\'' && quote != '"')
                return Fail(mPos);
            ++mPos;
            if (!SkipPast(std::string_view(&quote, 1)))
                return false;
            SkipWhitespace();
        }
        return true;
    }

    /// "<?xml ": full mode reads attributes, so a quoted "?>" does not end it there.
    bool Declaration()
    {
        if (!mFull)
            return SkipPast("?>");
        SkipWhitespace();
        if (!Attributes())
            return false;
        if (At(mPos) != '?' || At(mPos + 1) != '>')
            return Fail(mPos);
        mPos += 2;
        return true;
    }

    bool ProcessingInstruction()
    {
        if (mFull)
        {
            if (SkipName().empty())
                return Fail(mPos);
            const std::size_t afterName = mPos;
            SkipWhitespace();
            if (mPos == afterName && !HasAt(mPos, "?>"))
                mResult.gluedPiValues.emplace_back(mPos, At(mPos));
        }
        return SkipPast("?>");
    }

    /// "<!DOCTYPE ": ends at a '>' outside of balanced square brackets.
    bool Doctype()
    {
        while (At(mPos) != '>')
        {
            if (At(mPos) == '\0')
                return Fail(mPos);
            if (At(mPos++) != '[')
                continue;
            for (std::size_t depth = 1; depth > 0; ++mPos)
            {
                const char c = At(mPos);
                if (c == '\0')
                    return Fail(mPos);
                if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
            }
        }
        ++mPos;
        return true;
    }

    std::string_view mText;
    std::size_t mMaxDepth;
    bool mFull;
    std::size_t mPos = 0;
    std::vector<std::string_view> mOpen;
    SXmlNestingScan mResult;
};
/// Calls `visit` with every node of the document, the document itself included (no recursion:
/// the nesting may be deep).
template <class Visit>
void ForEachNode(rapidxml::xml_document<char>& document, Visit&& visit)
{
    std::vector<rapidxml::xml_node<char>*> pending {&document};
    while (!pending.empty())
    {
        rapidxml::xml_node<char>* node = pending.back();
        pending.pop_back();
        for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
            pending.push_back(child);
        visit(*node);
    }
}

/// Gives each processing instruction of `glued` its own copy of its name and puts back the byte
/// the parser's zero terminator of that name overwrote.
void RestoreGluedPiValues(rapidxml::xml_document<char>& document, std::string& text,
                          const std::vector<std::pair<std::size_t, char>>& glued)
{
    ForEachNode(document, [&](rapidxml::xml_node<char>& node) {
        if (node.type() != rapidxml::node_pi)
            return;
        const auto offset = static_cast<std::size_t>(node.value() - text.data());
        for (const auto& [position, byte] : glued)
        {
            if (position != offset)
                continue;
            const std::size_t size = node.name_size();
            char* name = document.allocate_string(nullptr, size + 1);
            std::copy(node.name(), node.name() + size, name);
            name[size] = '\0';
            node.name(name, size);
            text[position] = byte;
        }
    });
}

/// The replacement character U+FFFD in UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The value with each zero byte replaced by U+FFFD, copied into the document's pool; null
/// when the value holds no zero byte.
char* WithoutZeroBytes(rapidxml::xml_document<char>& document, const char* value, std::size_t size, std::size_t& newSize)
{
    const auto zeros = static_cast<std::size_t>(std::count(value, value + size, '\0'));
    if (zeros == 0)
        return nullptr;
    newSize = size + zeros * (kReplacementCharacter.size() - 1);
    char* copy = document.allocate_string(nullptr, newSize + 1);
    char* out = copy;
    for (const char* in = value; in != value + size; ++in)
    {
        if (*in == '\0')
            out = std::copy(kReplacementCharacter.begin(), kReplacementCharacter.end(), out);
        else
            *out++ = *in;
    }
    *out = '\0';
    return copy;
}

/// A character reference of code 0 ("&#;", "&#0;", "&#x;", "&#x0;", or a code that wraps to 0)
/// is decoded by the parser into a zero byte inside the value: C-string readers cut the value
/// there and the printer writes the byte, which no reader takes back. Each becomes U+FFFD, as
/// a reference to a character that cannot be is commonly read.
void ReplaceZeroBytesInValues(rapidxml::xml_document<char>& document)
{
    ForEachNode(document, [&](rapidxml::xml_node<char>& node) {
        std::size_t size = 0;
        if (char* value = WithoutZeroBytes(document, node.value(), node.value_size(), size))
            node.value(value, size);
        for (auto* attribute = node.first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
            if (char* value = WithoutZeroBytes(document, attribute->value(), attribute->value_size(), size))
                attribute->value(value, size);
    });
}
} // namespace

SXmlNestingScan ScanXmlNesting(std::string_view text, std::size_t maxDepth, bool full)
{
    return NestingScanner(text, maxDepth, full).Run();
}

void ParseXmlInPlace(rapidxml::xml_document<char>& document, std::string& text, bool full, std::string_view sourceName)
{
    // rapidxml descends recursively: refuse what would exhaust the stack.
    const SXmlNestingScan scan = ScanXmlNesting(text, kMaxXmlNestingDepth, full);
    const std::size_t tooDeep = scan.tooDeepAt;
    if (tooDeep != std::string::npos)
        XmlTools::ThrowParseError(rapidxml::parse_error("elements nested too deeply", text.data() + tooDeep), text,
                                  sourceName);
    // Looked for before the parser decodes the references in place.
    const bool hasCharacterReferences = text.find("&#") != std::string::npos;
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
    if (!scan.gluedPiValues.empty())
        RestoreGluedPiValues(document, text, scan.gluedPiValues);
    if (hasCharacterReferences)
        ReplaceZeroBytesInValues(document);
}

} // namespace Korvane
