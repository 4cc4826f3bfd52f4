// Flex containers and dynamic lists built from their layout elements: attributes, placement,
// adapted length and its animation, elements made, removed, connected and placed.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/KorvaneContext.h"
#include "GuiSharedConstants.h"
#include "DeclarativeUI/SignalConnector.h"
#include "actions/layout/Flex.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/DynaList.h"
#include "widgets/indicators/Spinner.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class FlexAndListTest : public ::testing::Test
{
protected:
    FlexAndListTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", BuilderTest::Layout(R"(<components x="0" y="0">)" + components + "</components>")));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    template <typename T>
    T* FindAs(const std::string& name)
    {
        return dynamic_cast<T*>(Find(name));
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

// ---- Flex ----

TEST_F(FlexAndListTest, FlexAttributesChooseTheFlexBoxSettings)
{
    ASSERT_EQ(Build(R"(
        <flex-horizontal title="Row" x="0" y="0" w="300" h="50" reverse="1" horizontal-align="center"
                         align-items="flex-end" wrap="wrapReverse"/>
        <flex-vertical title="Column" x="0" y="60" w="100" h="300" vertical-align="space-between"
                       horizontal-align="bogus-is-not-read"/>
        <flex-horizontal title="Plain" x="0" y="400" w="100" h="50"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* row = FindAs<Flex>("Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mFlexBox.flexDirection, juce::FlexBox::Direction::rowReverse);
    EXPECT_EQ(row->mFlexBox.justifyContent, juce::FlexBox::JustifyContent::center);
    EXPECT_EQ(row->mFlexBox.alignItems, juce::FlexBox::AlignItems::flexEnd);
    EXPECT_EQ(row->mFlexBox.flexWrap, juce::FlexBox::Wrap::wrapReverse);
    auto* column = FindAs<Flex>("Column");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->mFlexBox.flexDirection, juce::FlexBox::Direction::column);
    EXPECT_EQ(column->mFlexBox.justifyContent, juce::FlexBox::JustifyContent::spaceBetween);
    auto* plain = FindAs<Flex>("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mFlexBox.justifyContent, juce::FlexBox::JustifyContent::flexStart);
    EXPECT_EQ(plain->mFlexBox.alignContent, juce::FlexBox::AlignContent::flexStart);
    EXPECT_EQ(plain->mFlexBox.alignItems, juce::FlexBox::AlignItems::stretch);
    EXPECT_TRUE(plain->mForceScaleResize);
    EXPECT_EQ(plain->mAnimationDurationMs, 200);
    EXPECT_EQ(plain->mEasingType, 5) << "OutCubic";
    EXPECT_TRUE(plain->IsLayoutReady());
}

TEST_F(FlexAndListTest, FlexSettingsAreAttributesOfTheContainer)
{
    ASSERT_EQ(Build(R"(<flex-horizontal title="Row" x="0" y="0" w="300" h="50" wrap="wrap"/>
        <smartcomponent title="Driver" x="0" y="60" w="10" h="10"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* row = FindAs<Flex>("Row");
    ASSERT_NE(row, nullptr);
    const AttributesMap& map = row->GetAttributesMap();
    for (const char* name : {"direction", "wrap", "vertical-align", "align-items", "horizontal-align",
                             "ignore-visible-state", "animation-duration", "easing-type", "title", "bg-color"})
        EXPECT_NE(map.Find(name), nullptr) << name;
    EXPECT_EQ(map.GetAttribute("wrap").mGetter(*row).AsInt(), 1);
    EXPECT_TRUE(row->mAdaptVertically) << "a wrapping row adapts its height";
    map.GetAttribute("direction").mSetter(*row, AttributeValue(2)); // column: the record follows
    EXPECT_EQ(row->mFlexBox.flexDirection, juce::FlexBox::Direction::column);
    EXPECT_FALSE(row->mAdaptVertically) << "column with wrap adapts the width";
    map.GetAttribute("direction").mSetter(*row, AttributeValue(9));
    EXPECT_EQ(row->mFlexBox.flexDirection, juce::FlexBox::Direction::columnReverse) << "brought back into range";
    map.GetAttribute("easing-type").mSetter(*row, AttributeValue(5));
    EXPECT_EQ(row->mEasingType, 5);
}

TEST_F(FlexAndListTest, BadFlexValuesNameTheirAttribute)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" wrap="wrap-reverse"/>)",
         "wrap: 'wrap-reverse' doesn't exist."},
        {R"(<flex-vertical title="F" x="0" y="0" w="10" h="10" vertical-align="middle"/>)",
         "vertical-align: 'middle' doesn't exist."},
        {R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" align-content="start" align-items="top"/>)",
         "align-content: 'start' doesn't exist."},
    };
    for (const auto& [layout, message] : cases)
    {
        EXPECT_EQ(Build(layout), 0) << layout;
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(FlexAndListTest, RowPlacesItsChildrenAndAdaptsItsWidth)
{
    ASSERT_EQ(Build(R"(
        <flex-horizontal title="Row" x="10" y="0" w="300" h="50" adapt-to-children-length="1">
          <smartcomponent title="A" x="0" y="0" w="40" h="20"/>
          <smartcomponent title="B" x="0" y="0" w="60" h="20" flex-margin-left="5" flex-margin-right="7"/>
        </flex-horizontal>
        <flex-horizontal title="Empty" x="0" y="100" w="300" h="50" adapt-to-children-length="1"/>
        <flex-horizontal title="Grow" x="0" y="200" w="300" h="50">
          <smartcomponent title="Fixed" x="0" y="0" w="100" h="20"/>
          <smartcomponent title="Stretched" x="0" y="0" w="10" h="20" flex="1"/>
        </flex-horizontal>)"),
              1)
        << mBuilder->GetLastError();
    EXPECT_EQ(Find("A")->getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
    EXPECT_EQ(Find("B")->getBounds(), juce::Rectangle<int>(45, 0, 60, 20));
    EXPECT_EQ(Find("Row")->getWidth(), 105 + 7 + 1) << "last right edge, its right margin and 1";
    EXPECT_EQ(Find("Row")->getX(), 10);
    EXPECT_EQ(Find("Empty")->getWidth(), 1);
    EXPECT_EQ(Find("Stretched")->getBounds(), juce::Rectangle<int>(100, 0, 200, 20)) << "a growing child fills the rest";

    Find("A")->setVisible(false);
    EXPECT_EQ(Find("B")->getX(), 5) << "hiding a child lays the row out again";
    EXPECT_EQ(Find("Row")->getWidth(), 5 + 60 + 7 + 1);
}

TEST_F(FlexAndListTest, AdaptedLengthAnimatesAlongItsCurve)
{
    const std::pair<const char*, int> cases[] = {{"Linear", 200}, {"OutCubic", 275}};
    for (const auto& [easing, halfway] : cases)
    {
        SmartComponent parent("parent");
        parent.setSize(800, 100);
        KorvaneContext context;
        context.mView = &parent;
        parent.SetContext(&context);
        auto* flex = new Flex("flex");
        flex->setBounds(0, 0, 100, 50);
        flex->mAdaptToChildrenLength = true;
        flex->mAnimateResize = true;
        flex->mAnimationDurationMs = 200;
        flex->mEasingType = GetEasingType(easing);
        parent.addAndMakeVisible(flex);
        parent.AddChildComponent(flex);
        flex->SetContext(&context);
        auto* child = new SmartComponent("child");
        child->setSize(299, 20);
        flex->addAndMakeVisible(child);
        flex->AddChildComponent(child);
        flex->InitAfterAllGUILoaded();
        ASSERT_TRUE(flex->IsAnimating()) << "a wanted width of 300 starts the animation";
        EXPECT_EQ(flex->getWidth(), 100);
        const int64_t start = flex->GetLastTickMs();
        flex->OnAnimationTick(start + 100);
        EXPECT_EQ(flex->getWidth(), halfway) << easing;
        flex->PerformLayout(); // ignored while animating
        EXPECT_EQ(flex->getWidth(), halfway);
        flex->OnAnimationTick(start + 200);
        EXPECT_EQ(flex->getWidth(), 300) << easing;
        EXPECT_FALSE(flex->IsAnimating());
        EXPECT_NEAR(parent.FindChildEntry(flex)->unscaledW, 300.0, 1e-9) << "the parent keeps the new length";
        parent.SetContext(nullptr);
    }
}

// ---- Dynamic list ----

TEST_F(FlexAndListTest, ListMakesItsInitialElementsAndResizes)
{
    ASSERT_EQ(Build(R"(
        <dynalist title="List" x="0" y="0" w="200" h="300" template-comp="row" initial-nb-elem="3" padding="4">
          <smartcomponent title="row" x="0" y="0" w="200" h="20">
            <smartcomponent title="label" x="0" y="0" w="50" h="20"/>
          </smartcomponent>
        </dynalist>)"),
              1)
        << mBuilder->GetLastError();
    auto* list = FindAs<DynaList>("List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetElementCount(), 3u);
    for (const char* name : {"0row", "1row", "2row", "0label", "2label"})
        EXPECT_NE(list->GetChildComponent(name, true), nullptr) << name;
    EXPECT_FALSE(list->GetChildComponent("row", false)->isVisible()) << "the template stays hidden";
    EXPECT_EQ(list->getHeight(), 4 + 3 * (4 + 20)) << "padding before and between the visible elements";
    EXPECT_EQ(list->mFlexBox.flexDirection, juce::FlexBox::Direction::column);

    Tests::CallSlot(*list, "Resize", 1);
    EXPECT_EQ(list->GetElementCount(), 1u);
    EXPECT_EQ(list->GetChildComponent("1row", false), nullptr);
    EXPECT_EQ(list->GetChildComponent("2row", false), nullptr);
    Tests::CallSlot(*list, "Resize", 1);
    EXPECT_EQ(list->GetElementCount(), 1u);
    Tests::CallSlot(*list, "DeleteBack");
    Tests::CallSlot(*list, "DeleteBack");
    EXPECT_EQ(list->GetElementCount(), 0u);
    EXPECT_EQ(list->getHeight(), 4) << "an empty list is its padding high";
    Tests::CallSlot(*list, "EmplaceBack");
    EXPECT_NE(list->GetChildComponent("0row", false), nullptr);
}

TEST_F(FlexAndListTest, ListConnectionsJoinComponentsInsideEachElement)
{
    ASSERT_EQ(Build(R"x(
        <dynalist title="List" x="0" y="0" w="200" h="300" template-comp="row">
          <smartcomponent title="row" x="0" y="0" w="200" h="20">
            <smartcomponent title="button" x="0" y="0" w="50" h="20"/>
            <smartcomponent title="label" x="60" y="0" w="50" h="20"/>
          </smartcomponent>
          <signals><for src="I" from="1" to="1"><connect src="button" signal="MouseClick" dest="label" slot="SetText('I')"/></for></signals>
        </dynalist>)x"),
              1)
        << mBuilder->GetLastError();
    auto* list = FindAs<DynaList>("List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mConnectionRecords.size(), 1u);
    Tests::CallSlot(*list, "Resize", 5);
    auto* button = list->GetChildComponent("4button", true);
    auto* label = list->GetChildComponent("4label", true);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    button->mouseDown(Tests::MouseEventOn(*button));
    EXPECT_EQ(label->GetText(), "1");
    EXPECT_NE(list->GetChildComponent("3label", true)->GetText(), "1") << "other elements are not joined";

    list->mConnectionRecords.front().destination = "nowhere";
    EXPECT_EQ(BuilderTest::ErrorText([&] { list->EmplaceBack(); }), "List: can't find signal dest 5nowhere");
}

TEST_F(FlexAndListTest, GridFillsRowsFromLeftToRight)
{
    const std::pair<int, std::vector<juce::Point<int>>> cases[] = {
        {330, {{10, 10}, {120, 10}, {230, 10}, {10, 40}}},
        {100, {{10, 10}, {10, 40}, {10, 70}, {10, 100}}},
    };
    for (const auto& [width, places] : cases)
    {
        const std::string layout = R"(<dynalist title="List" x="0" y="0" w=")" + std::to_string(width) +
                                   R"(" h="300" template-comp="cell" display="grid" padding="10" initial-nb-elem="4">
              <smartcomponent title="cell" x="0" y="0" w="100" h="20"/></dynalist>)";
        ASSERT_EQ(Build(layout), 1)
            << mBuilder->GetLastError();
        auto* list = FindAs<DynaList>("List");
        ASSERT_NE(list, nullptr);
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_EQ(list->GetElements()[i]->getPosition(), places[i]) << width << " element " << i;
        EXPECT_EQ(list->getHeight(), 10 + places.back().y + 20);
    }
}

TEST_F(FlexAndListTest, ListErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<dynalist title="List" x="0" y="0" w="10" h="10"/>)", "template-comp"},
        {R"(<dynalist title="List" x="0" y="0" w="10" h="10" template-comp="row"/>)",
         "List: can't find template_comp 'row'. Must be a direct child of List."},
        {R"(<dynalist title="List" x="0" y="0" w="10" h="10" template-comp="row"><smartcomponent title="row" x="0" y="0" w="10" h="10"/>
            <signals><connect src="row" signal="MouseClick" dest="row"/></signals></dynalist>)",
         "slot"},
    };
    for (const auto& [layout, message] : cases)
    {
        EXPECT_EQ(Build(layout), 0) << layout;
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
}

// ---- Spinner ----

TEST_F(FlexAndListTest, SpinnerTurnsByItsPeriodAndStopsUpright)
{
    ASSERT_EQ(Build(R"(
        <spinner title="Busy" x="0" y="0" w="20" h="20" period="2"/>
        <spinner title="Back" x="0" y="0" w="20" h="20" period="-2"/>
        <spinner title="Idle" x="0" y="0" w="20" h="20" period="1" spinning="false"/>
        <spinner title="Still" x="0" y="0" w="20" h="20" period="0"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* busy = FindAs<Spinner>("Busy");
    ASSERT_NE(busy, nullptr);
    EXPECT_NEAR(busy->GetAngleStep(), 0.0628318, 1e-6) << "100 ticks per turn";
    EXPECT_TRUE(busy->IsSpinning());
    for (int i = 0; i < 150; ++i)
        busy->Tick();
    EXPECT_NEAR(busy->GetAngle(), 0.0628318f * 50.0f, 1e-3f) << "a full turn wraps";
    EXPECT_FALSE(busy->getTransform().isIdentity());
    Tests::CallSlot(*busy, "SetSpinning", 0);
    EXPECT_FALSE(busy->IsSpinning());
    EXPECT_FALSE(busy->IsTurning());
    EXPECT_EQ(busy->GetAngle(), 0.0f);
    EXPECT_TRUE(busy->getTransform().isIdentity());

    auto* back = FindAs<Spinner>("Back");
    for (int i = 0; i < 130; ++i)
        back->Tick();
    EXPECT_LT(back->GetAngle(), 0.0f);
    EXPECT_GT(back->GetAngle(), -6.2831853f);
    EXPECT_FALSE(FindAs<Spinner>("Idle")->IsSpinning());
    EXPECT_EQ(FindAs<Spinner>("Still")->GetAngleStep(), 0.0f) << "no infinite step";

    EXPECT_EQ(Build(R"(<spinner title="S" x="0" y="0" w="20" h="20"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (period) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}
} // namespace
