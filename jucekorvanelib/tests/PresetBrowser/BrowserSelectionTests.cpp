// The browser's selection and load requests: a selection ends the pending row, the selected row is
// the selected preset's row among the listed results, and the ids of two browsers' requests never
// meet, so each follows only its own latest load.

#include <PresetBrowser/controller/BrowserSelection.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Korvane::JuceKorvaneLib::BrowserSelection;
using Korvane::JuceKorvaneLib::PresetDataId;
using Korvane::JuceKorvaneLib::PresetResultRow;

namespace
{
std::vector<PresetResultRow> Listed(std::vector<std::string> paths)
{
    std::vector<PresetResultRow> rows;
    for (std::string& path : paths)
    {
        PresetResultRow row;
        row.mFilePath = std::move(path);
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

TEST(BrowserSelection, ASelectionEndsThePendingRowAndClearingKeepsIt)
{
    BrowserSelection selection;
    PresetDataId id;
    id.mName = "Warm Glass";
    selection.SetPendingRow(4);
    selection.Select(2, id, "/library/Warm Glass.qnxp", {});
    EXPECT_EQ(selection.GetPendingRow(), -1);
    EXPECT_EQ(selection.GetSelectedPresetId().mName, "Warm Glass");

    selection.SetPendingRow(1);
    selection.Clear();
    EXPECT_EQ(selection.GetSelectedRow(), -1);
    EXPECT_TRUE(selection.GetSelectedPath().empty());
    EXPECT_TRUE(selection.GetSelectedPresetId().mName.empty());
    EXPECT_EQ(selection.GetPendingRow(), 1) << "a step asked for goes on";
}

TEST(BrowserSelection, TheSelectedRowIsTheSelectedPresetsRowAmongTheListedResults)
{
    // A selection told with a row of another file, or with none (a preset chosen in a menu),
    // takes its preset's row; a new list of results moves the row with the preset.
    const std::vector<PresetResultRow> listed = Listed({"/a.qnxp", "", "/c.qnxp", "/d.qnxp", "/c.qnxp"});
    struct Case
    {
        const char* description;
        int32_t row;
        std::string path;
        int32_t selected;
    };
    const Case cases[] {
        {"the row of the file", 3, "/d.qnxp", 3},
        {"a later row of the same file", 4, "/c.qnxp", 4},
        {"no row told", -1, "/c.qnxp", 2},
        {"the row of another file", 0, "/d.qnxp", 3},
        {"a row past the results", 9, "/a.qnxp", 0},
        {"a file not listed", 3, "/e.qnxp", -1},
        {"no file: the row without a file is not its row", 1, "", -1},
    };
    for (const Case& c : cases)
    {
        BrowserSelection selection;
        PresetDataId id;
        id.mName = c.description;
        selection.Select(c.row, id, c.path, listed);
        EXPECT_EQ(selection.GetSelectedRow(), c.selected) << c.description;
        EXPECT_EQ(selection.GetSelectedPath(), c.path) << c.description;
    }

    BrowserSelection selection;
    selection.Select(2, PresetDataId(), "/c.qnxp", listed);
    selection.SetPendingRow(3);
    selection.FollowResults(Listed({"/d.qnxp", "/c.qnxp"}));
    EXPECT_EQ(selection.GetSelectedRow(), 1) << "the preset keeps its row in the new results";
    EXPECT_EQ(selection.GetPendingRow(), 3) << "a step asked for goes on";
    selection.FollowResults({});
    EXPECT_EQ(selection.GetSelectedRow(), -1) << "not listed";
    EXPECT_EQ(selection.GetSelectedPath(), "/c.qnxp") << "still selected";
    selection.Clear();
    selection.FollowResults(listed);
    EXPECT_EQ(selection.GetSelectedRow(), -1) << "nothing selected: the row without a file is not its row";
}

TEST(BrowserSelection, TwoBrowsersRequestsAreDistinctAndEachFollowsOnlyItsLatest)
{
    BrowserSelection first;
    BrowserSelection second;
    EXPECT_TRUE(first.MayFollow(0)) << "a load the browser did not ask for";
    std::set<uint64_t> ids;
    uint64_t previous = 0;
    for (int i = 0; i < 3; ++i)
        for (BrowserSelection* selection : {&first, &second})
        {
            const uint64_t id = selection->NewLoadRequest();
            EXPECT_GT(id, previous);
            previous = id;
            ids.insert(id);
        }
    EXPECT_EQ(ids.size(), 6u);
    // Each one's older requests are superseded, its latest is followed, and the other browser's
    // newer request changes nothing for it.
    const uint64_t firstLatest = first.GetLatestLoadRequest();
    EXPECT_LT(firstLatest, second.GetLatestLoadRequest());
    EXPECT_TRUE(first.MayFollow(firstLatest));
    EXPECT_FALSE(first.MayFollow(firstLatest - 2));
    EXPECT_TRUE(second.MayFollow(second.GetLatestLoadRequest()));
    EXPECT_FALSE(second.MayFollow(firstLatest));
}
