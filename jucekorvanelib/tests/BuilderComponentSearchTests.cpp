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

    // Files that include each other end the search instead of recursing without end.
    auto none = XMLUtils::FindComponentNodeInFiles(kData, "cycle_gui.xml", "Nowhere", "components", holder, shared,
                                                   false, true);
    EXPECT_EQ(none.node, nullptr);
    EXPECT_EQ(XMLUtils::FindComponentNodeInFiles(kData, "absent.xml", "X", "", holder, shared, false, true).node,
              nullptr);
}

