#pragma once
// The built-GUI fixture of the local preset widgets' tests: a builder over a root component with
// the shared popups registered, a preset manager, and a presets folder of the test's own.

#include "../DeclarativeUI/BuilderTestLayouts.h"
#include "../DeclarativeUI/DeclarativeUITestSupport.h"
#include "../support/PopupTestElements.h"

#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace PopupTest
{
template <class Manager>
class LocalPresetGuiTest : public ::testing::Test
{
protected:
    /// `presetsFolder`: the presets' folder inside the test's temporary folder.
    explicit LocalPresetGuiTest(const char* presetsFolder) : mPresetsFolder(presetsFolder) {}
    void SetUp() override
    {
        Korvane::JuceKorvaneLib::Tests::EnsureJuce();
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        RegisterElements();
        mRootComponent.setSize(400, 300);
        mPresets = std::filesystem::path(mFolder.path) / mPresetsFolder;
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRootComponent.RemoveAllChildComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    const char* mPresetsFolder;
    BuilderTest::TempFolder mFolder;
    std::filesystem::path mPresets;
    Manager mPresetManager;
    Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent mRootComponent {"root"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace PopupTest
