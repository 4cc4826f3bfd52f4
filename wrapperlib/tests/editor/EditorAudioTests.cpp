// The soft limiter at the end of every block.

#include <VST3/host/ControllerAudioOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Korvane::WrapperLib::ControllerAudioOutput;

TEST(EditorSoftLimiter, PassesUpToEightDecibelsAndBendsLouderSamplesBelowTwelve)
{
    struct Case
    {
        float in;
        float out;
    };
    const std::vector<Case> cases {{1.0f, 1.0f},        {2.5f, 2.5f},       {3.0f, 2.9594582f}, {6.0f, 3.9810717f},
                                   {-3.0f, -2.9594582f}, {0.0f, 0.0f},       {-1.0f, -1.0f},     {100.0f, 3.9810717f},
                                   {5.4502573f, 3.9810717f}};
    // Every position of a block of four and the tail behave alike.
    for (int offset = 0; offset < 5; ++offset)
        for (const Case& c : cases)
        {
            std::vector<float> block(7, 0.25f);
            block[static_cast<std::size_t>(offset)] = c.in;
            ControllerAudioOutput::SoftLimit(block.data(), static_cast<int32_t>(block.size()));
            EXPECT_NEAR(block[static_cast<std::size_t>(offset)], c.out, 1e-5f) << c.in << " at " << offset;
            for (std::size_t i = 0; i < block.size(); ++i)
            {
                if (i != static_cast<std::size_t>(offset))
                {
                    EXPECT_EQ(block[i], 0.25f);
                }
            }
        }
}

TEST(EditorSoftLimiter, ANaNStaysAsItIsAndHidesNoLoudSample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The loud sample after the NaN, in the same group of four, in the next group and in the tail.
    for (const std::size_t loud : {std::size_t {1}, std::size_t {5}, std::size_t {8}})
    {
        std::vector<float> block(9, 0.25f);
        block[0] = nan;
        block[loud] = 6.0f;
        ControllerAudioOutput::SoftLimit(block.data(), static_cast<int32_t>(block.size()));
        EXPECT_TRUE(std::isnan(block[0]));
        EXPECT_NEAR(block[loud], 3.9810717f, 1e-5f) << loud;
    }
    // A NaN and a loud sample in the same lane of the pass, either first; each of the pass's
    // strides (eight, four, one) holding the loud one.
    struct Case
    {
        std::size_t size;
        std::size_t nanAt;
        std::size_t loudAt;
    };
    for (const Case& c : {Case {24, 8, 0}, Case {24, 0, 16}, Case {24, 4, 20}, Case {12, 3, 11}, Case {13, 0, 8}})
    {
        std::vector<float> block(c.size, 0.25f);
        block[c.nanAt] = nan;
        block[c.loudAt] = -6.0f;
        ControllerAudioOutput::SoftLimit(block.data(), static_cast<int32_t>(block.size()));
        EXPECT_TRUE(std::isnan(block[c.nanAt]));
        EXPECT_NEAR(block[c.loudAt], -3.9810717f, 1e-5f) << c.size << " " << c.nanAt << " " << c.loudAt;
    }
    std::vector<float> quiet(9, 0.25f);
    quiet[6] = nan;
    ControllerAudioOutput::SoftLimit(quiet.data(), static_cast<int32_t>(quiet.size()));
    EXPECT_TRUE(std::isnan(quiet[6]));
    EXPECT_EQ(quiet[5], 0.25f);
}

TEST(EditorSoftLimiter, TheCurveIsContinuousAtBothEnds)
{
    const float eps = 1e-4f;
    for (float edge : {2.5118864f, 5.4502573f})
    {
        float below = edge - eps;
        float above = edge + eps;
        ControllerAudioOutput::SoftLimit(&below, 1);
        ControllerAudioOutput::SoftLimit(&above, 1);
        EXPECT_NEAR(below, above, 3e-4f) << edge;
    }
    ControllerAudioOutput::SoftLimit(nullptr, 4); // no buffer: nothing happens
}

// Host blocks of any length: both passes over the samples (the wide one where the processor
// runs it) find a loud sample in every stride of their walk, alone or after a NaN in the same
// lane, and leave a quiet block as it was.
TEST(EditorSoftLimiter, BothPassesFindALoudSampleAnywhereInALongBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::size_t size;
        std::size_t loudAt;
        std::size_t nanAt; ///< size: none
    };
    const Case cases[] = {{512, 0, 512},   {512, 31, 512},  {512, 32, 0},   {512, 511, 511 - 32}, {512, 263, 7},
                          {520, 515, 512}, {530, 529, 520}, {37, 36, 4},    {37, 33, 1},          {8, 7, 8},
                          {31, 24, 16},    {64, 40, 8},     {100, 99, 96},  {1, 0, 1}};
    std::vector<bool> passes {false};
    if (ControllerAudioOutput::HasWideLimiter())
        passes.push_back(true);
    for (const bool wide : passes)
        for (const Case& c : cases)
        {
            std::vector<float> block(c.size, 0.25f);
            block[c.loudAt] = -6.0f;
            if (c.nanAt < c.size)
                block[c.nanAt] = nan;
            ControllerAudioOutput::SoftLimit(block.data(), static_cast<int32_t>(block.size()), wide);
            EXPECT_NEAR(block[c.loudAt], -3.9810717f, 1e-5f) << wide << " " << c.size << " " << c.loudAt;
            if (c.nanAt < c.size)
            {
                EXPECT_TRUE(std::isnan(block[c.nanAt])) << wide << " " << c.size;
            }
            for (std::size_t i = 0; i < block.size(); ++i)
            {
                if (i != c.loudAt && i != c.nanAt)
                {
                    ASSERT_EQ(block[i], 0.25f) << wide << " " << c.size << " at " << i;
                }
            }

            std::vector<float> quiet(c.size, -2.5f);
            if (c.nanAt < c.size)
                quiet[c.nanAt] = nan;
            ControllerAudioOutput::SoftLimit(quiet.data(), static_cast<int32_t>(quiet.size()), wide);
            for (std::size_t i = 0; i < quiet.size(); ++i)
            {
                if (i != c.nanAt)
                {
                    ASSERT_EQ(quiet[i], -2.5f) << wide << " " << c.size << " at " << i;
                }
            }
        }
}
