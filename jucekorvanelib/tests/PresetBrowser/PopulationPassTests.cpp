// The library's population pass: one at a time, its result taken once, and a stop that the
// pass sees and that waits for it, its failure logged rather than thrown.

#include <PresetBrowser/database/PopulationPass.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using Korvane::JuceKorvaneLib::PopulationPass;
using Korvane::JuceKorvaneLib::PopulationResult;

TEST(PopulationPass, OnePassAtATimeAndItsResultIsTakenOnce)
{
    PopulationPass pass;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    ASSERT_TRUE(pass.Start([gate] {
        PopulationResult result;
        result.mLibraryChanged = gate.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        return result;
    }));
    int secondRan = 0;
    EXPECT_FALSE(pass.Start([&secondRan] {
        ++secondRan;
        return PopulationResult();
    })) << "a pass is under way";
    EXPECT_FALSE(pass.IsFinished());
    release.set_value();
    EXPECT_TRUE(pass.Take().mLibraryChanged) << "the pass ended on its release, not on its bound";
    EXPECT_FALSE(pass.IsFinished());
    EXPECT_EQ(secondRan, 0);
    ASSERT_TRUE(pass.Start([&secondRan] {
        ++secondRan;
        return PopulationResult();
    })) << "a taken pass is no longer under way";
    pass.Take();
    EXPECT_EQ(secondRan, 1);
}

TEST(PopulationPass, StopIsSeenByThePassAndWaitsForItWhateverItThrows)
{
    for (const bool throws : {false, true})
    {
        SCOPED_TRACE(throws ? "a pass that fails" : "a pass that ends");
        std::atomic<bool> ended {false};
        PopulationPass pass;
        ASSERT_TRUE(pass.Start([&pass, &ended, throws] {
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!pass.StopRequested() && std::chrono::steady_clock::now() < bound)
                std::this_thread::yield();
            PopulationResult result;
            result.mStopped = pass.StopRequested();
            ended = result.mStopped;
            if (throws)
                throw std::runtime_error("database is locked");
            return result;
        }));
        EXPECT_NO_THROW(pass.Stop());
        EXPECT_TRUE(ended) << "the pass saw the request and had ended when Stop returned";
        EXPECT_FALSE(pass.IsFinished()) << "a stopped pass leaves no result to take";
    }
}
