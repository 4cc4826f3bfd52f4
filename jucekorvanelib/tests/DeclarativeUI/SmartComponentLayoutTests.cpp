#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "images/KorvaneImageManager.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>

#include <memory>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A 400 x 200 parent into which components are read from one-line layout nodes.
class LayoutTest : public ::testing::Test
{
protected:
    LayoutTest()
    {
        Tests::EnsureJuce();
        parent.setSize(400, 200);
    }

    /// Reads the node into a new child of the parent (toolkit child first, table row after).
    SmartComponent* Read(const std::string& xml, juce::Rectangle<int> initial = {})
    {
        mBuffers.push_back(std::make_unique<std::vector<char>>(xml.begin(), xml.end()));
        mBuffers.back()->push_back('\0');
        mDocuments.push_back(std::make_unique<rapidxml::xml_document<char>>());
        mDocuments.back()->parse<0>(mBuffers.back()->data());
        const auto* node = mDocuments.back()->first_node();
        auto* child = new SmartComponent(node->first_attribute("title") ? node->first_attribute("title")->value() : "c");
        child->setBounds(initial);
        parent.addAndMakeVisible(child);
        try
        {
            SmartComponent::GetSmartComponentAttribute(node, child, shared.Context());
        }
        catch (...)
        {
            parent.removeChildComponent(child);
            delete child;
            throw;
        }
        parent.AddChildComponent(child);
        return child;
    }
    /// The text of the exception the node raises, "" when it reads.
    std::string Failure(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const CException& e)
        {
            return e.what();
        }
        return "";
    }

    SmartComponent parent {"parent"};
    Tests::LayoutTables shared;

private:
    std::vector<std::unique_ptr<std::vector<char>>> mBuffers;
    std::vector<std::unique_ptr<rapidxml::xml_document<char>>> mDocuments;
};
} // namespace

TEST_F(LayoutTest, PositionsAndSizesFromAbsoluteExpressionCentreAndOffsetForms)
{
    EXPECT_EQ(Read(R"(<c title="keep" x="10" y="20"/>)", {0, 0, 30, 20})->getBounds(), juce::Rectangle<int>(10, 20, 30, 20));
    EXPECT_EQ(Read(R"(<c title="centred" center-x="PW/2" y="0" w="FILL-300" h="10"/>)")->getBounds(),
              juce::Rectangle<int>(150, 0, 100, 10));
    EXPECT_EQ(Read(R"(<c title="sibling" x="10" y="30" w="50" h="40"/>)")->getBounds(), juce::Rectangle<int>(10, 30, 50, 40));
    EXPECT_EQ(Read(R"(<c title="after" offset-x="4"/>)")->getBounds(), juce::Rectangle<int>(64, 30, 50, 40));
    EXPECT_EQ(Read(R"(<c title="below" offset-y="PYB-30" w="5" h="5"/>)")->getBounds(), juce::Rectangle<int>(64, 70, 5, 5));
    EXPECT_EQ(Read(R"(<c title="xwins" x="3" offset-x="4" center-x="100" y="1" w="2" h="2"/>)")->getBounds(),
              juce::Rectangle<int>(3, 1, 2, 2));
    EXPECT_EQ(Read(R"(<c title="edge" x="300" y="0" w="100" h="200"/>)")->getBounds(), juce::Rectangle<int>(300, 0, 100, 200));
    EXPECT_EQ(Read(R"(<c title="free" x="350" y="0" w="100" h="10" check-bounds="0"/>)")->getRight(), 450);
    EXPECT_EQ(shared.numbers.count("THIS_W"), 0u);
}

TEST_F(LayoutTest, LayoutErrorsNameTheComponent)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {R"(<c title="a" x="301" y="0" w="100" h="10"/>)",
         "Horizontal Bounds Failure: a (x:301.000000,w:100.000000,right:401.000000) Parent : parent (w:400)\n"},
        {R"(<c title="a" x="0" y="195" w="10" h="10"/>)",
         "Vertical Bounds Failure: a (y:195.000000,h:10.000000,bot:205.000000) Parent : parent (h:200)\n"},
        {R"(<c title="a" x="-1" y="0" w="10" h="10"/>)", "Position X is negative for component a (x=-1.000000)"},
        {R"(<c title="a" y="0" w="10" h="10"/>)", "a: Attribute (x) required not defined"},
        {R"(<c title="a" x="0" y="0" w="10" h="0"/>)", "Height is negative or null for component a (h=0.000000)"},
        {R"(<c title="a" x="0" y="0" w="0" h="4"/>)", "Width is negative or null for component a (w=0.000000)"},
        {R"(<c title="a" x="0" y="0" w="10" h="scale"/>)", "a: 'scale' is available only when using an image to deduce the size."},
        {R"(<c title="a" x="0" y="0" w="scale" h="scale"/>)", "a: can't use 'scale' for both w and h."},
        {R"(<c title="a" x="0" y="0" w="1" h="1" align-self="middle"/>)", "a: 'middle' doesn't exist."},
        {R"(<c title="a" x="0" y="0" w="1" h="1" using-scale="1" using-desktop-scale="1"/>)",
         "a: Can't use both 'using-scale' and 'using-desktop-scale'"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" excluded-region="1,2,3"/>)",
         "Excluded region must explicit x, y, w & h coordinates for component a"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" popup-position="5"/>)",
         "Poupup position must be defined as a string \"x,y\" for component a"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" popup-position="a,5"/>)",
         "x and y position for popup must be integers for component a"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" popup-position="1.5,2"/>)",
         "x and y position for popup must be integers for component a"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" tooltip-container="none"/>)", "The tooltip container none has not been found."},
        {R"(<c title="a" x="0" y="0" w="10" h="10" clip-children="1" excluded-region="0,0,1,1"/>)",
         "a: excluded-region and clip-children are incompatible"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" fit-height-to-text="1" fit-width-to-text="1"/>)",
         "a: fit-height-to-text and fit-width-to-text are incompatible"},
        {R"(<c title="a" x="0" y="0" w="10" h="10"><graphics><circle title="d"/></graphics></c>)",
         "Unknown drawable type : circle for drawable d"},
        {R"(<c title="a" x="0" y="0" w="10" h="10" predefined-style="nothing"/>)", "Style nothing not existing"},
    };
    for (const auto& [xml, text] : cases)
    {
        const std::string failure = Failure(xml);
        EXPECT_EQ(failure.substr(0, text.size()), text) << xml;
    }
}

TEST_F(LayoutTest, StoredValuesFollowTheNode)
{
    auto* a = Read(R"(<c title="a" x="0" y="0" w="100" h="50" excluded-region="c,c,10,10" popup-position="10,-5"
        is-resizing="0" bg-image-margin-x="100" bg-image-margin-y="3" tooltip="tip" rotate="0" fg-color="FF102030"/>)");
    EXPECT_FLOAT_EQ(a->mExcludedX, 0.45f);
    EXPECT_FLOAT_EQ(a->mExcludedY, 0.4f);
    EXPECT_FLOAT_EQ(a->mExcludedW, 0.1f);
    EXPECT_FLOAT_EQ(a->mExcludedH, 0.2f);
    EXPECT_EQ(a->mPopupPosition, juce::Point<int>(10, -5));
    EXPECT_EQ(a->mPlacementMode, 0);
    EXPECT_FLOAT_EQ(a->mBgImageMarginX, 0.0f); // equal to the width: ignored
    EXPECT_FLOAT_EQ(a->mBgImageMarginY, 3.0f);
    EXPECT_EQ(a->mTooltip, "tip");
    EXPECT_EQ(a->mTooltipOffsetX, 1);
    EXPECT_FALSE(a->isTransformed());
    EXPECT_EQ(a->mForegroundColour.getARGB(), 0xFF102030u);
    EXPECT_EQ(a->mAlignSelf, 0);

    EXPECT_EQ(Read(R"(<c title="b" x="0" y="0" w="1" h="1" using-scale="0"/>)")->mPlacementMode, 0);
    EXPECT_EQ(Read(R"(<c title="b2" x="0" y="0" w="1" h="1"/>)")->mPlacementMode, 1);
    EXPECT_TRUE(Read(R"(<c title="shown" x="0" y="0" w="1" h="1" hide="0"/>)")->isVisible());
    EXPECT_FALSE(Read(R"(<c title="hidden" x="0" y="0" w="1" h="1" hide="2"/>)")->isVisible());
    EXPECT_EQ(Read(R"(<c title="s" x="0" y="0" w="1" h="1" align-self="stretch"/>)")->mAlignSelf, 4);
}

TEST_F(LayoutTest, StylesAndConstantsFeedTheReader)
{
    std::vector<char> styleText {'<', 's', ' ', 'w', '=', '"', '7', '"', ' ', 'h', '=', '"', '8', '"', '/', '>', '\0'};
    rapidxml::xml_document<char> styleDocument;
    styleDocument.parse<0>(styleText.data());
    shared.styles["small"] = styleDocument.first_node();
    shared.strings["TIP"] = "from constant";
    shared.numbers["MARGIN"] = 5;
    auto* c = Read(R"(<c title="styled" predefined-style="small" x="MARGIN*2" y="MARGIN" tooltip="TIP"/>)");
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(10, 5, 7, 8));
    EXPECT_EQ(c->mTooltip, "from constant");

    auto* g = Read(R"(<c title="g" x="0" y="0" w="30" h="20"><graphics><drawable title="d1"/><line title="l"/></graphics></c>)");
    EXPECT_EQ(g->mExtraDrawables.size(), 2u);
    EXPECT_DOUBLE_EQ(shared.numbers["PW"], 30.0);
    EXPECT_EQ(shared.numbers.count("PXB"), 0u);
}

TEST_F(LayoutTest, VectorBackgroundGivesTheProportionsAndIsTintedWithTheTextColour)
{
    const juce::File svg = juce::File::getSpecialLocation(juce::File::tempDirectory)
                               .getChildFile("qnx_layout_vector_" + juce::String(juce::Time::currentTimeMillis()) + ".svg");
    svg.replaceWithText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
                        R"(<rect x="0" y="0" width="200" height="100" fill="#000000"/></svg>)");
    KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
    const std::string path = svg.getFullPathName().toStdString();
    auto* c = Read(R"(<c title="vector" x="0" y="0" w="50" h="scale" bg-image=")" + path + R"("/>)");
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 50, 25));

    c->mTextColour = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(c->createComponentSnapshot(c->getLocalBounds()).getPixelAt(25, 12).getARGB(), 0xFF00FF00u);
    svg.deleteFile();
}
