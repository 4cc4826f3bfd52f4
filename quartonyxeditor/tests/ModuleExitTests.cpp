// The module's exit as a host drives it: a background thread that ends as the module exits is
// joined by the exit, before the host unloads the module.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
/// How long one probe may take; its thread waits up to 20 s for the exit to begin.
constexpr int kProbeBoundMs = 40000;
} // namespace

TEST(ModuleExit, AThreadEndingAsTheModuleExitsIsJoinedBeforeTheModuleIsUnloaded)
{
    juce::ChildProcess probe;
    ASSERT_TRUE(probe.start(juce::StringArray {QNX_MODULE_EXIT_PROBE, QNX_THREAD_ENDING_MODULE, "3"}));
    const bool ended = probe.waitForProcessToFinish(kProbeBoundMs);
    if (!ended)
        probe.kill();
    const std::string output = probe.readAllProcessOutput().toStdString();
    ASSERT_TRUE(ended) << "the module's exit and unloading hang (" << kProbeBoundMs << " ms):\n" << output;
    EXPECT_EQ(probe.getExitCode(), 0u) << output;
    EXPECT_NE(output.find("cycle 3: exit true, unloaded"), std::string::npos) << output;
    EXPECT_EQ(output.find("did not begin"), std::string::npos) << output;
}
