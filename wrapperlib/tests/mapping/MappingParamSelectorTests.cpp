// The parameter selector: its target menu by slot, ticks and the "Assign" entry, the click paths
// of macro selectors and of the mapping mode, the menu's answers, the arrow's layout and the
// selector registry.

#include "mapping/MappingWidgetsSupport.h"
#include "params/ParamsLogCapture.h"

#include "CException.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Macros/MacroContentPanel.h"
#include "Macros/ParamSelector.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>

using namespace MappingWidgetsTest;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr uint32_t kSelectorParam = 7;

/// A selector whose menu is captured instead of shown.
class TestSelector : public ParamSelector
{
public:
    using ParamSelector::ParamSelector;
    void ShowMenu(juce::PopupMenu menu, std::function<void(int)> done) override
    {
        mMenus.push_back(menu);
        mDone = std::move(done);
    }
    std::vector<juce::PopupMenu> mMenus;
    std::function<void(int)> mDone;
};

struct MenuItem
{
    std::string text;
    int id;
    bool ticked;
    std::vector<MenuItem> sub;
};

std::vector<MenuItem> Items(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        items.push_back({item.text.toStdString(), item.itemID, item.isTicked,
                         item.subMenu != nullptr ? Items(*item.subMenu) : std::vector<MenuItem> {}});
    }
    return items;
}

std::vector<std::string> Texts(const std::vector<MenuItem>& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    return texts;
}

class ParamSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMgr.AddParam("Osc Mod Dest", kSelectorParam, 0.0f);
        mMgr.mConfigs[0].mappingViews[kSelectorParam] = {};
        mMgr.mTargets = {{0, "Cutoff", "Cutoff"}, {1, "P1 Cutoff", "P1 Cutoff"}, {2, "P2 Drive", "P2 Drive"}};
    }
    std::unique_ptr<TestSelector> Make(ParamSelector::SAttributes attributes = {}, const std::string& param = "Osc Mod Dest")
    {
        return std::make_unique<TestSelector>("selector", mMgr, param, attributes);
    }
    static ParamSelector::SAttributes Destination(int32_t index)
    {
        ParamSelector::SAttributes attributes;
        attributes.mappingIndex = index;
        return attributes;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestMappingMgr mMgr;
};

struct SlotMenuCase
{
    uint32_t slot;
    std::vector<SelectableTarget> targets;
    std::vector<std::string> topLevel;
};

class ParamSelectorSlotMenu : public ParamSelectorTest, public ::testing::WithParamInterface<SlotMenuCase>
{
};

TEST_P(ParamSelectorSlotMenu, ShowsThePartsOfTheCurrentSlotAndAssignOnlyWhenThatPartHasTargets)
{
    mMgr.SetSlot(GetParam().slot);
    mMgr.mTargets = GetParam().targets;
    auto selector = Make(Destination(0));
    EXPECT_EQ(Texts(Items(selector->BuildMenu(mMgr.mTargets, "Cutoff"))), GetParam().topLevel);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ParamSelectorSlotMenu,
    ::testing::Values(
        SlotMenuCase {0, {{0, "Cutoff", "Cutoff"}}, {"Main", "Part 1", "Part 2", "-", "Assign"}},
        SlotMenuCase {1, {{0, "Cutoff", "Cutoff"}, {1, "Drive", "P1 Drive"}}, {"Main", "Part 1", "-", "Assign"}},
        SlotMenuCase {1, {{0, "Cutoff", "Cutoff"}, {2, "Drive", "P2 Drive"}}, {"Main", "Part 1", "-"}},
        SlotMenuCase {2, {{2, "Drive", "P2 Drive"}}, {"Main", "Part 2", "-", "Assign"}},
        SlotMenuCase {2, {{1, "Drive", "P1 Drive"}}, {"Main", "Part 2", "-"}}));

TEST_F(ParamSelectorTest, TicksTheEntryShowingTheSelectorsTextAndSkipsSectionsBeyondTheParts)
{
    ParamsLogCapture log;
    auto selector = Make(Destination(0));
    mMgr.mTargets.push_back({3, "Odd", "Odd"});
    const auto items = Items(selector->BuildMenu(mMgr.mTargets, "P1 Cutoff"));
    ASSERT_EQ(items.size(), 5u);
    ASSERT_EQ(items[0].sub.size(), 1u);
    EXPECT_FALSE(items[0].sub[0].ticked);
    ASSERT_EQ(items[1].sub.size(), 1u);
    EXPECT_EQ(items[1].sub[0].id, 2);
    EXPECT_TRUE(items[1].sub[0].ticked);
    EXPECT_EQ(items[2].sub.size(), 1u);
    EXPECT_FALSE(items[3].ticked);
    EXPECT_TRUE(log.Contains("Slot id = 3, should never happened"));

    const auto dash = Items(selector->BuildMenu(mMgr.mTargets, "-"));
    EXPECT_EQ(dash[3].id, -1);
    EXPECT_TRUE(dash[3].ticked);
}

TEST_F(ParamSelectorTest, AMacroSelectorOpensTheMacroInThePanelWithoutAMenu)
{
    mMgr.mMacroPositions[kSelectorParam] = 3;
    mMgr.SetSlot(1);
    mMgr.mSlotUpdatePending = true;
    MacroContentPanel panel("panel", mMgr);
    std::vector<std::string> emitted;
    panel.mOpenEditViewPanel.connect([&](int slot) { emitted.push_back("edit " + std::to_string(slot)); });
    panel.mOpenMacroPanel.connect([&] { emitted.push_back("open"); });
    auto selector = Make(Destination(-1));

    EXPECT_TRUE(selector->Click());
    EXPECT_TRUE(selector->mMenus.empty());
    EXPECT_EQ(emitted, (std::vector<std::string> {"edit 1", "open"}));
    EXPECT_EQ(mMgr.mEditedMacro, 2);
    EXPECT_EQ(mMgr.mModeCalls, std::vector<bool> {false});
    EXPECT_TRUE(mMgr.GetSelectorClick());
}

TEST_F(ParamSelectorTest, InMappingModeAPlainSelectedMappingOnlyEndsTheMode)
{
    MacroContentPanel panel("panel", mMgr);
    int closed = 0;
    panel.mCloseMacroPanel.connect([&] { ++closed; });
    mMgr.SetValue(kModeOnId, 1.0f);
    mMgr.SetSelectedMappingParam(kSelectorParam);
    auto selector = Make(Destination(0));

    EXPECT_FALSE(selector->Click());
    EXPECT_TRUE(selector->mMenus.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(mMgr.mModeCalls, std::vector<bool> {false});

    // A selected mapping that targets a macro closes the macro panel and opens the menu.
    mMgr.mMacroMapped.insert(kSelectorParam);
    EXPECT_FALSE(selector->Click());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(selector->mMenus.size(), 1u);
}

TEST_F(ParamSelectorTest, WithoutPopupAClickShowsNothing)
{
    ParamsLogCapture log;
    auto attributes = Destination(0);
    attributes.showPopup = false;
    auto selector = Make(attributes);
    selector->Click();
    EXPECT_TRUE(selector->mMenus.empty());
    EXPECT_TRUE(log.Contains("[param selector] do not show popup"));
}

TEST_F(ParamSelectorTest, AChosenEntryIsAssignedAndAFailedAssignmentResets)
{
    auto selector = Make(Destination(2));
    selector->SetText("-");
    selector->Click();
    ASSERT_TRUE(selector->mDone);
    selector->mDone(3);
    EXPECT_EQ(selector->GetText(), "P2 Drive");
    ASSERT_EQ(mMgr.mAssigned.size(), 1u);
    EXPECT_EQ(mMgr.mAssigned[0], std::make_tuple(std::string("Osc Mod Dest"), std::string("P2 Drive"), 2, 0));

    mMgr.mAssignAnswer = false;
    selector->HandleMenuResult(1, mMgr.mTargets, "-");
    EXPECT_EQ(selector->GetText(), "-");
    EXPECT_EQ(std::get<1>(mMgr.mAssigned.back()), "-");

    const std::size_t before = mMgr.mAssigned.size();
    selector->HandleMenuResult(0, mMgr.mTargets, "-");
    EXPECT_EQ(mMgr.mAssigned.size(), before);
}

TEST_F(ParamSelectorTest, AssignOnAnEmptySelectorStartsMappingModeOnThePlainTarget)
{
    MacroContentPanel panel("panel", mMgr);
    std::vector<int> edits;
    panel.mOpenEditViewPanel.connect([&](int slot) { edits.push_back(slot); });
    mMgr.mPlainMapped.insert(kSelectorParam);
    mMgr.mMapped[kSelectorParam] = 42;
    auto selector = Make(Destination(0));

    selector->HandleMenuResult(-2, mMgr.mTargets, "");
    ASSERT_FALSE(mMgr.mAssigned.empty());
    EXPECT_EQ(std::get<1>(mMgr.mAssigned.front()), "Empty");
    EXPECT_EQ(mMgr.mSelectedParts, std::vector<uint32_t> {0});
    EXPECT_EQ(edits, std::vector<int> {0});
    EXPECT_EQ(mMgr.AssignedPair(), std::make_pair(-1, 0));
    EXPECT_TRUE(mMgr.IsMappingInProgress());
    EXPECT_EQ(mMgr.GetSelectedMappingParam(), static_cast<int32_t>(kSelectorParam));
    EXPECT_EQ(mMgr.mCurrentTargets, std::vector<int32_t> {42});
    EXPECT_FLOAT_EQ(mMgr.Value(kMidiCCSelectedId), 42.0f);
}

TEST_F(ParamSelectorTest, AMissingMidiSelectionParameterFailsTheAssignInsideTheMenuCallbackOnly)
{
    ParamsLogCapture log;
    mMgr.RemoveParam("CurrentParamIdSelectedForMidiCCAssignment");
    mMgr.mSelectAnswer = 9;
    auto selector = Make(Destination(0));
    selector->SetText("Cutoff");
    selector->Click();
    ASSERT_TRUE(selector->mDone);
    EXPECT_NO_THROW(selector->mDone(-2));
    EXPECT_TRUE(log.Contains("ParamInterface for reserved internal CurrentParamIdSelectedForMidiCCAssignment not found"));
    EXPECT_THROW(selector->HandleMenuResult(-2, mMgr.mTargets, "Cutoff"), std::out_of_range);
}

TEST_F(ParamSelectorTest, TheArrowTakesTheLastTenthOfTheWidthUnlessItsColourIsTransparent)
{
    auto hidden = Make();
    hidden->setBounds(0, 0, 100, 24);
    hidden->mTextW = 0.5f;
    const int before = hidden->GetTextWidth();
    hidden->UpdateLayout();
    EXPECT_EQ(hidden->GetTextWidth(), before);
    EXPECT_TRUE(hidden->GetArrowPath().isEmpty());

    ParamSelector::SAttributes attributes;
    attributes.arrowColour = juce::Colour(0xFF00FF00u);
    auto shown = Make(attributes);
    shown->setBounds(0, 0, 100, 24);
    shown->UpdateLayout();
    EXPECT_EQ(shown->GetTextWidth(), 90);
    EXPECT_EQ(shown->GetArrowPath().getBounds(), juce::Rectangle<float>(91.0f, 10.0f, 8.0f, 4.0f));
}

TEST_F(ParamSelectorTest, TheArrowIsPaintedOnlyWhileTheSelectorShowsATargetAndTakesClicks)
{
    ParamSelector::SAttributes attributes;
    attributes.arrowColour = juce::Colour(0xFF00FF00u);
    auto selector = Make(attributes);
    selector->setBounds(0, 0, 100, 24);
    selector->UpdateLayout();
    const auto arrowPixel = [&selector] {
        juce::Image image(juce::Image::ARGB, 100, 24, true);
        juce::Graphics g(image);
        selector->PaintDebugOutline(g);
        return image.getPixelAt(95, 11);
    };
    EXPECT_EQ(arrowPixel(), juce::Colour(0xFF00FF00u));
    selector->SetHasTarget(false);
    EXPECT_EQ(arrowPixel().getAlpha(), 0);
    selector->SetHasTarget(true);
    selector->setInterceptsMouseClicks(false, false);
    EXPECT_EQ(arrowPixel().getAlpha(), 0);
}

TEST_F(ParamSelectorTest, RegistersUnderItsParameterWhileItLivesOnlyWhereAnEntryExists)
{
    ParamsLogCapture log;
    auto& registry = mMgr.mConfigs[0].mappingViews;
    {
        auto first = Make();
        auto second = Make();
        EXPECT_EQ(registry[kSelectorParam], (std::vector<IMappingView*> {first.get(), second.get()}));
        first.reset();
        EXPECT_EQ(registry[kSelectorParam], std::vector<IMappingView*> {second.get()});
    }
    EXPECT_TRUE(registry[kSelectorParam].empty());

    mMgr.AddParam("Unlisted", 8, 0.0f);
    auto unlisted = Make({}, "Unlisted");
    EXPECT_EQ(registry.count(8), 0u);
    auto unknown = Make({}, "Nowhere");
    EXPECT_TRUE(log.Contains("ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: Nowhere"));
}

/// One parsed layout element.
class LayoutElement
{
public:
    explicit LayoutElement(const std::string& text) : mText(text.begin(), text.end())
    {
        mText.push_back('\0');
        mDocument.parse<0>(mText.data());
    }
    const rapidxml::xml_node<char>& Node() const { return *mDocument.first_node(); }

private:
    std::vector<char> mText;
    rapidxml::xml_document<char> mDocument;
};

TEST_F(ParamSelectorTest, TheBuilderMakesBothMappingWidgetsFromTheirElementsAndNothingElse)
{
    JucedViewComp root;
    JucedUIBuilder builder(nullptr, nullptr, &root, 0);
    builder.SetController(nullptr, &mMgr, 0);

    const LayoutElement selectorElement(
        R"(<param-selector title="sel" param="Osc Mod Dest" show-popup="0" mapping-index="5/2" indirection="1+1"
                           show-prefix="false" arrow-color="FF00FF00"/>)");
    auto widget = builder.CreateExtraWidget(selectorElement.Node(), "sel");
    auto* selector = dynamic_cast<ParamSelector*>(widget.get());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetParamName(), "Osc Mod Dest");
    const auto& attributes = selector->GetAttributes();
    EXPECT_FALSE(attributes.showPopup);
    EXPECT_EQ(attributes.mappingIndex, 2);
    EXPECT_EQ(attributes.indirection, 2);
    EXPECT_FALSE(attributes.showPrefix);
    EXPECT_EQ(attributes.arrowColour, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(attributes.rootView, &root);

    const LayoutElement defaults(R"(<param-selector title="plain" param="Osc Mod Dest"/>)");
    auto plain = builder.CreateExtraWidget(defaults.Node(), "plain");
    const auto& given = dynamic_cast<ParamSelector&>(*plain).GetAttributes();
    EXPECT_TRUE(given.showPopup);
    EXPECT_EQ(given.mappingIndex, -1);
    EXPECT_EQ(given.indirection, 0);
    EXPECT_EQ(given.arrowColour.getARGB(), SmartComponent::kUnsetColour);

    const LayoutElement panelElement(R"(<macro-content-panel title="macros"/>)");
    auto panel = builder.CreateExtraWidget(panelElement.Node(), "macros");
    ASSERT_NE(dynamic_cast<MacroContentPanel*>(panel.get()), nullptr);
    EXPECT_EQ(mMgr.GetMacroPanel(), panel.get());

    const LayoutElement other(R"(<knob title="k" param="1"/>)");
    EXPECT_EQ(builder.CreateExtraWidget(other.Node(), "k"), nullptr);
}

TEST_F(ParamSelectorTest, ASelectorNeedsTheEditorsRootView)
{
    SmartComponent root("root");
    JucedUIBuilder builder(nullptr, nullptr, &root, 0);
    builder.SetController(nullptr, &mMgr, 0);
    const LayoutElement element(R"(<param-selector title="sel" param="Osc Mod Dest"/>)");
    try
    {
        builder.CreateExtraWidget(element.Node(), "sel");
        FAIL() << "no exception";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_STREQ(e.what(),
                     "[ParamSelector] RootComponent should be a JucedViewComp(wrapperlib/src/Macros/ParamSelector:278)");
    }
}
} // namespace
