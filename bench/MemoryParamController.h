#pragma once

#include "DeclarativeUI/IParameterController.h"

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
