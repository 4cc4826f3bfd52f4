// Finding a component's node in layout files.

#include "BuilderTestLayouts.h"

#include "Utils/XMLUtils.h"

#include <gtest/gtest.h>


using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;

namespace
{
const std::string kData = std::string(QNX_TEST_DATA_DIR) + "/builder/";
}

TEST(BuilderComponentSearch, FindsNodesInLoopsAndIncludedFiles)
{
    SShared shared;
    std::unique_ptr<XmlDocument> holder;
    auto inLoop = XMLUtils::FindComponentNodeInFiles(kData, "main_gui.xml", "Knob3", "components", holder, shared,
                                                     false, true);
    ASSERT_NE(inLoop.node, nullptr);
    EXPECT_EQ(inLoop.fileName, "main_gui.xml");
    EXPECT_EQ(inLoop.loopValues, (std::map<std::string, std::string>{{"I", "3"}}));
    EXPECT_EQ(shared.mStringConstants.count("I"), 0u);
    EXPECT_EQ(shared.mNumericConstants.count("I"), 0u);

    auto included = XMLUtils::FindComponentNodeInFiles(kData, "main_gui.xml", "PartB", "components", holder, shared,
                                                       false, true);
    ASSERT_NE(included.node, nullptr);
    EXPECT_EQ(included.fileName, "part.xml");
    EXPECT_NE(holder->text.find("PartStyle"), std::string::npos);

    // A title written with a string constant of the GUI is found by its substituted text.
    shared.mStringConstants["PANEL"] = "Panel";
    auto byConstant = XMLUtils::FindComponentNodeInFiles(kData, "main_gui.xml", "Panel", "components", holder, shared,
                                                         false, true);
    ASSERT_NE(byConstant.node, nullptr);
    EXPECT_EQ(byConstant.fileName, "main_gui.xml");
    EXPECT_EQ(std::string(byConstant.node->first_attribute("title")->value()), "PANEL");
    shared.mStringConstants.erase("PANEL");

    // Only the part of a title before its first colon counts.
    std::string text = R"(<c><a title="Other"/><b title="Osc:Base"/></c>)";
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    const auto* colon = XMLUtils::FindNodeByTitle(*document.first_node(), "Osc", shared.mStringConstants);
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(std::string(colon->name()), "b");
    EXPECT_EQ(XMLUtils::FindNodeByTitle(*document.first_node(), "Osc:Base", shared.mStringConstants), nullptr);

    // Files that include each other end the search instead of recursing without end.
    auto none = XMLUtils::FindComponentNodeInFiles(kData, "cycle_gui.xml", "Nowhere", "components", holder, shared,
                                                   false, true);
    EXPECT_EQ(none.node, nullptr);
    EXPECT_EQ(XMLUtils::FindComponentNodeInFiles(kData, "absent.xml", "X", "", holder, shared, false, true).node,
              nullptr);
}


namespace
{
/// Layout files of one search: a top file that includes a middle file that includes a leaf.
class ComponentSearchFiles : public ::testing::Test
{
protected:
    ComponentSearchFiles()
    {
        mFolder.Write("top.xml", R"(<rootnode><styles><s title="TopStyle"/></styles>
            <components><smartcomponent title="Top"/>
              <for src="L" from="a" to="c"><smartcomponent title="RowL"/></for>
              <xmlfile_component title="NoFile"/>
              <xmlfile_component title="M" filename="mid.xml"/></components></rootnode>)");
        mFolder.Write("mid.xml", R"(<rootnode><components><smartcomponent title="Mid"/>
            <xmlfile_component title="L" filename="leaf.xml"/></components></rootnode>)");
        mFolder.Write("leaf.xml", R"(<rootnode><components><smartcomponent title="Deep"/></components></rootnode>)");
        mFolder.Write("bare.xml", R"(<rootnode><smartcomponent title="Loose"/></rootnode>)");
    }
    XMLUtils::ComponentNodeSearchResult Find(const std::string& file, const std::string& title,
                                             const std::string& section = "components", bool skipDirect = false,
                                             bool followIncludes = true)
    {
        return XMLUtils::FindComponentNodeInFiles(mFolder.path + "/", file, title, section, mHolder, mShared,
                                                  skipDirect, followIncludes);
    }
    BuilderTest::TempFolder mFolder;
    SShared mShared;
    std::unique_ptr<XmlDocument> mHolder;
};
} // namespace

TEST_F(ComponentSearchFiles, SearchesSectionsLoopsAndIncludesAtTheirDepth)
{
    const struct
    {
        const char* file;
        const char* title;
        const char* section;
        bool skipDirect, followIncludes;
        const char* foundIn; // "" when nothing is found
    } cases[] = {
        {"top.xml", "Top", "components", false, true, "top.xml"},
        // The first include pass looks only at the included files themselves...
        {"top.xml", "Mid", "components", false, true, "mid.xml"},
        // ...the second one goes one level deeper.
        {"top.xml", "Deep", "components", false, true, "leaf.xml"},
        {"top.xml", "Deep", "components", false, false, ""},
        {"top.xml", "Top", "components", true, true, ""},
        // An empty section name searches the first section; a missing one the whole file.
        {"top.xml", "TopStyle", "", false, false, "top.xml"},
        {"top.xml", "Top", "", false, false, ""},
        {"bare.xml", "Loose", "components", false, true, "bare.xml"},
        {"absent.xml", "Top", "components", false, true, ""},
    };
    for (const auto& c : cases)
    {
        const auto result = Find(c.file, c.title, c.section, c.skipDirect, c.followIncludes);
        EXPECT_EQ(result.node != nullptr ? result.fileName : std::string(), c.foundIn)
            << c.file << " " << c.title << " section '" << c.section << "'";
    }
}

TEST_F(ComponentSearchFiles, HolderKeepsTheFoundFileAndALetterLoopLeavesNoConstants)
{
    const auto deep = Find("top.xml", "Deep");
    ASSERT_NE(deep.node, nullptr);
    ASSERT_NE(mHolder, nullptr);
    EXPECT_NE(mHolder->text.find("Deep"), std::string::npos);
    // A missing file leaves the holder as it was.
    EXPECT_EQ(Find("absent.xml", "Deep").node, nullptr);
    EXPECT_NE(mHolder->text.find("Deep"), std::string::npos);

    const auto row = Find("top.xml", "Rowb");
    ASSERT_NE(row.node, nullptr);
    EXPECT_EQ(row.loopValues, (std::map<std::string, std::string> {{"L", "b"}}));
    EXPECT_EQ(mShared.mStringConstants.count("L"), 0u);
    EXPECT_EQ(mShared.mNumericConstants.count("L"), 0u);
    // A loop that never matches leaves no constants either.
    EXPECT_EQ(Find("top.xml", "Rowz", "components", false, false).node, nullptr);
    EXPECT_EQ(mShared.mStringConstants.count("L"), 0u);
}
