// The preset result list and its header in a built GUI over a seeded library: counts, hearts,
// liking, tag shortcuts, the right-click menu's targets and deletion, dragging; the header's sort
// reset and count texts; the drop zone, the filter chip and the simple toolbar's list menu. A
// failing database met by the list's handlers, a timer, a host's call and the scan's worker.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/DropPresetComponent.h"
#include "PresetBrowser/filters/FilterItem.h"
#include "PresetBrowser/database/LibraryScan.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/panel/PresetsResultList.h"
#include "PresetBrowser/panel/PresetsResultListHeader.h"
#include "PresetBrowser/toolbar/SimpleBrowserToolbarPreset.h"
#include "dialogs/MessagePopup.h"
#include "widgets/Announcer.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
const char* const kListAttributes =
    R"(title-color="#FFFFFFFF" header-color="#FF202020" bar-color="#FF303030" font="Inter" )"
    R"(fontsize-title="14" fontsize="13" scrollbar-width="8" row-height="30" padding-x="0.02" )"
    R"(bg-hover-color="#FF404040" bg-active-color="#FF505050" text-hover-color="#FFE0E0E0" )"
    R"(text-active-color="#FFFFFFFF" text-color-grey="#FF909090")";

const char* const kListMessagePopup =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
  <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
  <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
</message-popup>)";

template <typename Signal>
Signal* ListSignalNamed(Signals& signals, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(signals.GetSignal(name, info)) << name;
    return info.value.empty() ? nullptr : boost::any_cast<Signal*>(info.value);
}

void ClickListItem(SmartComponent& component) { component.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }

juce::MouseEvent EventAt(juce::Component& target, float x, float y, juce::ModifierKeys mods, int64_t ms)
{
    const juce::Point<float> at(x, y);
    const juce::Time time(ms);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, time, at, time, 1, false);
}

class ResultListTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PresetBrowserTest::SetUp();
        mManager.SetPresetsRoot(mRoot.string());
        mManager.SetPresetBrowserController(std::move(mBrowser));
        Browser().RunFilterQuery(1, false);
        mRootComponent.setSize(640, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        auto& database = Browser().GetDatabase();
        database.AddTag("Red", "Red", "#FF0000");
        database.AddTag("Blue", "Blue", "#0000FF");
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        SetAnnouncementSink(nullptr);
        SetAccessibilityModeEnabled(false);
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    PresetBrowserController& Browser() { return mManager.GetPresetBrowserController(); }
    PresetsResultList& BuildList(const std::string& extra = {})
    {
        const std::string layout = std::string("<components x=\"0\" y=\"0\">") + kListMessagePopup +
                                   "<presetbrowserresultlist title=\"PRL\" x=\"0\" y=\"0\" w=\"600\" h=\"400\" " +
                                   kListAttributes + " " + extra + "/></components>";
        EXPECT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
        auto* list = dynamic_cast<PresetsResultList*>(mBuilder->GetShared().FindComponent("PRL"));
        EXPECT_NE(list, nullptr);
        list->setSize(600, 400);
        list->UpdateLayout();
        FillRows(*list);
        return *list;
    }
    /// The rows the browser would show for its results.
    void FillRows(PresetsResultList& list)
    {
        std::vector<SBrowserRow> rows;
        for (const PresetResultRow& result : Browser().GetResultRows())
        {
            SBrowserRow row;
            row.mName = result.mId.mName;
            row.mType = result.mId.mType + (result.mId.mSubtype.empty() ? "" : " > " + result.mId.mSubtype);
            row.mThird = result.mId.mSoundDesigner;
            row.mLiked = result.mId.mIsLiked;
            rows.push_back(row);
        }
        list.SetRows(rows);
        list.RowsChanged();
    }
    int RowOfName(const std::string& name) const
    {
        const auto& rows = mManager.GetPresetBrowserController().GetResultRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> TagsOf(const std::string& name)
    {
        return Browser().GetPresetTagsOfPath(Browser().GetResultRows()[static_cast<std::size_t>(RowOfName(name))].mFilePath);
    }
    MessagePopup* Messages() { return dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }

    IPresetManager mManager;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

struct LikedListener : PresetsResultList::IListener
{
    void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows) override { changes.push_back(rows); }
    std::vector<std::unordered_map<int, SBrowserRow>> changes;
};
} // namespace

TEST_F(ResultListTest, CountsColumnsAndTheHeartZone)
{
    PresetsResultList& list = BuildList();
    std::string count;
    ListSignalNamed<StringSignal>(list, "NbPresetsChanged")->connect([&count](const std::string& text) { count = text; });
    list.RowsChanged();
    EXPECT_EQ(count, "4 presets");
    list.SetRows({SBrowserRow()});
    list.RowsChanged();
    EXPECT_EQ(count, "1 preset");
    list.SetRows({});
    list.RowsChanged();
    EXPECT_EQ(count, "0 preset");
    EXPECT_EQ(list.GetRowText(5, 0), "");

    EXPECT_EQ(list.GetColumns().size(), 3u);
    const auto& first = list.GetColumns()[0];
    const int p = static_cast<int>(0.02f * 600.0f);
    const int c = p + (first.textX - first.x) / 2;
    const int a = list.GetRowHeight() / 4;
    EXPECT_FALSE(list.IsInHeartZone(c - a));
    EXPECT_FALSE(list.IsInHeartZone(c + a));
    EXPECT_TRUE(list.IsInHeartZone(c - a + 1));
    EXPECT_TRUE(list.IsInHeartZone(c));
}

TEST_F(ResultListTest, NameOnlyWinsOverTwoColumns)
{
    PresetsResultList& list = BuildList(R"(display-only-preset-name="1" display-only-two-columns="1")");
    ASSERT_EQ(list.GetColumns().size(), 1u);
    EXPECT_EQ(list.GetColumns()[0].justification, 36);
    EXPECT_EQ(list.GetColumnsToDisplay(), PresetsResultList::ColumnsToDisplay::NameOnly);
}

TEST_F(ResultListTest, HeartClicksAndControlLLikeTheSelectionAndKeepIt)
{
    PresetsResultList& list = BuildList();
    LikedListener listener;
    list.AddListener(&listener);
    list.SetSelection({0, 1, 2}, false);
    const auto& first = list.GetColumns()[0];
    const int heart = static_cast<int>(0.02f * 600.0f) + (first.textX - first.x) / 2;
    const int y = list.GetRowHeight() / 2;
    list.mouseUp(EventAt(list, static_cast<float>(heart), static_cast<float>(y), {}, 1000));
    EXPECT_EQ(list.GetSelection(), (std::vector<int> {0, 1, 2}));
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].size(), 3u);
    EXPECT_TRUE(list.GetRows()[1].mLiked);

    // Ctrl+L: the first selected row was liked, so every selected row is unliked.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(list.GetRows()[0].mLiked);
    EXPECT_FALSE(list.GetRows()[2].mLiked);
    list.RemoveListener(&listener);

    list.SetPresetLiked(list.GetRows()[3].mName, "", list.GetRows()[3].mType.substr(list.GetRows()[3].mType.find("> ") + 2),
                        true);
    EXPECT_TRUE(list.GetRows()[3].mLiked);
}

TEST_F(ResultListTest, ControlDigitTogglesATagOnTheSelectionAndAnnouncesIt)
{
    PresetsResultList& list = BuildList();
    std::vector<std::string> announced;
    SetAccessibilityModeEnabled(true);
    SetAnnouncementSink([&announced](const std::string& text, int) { announced.push_back(text); });

    // Nothing selected: no tag changes.
    list.SetSelection({}, false);
    list.keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE(TagsOf("Deep Sub").empty());

    list.SetSelection({RowOfName("Deep Sub")}, false);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(TagsOf("Deep Sub"), (std::vector<std::string> {"Red"}));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], "Preset Deep Sub added to tag Red");
    // Ctrl+Alt+1 is no tag shortcut; Ctrl+1 again removes it.
    list.keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ(TagsOf("Deep Sub"), (std::vector<std::string> {"Red"}));
    list.keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE(TagsOf("Deep Sub").empty());
    EXPECT_EQ(announced.back(), "Preset Deep Sub removed from tag Red");
    // A digit beyond the tags changes nothing.
    list.keyPressed(juce::KeyPress('9', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE(TagsOf("Deep Sub").empty());
}

TEST_F(ResultListTest, RightClickTargetsTheClickedRowAndDeleteRemovesExactlyIt)
{
    PresetsResultList& list = BuildList();
    const int selected = RowOfName("Warm Glass");
    const int clicked = RowOfName("Deep Sub");
    list.SetSelection({selected}, false);
    const float h = static_cast<float>(list.GetRowHeight());

    // Below the rows: no target, no menu.
    int shown = 0;
    SetPopupMenuRunner([&shown](const juce::PopupMenu&) { ++shown; return 0; });
    list.HandleRightClick(EventAt(list, 50.0f, h * 10.5f, juce::ModifierKeys::rightButtonModifier, 1));
    list.HandleRightClick(EventAt(list, 50.0f, h * 4.5f, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_EQ(shown, 0);

    std::vector<std::string> items;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        items = GetMenuItemTexts(menu);
        if (const juce::PopupMenu::Item* item = FindMenuItem(menu, {"Delete Preset"}))
            item->action();
        return -1;
    });
    list.HandleRightClick(EventAt(list, 50.0f, h * clicked + h / 2, juce::ModifierKeys::rightButtonModifier, 3));
    EXPECT_EQ(items, (std::vector<std::string> {"Delete Preset", "-", "Tags...", "Red", "Blue", "Add To Playlist", "-",
                                               "Copy To Bank"}));
    ASSERT_TRUE(Messages()->isVisible());
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Delete Preset");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "Are you sure you want to delete 1 preset?");
    const std::string clickedPath = Browser().GetResultRows()[static_cast<std::size_t>(clicked)].mFilePath;
    const std::string selectedPath = Browser().GetResultRows()[static_cast<std::size_t>(selected)].mFilePath;
    ClickListItem(*Messages()->GetButton(0));
    EXPECT_FALSE(fs::exists(clickedPath));
    EXPECT_TRUE(fs::exists(selectedPath));
    EXPECT_EQ(RowOfName("Deep Sub"), -1);
    EXPECT_NE(RowOfName("Warm Glass"), -1);
}

/// The list over a library that also holds a factory preset.
class FactoryResultListTest : public ResultListTest
{
protected:
    void WriteFactoryPresets() override
    {
        PresetDataId factory = MakeId("Factory", "Acid Line", "Lead", "Acid", "Ada");
        factory.mIsFactory = true;
        WriteLibraryPreset("Factory", factory);
    }
};

TEST_F(FactoryResultListTest, DeletingAFactoryPresetIsRefusedAndItsFileStays)
{
    PresetsResultList& list = BuildList();
    const int factory = RowOfName("Acid Line");
    const int user = RowOfName("Deep Sub");
    ASSERT_NE(factory, -1);
    const float h = static_cast<float>(list.GetRowHeight());
    const std::string factoryPath = Browser().GetResultRows()[static_cast<std::size_t>(factory)].mFilePath;
    const std::string userPath = Browser().GetResultRows()[static_cast<std::size_t>(user)].mFilePath;
    SetPopupMenuRunner([](const juce::PopupMenu& menu) {
        if (const juce::PopupMenu::Item* item = FindMenuItem(menu, {"Delete Preset"}))
            item->action();
        return -1;
    });
    // The factory preset alone, then with a user preset selected beside it.
    list.HandleRightClick(EventAt(list, 50.0f, h * factory + h / 2, juce::ModifierKeys::rightButtonModifier, 1));
    ASSERT_TRUE(Messages()->isVisible());
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "You are not allowed to delete the selected preset");
    ClickListItem(*Messages()->GetButton(0));
    list.SetSelection({factory, user}, false);
    list.HandleRightClick(EventAt(list, 50.0f, h * user + h / 2, juce::ModifierKeys::rightButtonModifier, 2));
    ASSERT_TRUE(Messages()->isVisible());
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Delete Presets");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "You are not allowed to delete the selected presets");
    ClickListItem(*Messages()->GetButton(0));
    EXPECT_TRUE(fs::exists(factoryPath));
    EXPECT_TRUE(fs::exists(userPath));
    EXPECT_NE(RowOfName("Acid Line"), -1);
}

TEST_F(ResultListTest, TheMenuTicksTagsOfAnyTargetAndChoosingOneTogglesItForAll)
{
    PresetsResultList& list = BuildList();
    list.SetSelection({0, 1, 2}, false);
    Browser().TagPresets("Blue", {Browser().GetResultRows()[1].mFilePath}, true);
    bool blueTicked = false;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        const juce::PopupMenu::Item* blue = FindMenuItem(menu, {"Blue"});
        blueTicked = blue != nullptr && blue->isTicked;
        return blue != nullptr ? blue->itemID : 0;
    });
    list.HandleRightClick(EventAt(list, 50.0f, 5.0f, juce::ModifierKeys::rightButtonModifier, 1));
    EXPECT_TRUE(blueTicked);
    for (int row : {0, 1, 2})
        EXPECT_TRUE(Browser().GetPresetTagsOfPath(Browser().GetResultRows()[static_cast<std::size_t>(row)].mFilePath).empty())
            << row;
    // Three targets, delete asks about 3 presets.
    list.ConfirmDelete({"a", "b", "c"});
    EXPECT_EQ(Messages()->GetTitleComponent()->GetText(), "Delete Presets");
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "Are you sure you want to delete 3 presets?");
    ClickListItem(*Messages()->GetButton(1));
}

TEST_F(ResultListTest, AStaleSelectionDoesNotReadPastTheRows)
{
    PresetsResultList& list = BuildList();
    list.SetSelection({3}, false);
    SBrowserRow only;
    only.mName = "Only";
    list.SetRows({only});
    list.RowsChanged();
    const juce::String before = list.getTitle();
    EXPECT_NO_THROW(list.UpdateAccessibilityTitle("", true));
    EXPECT_EQ(list.getTitle(), before) << "a selection past the rows names no row";
    SBrowserRow warm, deep;
    warm.mName = "Warm";
    deep.mName = "Deep";
    deep.mLiked = true;
    list.SetRows({warm, deep});
    list.SetSelection({1}, false);
    list.UpdateAccessibilityTitle("", true);
    EXPECT_EQ(list.getTitle().toStdString(), "Deep, liked") << "the title names the selected row";
}

TEST_F(ResultListTest, TheDragEndedCallbackRunsLaterAndSurvivesTheList)
{
    int calls = 0;
    {
        PresetsResultList& list = BuildList();
        list.mDragEndedCallback = [&calls] { ++calls; };
        list.DragEnded();
        list.DragEnded();
        mBuilder.reset();
    }
    EXPECT_EQ(calls, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(ResultListTest, HeaderCountTextsAndSortReset)
{
    const std::string header =
        std::string("<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"0\" w=\"600\" h=\"40\" ") +
        kListAttributes +
        R"(><button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>)"
        R"(<button title="PRL Header Featured Button" x="30" y="0" w="20" h="20"/></presetbrowserresultlistheader>)";
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + header +
                                                                             "</components>"))),
              1)
        << mBuilder->GetLastError();
    auto* built = dynamic_cast<PresetsResultListHeader*>(mBuilder->GetShared().FindComponent("PRL Header"));
    ASSERT_NE(built, nullptr);
    std::string count, results;
    ListSignalNamed<StringSignal>(*built, "NumSelectedText")->connect([&count](const std::string& t) { count = t; });
    ListSignalNamed<StringSignal>(*built, "NumSelectedShowResultsText")->connect([&results](const std::string& t) { results = t; });
    const struct
    {
        int selected, found;
        const char* text;
    } cases[] = {{0, 0, "0 preset"}, {1, 1, "1 preset"}, {3, 10, "10 presets ( 3 selected )"}, {1, 10, "10 presets"}};
    for (const auto& c : cases)
    {
        built->UpdateCountText(c.selected, c.found);
        EXPECT_EQ(count, c.text);
        EXPECT_EQ(results, "Show results (" + std::to_string(c.found) + ")");
    }
    struct Listener : PresetsResultListHeader::IListener
    {
        void OnColumnValueChosen(int column, int value, bool flag) override { chosen.push_back({column, value, flag}); }
        void OnSortChanged(int, int, bool) override {}
        void OnFavoritesToggled(bool, bool) override {}
        void OnFeaturedToggled(bool, bool) override {}
        std::vector<std::tuple<int, int, bool>> chosen;
    } listener;
    built->AddHeaderListener(&listener);
    built->ResetSort(-1);
    EXPECT_TRUE(listener.chosen.empty());
    built->ResetSort(1);
    EXPECT_EQ(built->GetColumns()[2].title, "BANK");
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], std::make_tuple(2, 1, false));
    EXPECT_EQ(built->GetActiveColumn(), 0u);
    built->RemoveHeaderListener(&listener);
}

TEST_F(ResultListTest, AHeaderWithoutItsFavouritesButtonIsRefused)
{
    const std::string header = std::string("<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"0\" w=\"600\" "
                                           "h=\"40\" ") +
                               kListAttributes + "/>";
    EXPECT_NE(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + header +
                                                                             "</components>"))),
              1);
    EXPECT_NE(mBuilder->GetLastError().find("PRL component is missing : PRL Header Favorites Button"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ResultListTest, TheSimpleToolbarFiltersByOneBankOrTypeAndGuardsDeletion)
{
    const std::string toolbar =
        R"(<simple_browser_toolbar_preset title="ToolbarPreset" x="0" y="0" w="600" h="40" inline-delete="1">
  <button title="Toolbar_Preset_Previous" x="0" y="0" w="40" h="40" monostable="1"/>
  <button title="Toolbar_Preset_Next" x="40" y="0" w="40" h="40" monostable="1"/>
  <button title="Toolbar_Preset_Preset" x="80" y="0" w="200" h="40" monostable="1"/>
  <button title="Toolbar_Preset_Favorite" x="280" y="0" w="40" h="40"/>
  <button title="Toolbar_Settings_Button" x="320" y="0" w="40" h="40"/>
</simple_browser_toolbar_preset>
)" + BuilderTest::PresetSaveForm(60);
    mManager.GetCurrentPreset().mId = MakeId("Bass", "Deep Sub", "Bass", "Sub Bass", "Ada");
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + toolbar +
                                                                             kListMessagePopup + "</components>"))),
              1)
        << mBuilder->GetLastError();
    auto* simple = dynamic_cast<SimpleBrowserToolbarPreset*>(mBuilder->GetShared().FindComponent("ToolbarPreset"));
    ASSERT_NE(simple, nullptr);
    std::vector<std::string> banks, types;
    juce::PopupMenu menu = simple->BuildPresetListMenu(banks, types);
    EXPECT_EQ(banks, (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(FindMenuItem(menu, {"Banks", "Bass"})->itemID, 2);
    EXPECT_EQ(FindMenuItem(menu, {"Banks", "Pads"})->itemID, 3);
    EXPECT_EQ(FindMenuItem(menu, {"Types", types.front()})->itemID, 4);
    EXPECT_TRUE(FindMenuItem(menu, {"ALL"})->isTicked);

    simple->ApplyPresetListChoice(3, banks, types);
    EXPECT_EQ(simple->mListFilterMode, 1);
    EXPECT_EQ(Browser().GetResultRows().size(), 2u);
    menu = simple->BuildPresetListMenu(banks, types);
    EXPECT_TRUE(FindMenuItem(menu, {"Banks", "Pads"})->isTicked);
    EXPECT_FALSE(FindMenuItem(menu, {"ALL"})->isTicked);
    simple->ApplyPresetListChoice(1, banks, types);
    EXPECT_EQ(Browser().GetResultRows().size(), 4u);

    // The current preset is deletable: "Delete current" asks and deletes its file.
    ASSERT_NE(FindMenuItem(menu, {"Delete current"}), nullptr);
    const std::string path = Browser().FindLibraryPresetFile(mManager.GetCurrentPreset().mId);
    ASSERT_FALSE(path.empty());
    simple->ApplyPresetListChoice(SimpleBrowserToolbarPreset::kDeleteCurrentId, banks, types);
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "Are you sure you want to delete preset Deep Sub?");
    ClickListItem(*Messages()->GetButton(0));
    EXPECT_FALSE(fs::exists(path));
    // One the library does not hold (or marked not deletable) is refused.
    simple->ApplyPresetListChoice(SimpleBrowserToolbarPreset::kDeleteCurrentId, banks, types);
    EXPECT_EQ(Messages()->GetMessageComponent()->GetText(), "You are not allowed to delete the selected preset");
}

TEST(PresetDropZone, FlashStepsFadeTheDragColour)
{
    DropPresetComponent zone("Drop", 2, false);
    zone.mDragColour = juce::Colour(0x80FF0000u);
    zone.StartFlash();
    std::vector<int> alphas;
    for (int i = 0; i < 11; ++i)
    {
        zone.timerCallback();
        alphas.push_back(zone.GetCurrentColour().getAlpha());
    }
    EXPECT_EQ(alphas.front(), 0x80);
    EXPECT_EQ(alphas[1], 0x73);
    EXPECT_EQ(alphas[2], 0x66);
    EXPECT_EQ(alphas.back(), 0);
    const uint32_t after = zone.GetFlashCountdown();
    zone.timerCallback();
    EXPECT_EQ(zone.GetFlashCountdown(), after);
    Tests::CallSlot<int>(zone, "DisableDropPreset", 1);
    EXPECT_FALSE(zone.IsDropEnabled());
    Tests::CallSlot<int>(zone, "DisableDropPreset", 0);
    EXPECT_TRUE(zone.IsDropEnabled());
}

TEST(PresetFilterChip, CornerRadiusFollowsTheSmallerSide)
{
    EXPECT_FLOAT_EQ(FilterItem::OutlineRadius(100.0f, 30.0f, 20.0f), 14.5f);
    EXPECT_FLOAT_EQ(FilterItem::OutlineRadius(100.0f, 60.0f, 10.0f), 9.5f);
    FilterItem chip("Bass", false);
    chip.setSize(100, 60);
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        chip.DrawGradientOutline(g, 0.0f, 0.0f, 100.0f, 60.0f, 10.0f, juce::Colours::white, juce::Colours::red, false);
    }
    // The sides are the dark colour whatever the two colours; the edges take theirs.
    const auto dark = [](juce::Colour c) {
        return c.getAlpha() > 0xF0 && std::abs(c.getRed() - 0x1E) < 6 && std::abs(c.getBlue() - 0x23) < 6;
    };
    EXPECT_TRUE(dark(image.getPixelAt(0, 30)));
    EXPECT_TRUE(dark(image.getPixelAt(99, 30)));
    EXPECT_EQ(image.getPixelAt(50, 0), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(50, 59), juce::Colours::red);
    juce::Image disabled(juce::Image::ARGB, 100, 60, true);
    chip.setEnabled(false);
    {
        juce::Graphics g(disabled);
        chip.DrawGradientOutline(g, 0.0f, 0.0f, 100.0f, 60.0f, 10.0f, juce::Colours::white, juce::Colours::red, false);
    }
    EXPECT_EQ(disabled.getPixelAt(50, 0).getAlpha(), 0);
}

namespace
{
/// A browser over a database that fails when asked to: the scan's writes of new rows (on its
/// worker) and the browser's reads of its own state.
class FailingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    std::atomic<bool> mFailScan {false};
    std::atomic<bool> mFailCalls {false};
    /// Waits (bounded, generously) for the library scan's pass to end.
    bool WaitForPassEnd() { return mScan->Pass().IsFinished(std::chrono::seconds(60)); }

protected:
    int64_t addPresetFromFile(const PresetDataId& id, const std::string& path, const LookupKeys& keys,
                              int64_t lastWrite, bool flag, bool hidden) override
    {
        if (mFailScan)
            throw DatabaseError(SQLITE_CORRUPT, "database disk image is malformed");
        return PresetBrowserController::addPresetFromFile(id, path, keys, lastWrite, flag, hidden);
    }
    // The product's browser reads the library for these (its playlists, its notes of a load).
    bool IsPlaylistBrowsing() const override
    {
        Fail("IsPlaylistBrowsing");
        return PresetBrowserController::IsPlaylistBrowsing();
    }
    void OnPresetLoaded(const PresetData& preset) override
    {
        Fail("OnPresetLoaded");
        PresetBrowserController::OnPresetLoaded(preset);
    }
    void Fail(const char* what) const
    {
        if (mFailCalls)
            throw DatabaseError(SQLITE_IOERR, std::string("disk I/O error in ") + what);
    }
};

/// The result list's fixture over a browser whose database can fail.
class DatabaseGuardTest : public ResultListTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        auto browser = std::make_unique<FailingBrowser>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        mScanBrowser = browser.get();
        return browser;
    }
    /// Every file of the library folder with its bytes.
    std::map<std::string, std::string> LibraryFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(mRoot / "Quartonyx Connect"))
            if (entry.is_regular_file())
            {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        return files;
    }
    /// The damage: every table of the database goes, so that every statement fails.
    void DamageDatabase()
    {
        PresetDatabase& database = Browser().GetDatabase();
        for (const std::string& table : database.QueryTexts(
                 SqlText("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            database.execute("DROP TABLE \"" + table + "\"");
    }
    static int DatabaseNotices(const std::vector<UserNotices::Notice>& notices)
    {
        int count = 0;
        for (const UserNotices::Notice& notice : notices)
            if (notice.text.find("database could not be read or written") != std::string::npos)
                ++count;
        return count;
    }

    FailingBrowser* mScanBrowser = nullptr;
};
} // namespace

TEST_F(DatabaseGuardTest, AFailingDatabaseLeavesNoCallTellsTheUserOnceAndChangesNoFile)
{
    PresetsResultList& list = BuildList();
    WriteLibraryPreset("User", MakeId("Pads", "New Pad"));
    const std::map<std::string, std::string> before = LibraryFiles();
    const auto& first = list.GetColumns()[0];
    const float heart = 0.02f * 600.0f + static_cast<float>(first.textX - first.x) / 2.0f;
    PresetData loaded;
    loaded.mId = Browser().GetResultRows().front().mId;
    struct Case
    {
        const char* path;
        std::function<void()> call;
        /// Where the failure is stopped and logged (empty: inside the library's own code).
        std::string stoppedAt;
    };
    const std::vector<Case> cases {
        // The scan's worker meets the failure on a new file; the watch timer takes the pass's end.
        {"the scan's worker",
         [&] {
             mScanBrowser->mFailScan = true;
             Browser().GetDatabase().execute("UPDATE Status SET timestamp = '0' WHERE name = 'DBUpdate'");
             Browser().Initialize(true, true, false);
             // The pass's end is its result, not the running flag its task clears just before.
             ASSERT_TRUE(mScanBrowser->WaitForPassEnd()) << "the scan did not end";
             Browser().timerCallback(0);
         },
         "PresetBrowserController::TakeFinishedPass"},
        // From here on every statement fails, and so do the browser's reads of its state.
        {"the watch timer",
         [&] {
             DamageDatabase();
             mScanBrowser->mFailCalls = true;
             Browser().timerCallback(0);
         },
         ""},
        {"a click on a row's heart", [&] { list.mouseUp(EventAt(list, heart, 15.0f, {}, 1000)); }, ""},
        {"a right click on a row",
         [&] { list.mouseUp(EventAt(list, 300.0f, 45.0f, juce::ModifierKeys::rightButtonModifier, 5000)); }, ""},
        {"Ctrl+L on the list", [&] { list.keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0)); },
         "PresetsResultList::keyPressed"},
        {"a host's load announced", [&] { mManager.AnnouncePresetLoaded(loaded, 0); },
         "IPresetManager::AnnouncePresetLoaded"},
    };
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 0; });
    UserNotices::Get().Clear();
    list.SetSelection({0}, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        QnxTest::LogCapture log({"database"});
        EXPECT_NO_THROW(c.call());
        if (!c.stoppedAt.empty())
        {
            EXPECT_EQ(log.Count(c.stoppedAt + ": the preset library's database failed"), 1) << log.All();
        }
    }
    mScanBrowser->mFailScan = false;
    mScanBrowser->mFailCalls = false;
    // The failures were many; the user hears of the database once.
    EXPECT_EQ(DatabaseNotices(UserNotices::Get().Take()), 1);
    EXPECT_EQ(LibraryFiles(), before);
}

TEST(DatabaseGuard, RunsTheCallAndStopsOnlyADatabaseFailure)
{
    UserNotices::Get().Clear();
    struct Case
    {
        const char* what;
        DatabaseCaller caller;
        std::function<void()> call;
        bool returned;
        int notices;
    };
    const std::vector<Case> cases {
        {"a call that works", DatabaseCaller::kUser, [] {}, true, 0},
        {"a user's call that fails", DatabaseCaller::kUser, [] { throw DatabaseError(SQLITE_IOERR, "disk I/O error"); },
         false, 1},
        {"a worker's call that fails", DatabaseCaller::kBackground,
         [] { throw DatabaseError(SQLITE_IOERR, "disk I/O error"); }, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UserNotices::Get().Clear();
        EXPECT_EQ(RunGuardingDatabase("test", c.caller, c.call), c.returned);
        EXPECT_EQ(static_cast<int>(UserNotices::Get().Take().size()), c.notices);
    }
    // Told once in the process, whatever path fails next.
    UserNotices::Get().Clear();
    for (int i = 0; i < 3; ++i)
        RunGuardingDatabase("test", DatabaseCaller::kUser, [] { throw DatabaseError(SQLITE_FULL, "database or disk is full"); });
    EXPECT_EQ(UserNotices::Get().Take().size(), 1u);
    EXPECT_EQ(RunGuardingDatabaseOr("test", DatabaseCaller::kUser, -1, [] { return 7; }), 7);
    EXPECT_EQ(RunGuardingDatabaseOr("test", DatabaseCaller::kUser, -1, []() -> int { throw DatabaseError(SQLITE_FULL, "full"); }),
              -1);
    // Another failure is not the database's: it goes on.
    EXPECT_THROW(RunGuardingDatabase("test", DatabaseCaller::kUser, [] { throw std::logic_error("bug"); }), std::logic_error);
}

namespace
{
struct ClickListener : PresetsResultList::IListener
{
    void OnLikedChanged(const std::unordered_map<int, SBrowserRow>&) override {}
    void OnRowClicked(int row, int kind) override
    {
        if (kind == ResultList::kDoubleClick)
            opened.push_back(row);
    }
    std::vector<int> opened;
};

BrowserResultRow ListedRow(const std::string& name, int64_t key, const std::string& file)
{
    BrowserResultRow row;
    row.mName = name;
    row.mKey = key;
    row.mFilePath = file;
    return row;
}
} // namespace

// The rows change between the two clicks of a double click (another instance changed the library):
// the second click opens the preset of the first one only where that preset is listed now, never
// the preset that took its row.
TEST_F(ResultListTest, ADoubleClickAcrossARefreshOpensOnlyThePresetClickedFirst)
{
    PresetsResultList& list = BuildList();
    ClickListener listener;
    list.AddListener(&listener);
    const std::vector<BrowserResultRow> before {ListedRow("Airy", 1, "/a"), ListedRow("Brass", 2, "/b"),
                                                ListedRow("Choir", 3, "/c")};
    struct Case
    {
        const char* what;
        std::vector<BrowserResultRow> after;
        int secondRow;
        std::vector<int> opened;
        int logged;
    };
    const std::vector<Case> cases {
        {"the rows stay", before, 1, {1}, 0},
        {"the clicked preset deleted, the next one in its row",
         {ListedRow("Airy", 1, "/a"), ListedRow("Choir", 3, "/c")}, 1, {}, 1},
        {"the clicked preset's key now names another file",
         {ListedRow("Airy", 1, "/a"), ListedRow("Brass", 2, "/z"), ListedRow("Choir", 3, "/c")}, 1, {}, 1},
        {"the clicked preset moved down, clicked there",
         {ListedRow("Airy", 1, "/a"), ListedRow("Bell", 4, "/e"), ListedRow("Brass", 2, "/b")}, 2, {2}, 0},
    };
    const float h = static_cast<float>(list.GetRowHeight());
    int64_t time = 10000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QnxTest::LogCapture log({"gui"});
        listener.opened.clear();
        list.SetBrowserRows(std::vector<BrowserResultRow>(before));
        list.mouseUp(EventAt(list, 300.0f, h * 1.5f, {}, time));
        list.SetBrowserRows(std::vector<BrowserResultRow>(c.after));
        list.mouseUp(EventAt(list, 300.0f, h * (static_cast<float>(c.secondRow) + 0.5f), {}, time + 150));
        EXPECT_EQ(listener.opened, c.opened);
        EXPECT_EQ(log.Count("the rows changed between the clicks of a double click"), c.logged) << log.All();
        time += 5000;
    }
    list.RemoveListener(&listener);
}
