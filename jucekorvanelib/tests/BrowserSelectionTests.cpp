// The browser's selection and load requests: a selection ends the pending row, and the ids of
// two browsers' requests never meet, so each follows only its own latest load.

#include <PresetBrowser/BrowserSelection.h>

#include <gtest/gtest.h>

#include <set>

using Korvane::JuceKorvaneLib::BrowserSelection;
using Korvane::JuceKorvaneLib::PresetDataId;

TEST(BrowserSelection, ASelectionEndsThePendingRowAndClearingKeepsIt)
{
    BrowserSelection selection;
    PresetDataId id;
    id.mName = "Warm Glass";
    selection.mPendingRow = 4;
    selection.Select(2, id, "/library/Warm Glass.qnxp");
    EXPECT_EQ(selection.mPendingRow, -1);
    EXPECT_EQ(selection.mSelectedPresetId.mName, "Warm Glass");

    selection.mPendingRow = 1;
    selection.Clear();
    EXPECT_EQ(selection.mSelectedRow, -1);
    EXPECT_TRUE(selection.mSelectedPath.empty());
    EXPECT_TRUE(selection.mSelectedPresetId.mName.empty());
    EXPECT_EQ(selection.mPendingRow, 1) << "a step asked for goes on";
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
    const uint64_t firstLatest = first.mLatestLoadRequest;
    EXPECT_LT(firstLatest, second.mLatestLoadRequest);
    EXPECT_TRUE(first.MayFollow(firstLatest));
    EXPECT_FALSE(first.MayFollow(firstLatest - 2));
    EXPECT_TRUE(second.MayFollow(second.mLatestLoadRequest));
    EXPECT_FALSE(second.MayFollow(firstLatest));
}
