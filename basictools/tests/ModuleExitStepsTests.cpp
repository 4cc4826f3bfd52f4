// The module's exit steps: run when the last of its users leaves, the latest added first.

#include <ModuleExitSteps.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Korvane::ModuleExitSteps;

TEST(ModuleExitSteps, TheLastUserToLeaveRunsTheStepsLatestFirstAndSaysWhatWasLeft)
{
    auto ran = std::make_shared<std::vector<std::string>>();
    auto leftRunning = std::make_shared<bool>(false);
    ModuleExitSteps::Add([ran] {
        ran->push_back("first added");
        return true;
    });
    ModuleExitSteps::Add([ran, leftRunning] {
        ran->push_back("second added");
        return !*leftRunning;
    });
    ModuleExitSteps::Enter(); // a VST3 host's entry
    ModuleExitSteps::Enter(); // a VST2 host's effect
    EXPECT_TRUE(ModuleExitSteps::Leave());
    EXPECT_TRUE(ran->empty()) << "run while a user remained";
    EXPECT_TRUE(ModuleExitSteps::Leave());
    EXPECT_EQ(*ran, (std::vector<std::string> {"second added", "first added"}));

    // Entered again after an exit, the module's next last exit runs them again.
    ran->clear();
    *leftRunning = true;
    ModuleExitSteps::Enter();
    EXPECT_FALSE(ModuleExitSteps::Leave()) << "a step left something running";
    EXPECT_EQ(*ran, (std::vector<std::string> {"second added", "first added"}));
    *leftRunning = false;
}
