#pragma once
// The test builder whose parameters are records of the tests' own (floats or data blocks, found
// by name), so that a widget's writes and the views they come back to can be checked.

#include "BuilderTestLayouts.h"
#include "SampleWidgetTestSupport.h"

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
        return std::make_unique<SampleWidgetTest::ParamController>(id, found != data.end() ? &found->second : nullptr, view);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& entry : data)
            if (entry.second.name == name)
                return entry.first;
        return TestBuilder::GetParamIdFromName(component, name, internal);
    }
    std::map<uint32_t, SampleWidgetTest::Param> data;
};
} // namespace BuilderTest
