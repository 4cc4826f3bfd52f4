// The GUI state of the look tests: process-wide objects released before JUCE shuts down.
#include "lookandfeel/ALookAndFeel.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "images/KorvaneImageManager.h"
#include "LookTestMain.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::ScopedJuceInitialiser_GUI>& Initialiser()
{
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    return initialiser;
}

class LookEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        using namespace Korvane::JuceKorvaneLib;
        KorvaneImageManager::DestroyInstance();
        ALookAndFeel::DestroyInstance();
        AColour::DestroyInstance();
        AFont::DestroyInstance();
        Initialiser().reset();
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new LookEnvironment), true);
} // namespace

void LookTest::EnsureJuce()
{
    if (Initialiser() == nullptr)
        Initialiser() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}
