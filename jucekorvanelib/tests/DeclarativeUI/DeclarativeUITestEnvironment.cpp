// Starts the GUI toolkit for the whole test program and shuts it down before static destruction.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mInitialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mInitialiser;
};

[[maybe_unused]] ::testing::Environment* const gJuceEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
} // namespace
