#pragma once
// The test builder whose parameters are records of the tests' own (floats or data blocks, found
// by name), so that a widget's writes and the views they come back to can be checked.

#include "../DeclarativeUI/BuilderTestLayouts.h"
#include "../Samples/SampleWidgetTestSupport.h"

#include <map>
#include <memory>
#include <string>

namespace BuilderTest
{
class DataParamBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController> CreateParamController(
        uint32_t id, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent*,
        Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled* view) override
    {
        const auto found = data.find(id);
        return std::make_unique<SampleWidgetSupport::ParamController>(id, found != data.end() ? &found->second : nullptr, view);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& entry : data)
            if (entry.second.name == name)
                return entry.first;
        return TestBuilder::GetParamIdFromName(component, name, internal);
    }
    std::map<uint32_t, SampleWidgetSupport::Param> data;
};

/// A discrete parameter of `count` values (the value is the index over count - 1).
class DiscreteParamController : public SampleWidgetSupport::ParamController
{
public:
    DiscreteParamController(uint32_t id, SampleWidgetSupport::Param* param,
                            Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled* view, int count)
        : ParamController(id, param, view), mCount(count)
    {
    }
    bool IsDiscrete() const override { return true; }
    int GetNbDiscreteValues() const override { return mCount; }
    int GetDiscreteIndex() const override { return static_cast<int>(GetValue() * static_cast<float>(mCount - 1) + 0.5f); }

private:
    int mCount;
};

/// The data-parameter builder whose parameter `choiceId` is discrete, of `choiceCount` values
/// (a sample browser's current slot).
class ChoiceParamBuilder : public DataParamBuilder
{
public:
    using DataParamBuilder::DataParamBuilder;
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController> CreateParamController(
        uint32_t id, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent* c,
        Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled* view) override
    {
        if (id != choiceId)
            return DataParamBuilder::CreateParamController(id, c, view);
        const auto found = data.find(id);
        return std::make_unique<DiscreteParamController>(id, found != data.end() ? &found->second : nullptr, view,
                                                         choiceCount);
    }
    uint32_t choiceId = 30;
    int choiceCount = 2;
};
} // namespace BuilderTest
