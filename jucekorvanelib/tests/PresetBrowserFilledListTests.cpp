// The filled list: the "simplefilledcomponent" element, items filled from names, selection
// signals, and the two keyboard navigation modes with their accessibility handlers and the
// items' place in the navigation layer.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "PresetBrowser/SimpleFilledComponent.h"
#include "actions/AccessibilityLayer.h"
#include "widgets/Button.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class FilledList : public ::testing::Test
{
protected:
    FilledList() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>")));
    }
    SimpleFilledComponent* List(const std::string& name)
    {
        return dynamic_cast<SimpleFilledComponent*>(mBuilder->GetShared().FindComponent(name));
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const char* const kTypes =
    R"(<simplefilledcomponent title="Types" x="0" y="0" w="300" h="20" item-h="20" elem-by-row="3" padding="10"/>)";
} // namespace

TEST_F(FilledList, FillsItemsInAGridAndReportsClickedSelections)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    Tests::CallSlot<const std::string&>(*list, "FillWithNames", std::string("Bass,Lead,Pad,Keys"));
    ASSERT_EQ(list->GetCount(), 4u);
    EXPECT_EQ(list->GetItem(1)->GetText(), "Lead");
    // The slot also selects every name it filled.
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string> {"Bass", "Keys", "Lead", "Pad"}));
    EXPECT_EQ(list->GetItem(0)->getTitle(), "Bass, use arrow keys to navigate through.");
    // Three columns of (300 - 2 * 10) / 3 pixels, the fourth item on the next row.
    EXPECT_EQ(list->GetItem(1)->getBounds(), juce::Rectangle<int>(103, 0, 93, 20));
    EXPECT_EQ(list->GetItem(3)->getBounds(), juce::Rectangle<int>(0, 30, 93, 20));

    SignalInfo info;
    ASSERT_TRUE(list->GetSignal("SelectedNames", info));
    std::vector<std::string> reported;
    boost::signals2::scoped_connection connection =
        boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string& t) { reported.push_back(t); });
    // A press toggles an item; the list reports what is selected now.
    Button* pad = list->GetItem(2);
    pad->mouseDown(Tests::MouseEventOn(*pad));
    EXPECT_FALSE(pad->GetToggleState());
    EXPECT_EQ(reported, std::vector<std::string> {"Bass,Keys,Lead"});

    // Shrinking hides the items beyond the count and keeps them for later.
    Tests::CallSlot<const std::string&>(*list, "FillWithNames", std::string("Drums"));
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_FALSE(list->GetItem(3)->isVisible());
    EXPECT_EQ(list->GetSelectedNames(), std::vector<std::string> {"Drums"});
}

TEST_F(FilledList, TabNavigationPutsTheItemsAfterTheListInItsLayerOnce)
{
    ASSERT_EQ(Build(kTypes), 1) << mBuilder->GetLastError();
    SimpleFilledComponent* list = List("Types");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);

    SmartComponent before("Before"), after("After");
    AccessibilityLayer layer("Main Layer");
    ASSERT_TRUE(layer.AddComponent(&before, 0));
    ASSERT_TRUE(layer.AddComponent(list, 1));
    ASSERT_TRUE(layer.AddComponent(&after, 2));
    list->SetArrowKeyNavigation(false);
    auto handler = list->createAccessibilityHandler();
    EXPECT_NE(dynamic_cast<SimpleFilledComponent::SimpleFilledComponentIgnoredAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::ignored);

    list->FillWithNames({"Bass", "Lead"});
    EXPECT_EQ(list->GetItem(0)->getTitle(), "Bass, use tab to navigate through.");
    const std::vector<SmartComponent*> expected {&before, list, list->GetItem(0), list->GetItem(1), &after};
    EXPECT_EQ(layer.GetComponents(), expected);
    // Refreshing or refilling never inserts an item twice; a new item follows the others.
    list->RefreshItem(0);
    list->FillWithNames({"Bass", "Lead", "Pad"});
    const std::vector<SmartComponent*> grown {&before, list, list->GetItem(0), list->GetItem(1), list->GetItem(2),
                                              &after};
    EXPECT_EQ(layer.GetComponents(), grown);
    EXPECT_EQ(list->GetLayerInsertOffset(), 4);
    EXPECT_THROW(list->RefreshItem(3), CException);
}

TEST_F(FilledList, NeedsAnItemHeight)
{
    EXPECT_EQ(Build(R"(<simplefilledcomponent title="NoHeight" x="0" y="0" w="300" h="20"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("item-h"), std::string::npos) << mBuilder->GetLastError();
}
