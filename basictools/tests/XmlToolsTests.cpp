#include "CException.h"
#include "xml/OutsideXml.h"
#include "xml/XMLReader.h"
#include "xml/XmlParse.h"
#include "XmlTestSupport.h"
#include "xml/xml_tools.h"
#include "testing/HostileInputs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8.h>

using namespace Korvane;
using XmlTestSupport::ErrorText;
using XmlTestSupport::MessageOf;
using XmlTestSupport::ReadText;
using XmlTestSupport::TemporaryFolder;
using XmlTestSupport::WriteText;

namespace
{
std::unique_ptr<XmlDocument> Parse(const std::string& text, bool full = false)
{
    return XmlTools::ParseStringToNewDocument(text, full);
}

} // namespace

TEST(XmlTools, ParseBoolAcceptsExactlyFourWords)
{
    EXPECT_TRUE(XmlTools::ParseBool("1", "n", "a"));
    EXPECT_TRUE(XmlTools::ParseBool("true", "n", "a"));
    EXPECT_FALSE(XmlTools::ParseBool("0", "n", "a"));
    EXPECT_FALSE(XmlTools::ParseBool("false", "n", "a"));
    for (const char* bad : {"True", " 1", "yes", "", "1 "})
        EXPECT_EQ(ErrorText([&] { XmlTools::ParseBool(bad, "knob", "visible"); }),
                  std::string("Invalid argument for attribute visible in node knob: required one of 0, false, 1, true "
                              "instead of : ") + bad);
}

TEST(XmlTools, BoolAttributesMayNameAConstant)
{
    const auto document = Parse(R"(<e half="H" six="S" low="L" neg="N" two="T" plain="true" other="X"/>)");
    const XmlTools::Node* e = document->root;
    const ConstantsMap constants = {{"H", 0.5}, {"S", 0.6}, {"L", 0.4}, {"N", -0.4}, {"T", 2.0}};
    EXPECT_TRUE(XmlTools::GetBoolAttribute(e->first_attribute("half"), "e", constants));
    EXPECT_TRUE(XmlTools::GetBoolAttribute(e->first_attribute("six"), "e", constants));
    EXPECT_FALSE(XmlTools::GetBoolAttribute(e->first_attribute("low"), "e", constants));
    EXPECT_FALSE(XmlTools::GetBoolAttribute(e->first_attribute("neg"), "e", constants));
    EXPECT_TRUE(XmlTools::GetBoolAttribute(e->first_attribute("plain"), "e", constants));
    EXPECT_EQ(ErrorText([&] { XmlTools::GetBoolAttribute(e->first_attribute("two"), "e", constants); }),
              "Invalid argument for attribute two in node e: required one of 0, false, 1, true instead of : 2");
    EXPECT_THROW(XmlTools::GetBoolAttribute(e->first_attribute("other"), "e", constants), CException);
    EXPECT_EQ(ErrorText([&] { XmlTools::GetBoolAttribute(nullptr, "e", constants); }), "Attribute empty for node e");
    EXPECT_EQ(ErrorText([&] { XmlTools::GetRequiredBoolAttribute(nullptr, "e"); }), "Attribute empty for node e");
    EXPECT_TRUE(XmlTools::GetRequiredBoolAttribute(e->first_attribute("plain"), "e"));
}

TEST(XmlTools, RequiredChecksNameTheMissingItemAndTheCaller)
{
    EXPECT_EQ(ErrorText([] { RequireAttribute(nullptr, "Caller.cpp", 12, "size", "knob"); }),
              "knob: Attribute (size) required not defined");
    try
    {
        RequireAttribute(nullptr, "Caller.cpp", 12, "size");
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_STREQ(error.what(), "Attribute (size) required not defined(Caller.cpp:12)");
    }
    EXPECT_EQ(ErrorText([] { XmlTools::RequireNode(nullptr, "C.cpp", 1, "param", ""); }),
              "Node (param) required not defined ");
    EXPECT_EQ(ErrorText([] { XmlTools::RequireNode(nullptr, "C.cpp", 1, "param", "block"); }),
              "block: Node (param) required not defined ");
    const auto document = Parse(R"(<e name="x" empty=""/>)");
    EXPECT_EQ(XmlTools::GetRequiredStringAttribute(document->root, "name"), "x");
    EXPECT_EQ(XmlTools::GetRequiredStringAttribute(document->root, "empty"), "");
    EXPECT_EQ(ErrorText([&] { XmlTools::GetRequiredStringAttribute(document->root, "size"); }),
              "Attribute (size) required not defined");
}

TEST(XmlTools, ReadsVersionAttributes)
{
    struct Case { const char* value; int major, minor, bugfix; };
    const Case good[] = {{"1.2.3", 1, 2, 3}, {"1.2.3.4", 1, 2, 3}, {" 4.05.6", 4, 5, 6}, {"-1.0.7x", -1, 0, 7}};
    for (const auto& c : good)
    {
        const auto document = Parse(std::string("<e version=\"") + c.value + "\"/>");
        int major = 0, minor = 0, bugfix = 0;
        EXPECT_TRUE(XmlTools::ReadVersionAttribute(document->root, major, minor, bugfix));
        EXPECT_EQ(major, c.major) << c.value;
        EXPECT_EQ(minor, c.minor) << c.value;
        EXPECT_EQ(bugfix, c.bugfix) << c.value;
    }
    int a, b, c;
    EXPECT_EQ(ErrorText([&] { XmlTools::ReadVersionAttribute(Parse("<e version=\"1\"/>")->root, a, b, c); }),
              "Version without . : 1");
    EXPECT_EQ(ErrorText([&] { XmlTools::ReadVersionAttribute(Parse("<e version=\"1.2\"/>")->root, a, b, c); }),
              "Version without 2 . : 1.2");
    EXPECT_EQ(ErrorText([&] { XmlTools::ReadVersionAttribute(Parse("<e version=\"1.\"/>")->root, a, b, c); }),
              "Version without 2 . : 1.");
    EXPECT_THROW(XmlTools::ReadVersionAttribute(Parse("<e version=\"1.2.\"/>")->root, a, b, c), std::invalid_argument);
    EXPECT_THROW(XmlTools::ReadVersionAttribute(Parse("<e version=\"1.99999999999.0\"/>")->root, a, b, c),
                 std::out_of_range);
    EXPECT_EQ(ErrorText([&] { XmlTools::ReadVersionAttribute(Parse("<e/>")->root, a, b, c); }),
              "Attribute (version) required not defined");
}

TEST(XmlTools, MissingEmptyAndFolderFilesAreNotErrors)
{
    TemporaryFolder folder;
    WriteText(folder.File("empty.xml"), "");
    std::unique_ptr<rapidxml::xml_document<char>> document;
    std::string buffer = "old";
    EXPECT_FALSE(XmlTools::ParseFile(folder.File("empty.xml"), document, buffer, false));
    EXPECT_TRUE(buffer.empty());
    EXPECT_FALSE(XmlTools::ParseFile(folder.File("missing.xml"), document, buffer, false));
    EXPECT_EQ(XmlTools::ReadWholeFile(folder.Path()), "");
    EXPECT_EQ(XmlTools::LoadRootNode(folder.File("missing.xml"), document, buffer, false), nullptr);

    WriteText(folder.File("good.xml"), "<rootnode a=\"1\"/>");
    std::unique_ptr<XmlDocument> held;
    ASSERT_TRUE(LoadXmlDocument(folder.File("good.xml"), held, false));
    XmlDocument* before = held.get();
    EXPECT_FALSE(LoadXmlDocument(folder.File("empty.xml"), held, false));
    EXPECT_EQ(held.get(), before);
    WriteText(folder.File("bad.xml"), "<rootnode><a></rootnode");
    EXPECT_THROW(LoadXmlDocument(folder.File("bad.xml"), held, false), CException);
    EXPECT_EQ(held.get(), before);
    ResetXmlDocument(held);
    EXPECT_EQ(held, nullptr);
}

TEST(XmlTools, MalformedXmlNamesFileMessageAndLocation)
{
    TemporaryFolder folder;
    const std::string path = folder.File("broken.xml");
    WriteText(path, "<rootnode>\n  <knob title=\"a\" <bad> more>\n</rootnode>");
    std::unique_ptr<rapidxml::xml_document<char>> document;
    std::string buffer;
    const std::string text = ErrorText([&] { XmlTools::ParseFile(path, document, buffer, false); });
    EXPECT_EQ(text.rfind("Failed to parse file: " + path + "\nwith message: \"", 0), 0u) << text;
    EXPECT_NE(text.find("\"\nat location: <bad>"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "<bad>");

    // The location stops before a line feed and after 100 characters.
    const auto locationOf = [&](const std::string& xml) {
        WriteText(path, xml);
        const std::string message = ErrorText([&] { XmlTools::ParseFile(path, document, buffer, false); });
        return message.substr(message.find("at location: ") + 13);
    };
    EXPECT_EQ(locationOf("<a b=" + std::string(300, 'x') + "></a>"), std::string(100, 'x'));
    EXPECT_EQ(locationOf("<a b=xx\nyy></a>"), "xx");

    EXPECT_EQ(ErrorText([] { Parse("<a>"); }).rfind("Failed to parse file: <string>\nwith message: \"", 0), 0u);
    EXPECT_THROW(Parse("<a></b>", true), CException);
}

TEST(XmlTools, RootSkipsTheDeclaration)
{
    EXPECT_STREQ(Parse("<?xml version=\"1.0\"?><top/>", true)->root->name(), "top");
    EXPECT_STREQ(Parse("<?xml version=\"1.0\"?><top/>", false)->root->name(), "top");
    EXPECT_EQ(Parse(" ")->root, nullptr);
}

TEST(XmlTools, CreatedDocumentPrintsDeclarationAndRoot)
{
    TemporaryFolder folder;
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    ASSERT_NE(XmlTools::CreateDocument(document), nullptr);
    ASSERT_TRUE(XmlTools::WriteFile(folder.File("new.xml"), document));
    EXPECT_EQ(ReadText(folder.File("new.xml")), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n");
    std::unique_ptr<rapidxml::xml_document<char>> none;
    EXPECT_EQ(XmlTools::CreateDocument(none), nullptr);
    EXPECT_FALSE(XmlTools::WriteFile(folder.File("none.xml"), none));
}

TEST(XmlTools, PrintsRapidxmlLayoutWithOurCharacterExpansion)
{
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    {
        // Strings handed over are copied into the pool and may die at once.
        std::string name = "item", attribute = "text", value = "a\nb & <c> 'd' \xC3\xA9\xE2\x82\xAC";
        XmlTools::Node* item = XmlTools::AllocateNode(*document, name, root);
        XmlTools::AppendAttribute(*document, item, attribute, value);
        XmlTools::AppendAttribute(*document, item, "q", "say \"hi\" it's");
        XmlTools::Node* child = XmlTools::AllocateNode(*document, "child", item);
        child->value("x<y\n\xF0\x9F\x8E\xB9");
        XmlTools::AllocateNode(*document, "leaf", item);
        name.assign(10, 'z');
        value.assign(10, 'z');
    }
    EXPECT_EQ(XmlTools::PrintToString(*document),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<rootnode>\n"
              "\t<item text=\"a&#10;b &amp; &lt;c&gt; 'd' &#xe9;&#x20ac;\" q='say \"hi\" it&apos;s'>\n"
              "\t\t<child>x&lt;y&#10;&#x1f3b9;</child>\n"
              "\t\t<leaf/>\n"
              "\t</item>\n"
              "</rootnode>\n");
    EXPECT_EQ(XmlTools::PrintToString(*root->first_node()->first_node()), "<child>x&lt;y&#10;&#x1f3b9;</child>\n");

    // A parsed sole text child stays on the element's line; mixed content is indented.
    const auto parsed = Parse("<a><b>text</b><c>t<d/></c></a>");
    EXPECT_EQ(XmlTools::PrintToString(*parsed->root), "<a>\n\t<b>text</b>\n\t<c>\n\t\tt\n\t\t<d/>\n\t</c>\n</a>\n");

    XmlTools::AppendAttribute(*document, root, "bad", "\xC3");
    EXPECT_THROW(XmlTools::PrintToString(*document), utf8::exception);
}

TEST(XmlTools, ProcessingInstructionsKeepTheirValueThroughAFullRoundTrip)
{
    // The parser ends a PI's name with a zero byte; where the value starts right behind the name
    // that byte was the value's first, and the document printed back held a NUL.
    struct Case
    {
        const char* text;
        const char* printed;
    };
    for (const Case& c : std::vector<Case> {{"<?a/?><r/>", "<?a /?>"},
                                            {"<?a?b?><r/>", "<?a ?b?>"},
                                            {"<?a b?><r/>", "<?a b?>"},
                                            {"<?a?><r/>", "<?a ?>"},
                                            {"<r><?p/x?></r>", "<?p /x?>"}})
    {
        const auto document = XmlTools::ParseStringToNewDocument(c.text, true);
        const std::string printed = XmlTools::PrintToString(document->document);
        EXPECT_EQ(printed.find('\0'), std::string::npos) << c.text;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.text << " -> " << printed;
        const XmlTools::Node* pi = document->document.first_node();
        if (pi->type() != rapidxml::node_pi)
            pi = pi->first_node();
        ASSERT_NE(pi, nullptr);
        EXPECT_EQ(std::string(pi->name()), std::string(pi->name(), pi->name_size())) << c.text;
    }
}

namespace
{
/// The nodes of a full-mode document in their order: kind, name and value of each.
std::string Outline(const rapidxml::xml_node<char>& node)
{
    std::string outline;
    for (const auto* child = node.first_node(); child != nullptr; child = child->next_sibling())
        outline += std::to_string(child->type()) + "[" + std::string(child->name(), child->name_size()) + "|" +
                   std::string(child->value(), child->value_size()) + "]{" + Outline(*child) + "}";
    return outline;
}
} // namespace

TEST(XmlTools, WhatThePrinterWritesReadsBackTheSame)
{
    // "<?xml/a?>" is an instruction named "xml"; written back as "<?xml /a?>" it opened a
    // declaration, which the next full-mode read refused.
    for (const std::string& text :
         {QnxTest::ReadHostileInput("xml_pi_named_xml_glued.xml"),
          std::string("<?XmL/a?><r/>"), std::string("<?xml?><r/>"), std::string("<?xml?x?><r/>"),
          std::string("<?xml version=\"1.0\"?>\n<?xml/b?><r><?xml/c?><?XML?></r>"),
          std::string("<?xml-stylesheet href='s'?><r/>"), std::string("<?xmlx/y?><r/>"), std::string("<?xm/y?><r/>"),
          std::string("<?a/?><r/>"), std::string("<?a?b?><r/>"), std::string("<?a b?><r/>"),
          std::string("<?a?><r/>"), std::string("<?a b?\?><r/>"), std::string("<r><?p/x?></r>")})
    {
        ASSERT_FALSE(text.empty());
        const auto first = XmlTools::ParseStringToNewDocument(text, true);
        const std::string printed = XmlTools::PrintToString(first->document);
        std::unique_ptr<XmlDocument> second;
        ASSERT_NO_THROW(second = XmlTools::ParseStringToNewDocument(printed, true)) << text << " -> " << printed;
        EXPECT_EQ(Outline(second->document), Outline(first->document)) << text << " -> " << printed;
        EXPECT_EQ(XmlTools::PrintToString(second->document), printed) << text;
    }
}

TEST(XmlTools, ACharacterReferenceOfCodeZeroReadsAsTheReplacementCharacter)
{
    // The parser decodes these into a zero byte inside the value, which the printer wrote back:
    // the next read stopped there and the file no longer read.
    const std::string replaced = "S\xEF\xBF\xBD" "amples";
    for (const std::string reference : {"&#;", "&#0;", "&#x;", "&#x0;", "&#000;", "&#x10000000000000000;"})
        for (const bool full : {false, true})
        {
            SCOPED_TRACE(reference + (full ? " full" : " default"));
            const std::string text =
                "<rootnode a=\"S" + reference + "amples\"><e>S" + reference + "amples</e><f>x<g/>S" + reference + "amples</f></rootnode>";
            const auto document = XmlTools::ParseStringToNewDocument(text, full);
            const XmlTools::Node* root = document->root;
            ASSERT_NE(root, nullptr);
            const auto* attribute = root->first_attribute("a");
            ASSERT_NE(attribute, nullptr);
            EXPECT_EQ(std::string(attribute->value(), attribute->value_size()), replaced);
            EXPECT_EQ(std::string(attribute->value()), replaced) << "ended by its zero byte";
            const XmlTools::Node* e = root->first_node("e");
            EXPECT_EQ(std::string(e->value(), e->value_size()), replaced);
            const XmlTools::Node* mixed = root->first_node("f")->last_node();
            EXPECT_EQ(std::string(mixed->value(), mixed->value_size()), replaced);
            const std::string printed = XmlTools::PrintToString(document->document);
            EXPECT_EQ(printed.find('\0'), std::string::npos) << printed;
            std::unique_ptr<XmlDocument> again;
            ASSERT_NO_THROW(again = XmlTools::ParseStringToNewDocument(printed, full)) << printed;
            EXPECT_EQ(std::string(again->root->first_attribute("a")->value()), replaced);
            EXPECT_EQ(std::string(again->root->first_node("e")->value()), replaced);
        }
    // Other references keep their characters.
    const auto other = XmlTools::ParseStringToNewDocument("<r a=\"&#65;&#x42;&#1;\"/>", false);
    EXPECT_EQ(std::string(other->root->first_attribute("a")->value()), "AB\x01");
    for (const char* name : {"xml_charref_code_zero.xml", "samples_explorer_charref_code_zero.xml"})
        for (const bool full : {false, true})
        {
            const std::string text = QnxTest::ReadHostileInput(name);
            ASSERT_FALSE(text.empty()) << name;
            const auto document = XmlTools::ParseStringToNewDocument(text, full);
            const std::string printed = XmlTools::PrintToString(document->document);
            EXPECT_EQ(printed.find('\0'), std::string::npos) << name;
            EXPECT_NE(printed.find("&#xfffd;"), std::string::npos) << name << ": " << printed;
            EXPECT_NO_THROW(XmlTools::ParseStringToNewDocument(printed, full)) << name;
        }
}

TEST(XmlTools, OutsideTextsMustBeUtf8AndWithinTheirSize)
{
    const auto refusal = [](const std::string& text, std::size_t limit) {
        try
        {
            ParseOutsideXml(text, false, "outside.xml", limit);
        }
        catch (const CException& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_NE(ParseOutsideXml("<r a=\"\xC3\xA9\"/>", false, "ok.xml")->root, nullptr);
    for (const char* bad : {"<r a=\"\xC3\"/>", "<r>\xE2\x82</r>", "<r>\xFF</r>"})
        EXPECT_NE(refusal(bad, kMaxOutsideXmlBytes).find("not valid UTF-8"), std::string::npos) << bad;
    EXPECT_NE(refusal("<r>0123456789</r>", 10).find("too large (17 bytes): outside.xml"), std::string::npos);
    EXPECT_NE(refusal("<rootnode><?xml a?>x", kMaxOutsideXmlBytes), "");
}

TEST(XmlTools, CopiesGoIntoThePoolWithAZeroByte)
{
    XmlTools::Document document;
    XmlTools::Attribute* attribute = nullptr;
    XmlTools::Node* node = nullptr;
    {
        std::string name = "title-of-some-length";
        std::string value = "a value longer than the small-string buffer";
        attribute = XmlTools::AllocateAttributeCopy(document, name.c_str(), 5, value.c_str(), value.size());
        node = XmlTools::AllocateNodeCopy(document, rapidxml::node_element, name, "text");
        name.assign(name.size(), 'x');
        value.assign(value.size(), 'y');
    }
    EXPECT_STREQ(attribute->name(), "title");
    EXPECT_EQ(attribute->name_size(), 5u);
    EXPECT_STREQ(attribute->value(), "a value longer than the small-string buffer");
    EXPECT_STREQ(node->name(), "title-of-some-length");
    EXPECT_STREQ(node->value(), "text");
    EXPECT_EQ(node->type(), rapidxml::node_element);
    XmlTools::Attribute* empty = XmlTools::AllocateAttributeCopy(document, "e", "");
    EXPECT_STREQ(empty->value(), "");
    EXPECT_EQ(empty->value_size(), 0u);
}

TEST(XmlTools, ClonesWithSubstitutedValues)
{
    const auto source = Parse(R"(<src a="W" b="W+H" c="Z"><k v="H">text</k><m/></src>)");
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    XmlTools::CloneNodeWithSubstitution(*document, "copy", root, source->root, {{"W", "10"}, {"H", "20"}});
    XmlTools::CloneNodeWithSubstitution(*document, "plain", root, source->root, {});
    EXPECT_EQ(XmlTools::PrintToString(*root), "<rootnode>\n"
                                               "\t<copy a=\"10\" b=\"10+20\" c=\"Z\">\n\t\t<k v=\"20\"/>\n\t\t<m/>\n\t</copy>\n"
                                               "\t<plain a=\"W\" b=\"W+H\" c=\"Z\">\n\t\t<k v=\"H\"/>\n\t\t<m/>\n\t</plain>\n"
                                               "</rootnode>\n");
}

TEST(XmlTools, WriteFileReplacesTheFileWholeOrNotAtAll)
{
    TemporaryFolder folder;
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    XmlTools::CreateDocument(document);
    const std::string path = folder.File("prefs.xml");
    WriteText(path, "old content");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(XmlTools::WriteFile(path, document));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A symbolic link is followed: the link stays, its target gets the content.
    ::symlink(path.c_str(), folder.File("link.xml").c_str());
    XmlTools::AppendAttribute(*document, document->last_node(), "v", "2");
    ASSERT_TRUE(XmlTools::WriteFile(folder.File("link.xml"), document));
    EXPECT_NE(ReadText(path).find("v=\"2\""), std::string::npos);
    struct stat linkInfo {};
    ASSERT_EQ(::lstat(folder.File("link.xml").c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));

    // Failures answer false and leave no temporary file behind.
    EXPECT_FALSE(XmlTools::WriteFile(folder.File("no/such/folder.xml"), document));
    std::filesystem::create_directory(folder.File("dir.xml"));
    EXPECT_FALSE(XmlTools::WriteFile(folder.File("dir.xml"), document));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 3); // prefs.xml, link.xml, dir.xml
}

TEST(XmlTools, AFailedWriteKeepsTheOldFile)
{
    TemporaryFolder folder;
    const std::string path = folder.File("big.xml");
    WriteText(path, "<rootnode/>");
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    XmlTools::AppendAttribute(*document, root, "data", std::string(64 * 1024, 'x'));

    // A file-size limit makes the write itself fail half-way (as a full disk would).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = XmlTools::WriteFile(path, document);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(path), "<rootnode/>");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(XMLReader, LoadsOnlyFilesWithARootnode)
{
    TemporaryFolder folder;
    WriteText(folder.File("good.xml"), "<?xml version=\"1.0\"?>\n<rootnode><a/></rootnode>");
    WriteText(folder.File("other.xml"), "<top/>");
    WriteText(folder.File("bad.xml"), "<rootnode>");

    XMLReader good(folder.File("good.xml"));
    EXPECT_TRUE(good.loaded);
    ASSERT_NE(good.root, nullptr);
    EXPECT_STREQ(good.root->first_node()->name(), "a");

    XMLReader other(folder.File("other.xml"));
    EXPECT_FALSE(other.loaded);
    EXPECT_EQ(other.root, nullptr);
    XMLReader missing(folder.File("missing.xml"));
    EXPECT_FALSE(missing.loaded);
    EXPECT_THROW(XMLReader bad(folder.File("bad.xml")), CException);
}

TEST(XmlTools, DeeplyNestedXmlIsAParseErrorNotACrash)
{
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a x='>'>";
    const std::string text = ErrorText([&] { Parse(deep); });
    EXPECT_EQ(text.rfind("Failed to parse file: <string>\nwith message: \"elements nested too deeply\"\nat location: <a x='>",
                         0),
              0u)
        << text.substr(0, 200);

    // Depth is counted by open elements only: siblings, empty elements, comments and CDATA do not add up.
    std::string wide = "<r>";
    for (int i = 0; i < 5000; ++i)
        wide += "<a><b/><!-- <c> --><![CDATA[<d>]]></a>";
    wide += "</r>";
    EXPECT_NO_THROW(Parse(wide, true));
    std::string atLimit;
    for (std::size_t i = 0; i < kMaxXmlNestingDepth; ++i)
        atLimit += "<a>";
    for (std::size_t i = 0; i < kMaxXmlNestingDepth; ++i)
        atLimit += "</a>";
    EXPECT_NO_THROW(Parse(atLimit));
    EXPECT_THROW(Parse("<a>" + atLimit + "</a>"), CException);
}
