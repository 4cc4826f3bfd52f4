#pragma once

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include <string>
#include <utility>

/// A continuous parameter held in memory, for benchmarks that build widgets without a plug-in.
class MemoryParamController : public Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController
{
public:
    MemoryParamController(uint32_t id, std::string name, float value, float defaultValue)
        : IParameterController(id), mName(std::move(name)), mValue(value), mDefault(defaultValue)
    {
    }
    float GetValue() const override { return mValue; }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return mDefault; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return mName; }
    std::string GetDisplayName() const override { return mName; }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t, bool) override {}
    void SetValue(bool, float value) override { mValue = value; }

    std::string mName;
    float mValue;
    float mDefault;
};

/// Makes every parameter a MemoryParamController named by a prefix and its id, at one value.
class MemoryParamGenerator : public Korvane::JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    explicit MemoryParamGenerator(std::string prefix = "P", float value = 0.5f) : mPrefix(std::move(prefix)), mValue(value) {}

    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController>
    CreateParamController(uint32_t id, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent*,
                          Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled*) override
    {
        return std::make_unique<MemoryParamController>(id, mPrefix + std::to_string(id), mValue, mValue);
    }
    void RetargetParamController(Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }

private:
    std::string mPrefix;
    float mValue;
};

/// Starts JUCE's GUI side once for a benchmark process (never shut down: the process ends).
inline void EnsureJuceForBenchmarks()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}
