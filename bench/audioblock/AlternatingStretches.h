#pragma once
// Two plug-ins played in alternating stretches of blocks on one audio thread, and the comparison
// of each stretch of the one with the stretch of the other played beside it. This machine's
// processors change speed for stretches of a second or so (virtual processors), which doubles a
// warm block: a ratio of two rows played seconds apart can compare two speeds of the processor,
// not two plug-ins. Stretches a few milliseconds long, paired with their neighbour, met the same
// speed but for the few pairs a change falls into; a pair counts only when the walk timed after
// each block (the processor's own speed, whatever the plug-in) ran at the row's faster speed in
// both of its stretches. Nothing about the blocks themselves decides which pairs count.

#include "../MedianOf.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QnxBench
{
/// One stretch: the medians of its blocks' times and of the walks after them.
struct Stretch
{
    double mBlockUs = 0.0;
    double mWalkUs = 0.0;
};

/// The stretches of a row: `a[i]` played beside `b[i]` (one right after the other).
struct StretchPairs
{
    std::vector<Stretch> mA;
    std::vector<Stretch> mB;
};

/// What the pairs tell.
struct StretchComparison
{
    /// Pairs whose two walks both ran within `kFastWalkMargin` of the row's fastest tenth of walks.
    std::size_t mKept = 0;
    std::size_t mPairs = 0;
    /// The medians over the kept pairs: of a's block over b's, a's and b's blocks.
    double mKeptRatio = 0.0;
    double mKeptAUs = 0.0;
    double mKeptBUs = 0.0;
    /// The median over all pairs of a's block over b's, whatever the speed.
    double mAllRatio = 0.0;
    /// The median over all pairs of a's walk over b's: about 1 when the processor's speed does not
    /// follow which of the two plays (above 1: it is slower while a plays).
    double mWalkRatio = 0.0;
    /// The share of a's stretches and of b's whose walk ran beyond the margin (the slower speed).
    double mSlowShareA = 0.0;
    double mSlowShareB = 0.0;
};

/// A walk within this factor of the row's fastest tenth of walks ran at the faster speed (the
/// slower one takes about twice as long).
constexpr double kFastWalkMargin = 1.25;

inline StretchComparison CompareStretches(const StretchPairs& pairs)
{
    StretchComparison result;
    const std::size_t count = std::min(pairs.mA.size(), pairs.mB.size());
    result.mPairs = count;
    if (count == 0)
        return result;
    std::vector<double> walks;
    for (std::size_t i = 0; i < count; ++i)
    {
        walks.push_back(pairs.mA[i].mWalkUs);
        walks.push_back(pairs.mB[i].mWalkUs);
    }
    std::sort(walks.begin(), walks.end());
    const double fastWalk = kFastWalkMargin * walks[(walks.size() - 1) / 10];
    std::vector<double> keptRatios;
    std::vector<double> keptA;
    std::vector<double> keptB;
    std::vector<double> allRatios;
    std::vector<double> walkRatios;
    std::size_t slowA = 0;
    std::size_t slowB = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Stretch& a = pairs.mA[i];
        const Stretch& b = pairs.mB[i];
        if (b.mBlockUs > 0.0)
            allRatios.push_back(a.mBlockUs / b.mBlockUs);
        if (b.mWalkUs > 0.0)
            walkRatios.push_back(a.mWalkUs / b.mWalkUs);
        const bool fastA = a.mWalkUs <= fastWalk;
        const bool fastB = b.mWalkUs <= fastWalk;
        slowA += fastA ? 0 : 1;
        slowB += fastB ? 0 : 1;
        if (fastA && fastB && b.mBlockUs > 0.0)
        {
            keptRatios.push_back(a.mBlockUs / b.mBlockUs);
            keptA.push_back(a.mBlockUs);
            keptB.push_back(b.mBlockUs);
        }
    }
    result.mKept = keptRatios.size();
    result.mKeptRatio = MedianOf(keptRatios);
    result.mKeptAUs = MedianOf(keptA);
    result.mKeptBUs = MedianOf(keptB);
    result.mAllRatio = MedianOf(allRatios);
    result.mWalkRatio = MedianOf(walkRatios);
    result.mSlowShareA = static_cast<double>(slowA) / static_cast<double>(count);
    result.mSlowShareB = static_cast<double>(slowB) / static_cast<double>(count);
    return result;
}
} // namespace QnxBench
