// The preset menu over a small library: its pack and type sections, the entry table behind the
// item ids, the Filter section of the browser's results, the characteristics filter text, and the
// choice answered by a test's runner.

#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/manager/PresetPopupMenu.h"
#include "widgets/MenuRunner.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
class PresetMenu : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mManager.GetCurrentPreset().mId.mInstrumentId = 48;
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        PresetBrowserTest::TearDown();
    }
    PresetBrowserController& Browser() { return mManager.GetPresetBrowserController(); }
    /// The runner chooses the item reached by `path` and remembers the menu it was shown.
    void Choose(std::vector<std::string> path)
    {
        SetPopupMenuRunner([this, path](const juce::PopupMenu& menu) {
            mShown = GetMenuItemTexts(menu);
            const juce::PopupMenu::Item* item = FindMenuItem(menu, path);
            return item != nullptr ? item->itemID : 0;
        });
    }

    IPresetManager mManager;
    std::vector<std::string> mShown;
};

std::vector<std::string> SubmenuTexts(const juce::PopupMenu& menu, const std::vector<std::string>& path)
{
    const juce::PopupMenu::Item* item = FindMenuItem(menu, path);
    return item != nullptr && item->subMenu != nullptr ? GetMenuItemTexts(*item->subMenu) : std::vector<std::string> {};
}
} // namespace

TEST_F(PresetMenu, PackMenuListsAllPacksThenUserPacksEachByType)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    Choose({"Pads", "Pad", "Warm Glass"});
    const int32_t chosen = menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, true);

    // No factory pack: the two separators fold into one after "All Packs".
    EXPECT_EQ(mShown, (std::vector<std::string> {"All Packs", "-", "Bass", "Pads"}));
    EXPECT_EQ(SubmenuTexts(menu.GetMenu(), {"Pads"}), (std::vector<std::string> {"All Presets", "-", "Filter", "-", "Pad"}));
    ASSERT_GT(chosen, 0);
    EXPECT_EQ(menu.mCurrentId.mName, "Warm Glass");
    EXPECT_EQ(menu.mCurrentId.mPackName, "Pads");
    EXPECT_EQ(menu.mCurrentIndex, 0);
    // Every item id names the entry before it.
    for (std::size_t i = 0; i < menu.mEntries.size(); ++i)
    {
        if (menu.mEntries[i].mIndex == 0 && !menu.mEntries[i].mId->mName.empty())
        {
            EXPECT_NE(FindMenuItem(menu.GetMenu(), {menu.mEntries[i].mId->mPackName, "All Presets", menu.mEntries[i].mId->mName}),
                      nullptr);
        }
    }
}

TEST_F(PresetMenu, FilterSectionCarriesTheResultRowsWithIndexMinusOne)
{
    Browser().RunFilterQuery(1, false);
    const std::size_t rows = Browser().GetResultRows().size();
    ASSERT_EQ(rows, 4u);
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    Choose({"Filter", "Deep Sub"});
    const int32_t chosen = menu.ShowPopupMenu(PresetPopupMenu::kTypeMenu, true);
    ASSERT_GT(chosen, 0);
    EXPECT_EQ(menu.mCurrentId.mName, "Deep Sub");
    EXPECT_EQ(menu.mCurrentIndex, -1);
    EXPECT_EQ(menu.mFilterSectionCount, 4);
    EXPECT_EQ(menu.mFirstSectionCount, 4);

    menu.mShowFilterSection = false;
    Choose({});
    menu.ShowPopupMenu(PresetPopupMenu::kTypeMenu, true);
    EXPECT_EQ(mShown, (std::vector<std::string> {"All Presets", "-", "Bass", "Pad"}));
}

/// Every item of the menu and below, with the path of sub-menu texts that leads to it.
void CollectItems(const juce::PopupMenu& menu, std::vector<std::string>& path,
                  std::vector<std::pair<std::vector<std::string>, const juce::PopupMenu::Item*>>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            continue;
        if (item.subMenu != nullptr)
        {
            path.push_back(item.text.toStdString());
            CollectItems(*item.subMenu, path, out);
            path.pop_back();
        }
        else
            out.emplace_back(path, &item);
    }
}

TEST_F(PresetMenu, EveryPacksFilterSectionAndTypeItemNamesItsOwnEntry)
{
    Browser().RunFilterQuery(1, false);
    ASSERT_EQ(Browser().GetResultRows().size(), 4u);
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    menu.mCurrentId = Browser().GetResultRows()[1].mId;
    menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, false);

    std::vector<std::pair<std::vector<std::string>, const juce::PopupMenu::Item*>> items;
    std::vector<std::string> path;
    CollectItems(menu.GetMenu(), path, items);
    std::set<int> ids;
    std::map<std::string, int> filterItems;
    for (const auto& [where, item] : items)
    {
        ASSERT_GE(item->itemID, 1);
        ASSERT_LE(item->itemID, static_cast<int>(menu.mEntries.size()));
        EXPECT_TRUE(ids.insert(item->itemID).second) << "one id per item";
        const PresetMenuEntry& entry = menu.mEntries[static_cast<std::size_t>(item->itemID - 1)];
        EXPECT_EQ(entry.mId->mName, item->text.toStdString());
        const bool current = entry.mId->mName == menu.mCurrentId.mName && entry.mId->mPackName == menu.mCurrentId.mPackName;
        EXPECT_EQ(item->isTicked, current) << item->text;
        // Pack, then "All Presets", "Filter" or a type, then the preset.
        ASSERT_EQ(where.size(), 2u) << item->text;
        const bool filter = where[1] == "Filter";
        EXPECT_EQ(entry.mIndex, filter ? -1 : 0) << where.front() << " " << item->text;
        if (filter)
        {
            ++filterItems[where.front()];
        }
        else
        {
            EXPECT_TRUE(where.front() == "All Packs" || entry.mId->mPackName == where.front()) << item->text;
            EXPECT_TRUE(where[1] == "All Presets" || entry.mId->mType == where[1]) << item->text;
        }
    }
    EXPECT_EQ(ids.size(), menu.mEntries.size()) << "every entry has its item";
    // The results, all four, under All Packs and under each pack alike.
    EXPECT_EQ(filterItems, (std::map<std::string, int> {{"All Packs", 4}, {"Bass", 4}, {"Pads", 4}}));
}

TEST_F(PresetMenu, TypeEntriesSortByteWiseUnlessTheOrderIsKept)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    menu.mShowFilterSection = false;
    menu.mTypesWithSubtypes = {"Pad"};
    Choose({});
    menu.ShowPopupMenu(PresetPopupMenu::kTypeMenu, true);
    // "Pad" is replaced by the subtypes the vocabulary gives it (none here: it vanishes) or kept.
    const std::vector<std::string> shown = mShown;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "All Presets");
    std::vector<std::string> labels(shown.begin() + 2, shown.end());
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
}

TEST_F(PresetMenu, CharacteristicsFilterTextGivesEntriesWithDefaultSubentries)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    };
    const Case cases[] = {
        {"A+B[C;D|E;F", {{"A+B", {"C"}}, {"D", {"E", "F"}}}},
        {"|X;Y", {{"X", {}}, {"Y", {}}}},
        {"G[|H", {{"G", {"H"}}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        menu.SetTypesFilter(true, c.text, false);
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
        for (const TypesFilterEntry& entry : menu.mCharacteristicsFilter)
            entries.emplace_back(entry.mText, entry.mSubentries);
        EXPECT_EQ(entries, c.entries) << c.text;
        EXPECT_TRUE(menu.mShowSubtypes);
        EXPECT_FALSE(menu.mPreserveTypeOrder);
    }
}

TEST_F(PresetMenu, CharacteristicsFilterMenusHoldPresetsCarryingEveryName)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    menu.mShowFilterSection = false;
    menu.SetTypesFilter(false, "Bright+Complex[Dark", false);
    Choose({});
    menu.ShowPopupMenu(PresetPopupMenu::kTypeMenu, true);
    for (const char* sub : {"All Presets", "Dark"})
    {
        std::vector<std::string> names = SubmenuTexts(menu.GetMenu(), {"Bright Complex", sub});
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> {"Deep Sub", "Warm Glass"})) << sub;
    }
}

TEST_F(PresetMenu, DismissedUnknownAndNotShownAnswers)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    menu.mCurrentId.mName = "Kept";
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 0; });
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, true), 0);
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 10000; });
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, true), 0);
    EXPECT_EQ(menu.mCurrentId.mName, "Kept");
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, false), -1);
    EXPECT_FALSE(menu.mEntries.empty());
    // Another kind builds an empty menu and table.
    SetPopupMenuRunner([](const juce::PopupMenu& shown) { return shown.getNumItems(); });
    EXPECT_EQ(menu.ShowPopupMenu(2, true), 0);
    EXPECT_TRUE(menu.mEntries.empty());
    EXPECT_EQ(menu.mCurrentId.mName, "Kept");
}

TEST_F(PresetMenu, ManagerChangeDropsTheTable)
{
    PresetPopupMenu menu(mManager, PresetListMode::All, false);
    menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, false);
    ASSERT_FALSE(menu.mEntries.empty());
    mManager.NotifyStateChanged();
    EXPECT_TRUE(menu.mEntries.empty());
}

TEST(PresetMenuChildren, ChildCountsOfTheMultiInstruments)
{
    EXPECT_EQ(PresetPopupMenu::GetChildCount(60), 2);
    EXPECT_EQ(PresetPopupMenu::GetChildCount(7), 2);
    EXPECT_EQ(PresetPopupMenu::GetChildCount(13), 12);
    EXPECT_EQ(PresetPopupMenu::GetChildCount(26), 10);
    EXPECT_EQ(PresetPopupMenu::GetChildCount(48), 0);
}

TEST(PresetMenuWithoutBrowser, ThrowsTheControllerError)
{
    IPresetManager manager;
    PresetPopupMenu menu(manager, PresetListMode::Single, true);
    try
    {
        menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, false);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
}
