// The comparison of two plug-ins' alternating stretches: which pairs count, and what they tell.

#include "../audioblock/AlternatingStretches.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{
using QnxBench::CompareStretches;
using QnxBench::Stretch;
using QnxBench::StretchPairs;

/// A pair of stretches: a's block and walk, b's block and walk (microseconds).
struct Pair
{
    double aBlock;
    double aWalk;
    double bBlock;
    double bWalk;
};

StretchPairs Make(const std::vector<Pair>& pairs)
{
    StretchPairs stretches;
    for (const Pair& p : pairs)
    {
        stretches.mA.push_back(Stretch {p.aBlock, p.aWalk});
        stretches.mB.push_back(Stretch {p.bBlock, p.bWalk});
    }
    return stretches;
}

struct Case
{
    std::string what;
    std::vector<Pair> pairs;
    std::size_t kept;
    double keptRatio;
    double allRatio;
    double walkRatio;
    double slowShareA;
    double slowShareB;
};

TEST(AlternatingStretches, KeepsThePairsWhoseWalksBothRanAtTheFasterSpeed)
{
    const std::vector<Case> cases = {
        {"all at one speed",
         {{2.2, 1.5, 2.0, 1.5}, {2.4, 1.5, 2.0, 1.5}, {2.6, 1.5, 2.0, 1.5}},
         3, 1.2, 1.2, 1.0, 0.0, 0.0},
        // The slower speed doubles both the block and the walk: a pair that met it on one side
        // only compares two speeds, and is left out; a pair slow on both sides is left out too.
        {"one side slow",
         {{2.2, 1.5, 2.0, 1.5}, {4.4, 3.0, 2.0, 1.5}, {2.2, 1.5, 4.0, 3.0}, {4.4, 3.0, 4.0, 3.0},
          {2.2, 1.5, 2.0, 1.5}},
         2, 1.1, 1.1, 1.0, 0.4, 0.4},
        // A product block slow for its own reasons, its walk fast: it counts, and the ratio shows it.
        {"slow block at the fast speed",
         {{2.2, 1.5, 2.0, 1.5}, {6.0, 1.5, 2.0, 1.5}, {6.0, 1.5, 2.0, 1.5}},
         3, 3.0, 3.0, 1.0, 0.0, 0.0},
        // The processor slower whenever a plays: no pair counts, and the walks tell why.
        {"a slows the processor",
         {{2.2, 1.5, 2.0, 1.5}, {4.4, 3.0, 2.0, 1.5}, {4.4, 3.0, 2.0, 1.5}, {4.4, 3.0, 2.0, 1.5},
          {4.4, 3.0, 2.0, 1.5}},
         1, 1.1, 2.2, 2.0, 0.8, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result = CompareStretches(Make(c.pairs));
        EXPECT_EQ(result.mPairs, c.pairs.size());
        EXPECT_EQ(result.mKept, c.kept);
        EXPECT_DOUBLE_EQ(result.mKeptRatio, c.keptRatio);
        EXPECT_DOUBLE_EQ(result.mAllRatio, c.allRatio);
        EXPECT_DOUBLE_EQ(result.mWalkRatio, c.walkRatio);
        EXPECT_DOUBLE_EQ(result.mSlowShareA, c.slowShareA);
        EXPECT_DOUBLE_EQ(result.mSlowShareB, c.slowShareB);
    }
}

TEST(AlternatingStretches, KeptMediansAreEachSidesOwn)
{
    const auto result = CompareStretches(Make({{2.0, 1.5, 1.0, 1.5}, {3.0, 1.5, 2.0, 1.5}, {9.0, 3.5, 1.0, 1.5}}));
    EXPECT_EQ(result.mKept, 2u);
    EXPECT_DOUBLE_EQ(result.mKeptAUs, 2.5);
    EXPECT_DOUBLE_EQ(result.mKeptBUs, 1.5);
    EXPECT_DOUBLE_EQ(result.mKeptRatio, 1.75);
}

TEST(AlternatingStretches, NoPairsTellNothing)
{
    const auto result = CompareStretches(StretchPairs {});
    EXPECT_EQ(result.mPairs, 0u);
    EXPECT_EQ(result.mKept, 0u);
    EXPECT_EQ(result.mKeptRatio, 0.0);
    EXPECT_EQ(result.mAllRatio, 0.0);
}
} // namespace
