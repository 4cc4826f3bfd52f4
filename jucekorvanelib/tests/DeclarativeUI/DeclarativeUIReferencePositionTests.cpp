#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
struct ParsedNode
{
    explicit ParsedNode(const std::string& xml) : text(xml.begin(), xml.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

/// A 400 x 300 parent holding a reference at (100, 100, 50, 20) and a 40 x 10 popup.
class ReferencePositionTest : public ::testing::Test
{
protected:
    ReferencePositionTest()
    {
        Korvane::JuceKorvaneLib::Tests::EnsureJuce();
        root.setSize(400, 300);
        reference = new SmartComponent("ref");
        reference->setBounds(100, 100, 50, 20);
        root.addAndMakeVisible(reference);
        root.AddChildComponent(reference);
        popup = new SmartComponent("popup");
        popup->setBounds(0, 0, 40, 10);
        root.addAndMakeVisible(popup);
        root.AddChildComponent(popup);
    }
    ReferencePosition Read(const std::string& xml)
    {
        ParsedNode node(xml);
        ReferencePosition position;
        position.mReferenceName = "ref";
        position.ReadFromNode(node.document.first_node(), nullptr, "popup", shared.Context());
        position.FindReferenceComponent(&root);
        return position;
    }
    std::string Failure(const std::string& xml)
    {
        try
        {
            auto position = Read(xml);
            position.InitRefPosition(popup);
        }
        catch (const CException& e)
        {
            return e.what();
        }
        return "";
    }
    SmartComponent root {"root"};
    SmartComponent* reference;
    SmartComponent* popup;
    Korvane::JuceKorvaneLib::Tests::LayoutTables shared;
};
} // namespace

TEST_F(ReferencePositionTest, AlignmentTokensPlaceThePopup)
{
    auto below = Read(R"(<p rf-alignment="BOLI"/>)");
    EXPECT_EQ(below.mAlignment, 3 | 16);
    below.ComputeRefPosition(popup);
    EXPECT_FLOAT_EQ(below.mY, 120.0f);      // below the reference
    EXPECT_FLOAT_EQ(below.mX, 110.0f);      // right edges aligned
    auto centred = Read(R"(<p rf-alignment="C"/>)");
    centred.ComputeRefPosition(popup);
    EXPECT_FLOAT_EQ(centred.mX, 105.0f);
    EXPECT_FLOAT_EQ(centred.mY, 105.0f);
    auto padded = Read(R"(<p rf-alignment="CTO" rf-padding-alignment="5"/>)");
    padded.ComputeRefPosition(popup);
    EXPECT_FLOAT_EQ(padded.mY, 95.0f);
    auto absolute = Read(R"(<p rf-alignment="0" rf-x="10" rf-y="20"/>)");
    absolute.InitRefPosition(popup);
    EXPECT_TRUE(absolute.mAbsolutePosition);
    EXPECT_FLOAT_EQ(absolute.mX, 10.0f / 400.0f);
    auto above = Read(R"(<p rf-alignment="0"/>)");
    above.InitRefPosition(popup);
    EXPECT_FLOAT_EQ(above.mX, 100.0f / 400.0f);
    EXPECT_FLOAT_EQ(above.mY, 90.0f / 300.0f);
}

TEST_F(ReferencePositionTest, SyntaxAndPlacementErrors)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {R"(<p rf-alignment="T"/>)", "bad alignment syntax for reference position: \"T\""},
        {R"(<p rf-alignment="XO"/>)", "bad alignment syntax for reference position: \"XO\""},
        {R"(<p rf-alignment="TOB"/>)", "bad alignment syntax for reference position: \"TOB\""},
        {R"(<p rf-x="3" rf-alignment="TO"/>)", "popup : rf-alignment is not compatible with rf-{x|y}[-rel]"},
        {R"(<p rf-alignment="0" rf-y="5"/>)", "Component not well positionned - x:-1.000000"},
        {R"(<p rf-alignment="0" rf-x="390" rf-y="5"/>)", "Component too large - x:390.000000 w:40 pw:400 for component ref"},
    };
    for (const auto& [xml, text] : cases)
        EXPECT_EQ(Failure(xml).substr(0, text.size()), text) << xml;
    ReferencePosition missing;
    missing.mReferenceName = "nothing";
    EXPECT_THROW(missing.FindReferenceComponent(&root), CException);
}

TEST_F(ReferencePositionTest, LegacyNameAndOversizedPopups)
{
    // The legacy attribute name places like the current one.
    auto legacy = Read(R"(<p custom-comp-placement="BOLI"/>)");
    EXPECT_EQ(legacy.mAlignment, 3 | 16);
    legacy.ComputeRefPosition(popup);
    EXPECT_FLOAT_EQ(legacy.mX, 110.0f);
    EXPECT_FLOAT_EQ(legacy.mY, 120.0f);
    // Aligned placement keeps a popup that fits inside its parent...
    auto right = Read(R"(<p rf-alignment="CTO"/>)");
    reference->setBounds(380, 100, 20, 20);
    right.ComputeRefPosition(popup);
    EXPECT_LE(right.mX + 40.0f, 400.0f);
    EXPECT_GE(right.mX, 0.0f);
    // ...and one wider than the parent ends left of it and is refused.
    popup->setBounds(0, 0, 500, 10);
    EXPECT_EQ(Failure(R"(<p rf-alignment="CTO"/>)").substr(0, 34), "Component not well positionned - x");
}
