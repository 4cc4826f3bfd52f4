#include "XmlTestSupport.h"
#include "xml/xml_tools.h"

#include <gtest/gtest.h>

using namespace Korvane;
using XmlTestSupport::ReadText;
using XmlTestSupport::TemporaryFolder;
using XmlTestSupport::WriteText;

TEST(XmlRawEdits, PredefinedStyleNameAndColonSplit)
{
    const auto document = XmlTools::ParseStringToNewDocument(
        R"(<r><predefined-style predefined-style="x"/><predefined-style title="s"/><knob predefined-style="k"/><b/></r>)",
        false);
    const XmlTools::Node* style = document->root->first_node();
    EXPECT_EQ(XmlTools::GetPredefinedStyleName(style), "");
    EXPECT_EQ(XmlTools::GetPredefinedStyleName(style->next_sibling()), "s");
    EXPECT_EQ(XmlTools::GetPredefinedStyleName(document->root->first_node("knob")), "k");
    EXPECT_EQ(XmlTools::GetPredefinedStyleName(document->root->first_node("b")), "");
    EXPECT_EQ(XmlTools::GetPredefinedStyleName(nullptr), "");

    std::string before = "x", after = "y";
    XmlTools::SplitAtColon("nocolon", before, after);
    EXPECT_EQ(before + "|" + after, "|");
    XmlTools::SplitAtColon("a:b:c", before, after);
    EXPECT_EQ(before + "|" + after, "a|b:c");
}

TEST(XmlRawEdits, FindsExtractsAndRemovesAssignments)
{
    // The form without blanks wins even when a spaced form comes first.
    const std::string text = R"(<k size = "1" w="2:3" size="4" open="5)";
    EXPECT_EQ(XmlTools::FindAttributeAssignment(text, "size"), text.find("size=\""));
    EXPECT_EQ(XmlTools::FindAttributeAssignment(R"(<k size = "1">)", "size"), 3u);
    EXPECT_EQ(XmlTools::FindAttributeAssignment(text, "none"), std::string::npos);

    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "w", false), "2:3");
    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "w", true), "2");
    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "size", true), "4");
    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "open", false), "5");
    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "", false), "");
    EXPECT_EQ(XmlTools::GetAttributeFromText("", "w", false), "");

    std::string edited = R"(<k a="1" b="2"/>)";
    XmlTools::RemoveAttributeFromText(edited, "a");
    EXPECT_EQ(edited, R"(<k  b="2"/>)");
    XmlTools::RemoveAttributeFromText(edited, "zz");
    EXPECT_EQ(edited, R"(<k  b="2"/>)");
    edited = R"(<k a="1" b="2)";
    XmlTools::RemoveAttributeFromText(edited, "b");
    EXPECT_EQ(edited, R"(<k a="1" )");
}

TEST(XmlRawEdits, ReplacesOneElementAndKeepsEveryOtherByte)
{
    TemporaryFolder folder;
    const std::string path = folder.File("layout.xml");
    const std::string original = "<rootnode>\n"
                                 "  <!-- keep   this -->\n"
                                 "  <group title=\"g\" x=\"1\">\n"
                                 "    <knob title=\"k\" x = \"2\"/>\n"
                                 "  </group>\n"
                                 "  <knob title=\"other\"   y=\"3\" />\n"
                                 "</rootnode>\n";
    WriteText(path, original);

    const auto edited = XmlTools::ParseStringToNewDocument(R"(<group title="g" x="5"><knob title="k" x="6"/></group>)", true);
    ASSERT_TRUE(XmlTools::ReplaceElementInFile(path, edited->root));
    EXPECT_EQ(ReadText(path), "<rootnode>\n"
                              "  <!-- keep   this -->\n"
                              "  <group title=\"g\" x=\"5\">\n"
                              "\t<knob title=\"k\" x=\"6\"/>\n"
                              "</group>\n"
                              "  <knob title=\"other\"   y=\"3\" />\n"
                              "</rootnode>\n");

    const auto leaf = XmlTools::ParseStringToNewDocument(R"(<knob title="other" y="&amp;"/>)", true);
    ASSERT_TRUE(XmlTools::ReplaceElementInFile(path, leaf->root));
    EXPECT_NE(ReadText(path).find("  <knob title=\"other\" y=\"&amp;\"/>\n</rootnode>\n"), std::string::npos);

    // An element that is not in the file, or has no title, leaves the file as it is.
    const std::string before = ReadText(path);
    const auto stranger = XmlTools::ParseStringToNewDocument(R"(<knob title="nobody"/>)", true);
    EXPECT_FALSE(XmlTools::ReplaceElementInFile(path, stranger->root));
    const auto untitled = XmlTools::ParseStringToNewDocument(R"(<knob x="1"/>)", true);
    EXPECT_FALSE(XmlTools::ReplaceElementInFile(path, untitled->root));
    EXPECT_FALSE(XmlTools::ReplaceElementInFile(path, nullptr));
    EXPECT_FALSE(XmlTools::ReplaceElementInFile(folder.File("missing.xml"), leaf->root));
    EXPECT_EQ(ReadText(path), before);
}

TEST(XmlRawEdits, ElementSpanCoversOpeningToClosingTag)
{
    const std::string text = "<r>\n <g title=\"g\">\n  <k title=\"k\"/>\n </g>\n</r>";
    const auto document = XmlTools::ParseStringToNewDocument(R"(<g title="g"><k title="k"/></g>)", false);
    std::size_t first = 0, last = 0;
    XmlTools::FindElementSpan(text, document->root, 0, first, last);
    EXPECT_EQ(first, text.find("<g"));
    EXPECT_EQ(last, text.find("</g>") + 4);

    first = 7, last = 9;
    const auto untitled = XmlTools::ParseStringToNewDocument("<g/>", false);
    XmlTools::FindElementSpan(text, untitled->root, 0, first, last);
    EXPECT_EQ(first + last, 16u);
}

TEST(XmlRawEdits, ElementEndSkipsCommentsQuotesAndNesting)
{
    const std::string text = R"(<a x="1>2"><!-- </a> --><b/><![CDATA[</a>]]><a></a></a>tail)";
    EXPECT_EQ(XmlTools::FindElementEnd(text, 0), text.find("tail"));
    EXPECT_EQ(XmlTools::FindElementEnd(text, text.find("<b/>")), text.find("<b/>") + 4);
    EXPECT_EQ(XmlTools::FindElementEnd("<a><b>", 0), std::string::npos);
}

TEST(XmlRawEdits, SectionReplacementFindsTheElementByParsingAndKeepsTheRest)
{
    TemporaryFolder folder;
    const std::string path = folder.File("layout.xml");
    // A style and a component share a title; another element names it in a value; a comment
    // holds a look-alike.
    const std::string before = "<rootnode>\n  <predefined-styles>\n    <predefined-style title=\"Knob\" w=\"10\"/>\n"
                               "  </predefined-styles>\n  <components>\n    <!-- <knob title=\"Knob\"/> -->\n"
                               "    <label title=\"Caption\" text=\"title=&quot;Knob&quot;\"/>\n"
                               "    <group title=\"G\">\n      <knob title=\"Knob\" w=\"20\">\n        <x/>\n      </knob>\n"
                               "    </group>\n  </components>\n</rootnode>\n";
    WriteText(path, before);
    const auto edited = XmlTools::ParseStringToNewDocument(R"(<knob title="Knob" w="30"/>)", false);
    std::string error;
    ASSERT_TRUE(XmlTools::ReplaceElementInSection(path, "components", edited->root, error)) << error;
    const std::string old = "<knob title=\"Knob\" w=\"20\">\n        <x/>\n      </knob>";
    std::string expected = before;
    // Every byte around the element stays, the line feed after it too.
    expected.replace(expected.find(old), old.size(), "<knob title=\"Knob\" w=\"30\"/>");
    EXPECT_EQ(ReadText(path), expected);

    // Refusals leave the file as it is and say why.
    struct Case
    {
        const char* section;
        const char* element;
        const char* reason;
    };
    WriteText(path, before + "<!-- end -->");
    const std::string kept = ReadText(path);
    for (const Case& c : {Case {"components", R"(<knob title="Missing"/>)", "No element titled"},
                          Case {"nosuch", R"(<knob title="Knob"/>)", "No section"},
                          Case {"components", R"(<knob w="1"/>)", "no title"}})
    {
        const auto document = XmlTools::ParseStringToNewDocument(c.element, false);
        EXPECT_FALSE(XmlTools::ReplaceElementInSection(path, c.section, document->root, error)) << c.element;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(ReadText(path), kept);
    }
    WriteText(path, "<rootnode><components><a title=\"T\"/><b><a title=\"T\"/></b></components></rootnode>");
    const auto twice = XmlTools::ParseStringToNewDocument(R"(<a title="T" x="1"/>)", false);
    EXPECT_FALSE(XmlTools::ReplaceElementInSection(path, "components", twice->root, error));
    EXPECT_NE(error.find("2 elements"), std::string::npos) << error;
    WriteText(path, "<rootnode><components><a title=\"T\"></components>");
    EXPECT_FALSE(XmlTools::ReplaceElementInSection(path, "components", twice->root, error));
    EXPECT_NE(error.find("Cannot parse"), std::string::npos) << error;
    EXPECT_FALSE(XmlTools::ReplaceElementInSection(folder.File("none.xml"), "components", twice->root, error));
}

TEST(XmlRawEdits, AttributeTextsWorkOnWholeNames)
{
    const std::string text = R"(<k center-x="5" x="1" max_x = "7"/>)";
    EXPECT_EQ(XmlTools::GetAttributeFromText(text, "x", false), "1");
    EXPECT_EQ(XmlTools::GetAttributeFromText(R"(<k center-x="5"/>)", "x", false), "");
    std::string edited = text;
    XmlTools::RemoveAttributeFromText(edited, "x");
    EXPECT_EQ(edited, R"(<k center-x="5"  max_x = "7"/>)");
}
