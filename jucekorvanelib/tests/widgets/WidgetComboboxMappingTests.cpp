// The combo box's display mapping (order, exclusions, sub-menus, disabled and renamed items), its
// slots and signals (every value written within 0 ... 1), the text cut by whole characters, the
// additional on/off parameter and the failures of its attributes.

#include "TextWidgetTestSupport.h"

#include "widgets/choices/Combobox.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using TextWidgetTest::Gui;
using TextWidgetTest::Recorder;
using TextWidgetTest::SlotCall;

namespace
{
constexpr uint32_t kWave4 = 31;
constexpr uint32_t kMode3 = 32;
constexpr uint32_t kSwitch2 = 33;
constexpr uint32_t kLevelC = 34;

class ComboboxMapping : public ::testing::Test
{
protected:
    ComboboxMapping()
    {
        auto& p = gui.builder->params;
        p[kWave4] = {"Wave", {"Saw", "Square", "Tri", "Sine"}, 0.0f};
        p[kMode3] = {"Mode", {"a", "b", "c"}, 0.0f};
        p[kSwitch2] = {"Sync", {"off", "on"}, 0.7f};
        p[kLevelC] = {"Level"};
    }
    TextWidgetTest::Param& P(uint32_t id) { return gui.builder->params[id]; }
    Combobox* Build(const std::string& attributes, const std::string& children = {})
    {
        const std::string element = "<combobox title=\"C\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" " + attributes + ">" +
                                    children + "</combobox>";
        return gui.Build(element) ? gui.Find<Combobox>("C") : nullptr;
    }
    Gui gui;
};
} // namespace

TEST_F(ComboboxMapping, ParameterValuesShowTheirItemAndOutOfRangeValuesTheNearestEnd)
{
    auto* box = Build(R"(param="Mode")");
    ASSERT_NE(box, nullptr) << gui.Error();
    for (const auto& [value, text] : std::vector<std::pair<float, std::string>> {
             {1.0f, "c"}, {0.5f, "b"}, {-0.2f, "a"}, {7.0f, "c"}, {std::numeric_limits<float>::quiet_NaN(), "a"}})
    {
        P(kMode3).value = value;
        box->UpdateViewFromModel(kMode3);
        EXPECT_EQ(box->GetText(), text) << value;
    }
}

TEST_F(ComboboxMapping, DisplayOrderHidesUnlistedItemsAndStepsThroughTheListedOnes)
{
    auto* box = Build(R"(param="Mode" display-order="2_0")");
    ASSERT_NE(box, nullptr) << gui.Error();
    EXPECT_EQ(box->GetNbMainEntries(), 2u);
    P(kMode3).value = 0.5f; // item 1, not displayed
    box->UpdateViewFromModel(kMode3);
    EXPECT_EQ(box->GetParamIdxDisplayed(), -1);
    auto next = SlotCall<void()>(*box, "SetNextItem");
    ASSERT_TRUE(next);
    next();
    EXPECT_FLOAT_EQ(P(kMode3).value, 1.0f); // displayed index 0 is item 2
    EXPECT_EQ(P(kMode3).openEdits, 0);
    next();
    EXPECT_FLOAT_EQ(P(kMode3).value, 0.0f);
    auto previous = SlotCall<void()>(*box, "SetPreviousItem");
    previous();
    EXPECT_FLOAT_EQ(P(kMode3).value, 1.0f);
}

TEST_F(ComboboxMapping, SubMenuEntriesFollowTheMainOnesAndAPickWritesTheirItem)
{
    auto* box = Build(R"(param="Wave" display-order="3_1")", R"(<submenu title="More" display-order="0_2"/>)");
    ASSERT_NE(box, nullptr) << gui.Error();
    ASSERT_EQ(box->GetSubMenus().size(), 1u);
    EXPECT_EQ(box->GetSubMenus()[0].entries, (std::vector<int> {2, 3}));
    Recorder clicked(*box, "ClickOnItem");
    Recorder clickedText(*box, "ClickOnItemString");
    box->ApplyMenuResult(4); // the sub-menu's "Tri"
    EXPECT_EQ(box->GetDisplayValue(), 3);
    EXPECT_FLOAT_EQ(P(kWave4).value, 2.0f / 3.0f);
    EXPECT_EQ(clicked.values, std::vector<std::string>({"3"}));
    EXPECT_EQ(clickedText.values, std::vector<std::string>({"Tri"}));
    // A dismissed menu writes and emits nothing.
    const auto writes = P(kWave4).writes.size();
    box->ApplyMenuResult(0);
    EXPECT_EQ(P(kWave4).writes.size(), writes);
    EXPECT_EQ(clicked.values.size(), 1u);
}

TEST_F(ComboboxMapping, TheThirdOfFourItemsIsTwoThirds)
{
    auto* box = Build(R"(param="Wave")");
    ASSERT_NE(box, nullptr) << gui.Error();
    box->ApplyMenuResult(3);
    EXPECT_FLOAT_EQ(P(kWave4).value, 2.0f / 3.0f);
    EXPECT_EQ(P(kWave4).edits, 1);
    EXPECT_EQ(P(kWave4).openEdits, 0);
}

TEST_F(ComboboxMapping, SwitchToIdxKeepsAnyItemWithinTheParameter)
{
    auto* box = Build(R"(param="Wave")");
    ASSERT_NE(box, nullptr) << gui.Error();
    Recorder written(*box, "ParameterValueChangedWithParamId");
    auto switchTo = SlotCall<void(int)>(*box, "SwitchToIdx");
    ASSERT_TRUE(switchTo);
    for (const auto& [item, value] :
         std::vector<std::pair<int, float>> {{2, 2.0f / 3.0f}, {9, 1.0f}, {-4, 0.0f}, {INT_MIN, 0.0f}, {INT_MAX, 1.0f}})
    {
        switchTo(item);
        EXPECT_FLOAT_EQ(P(kWave4).value, value) << item;
    }
    for (float w : P(kWave4).writes)
        EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << w;
    EXPECT_EQ(written.values.size(), 5u);
}

TEST_F(ComboboxMapping, TextsAreRenamedCutByWholeCharactersOrReplacedByADefault)
{
    P(kWave4).items = {"Saw", "Squ\xC3\xA9re", "Tri", "Sine"};
    auto* box = Build(R"(param="Wave" renamed-elements="Saw,Sawtooth" nb-char-max="4")");
    ASSERT_NE(box, nullptr) << gui.Error();
    EXPECT_EQ(box->GetText(), "Sawt");
    P(kWave4).value = 1.0f / 3.0f;
    box->UpdateViewFromModel(kWave4);
    EXPECT_EQ(box->GetText(), "Squ\xC3\xA9");
    // The menu lists the item texts, not the box's replacements.
    EXPECT_EQ(box->EntryText(0), "Saw");

    EXPECT_EQ(ComboboxView::CutToCharacters("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(ComboboxView::CutToCharacters("abc", -5), "abc");

    Gui other;
    other.builder->params = gui.builder->params;
    ASSERT_TRUE(other.Build(R"(<combobox title="D" param="Wave" default-text="Mode" x="0" y="0" w="80" h="20"/>)"))
        << other.Error();
    auto* fixed = other.Find<Combobox>("D");
    Recorder changed(*fixed, "TextChanged");
    auto setText = SlotCall<void(const std::string&, int)>(*fixed, "SetItemText");
    setText("Fourth", 3);
    other.builder->params[kWave4].value = 1.0f;
    fixed->UpdateViewFromModel(kWave4);
    EXPECT_EQ(fixed->GetText(), "Mode");
    ASSERT_FALSE(changed.values.empty());
    EXPECT_EQ(changed.values.back(), "Fourth");
}

TEST_F(ComboboxMapping, TheAdditionalParameterIsTheLastEntryAndPickingItTogglesIt)
{
    ASSERT_TRUE(gui.Build(R"(<combobox title="C" x="0" y="0" w="80" h="20">
                               <multiple_params param="Wave" title="main-param"/>
                               <multiple_params param="Sync" title="additional-param"/></combobox>)"))
        << gui.Error();
    auto* box = gui.Find<Combobox>("C");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->mHasAdditionalParam);
    box->ApplyMenuResult(5);
    EXPECT_FLOAT_EQ(P(kSwitch2).value, 0.0f);
    EXPECT_TRUE(P(kWave4).writes.empty());
}

TEST_F(ComboboxMapping, MalformedDisplayAttributesAreRefused)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(param="Mode" display-order="0_1_2_3")", " not well formed (idxVstX_idxVstY_...)"},
        {R"(param="Mode" display-order="0_5")", " out of order for indexParam 5"},
        {R"(param="Mode" display-order="0_x")", "'x' is not a number"},
        {R"(param="Mode" display-order="0" exclude-elements="a")", "C: display-order and exclude-elements are not compatible"},
        {R"(param="Mode" exclude-elements="z")", "C: exclude-elements: 'z' not found in text array."},
        {R"(param="Mode" disable-elements="z")", "C: disable-elements: 'z' not found in text array."},
        {R"(param="Mode" renamed-elements="a")", "C: renamed-elements badly formatted"},
        {R"(param="Mode" renamed-elements="z,y")", "C: renamed-elements: 'z' not found in text array."},
        {R"(param="Mode" display-drop-down="1" dropdown-icon-offset-x="4" responsive-drop-down="1")",
         "Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component C"},
        {R"(param="Level")", "should be discrete"},
    };
    for (const auto& c : cases)
    {
        Gui local;
        local.builder->params = gui.builder->params;
        EXPECT_FALSE(local.Build(std::string("<combobox title=\"C\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" ") +
                                 c.attributes + "/>"))
            << c.attributes;
        EXPECT_NE(local.Error().find(c.error), std::string::npos) << local.Error();
    }
}

TEST_F(ComboboxMapping, DisabledItemsExcludedItemsAndTheCurrentOne)
{
    auto* box = Build(R"(param="Wave" exclude-elements="Tri" disable-elements="Saw,Sine")");
    ASSERT_NE(box, nullptr) << gui.Error();
    EXPECT_EQ(box->GetDisplayToParam(), (std::vector<int> {0, 1, 3, -1}));
    EXPECT_EQ(box->GetDisabledItems(), (std::vector<bool> {true, false, false, true}));
    auto setDisabled = SlotCall<void(int, int)>(*box, "SetItemDisabled");
    setDisabled(9, 1); // outside: ignored
    setDisabled(1, 1);
    EXPECT_TRUE(box->GetDisabledItems()[1]);
    auto all = SlotCall<void(int)>(*box, "SetAllItemDisabled");
    all(0);
    EXPECT_EQ(box->GetDisabledItems(), (std::vector<bool>(4, false)));
}

TEST_F(ComboboxMapping, AnInterceptedClickOpensTheMenuOnlyWhenTheControllerLetsItGo)
{
    auto* box = Build(R"(param="Mode")");
    ASSERT_NE(box, nullptr) << gui.Error();
    P(kMode3).intercept = true;
    box->mouseDown(TextWidgetTest::MouseOn(*box));
    EXPECT_FALSE(box->IsMenuOpen());
    P(kMode3).keepsIntercepted = false;
    box->mouseDown(TextWidgetTest::MouseOn(*box));
    EXPECT_TRUE(box->IsMenuOpen());
    juce::PopupMenu::dismissAllActiveMenus();
}
