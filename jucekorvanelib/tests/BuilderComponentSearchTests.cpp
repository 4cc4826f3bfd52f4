// Finding a component's node in layout files.

#include "BuilderTestSupport.h"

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

