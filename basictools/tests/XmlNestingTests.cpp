// The nesting guard in front of the recursive XML parser: it has to count exactly what the
// parser nests, however the text plays with quotes, names and special nodes.

#include "CException.h"
#include "xml/XmlParse.h"
#include "XmlTestSupport.h"
#include "xml/xml_tools.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

using namespace Korvane;
using XmlTestSupport::MessageOf;

namespace
{
constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kUnlimited = std::size_t(1) << 20;

/// What rapidxml itself makes of a text: the deepest element and the offset of the '<' of the
/// first element at that depth, or the offset and text of its error.
struct SParsed
{
    bool ok = false;
    std::size_t depth = 0;
    std::size_t deepestAt = npos;
    std::size_t errorAt = npos;
    std::string error;
};

void FindDeepest(const rapidxml::xml_node<char>& node, std::size_t depth, const char* base, SParsed& parsed)
{
    for (const rapidxml::xml_node<char>* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (depth + 1 > parsed.depth)
        {
            parsed.depth = depth + 1;
            parsed.deepestAt = static_cast<std::size_t>(child->name() - 1 - base);
        }
        FindDeepest(*child, depth + 1, base, parsed);
    }
}

/// Parses a copy of `text` without the guard (only for texts too short to nest far).
SParsed ParseUnguarded(const std::string& text, bool full)
{
    std::string buffer = text;
    rapidxml::xml_document<char> document;
    SParsed parsed;
    try
    {
        if (full)
            document.parse<rapidxml::parse_full>(buffer.data());
        else
            document.parse<rapidxml::parse_default>(buffer.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        parsed.errorAt = static_cast<std::size_t>(error.where<char>() - buffer.data());
        parsed.error = error.what();
        return parsed;
    }
    parsed.ok = true;
    FindDeepest(document, 0, buffer.data(), parsed);
    return parsed;
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\0' ? std::string("\\0") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

/// The scan stops where the parser reports its error, and on a parsed text finds its depth and
/// the first element at that depth.
void ExpectScanAgreesWithParser(const std::string& text, bool full)
{
    SCOPED_TRACE((full ? "full: " : "default: ") + Printable(text));
    const SParsed parsed = ParseUnguarded(text, full);
    const SXmlNestingScan scan = ScanXmlNesting(text, kUnlimited, full);
    EXPECT_EQ(scan.tooDeepAt, npos);
    if (!parsed.ok)
    {
        EXPECT_EQ(scan.malformedAt, parsed.errorAt) << parsed.error;
        return;
    }
    EXPECT_EQ(scan.malformedAt, npos);
    EXPECT_EQ(ScanXmlNesting(text, parsed.depth, full).tooDeepAt, npos);
    if (parsed.depth > 0)
    {
        EXPECT_EQ(ScanXmlNesting(text, parsed.depth - 1, full).tooDeepAt, parsed.deepestAt);
    }
}

std::string Nested(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    return text;
}
} // namespace

TEST(XmlNesting, TrickyButLegalTextsParseAndAreCountedAsTheParserNests)
{
    enum Modes
    {
        kDefault = 1,
        kFull = 2,
        kBoth = 3
    };
    struct Case
    {
        std::string_view text;
        int parsedBy; // the modes that read the text
    };
    const Case cases[] = {
        {R"(<a"b><c/></a"b>)", kBoth},                          // quotes are name characters
        {R"(<a'><b><c/></b></a'>)", kBoth},
        {R"(<a b"c='1' d'e="2"><f/></a>)", kBoth},              // ... also in attribute names
        {R"(<a x='">"' y="'/>'"><b><c/></b></a>)", kBoth},      // tags inside quoted values
        {R"(<a<b=!><c/></a<b=!>)", kBoth},                      // '<', '=' and '!' in element names
        {R"(<r>">' text &amp; &#x41; <b/>"</r>)", kBoth},       // quotes and '>' in text
        {R"(<r><!-- <a> " ' --><![CDATA[ <b> " ]]><?pi <c> " ?><d/></r>)", kBoth},
        {R"(<r><!----><![CDATA[]]><x/></r>)", kBoth},
        {R"(<!DOCTYPE r [ <!ENTITY e "<x>"> [<!-- ] > -->] ]><r><a/></r>)", kBoth},
        {R"(<!x " ><r><a/></r>)", kBoth},                       // other "<!" nodes end at the first '>'
        {R"(<r><!x '><a/>'><b/></r>)", kBoth},
        {R"(<?xml version="1.0" encoding='utf-8'?><r><a/></r>)", kBoth},
        {R"(<?xml a="?>"?><r/>)", kFull},                       // full mode reads the declaration's attributes,
        {R"(<?xml a="?><r><a/></r>)", kDefault},                // the default mode skips to the first "?>"
        {R"(<?xml?><?xml-stylesheet href="a>"?><r/>)", kBoth},  // processing instructions named like the declaration
        {R"(<??><r><a/></r>)", kDefault},                       // a target is only required in full mode
        {R"(<r><a></b></r>)", kDefault},                        // closing names are only checked in full mode
        {"\xEF\xBB\xBF<r><a><b/></a></r>", kBoth},              // byte-order mark
        {"<r \t\n\r a = 'x' \n/><s\n>\n<t\r/>\t</s\t>", kBoth},
        {std::string_view("<r><a/></r>\0<b><b><b>", 21), kBoth}, // the parser ends at a NUL byte
        {"", kBoth},
    };
    for (const Case& c : cases)
    {
        const std::string text(c.text);
        for (const bool full : {false, true})
        {
            if ((c.parsedBy & (full ? kFull : kDefault)) != 0)
            {
                EXPECT_NO_THROW(XmlTools::ParseStringToNewDocument(text, full)) << Printable(text);
            }
            else
            {
                EXPECT_THROW(XmlTools::ParseStringToNewDocument(text, full), CException) << Printable(text);
            }
            ExpectScanAgreesWithParser(text, full);
        }
    }
}

TEST(XmlNesting, BrokenTextsStopTheScanWhereTheParserStops)
{
    // Some of them only the full mode refuses.
    const char* const cases[] = {
        "<a", "<a x>", "<a x=1>", "<a x='1>", "<a/ >", "<a b='1'c='2'/>x", "</a>", "<>", "x<a/>", "<a>",
        "<a></a", "<a><!-- </a>", "<a><![CDATA[</a>", "<a><?pi </a>", "<!DOCTYPE a [ <a>", "<!x", "<?xml ",
        "<?xml a='1'>", "<? ?>", "<a></a x>", "<a><b></a></b>", "<a>\"</a>'", "<a !/>", "<a\n",
    };
    for (const char* text : cases)
        for (const bool full : {false, true})
            ExpectScanAgreesWithParser(text, full);
}

TEST(XmlNesting, RandomTextsAgreeWithTheParser)
{
    // Pieces of markup shuffled into short texts: a fixed seed keeps every run the same.
    const std::string_view pieces[] = {
        "<", ">", "/", "?", "!", "=", "\"", "'", " ", "\n", "a", "b", "-", "[", "]", "x='1'", "y=\"", "<a>",
        "</a>", "<b>", "</b>", "<a/>", "<a\"", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<?xml ",
        "<!DOCTYPE ", "<!", std::string_view("\0", 1),
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        if (round % 2 == 0)
            text = "<r>" + text + "</r>";
        for (const bool full : {false, true})
            ExpectScanAgreesWithParser(text, full);
        if (HasFailure())
            break;
    }
}

TEST(XmlNesting, DeepNestingBehindTokenTricksIsRefusedCleanly)
{
    // Each prefix once made the old check lose count, so that about 70,000 nested elements
    // overflowed the parser's stack.
    const char* const prefixes[] = {
        "<a\">", "<a'>", "<a b\"c='1'>", "<a<b>", "<r><!x \">", "<r><?pi \"?>", "<r><!-- ' -->",
        "<r><![CDATA[ \" ]]>", "<!DOCTYPE r [ <!ENTITY q '\"'> ]><r>", "<?xml a=\"?>", "<r x='>'>",
        "\xEF\xBB\xBF<r>",
    };
    const std::string deep = Nested(100000);
    for (const char* prefix : prefixes)
    {
        for (const bool full : {false, true})
        {
            SCOPED_TRACE(std::string(full ? "full: " : "default: ") + prefix);
            std::string error;
            try
            {
                XmlTools::ParseStringToNewDocument(prefix + deep, full);
            }
            catch (const CException& e)
            {
                error = MessageOf(e);
            }
            EXPECT_NE(error, "");
        }
    }
    try
    {
        XmlTools::ParseStringToNewDocument("<a\">" + deep, false);
        ADD_FAILURE() << "the nesting was accepted";
    }
    catch (const CException& e)
    {
        EXPECT_NE(MessageOf(e).find("elements nested too deeply"), std::string::npos) << MessageOf(e);
    }
}

TEST(XmlNesting, SelfClosingElementsCountAtTheirDepth)
{
    // The parser enters every element, empty or not.
    const std::string atLimit = Nested(kMaxXmlNestingDepth - 1) + "<b/>";
    EXPECT_EQ(ScanXmlNesting(atLimit, kMaxXmlNestingDepth, false).tooDeepAt, npos);
    const std::string beyond = Nested(kMaxXmlNestingDepth) + "<b/>";
    EXPECT_EQ(ScanXmlNesting(beyond, kMaxXmlNestingDepth, true).tooDeepAt, 3 * kMaxXmlNestingDepth);
}
